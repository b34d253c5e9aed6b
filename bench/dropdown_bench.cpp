// Drop-down list benchmarks: the Vok combo box beside Motif's XmComboBox
// (XmCreateDropDownComboBox), both editable drop-down combo boxes with ten
// items, in one run on one X server, first without a window manager and
// then under twm.
//
//   PopupClick/<peer>/<wm>     from an XTest click on the arrow to the
//                              MapNotify of the list's shell
//   PopdownClick/<peer>/<wm>   from the next click on the arrow to its
//                              UnmapNotify
//   PopupCall/<peer>/<wm>      the same without the X input round trip: the
//   PopdownCall/<peer>/<wm>    arrow's activation called directly (Vok: the
//                              arrow's XmNactivateCallback list; Motif: its
//                              "CBDropDownList" action)
//
// Motif takes a pointer and a keyboard grab at each popup; this combo box
// takes none.
//
// Build and run (a Release build gives numbers worth comparing):
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target dropdown_bench
//   build-release/bench/dropdown_bench [--benchmark_repetitions=5]
//
// It starts a private Xvfb of its own (Xvfb, and twm for the second half,
// must be on PATH); with VOK_BENCH_DISPLAY=:N it runs on that server
// instead.  Benchmarks are not tests: ctest does not run this program.

#include <benchmark/benchmark.h>

#include <Vok/ComboBox.h>

#include "Xvfb.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/extensions/XTest.h>
#include <Xm/ArrowB.h>
#include <Xm/BulletinB.h>
#include <Xm/ComboBox.h>
#include <Xm/List.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

String fallback_resources[] = {
    const_cast<String>("*blinkRate: 0"),
    nullptr,
};

struct Bench {
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
    std::string display_name;
    Widget shell = nullptr;
    Widget board = nullptr;
};
Bench g;

void SentinelFired(XtPointer client, XtIntervalId *) { *static_cast<bool *>(client) = true; }

// Handles everything there is to do, work procedures included.
void Drain() {
    for (int round = 0; round < 50; ++round) {
        XSync(g.dpy, False);
        bool fired = false;
        XtAppAddTimeOut(g.app, 1, SentinelFired, &fired);
        int steps = 0;
        while (!fired) {
            XtAppProcessEvent(g.app, XtIMAll);
            ++steps;
        }
        if (steps == 1 && XtAppPending(g.app) == 0)
            return;
    }
}

// Dispatches events until `type` arrives for `window`; false after a
// second without it.
bool WaitFor(int type, Window window) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        while (XPending(g.dpy)) {
            XEvent e;
            XNextEvent(g.dpy, &e);
            bool done = e.type == type && e.xany.window == window;
            XtDispatchEvent(&e);
            if (done)
                return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        XFlush(g.dpy);
        // Block in the X connection until something comes.
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(g.dpy), &fds);
        timeval tv{0, 10000};
        select(ConnectionNumber(g.dpy) + 1, &fds, nullptr, nullptr, &tv);
        XEventsQueued(g.dpy, QueuedAfterReading);
    }
}

// twm on the benchmark's display, while the object lives.
class Twm {
public:
    Twm() {
        char path[] = "/tmp/vokbench-twmrc-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0)
            return;
        const char rc[] = "RandomPlacement\nNoGrabServer\nTitleFont \"fixed\"\n"
                          "ResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
                          "IconManagerFont \"fixed\"\n";
        bool written = write(fd, rc, sizeof rc - 1) == static_cast<ssize_t>(sizeof rc - 1);
        close(fd);
        rc_ = path;
        if (!written)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execlp("twm", "twm", "-display", g.display_name.c_str(), "-f", rc_.c_str(),
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 300; ++i) {
            XWindowAttributes a;
            XGetWindowAttributes(g.dpy, DefaultRootWindow(g.dpy), &a);
            if (a.all_event_masks & SubstructureRedirectMask)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Twm() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!rc_.empty())
            unlink(rc_.c_str());
    }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    std::string rc_;
};
std::unique_ptr<Twm> g_twm;

// The application window, realized and mapped, under twm or not.
bool UseWindowManager(bool wanted) {
    if (g.shell && wanted == (g_twm != nullptr))
        return true;
    if (g.shell)
        XtDestroyWidget(g.shell);
    g.shell = nullptr;
    Drain();
    g_twm.reset();
    if (wanted) {
        g_twm = std::make_unique<Twm>();
        if (!g_twm->running())
            return false;
    }
    g.shell = XtVaAppCreateShell("bench", "VokBench", applicationShellWidgetClass, g.dpy,
                                 XtNgeometry, "+50+50", XmNwidth, 400, XmNheight, 300,
                                 nullptr);
    g.board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, g.shell,
                                      XmNresizePolicy, XmRESIZE_NONE, nullptr);
    XtRealizeWidget(g.shell);
    for (int i = 0; i < 200; ++i) {
        Drain();
        XWindowAttributes a;
        XGetWindowAttributes(g.dpy, XtWindow(g.shell), &a);
        if (a.map_state == IsViewable)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XSetInputFocus(g.dpy, XtWindow(g.shell), RevertToParent, CurrentTime);
    Drain();
    return true;
}

void NoteStructure(Widget, XtPointer, XEvent *, Boolean *) {}

// One kind of combo box under measurement.
struct Peer {
    Widget (*create)(Widget parent);
    Widget (*list)(Widget combo);
    void (*arrow_point)(Widget combo, int *x, int *y); // in the combo's window
    void (*activate)(Widget combo);                    // the arrow's activation
};

Widget CreateVok(Widget parent) {
    Arg args[1];
    XtSetArg(args[0], XmNeditable, True);
    return VokCreateComboBox(parent, const_cast<String>("combo"), args, 1);
}
Widget VokList(Widget combo) { return XtNameToWidget(combo, "*list"); }
void VokArrowPoint(Widget combo, int *x, int *y) {
    Widget arrow = XtNameToWidget(combo, "arrow");
    Position ax = 0, ay = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(arrow, XtNx, &ax, XtNy, &ay, XtNwidth, &width, XtNheight, &height, nullptr);
    *x = ax + width / 2;
    *y = ay + height / 2;
}
void VokActivate(Widget combo) {
    XmArrowButtonCallbackStruct data{};
    data.reason = XmCR_ACTIVATE;
    data.event = nullptr;
    data.click_count = 1;
    XtCallCallbacks(XtNameToWidget(combo, "arrow"), XmNactivateCallback, &data);
}

Widget CreateMotif(Widget parent) {
    return XmCreateDropDownComboBox(parent, const_cast<String>("combo"), nullptr, 0);
}
Widget MotifList(Widget combo) {
    Widget list = nullptr;
    XtVaGetValues(combo, XmNlist, &list, nullptr);
    return list;
}
void MotifArrowPoint(Widget combo, int *x, int *y) {
    Dimension arrow = 0, highlight = 0, shadow = 0, width = 0, height = 0;
    XtVaGetValues(combo, XmNarrowSize, &arrow, XmNhighlightThickness, &highlight,
                  XmNshadowThickness, &shadow, XtNwidth, &width, XtNheight, &height, nullptr);
    *x = width - highlight - shadow - arrow / 2 - 2;
    *y = height / 2;
}
void MotifActivate(Widget combo) {
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.display = g.dpy;
    e.xbutton.window = XtWindow(combo);
    e.xbutton.time = CurrentTime;
    e.xbutton.button = 1;
    XtCallActionProc(combo, const_cast<String>("CBDropDownList"), &e, nullptr, 0);
}

const Peer kVok = {CreateVok, VokList, VokArrowPoint, VokActivate};
const Peer kMotif = {CreateMotif, MotifList, MotifArrowPoint, MotifActivate};

Widget ShellOf(Widget w) {
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

struct Fixture {
    Widget combo = nullptr;
    Window popup = None;
};

bool Prepare(benchmark::State &state, const Peer &peer, Fixture &f) {
    if (!UseWindowManager(state.range(0) != 0)) {
        state.SkipWithError("twm did not start");
        return false;
    }
    f.combo = peer.create(g.board);
    Widget list = f.combo ? peer.list(f.combo) : nullptr;
    if (!list) {
        state.SkipWithError("no combo box with a list");
        return false;
    }
    for (int i = 1; i <= 10; ++i) {
        std::string text = "Item " + std::to_string(i);
        XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
        XmListAddItem(list, s, 0);
        XmStringFree(s);
    }
    XtManageChild(f.combo);
    Widget popup_shell = ShellOf(list);
    XtRealizeWidget(popup_shell);
    XtAddEventHandler(popup_shell, StructureNotifyMask, False, NoteStructure, nullptr);
    f.popup = XtWindow(popup_shell);
    Drain();
    return true;
}

void Finish(Fixture &f) {
    if (f.combo)
        XtDestroyWidget(f.combo);
    Drain();
}

void ClickArrow(const Peer &peer, Widget combo) {
    int x = 0, y = 0, rx = 0, ry = 0;
    peer.arrow_point(combo, &x, &y);
    Window child;
    XTranslateCoordinates(g.dpy, XtWindow(combo), DefaultRootWindow(g.dpy), x, y, &rx, &ry,
                          &child);
    XTestFakeMotionEvent(g.dpy, DefaultScreen(g.dpy), rx, ry, CurrentTime);
    XTestFakeButtonEvent(g.dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(g.dpy, 1, False, CurrentTime);
    XFlush(g.dpy);
}

// Measures popups (popup true) or popdowns, by click or by call.
void Measure(benchmark::State &state, const Peer &peer, bool popup, bool click) {
    Fixture f;
    if (!Prepare(state, peer, f)) {
        Finish(f);
        return;
    }
    auto up = [&] {
        if (click)
            ClickArrow(peer, f.combo);
        else
            peer.activate(f.combo);
        return WaitFor(MapNotify, f.popup);
    };
    auto down = [&] {
        if (click)
            ClickArrow(peer, f.combo);
        else
            peer.activate(f.combo);
        return WaitFor(UnmapNotify, f.popup);
    };
    for (auto _ : state) {
        bool ok = true;
        if (popup) {
            ok = up();
            state.PauseTiming();
            Drain();
            ok = ok && down();
            Drain();
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            ok = up();
            Drain();
            state.ResumeTiming();
            ok = ok && down();
            state.PauseTiming();
            Drain();
            state.ResumeTiming();
        }
        if (!ok) {
            state.SkipWithError("the list did not pop up and down");
            break;
        }
    }
    Finish(f);
}

void PopupClick(benchmark::State &state, const Peer &peer) { Measure(state, peer, true, true); }
void PopdownClick(benchmark::State &state, const Peer &peer) {
    Measure(state, peer, false, true);
}
void PopupCall(benchmark::State &state, const Peer &peer) { Measure(state, peer, true, false); }
void PopdownCall(benchmark::State &state, const Peer &peer) {
    Measure(state, peer, false, false);
}

// Without a window manager first (argument 0), then under twm (1).
#define PEERS(fn)                                                                         \
    BENCHMARK_CAPTURE(fn, vok, kVok)->ArgName("twm")->Arg(0)->UseRealTime();              \
    BENCHMARK_CAPTURE(fn, motif, kMotif)->ArgName("twm")->Arg(0)->UseRealTime();
#define PEERS_TWM(fn)                                                                     \
    BENCHMARK_CAPTURE(fn, vok, kVok)->ArgName("twm")->Arg(1)->UseRealTime();              \
    BENCHMARK_CAPTURE(fn, motif, kMotif)->ArgName("twm")->Arg(1)->UseRealTime();

PEERS(PopupClick)
PEERS(PopdownClick)
PEERS(PopupCall)
PEERS(PopdownCall)
PEERS_TWM(PopupClick)
PEERS_TWM(PopdownClick)
PEERS_TWM(PopupCall)
PEERS_TWM(PopdownCall)

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    std::unique_ptr<voktest::PrivateXvfb> server;
    const char *own = std::getenv("VOK_BENCH_DISPLAY");
    if (own && *own) {
        g.display_name = own;
    } else {
        server = std::make_unique<voktest::PrivateXvfb>();
        g.display_name = server->name();
        if (g.display_name.empty()) {
            std::fprintf(stderr, "dropdown_bench: Xvfb did not start (is it installed?)\n");
            return 2;
        }
    }

    XtToolkitInitialize();
    g.app = XtCreateApplicationContext();
    XtAppSetFallbackResources(g.app, fallback_resources);
    int xt_argc = 1;
    char arg0[] = "dropdown_bench";
    char *xt_argv[] = {arg0, nullptr};
    g.dpy = XtOpenDisplay(g.app, g.display_name.c_str(), "dropdown_bench", "VokBench", nullptr,
                          0, &xt_argc, xt_argv);
    if (!g.dpy) {
        std::fprintf(stderr, "dropdown_bench: cannot open display %s\n",
                     g.display_name.c_str());
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g.shell)
        XtDestroyWidget(g.shell);
    g_twm.reset();
    XtCloseDisplay(g.dpy);
    XtDestroyApplicationContext(g.app);
    return 0;
}
