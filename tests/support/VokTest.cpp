/*
 * Opens one X display for the whole test program and gives tests the means to drive and observe
 * widgets on it. Session chooses or starts the server, then collects Xt warnings and X errors; its
 * Pump runs the event loop until it is idle, and the input helpers end with it. XTestCase makes a
 * fresh shell for a test and fails the test if messages remain afterwards. Window managers come as
 * a twm child process or as a thread that frames windows over its own connection. Heads and Weston
 * must be requested before the first Session::Get.
 */
#include "VokTest.h"
#include "Xvfb.h"

#include <Vok/TimerQueue.h>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/BulletinB.h>
#include <X11/StringDefs.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xinerama.h>
#include <X11/keysym.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace voktest {
namespace {

// The handlers below append to these lists, and TakeWarnings and TakeXErrors empty them.
std::vector<std::string> g_warnings;
std::vector<std::string> g_xerrors;

void WarningHandler(String message) { g_warnings.emplace_back(message ? message : ""); }

// _X_NORETURN, as Xt declares its handlers (clang holds the attribute part of the type).
_X_NORETURN void ErrorHandler(String message) {
    std::fprintf(stderr, "voktest: Xt error: %s\n", message ? message : "");
    std::fflush(stderr);
    // Xt expects its error handler not to return, so the program ends here.
    std::abort();
}

// Stands in for Xlib's default handler, which would exit the program. Returning lets the test
// carry on, and TearDown reports what was recorded. The numbers are the major and minor request
// codes, so a failed GetWindowAttributes ends in "(request 3.0)".
int XErrorRecorder(Display *dpy, XErrorEvent *e) {
    char text[256] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text - 1);
    g_xerrors.push_back(std::string(text) + " (request " + std::to_string(e->request_code) +
                        "." + std::to_string(e->minor_code) + ")");
    return 0;
}

// The cursor's blink timer would keep the event loop from ever going idle.
String fallback_resources[] = {
    (String) "*blinkRate: 0",
    nullptr,
};

// One second: Pump waits for timers due within this span and leaves later ones pending.
constexpr long kSoonMicroseconds = 1000000;

// The suite's programs never load the accessibility bridge, whatever the
// environment offers (a session bus, a screen reader on the desktop): their
// results may not depend on the desktop they run on, nor their keys wait for
// a screen reader.  Set before main, so before any realize, and inherited by
// the programs they start; a test of the bridge's loading sets its own
// environment for the programs it runs.
const bool g_bridge_off = [] { return setenv("VOK_ACCESSIBILITY", "0", 1) == 0; }();

void SentinelFired(XtPointer client, XtIntervalId *) { *static_cast<bool *>(client) = true; }

} // namespace

namespace {
// The heads asked for before the session opened, and whether it is open.
std::vector<Head> &RequestedHeads() {
    // Built on first use, so UseHeads works even when called from another file's static
    // initialiser.
    static std::vector<Head> heads;
    return heads;
}
// Set as soon as the Session constructor starts. From then on a request for other heads or another
// server ends the program, because the running server cannot be changed.
bool g_session_open = false;
bool g_weston = false;
} // namespace

Session &Session::Get() {
    // The first call starts the server and opens the display, so it also fixes the choice of heads
    // and server for the rest of the run.
    static Session session;
    return session;
}

void Session::UseHeads(std::vector<Head> heads) {
    // The flag comes first so that this check does not itself open the session through Get().
    // Asking again for the heads already in use is accepted.
    if (g_session_open && heads != Get().heads()) {
        std::fprintf(stderr, "voktest: the session is open already, with other heads\n");
        std::exit(2);
    }
    RequestedHeads() = std::move(heads);
}

void Session::UseWeston() {
    if (g_session_open && !g_weston) {
        std::fprintf(stderr, "voktest: the session is open already, on another server\n");
        std::exit(2);
    }
    g_weston = true;
}

// Each stage needs the one before: a server, perhaps a nested server on it, then DISPLAY, then Xt,
// then the XTEST check. A failure exits with status 2, since no test could run.
Session::Session() {
    g_session_open = true;
    // Destroyed in the reverse order: the nested server before its host.
    static std::unique_ptr<PrivateXvfb> server;
    // Being static, the servers outlive this constructor. They are initialised before the Session
    // is complete, so at exit they are also destroyed after it.
    static std::unique_ptr<PrivateXephyr> nested;
    static std::unique_ptr<PrivateWeston> weston;
    heads_ = RequestedHeads();
    // The environment's heads count only when the program requested none and does not run on
    // Weston.
    if (const char *named = std::getenv("VOK_TEST_HEADS");
        heads_.empty() && named && *named && !g_weston) {
        heads_ = ParseHeads(named);
        if (heads_.empty()) {
            std::fprintf(stderr, "voktest: VOK_TEST_HEADS=%s is not WxH+X+Y,...\n", named);
            std::exit(2);
        }
    }
    const char *own = std::getenv("VOK_TEST_DISPLAY"); // run on a given server instead
    // A display named here wins over both Weston and the private Xvfb. Heads still apply to it,
    // through the nested server below.
    if (own && *own) {
        display_name_ = own;
    } else if (g_weston) {
        if (!heads_.empty()) {
            std::fprintf(stderr, "voktest: weston runs with one monitor here\n");
            std::exit(2);
        }
        weston = std::make_unique<PrivateWeston>();
        display_name_ = weston->name();
        if (display_name_.empty()) {
            std::fprintf(stderr, "voktest: weston did not start\n");
            std::exit(2);
        }
    } else {
        server = std::make_unique<PrivateXvfb>();
        display_name_ = server->name();
        if (display_name_.empty()) {
            std::fprintf(stderr, "voktest: Xvfb did not start (is it installed?)\n");
            std::exit(2);
        }
    }
    if (!heads_.empty()) {
        // Xephyr opens its window on the server chosen above, and its own display name then
        // replaces that server's, so the tests connect to the inner one.
        nested = std::make_unique<PrivateXephyr>(display_name_, heads_);
        display_name_ = nested->name();
        if (display_name_.empty()) {
            std::fprintf(stderr, "voktest: Xephyr did not start (is it installed?)\n");
            std::exit(2);
        }
    }
    // Exported so that programs started by the tests reach the same server.
    setenv("DISPLAY", display_name_.c_str(), 1);

    XtToolkitInitialize();
    app_ = XtCreateApplicationContext();
    // Must come before XtOpenDisplay, which builds the display's resource database and takes the
    // fallbacks in then.
    XtAppSetFallbackResources(app_, fallback_resources);
    XtAppSetWarningHandler(app_, WarningHandler);
    XtAppSetErrorHandler(app_, ErrorHandler);
    // XtOpenDisplay removes the options it recognises from argc and argv, so both have to be
    // writable.
    static int argc = 1;
    static char arg0[] = "voktest";
    static char *argv[] = {arg0, nullptr};
    display_ = XtOpenDisplay(app_, display_name_.c_str(), "voktest", "VokTest", nullptr, 0,
                             &argc, argv);
    if (!display_) {
        std::fprintf(stderr, "voktest: cannot open display %s\n", display_name_.c_str());
        std::exit(2);
    }
    XSetErrorHandler(XErrorRecorder);
    int event_base, error_base, major, minor;
    // The key, button and pointer helpers send their input through XTEST, so a server without it
    // is refused at once.
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "voktest: the X server lacks the XTEST extension\n");
        std::exit(2);
    }
}

// Returns when a pass finds nothing to do, or after the first pass that ends beyond max_ms. The
// limit is tested between passes, so at least one pass runs and a slow callback can overshoot it.
void Session::Pump(int max_ms) {
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::milliseconds(max_ms);
    // Idle means: a short sentinel timer was the only thing the loop had to
    // do, and nothing arrived meanwhile.  Xt runs work procedures while it
    // waits for the sentinel.
    for (;;) {
        // The round trip makes the server handle everything sent so far, so the events those
        // requests cause are already queued when the pass begins.
        XSync(display_, False);
        bool fired = false;
        // The timer writes to a local variable. That is sound because the loop below does not end
        // until the timer has fired, so no sentinel outlives its variable.
        XtAppAddTimeOut(app_, sentinel_ms_, SentinelFired, &fired);
        int steps = 0;
        while (!fired) {
            XtAppProcessEvent(app_, XtIMAll);
            ++steps;
        }
        XSync(display_, False);
        // Tested before the idle checks, so a steady stream of events cannot hold the loop past
        // the limit.
        if (clock::now() > deadline)
            return;
        // One step means that the sentinel was the only thing handled. An expose event followed by
        // the sentinel makes two steps, so another pass runs.
        if (steps != 1 || XtAppPending(app_) != 0)
            continue;
        // Timers that fall due soon count as work still to do; one further
        // off (or a repeating one) does not keep the loop waiting.
        long seconds = 0, microseconds = 0;
        // A timer due in 0 s and 250000 us gives 250000, which is within the limit, so the loop
        // goes round again; one due in 2 s gives 2000000 and is left alone.
        if (AppGetNextTimeOut2(app_, &seconds, &microseconds) &&
            seconds * 1000000 + microseconds <= kSoonMicroseconds)
            continue;
        return;
    }
}

void Session::PutResource(const std::string &line) {
    XrmDatabase db = XtDatabase(display_);
    // The display already has a database, so the line is merged into it in place and replaces an
    // earlier entry with the same specifier. Widgets created afterwards see it.
    XrmPutLineResource(&db, line.c_str());
}

std::vector<std::string> Session::TakeWarnings() { return std::exchange(g_warnings, {}); }
std::vector<std::string> Session::TakeXErrors() { return std::exchange(g_xerrors, {}); }

std::ostream &operator<<(std::ostream &os, const Rect &r) {
    return os << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}

// Asks the server, so the widget must be realized. The position is relative to the parent window,
// which for a shell framed by a window manager is the frame.
Rect WindowGeometry(Widget w) {
    Window root;
    int x, y;
    unsigned int width, height, border, depth;
    XGetGeometry(XtDisplay(w), XtWindow(w), &root, &x, &y, &width, &height, &border, &depth);
    return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

// Xt's own record, which can differ from WindowGeometry until Xt has processed the server's notice
// of a change.
Rect CoreGeometry(Widget w) {
    return {w->core.x, w->core.y, w->core.width, w->core.height};
}

// Translates the window's origin, which lies inside its border, so the result holds whatever
// frames stand between the window and the root.
Rect RootPosition(Widget w) {
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), RootWindowOfScreen(XtScreen(w)), 0,
                          0, &x, &y, &child);
    Rect g = WindowGeometry(w);
    return {x, y, g.width, g.height};
}

bool Viewable(Widget w) {
    XWindowAttributes a;
    XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a);
    return a.map_state == IsViewable;
}

// Also true for a window that is mapped under an unmapped ancestor, where Viewable is false.
bool Mapped(Widget w) {
    XWindowAttributes a;
    XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a);
    return a.map_state != IsUnmapped;
}

std::vector<Head> ServerHeads() {
    int count = 0;
    // Gives null when Xinerama is not active; the count then stays 0 and the result is empty.
    XineramaScreenInfo *info = XineramaQueryScreens(Session::Get().display(), &count);
    std::vector<Head> heads;
    for (int i = 0; i < count; ++i)
        heads.push_back({info[i].x_org, info[i].y_org, info[i].width, info[i].height});
    if (info)
        XFree(info);
    return heads;
}

CursorProbe::CursorProbe(int x, int y) : x_(x), y_(y) {
    Display *dpy = Session::Get().display();
    window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, 40, 40, 0, 0, 0);
    XSetWindowAttributes attributes{};
    // Set before the window is mapped, so that a window manager neither frames nor moves it and
    // the coordinates stay as given.
    attributes.override_redirect = True;
    XChangeWindowAttributes(dpy, window_, CWOverrideRedirect, &attributes);
    XMapRaised(dpy, window_);
}

CursorProbe::~CursorProbe() { XDestroyWindow(Session::Get().display(), window_); }

unsigned long CursorProbe::SerialAt(int x, int y) {
    Display *dpy = Session::Get().display();
    // The cursor shown belongs to the window under the pointer, so the pointer has to be there
    // before the image is read. The serial identifies the cursor, and 0 means that no image came
    // back.
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
    XSync(dpy, False);
    Session::Get().Pump();
    XFixesCursorImage *image = XFixesGetCursorImage(dpy);
    unsigned long serial = image ? image->cursor_serial : 0;
    if (image)
        XFree(image);
    return serial;
}

unsigned long CursorProbe::SerialOf(Cursor cursor) {
    XDefineCursor(Session::Get().display(), window_, cursor);
    // The window is 40 by 40, so adding 20 hits its middle: a probe at (100, 60) is read at (120,
    // 80).
    return SerialAt(x_ + 20, y_ + 20);
}

// Looks up to 200 times with a 5 ms sleep after each miss, so it waits at least a second before
// giving up. Pump runs in between because Xt may still have to do the mapping.
bool WaitMapped(Widget w, bool mapped) {
    for (int i = 0; i < 200; ++i) {
        Session::Get().Pump(200);
        if (Mapped(w) == mapped)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<Arg> ArgsOf(const Resources &resources) {
    std::vector<Arg> args;
    for (auto &[n, v] : resources) {
        Arg a;
        // Stores the name's pointer, not a copy, so the names must outlive the returned vector.
        XtSetArg(a, const_cast<String>(n), v);
        args.push_back(a);
    }
    return args;
}

Widget CreateWidget(WidgetClass cls, Widget parent, const char *name, const Resources &resources,
                    bool manage) {
    std::vector<Arg> args = ArgsOf(resources);
    Widget w = XtCreateWidget(name, cls, parent, args.data(), static_cast<Cardinal>(args.size()));
    if (manage)
        XtManageChild(w);
    return w;
}

unsigned long PixelAt(Window win, int x, int y) {
    Display *dpy = Session::Get().display();
    // The point must lie in a viewable window. Otherwise the server answers with an error, which
    // is recorded for TearDown, and the caller gets all ones.
    XImage *image = XGetImage(dpy, win, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0ul;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

void CallbackLog::Record(Widget w, const char *list, Kind kind) {
    // Xt keeps the hook's address, so each hook has its own allocation and stays put when the
    // vector grows. It also points back to this log, which must not move or go away while the
    // widget can still call.
    hooks_.push_back(std::make_unique<Hook>(Hook{this, list, kind}));
    XtAddCallback(w, list, Called, hooks_.back().get());
}

std::vector<CallbackCall> CallbackLog::Of(const std::string &list) const {
    std::vector<CallbackCall> out;
    for (const auto &c : calls_)
        if (c.list == list)
            out.push_back(c);
    return out;
}

void CallbackLog::Called(Widget w, XtPointer client, XtPointer call) {
    auto *hook = static_cast<Hook *>(client);
    CallbackCall c;
    c.widget = w;
    c.list = hook->list;
    // For the Plain kind the call data is not interpreted, so that kind suits lists whose record
    // does not begin with a reason and an event.
    if (call && hook->kind != Kind::Plain) {
        auto *any = static_cast<XmAnyCallbackStruct *>(call);
        c.reason = any->reason;
        // The event is valid just for the duration of the callback, so its presence and type are
        // noted rather than the pointer.
        c.has_event = any->event != nullptr;
        c.event_type = any->event ? any->event->type : 0;
        if (hook->kind == Kind::Selection) {
            // Same leading layout as the combo box's selection record.
            struct Selection {
                int reason;
                XEvent *event;
                XmString value;
                int index;
            };
            auto *s = static_cast<Selection *>(call);
            c.value = s->value;
            c.index = s->index;
        }
    }
    hook->log->calls_.push_back(c);
}

WindowManager::WindowManager() {
    char path[] = "/tmp/voktest-twmrc-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return;
    // The stock configuration asks for fonts a bare Xvfb lacks, and without
    // RandomPlacement twm waits for the user to place each window.
    const char rc[] = "RandomPlacement\n"
                      "NoGrabServer\n"
                      "TitleFont \"fixed\"\n"
                      "ResizeFont \"fixed\"\n"
                      "MenuFont \"fixed\"\n"
                      "IconFont \"fixed\"\n"
                      "IconManagerFont \"fixed\"\n";
    if (write(fd, rc, sizeof rc - 1) < 0) {
        close(fd);
        return;
    }
    close(fd);
    rc_path_ = path;
    // Copied before the fork, which leaves the child little to do beyond redirecting its output
    // and starting twm.
    std::string display = Session::Get().display_name();
    pid_ = fork();
    if (pid_ == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("twm", "twm", "-display", display.c_str(), "-f", rc_path_.c_str(),
               static_cast<char *>(nullptr));
        // Reached when twm could not be started. A plain exit would run the parent's exit handlers
        // and static destructors in the child, those of the private servers among them.
        _exit(127);
    }
    // Wait until twm has selected SubstructureRedirect on the root window.
    Display *dpy = Session::Get().display();
    for (int i = 0; i < 200; ++i) {
        XWindowAttributes a;
        XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &a);
        // One client at a time may select this mask on the root, so its presence shows that a
        // manager has taken over. After 200 tries of 10 ms, about two seconds, the constructor
        // goes on regardless.
        if (a.all_event_masks & SubstructureRedirectMask)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Ends twm without a chance to clean up, as in a crash. Clearing pid_ keeps the destructor from
// signalling a process that has already been reaped.
void WindowManager::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // Brings in the events caused by the manager's departure, so that they do not spill into
        // later steps.
        XSync(Session::Get().display(), False);
        Session::Get().Pump();
    }
    if (!rc_path_.empty())
        unlink(rc_path_.c_str());
}

// What the serving thread and the test share. The frame map is used from both sides and needs the
// mutex. Each connection has one user at a time: wm belongs to the constructor until the thread
// starts, and to the destructor after the join.
struct FramingWindowManager::Shared {
    Display *wm = nullptr;      // the thread's
    Display *command = nullptr; // the test's: moves and resizes of frames
    int wake[2] = {-1, -1};     // a byte on it ends the thread
    std::thread thread;
    std::mutex mutex;
    std::map<Window, Window> frames; // client -> frame
};

FramingWindowManager::FramingWindowManager() : shared_(std::make_unique<Shared>()) {
    const std::string &name = Session::Get().display_name();
    shared_->wm = XOpenDisplay(name.c_str());
    shared_->command = XOpenDisplay(name.c_str());
    if (!shared_->wm || !shared_->command || pipe(shared_->wake) != 0)
        return;
    Window root = DefaultRootWindow(shared_->wm);
    XWindowAttributes a;
    XGetWindowAttributes(shared_->wm, root, &a);
    // The server grants SubstructureRedirect to a single client, so selecting it now would give an
    // error. No thread is started in that case.
    if (a.all_event_masks & SubstructureRedirectMask)
        return; // another window manager
    XSelectInput(shared_->wm, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // Makes sure the selection is in force before the constructor returns, so a window mapped
    // right afterwards is already redirected.
    XSync(shared_->wm, False);
    running_ = true;
    shared_->thread = std::thread([this] { Serve(); });
}

FramingWindowManager::~FramingWindowManager() {
    if (shared_->thread.joinable()) {
        char byte = 0;
        // Without this byte the thread would stay in poll and the join below would wait for ever.
        if (write(shared_->wake[1], &byte, 1) != 1)
            std::abort();
        // The thread must be finished before the pipe and its connection are closed.
        shared_->thread.join();
    }
    for (int fd : shared_->wake)
        if (fd >= 0)
            close(fd);
    // The frames go with the connection; the framed windows were in its
    // save-set, and go back to the root.
    if (shared_->wm)
        XCloseDisplay(shared_->wm);
    if (shared_->command)
        XCloseDisplay(shared_->command);
    Session::Get().Pump();
}

// The manager's thread: handles all queued events, then sleeps until the X connection or the wake
// pipe has something.
void FramingWindowManager::Serve() {
    Display *dpy = shared_->wm;
    Window root = DefaultRootWindow(dpy);
    // Holds the lock just for the lookup, so that no X request is made with the mutex taken.
    auto frame_of = [&](Window client) {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        auto it = shared_->frames.find(client);
        return it == shared_->frames.end() ? None : it->second;
    };
    for (;;) {
        // The queue must be empty before the poll below, because events Xlib has already read no
        // longer show on the socket. XPending also flushes the requests made here.
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            switch (e.type) {
            case MapRequest: {
                Window client = e.xmaprequest.window;
                Window frame = frame_of(client);
                // A client withdrawn earlier still has its frame, which is then mapped again
                // instead of being built twice.
                if (frame == None) {
                    XWindowAttributes a;
                    if (!XGetWindowAttributes(dpy, client, &a))
                        break;
                    // Where the client asked to be; the frame is the
                    // manager's own business, never redirected.
                    XSetWindowAttributes fa{};
                    fa.override_redirect = True;
                    fa.background_pixel = BlackPixel(dpy, DefaultScreen(dpy));
                    // The frame adds kLeft at the left, right and bottom and kTop above, around
                    // the client with its border. A borderless 200 by 100 client gets 200 + 2 *
                    // kLeft by 100 + kTop + kLeft.
                    frame = XCreateWindow(dpy, root, a.x, a.y,
                                          a.width + 2 * a.border_width + 2 * kLeft,
                                          a.height + 2 * a.border_width + kTop + kLeft, 0,
                                          CopyFromParent, InputOutput, CopyFromParent,
                                          CWOverrideRedirect | CWBackPixel, &fa);
                    // Once reparented, the client reports its unmapping and destruction through
                    // the frame, and the cases below rely on that.
                    XSelectInput(dpy, frame, SubstructureNotifyMask);
                    XAddToSaveSet(dpy, client);
                    XReparentWindow(dpy, client, frame, kLeft, kTop);
                    std::lock_guard<std::mutex> lock(shared_->mutex);
                    shared_->frames[client] = frame;
                }
                // Mapped inside the still hidden frame, the client shows nothing yet; mapping the
                // frame then brings both into view together.
                XMapWindow(dpy, client);
                XMapWindow(dpy, frame);
                break;
            }
            case ConfigureRequest: {
                const XConfigureRequestEvent &r = e.xconfigurerequest;
                XWindowChanges changes{};
                changes.x = r.x;
                changes.y = r.y;
                changes.width = r.width;
                changes.height = r.height;
                changes.border_width = r.border_width;
                changes.sibling = r.above;
                changes.stack_mode = r.detail;
                Window frame = frame_of(r.window);
                if (frame == None) {
                    // Passed on as asked. The mask tells the server which of the fields filled in
                    // above count.
                    XConfigureWindow(dpy, r.window, r.value_mask, &changes);
                    break;
                }
                // A framed window keeps its place in the frame: only its
                // size changes, and the frame's with it.
                unsigned int mask = r.value_mask & (CWWidth | CWHeight | CWBorderWidth);
                XConfigureWindow(dpy, r.window, mask, &changes);
                XWindowAttributes a;
                // Read back because the request may have changed just one dimension, while the
                // frame's size needs both and the border.
                if (XGetWindowAttributes(dpy, r.window, &a))
                    XResizeWindow(dpy, frame, a.width + 2 * a.border_width + 2 * kLeft,
                                  a.height + 2 * a.border_width + kTop + kLeft);
                break;
            }
            case UnmapNotify:
                // A framed window withdrawn: its frame goes out of sight.
                if (e.xunmap.event != root) {
                    if (Window frame = frame_of(e.xunmap.window))
                        XUnmapWindow(dpy, frame);
                }
                break;
            case DestroyNotify:
                if (e.xdestroywindow.event != root) {
                    Window frame = None;
                    {
                        // Lookup and removal share one lock, so FrameOf cannot return an entry
                        // that is being retired. The frame itself is destroyed after the lock is
                        // released.
                        std::lock_guard<std::mutex> lock(shared_->mutex);
                        auto it = shared_->frames.find(e.xdestroywindow.window);
                        if (it != shared_->frames.end()) {
                            frame = it->second;
                            shared_->frames.erase(it);
                        }
                    }
                    if (frame != None)
                        XDestroyWindow(dpy, frame);
                }
                break;
            default:
                break;
            }
        }
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {shared_->wake[0], POLLIN, 0}};
        // Waits without a time limit. An interrupting signal is no reason to stop, so the loop
        // goes round again.
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
    }
}

// Runs on the test's thread and waits for Serve to frame the client, for at least two seconds (400
// tries of 5 ms), then gives None. The lock's block ends before the sleep, because Serve needs the
// mutex to add the entry.
Window FramingWindowManager::FrameOf(Window client) {
    for (int i = 0; i < 400; ++i) {
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            auto it = shared_->frames.find(client);
            if (it != shared_->frames.end())
                return it->second;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Session::Get().Pump(50);
    }
    return None;
}

void FramingWindowManager::MoveClientTo(Window client, int x, int y) {
    Window frame = FrameOf(client);
    // A failed assertion returns from this method alone; the calling test goes on unless it checks
    // for the failure.
    ASSERT_NE(frame, None) << "the window manager framed no such window";
    // The client sits at (kLeft, kTop) in its frame, so the frame goes that much further left and
    // up to put the client at (x, y).
    XMoveWindow(shared_->command, frame, x - kLeft, y - kTop);
    XSync(shared_->command, False);
    Session::Get().Pump();
}

void FramingWindowManager::ResizeClient(Window client, int width, int height) {
    Window frame = FrameOf(client);
    ASSERT_NE(frame, None) << "the window manager framed no such window";
    XResizeWindow(shared_->command, frame, width + 2 * kLeft, height + kTop + kLeft);
    // Serve selects no redirection on the frame, so this resize takes effect directly and the
    // frame had to be resized separately.
    XResizeWindow(shared_->command, client, width, height);
    XSync(shared_->command, False);
    Session::Get().Pump();
}

void XTestCase::SetUp() {
    Session &s = session();
    // Drops messages left from before, so that the test answers just for its own.
    s.TakeWarnings();
    s.TakeXErrors();
    // A position in the geometry (USPosition) keeps a window manager from
    // asking for interactive placement.
    shell = XtVaAppCreateShell("top", "Top", applicationShellWidgetClass, s.display(),
                               XtNgeometry, "+50+50", nullptr);
    // Without margins the bulletin board lets children sit at its very edge, so a child placed at
    // 0, 0 stays there.
    board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, shell, XmNmarginWidth,
                                    0, XmNmarginHeight, 0, nullptr);
}

void XTestCase::TearDown() {
    if (other_display_)
        XCloseDisplay(other_display_);
    other_display_ = nullptr;
    if (shell)
        XtDestroyWidget(shell);
    shell = nullptr;
    board = nullptr;
    // Runs before the checks so that warnings and errors caused by the destruction itself are
    // counted too.
    Pump();
    EXPECT_EQ(TakeWarnings(), std::vector<std::string>{}) << "unexpected Xt warnings";
    EXPECT_EQ(TakeXErrors(), std::vector<std::string>{}) << "unexpected X errors";
}

// Being viewable can take a moment when a window manager frames the shell first, so this looks
// again up to 100 times, 10 ms apart, after the first Pump.
void XTestCase::ShowShell() {
    XtRealizeWidget(shell);
    Pump();
    for (int i = 0; i < 100 && !Viewable(shell); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Pump();
    }
}

void XTestCase::FocusShell() {
    // Without a window manager the focus is PointerRoot, and XTest keys go
    // wherever the pointer happens to be: give the shell the focus outright.
    MovePointer(shell, 5, 5);
    // The server refuses the focus to a window that is not viewable, so the shell has to be shown
    // first.
    XSetInputFocus(dpy(), XtWindow(shell), RevertToParent, CurrentTime);
    Pump();
}

void XTestCase::PressKey(KeySym sym, unsigned int modifiers) {
    Display *d = dpy();
    KeyCode code = XKeysymToKeycode(d, sym);
    ASSERT_NE(code, 0) << "no key for keysym " << sym;
    // True when the keysym is on the key's second level: for XK_A the first level gives XK_a, so
    // Shift is held as well, while XK_a needs none.
    bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym &&
                   XkbKeycodeToKeysym(d, code, 0, 1) == sym;
    std::vector<KeyCode> held;
    auto hold = [&](KeySym m) {
        KeyCode k = XKeysymToKeycode(d, m);
        XTestFakeKeyEvent(d, k, True, CurrentTime);
        held.push_back(k);
    };
    if ((modifiers & ShiftMask) || shifted)
        hold(XK_Shift_L);
    if (modifiers & ControlMask)
        hold(XK_Control_L);
    if (modifiers & Mod1Mask)
        hold(XK_Alt_L);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    // Modifiers are released after the key and in reverse order, so none stays down for the next
    // key press.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(d, *it, False, CurrentTime);
    Pump();
}

void XTestCase::TypeText(const std::string &text) {
    for (char ch : text) {
        char name[2] = {ch, 0};
        // A letter or digit is its own keysym name, but a space is not and gets its constant.
        // Punctuation has names such as "minus", so text should not contain it.
        KeySym sym = ch == ' ' ? XK_space : XStringToKeysym(name);
        PressKey(sym);
    }
}

void XTestCase::MovePointer(Widget w, int x, int y) {
    Window child;
    int rx = 0, ry = 0;
    // XTEST and the warp both take root coordinates, so the widget must be realized for its offset
    // to be translated.
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), RootWindowOfScreen(XtScreen(w)), x,
                          y, &rx, &ry, &child);
    if (session().heads().size() > 1) {
        // Xephyr keeps XTest's pointer motion on its first screen; a warp
        // takes the pointer onto any monitor of the joined screen.
        XWarpPointer(dpy(), None, RootWindowOfScreen(XtScreen(w)), 0, 0, 0, 0, rx, ry);
    } else {
        XTestFakeMotionEvent(dpy(), XScreenNumberOfScreen(XtScreen(w)), rx, ry, CurrentTime);
    }
    Pump();
}

void XTestCase::Click(Widget w, int x, int y, unsigned int button) {
    MovePointer(w, x, y);
    // Press and release go out together, so the release may already be waiting while the press is
    // handled.
    XTestFakeButtonEvent(dpy(), button, True, CurrentTime);
    XTestFakeButtonEvent(dpy(), button, False, CurrentTime);
    Pump();
}

void XTestCase::PacedClick(Widget w, int x, int y, unsigned int button) {
    MovePointer(w, x, y);
    XTestFakeButtonEvent(dpy(), button, True, CurrentTime);
    // Lets the program finish handling the press, including anything it pops up or grabs, before
    // the release is sent.
    Pump();
    XTestFakeButtonEvent(dpy(), button, False, CurrentTime);
    Pump();
}

Display *XTestCase::Other() {
    // A second connection to the same server, opened on first use, on which a test can act as
    // another client. TearDown closes it.
    if (!other_display_)
        other_display_ = XOpenDisplay(session().display_name().c_str());
    return other_display_;
}

void XTestCase::ClickArrow(Widget combo) {
    Widget arrow = XtNameToWidget(combo, "arrow");
    Rect g = WindowGeometry(arrow);
    // Aims at the arrow's middle, using the size the server reports.
    PacedClick(arrow, g.width / 2, g.height / 2);
}

} // namespace voktest
