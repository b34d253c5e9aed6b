// Combo box benchmarks: the Vok combo box (vokComboBoxWidgetClass) beside
// Motif's own (xmComboBoxWidgetClass, from XmCreateDropDownComboBox), both
// editable drop-down combo boxes, in one run on one X server.
//
//   CreateDestroy/<peer>   create a combo box managed in a realized parent,
//                          handle the events that brings, destroy it
//   Fill1000/<peer>        add 1000 items at once to a fresh combo box's list
//                          child with XmListAddItems (creation and
//                          destruction not timed)
//
// Build and run (a Release build gives numbers worth comparing):
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target combobox_bench
//   build-release/bench/combobox_bench [--benchmark_filter=Fill1000]
//                                      [--benchmark_repetitions=5]
//
// It starts a private Xvfb of its own (Xvfb must be on PATH); with
// VOK_BENCH_DISPLAY=:N it runs on that server instead.  Benchmarks are not
// tests: ctest does not run this program.

#include <benchmark/benchmark.h>

#include <Vok/ComboBox.h>

#include "Xvfb.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/BulletinB.h>
#include <Xm/ComboBox.h>
#include <Xm/List.h>


#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The blinking cursor's timer would add events of its own to every run.
String fallback_resources[] = {
    const_cast<String>("*blinkRate: 0"),
    nullptr,
};

// The X connection and a realized parent for the combo boxes.
struct Bench {
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
    Widget shell = nullptr;
    Widget board = nullptr;
};
Bench g;

// Handles every event and work procedure that is already there.
void Drain() {
    XSync(g.dpy, False);
    while (XtAppPending(g.app) & (XtIMXEvent | XtIMAlternateInput))
        XtAppProcessEvent(g.app, XtIMXEvent | XtIMAlternateInput);
}

// One kind of combo box under measurement.
struct Peer {
    Widget (*create)(Widget parent);
    Widget (*list)(Widget combo);
    WidgetClass *expected; // the class each creation must give
};

Widget CreateVok(Widget parent) {
    Arg args[1];
    XtSetArg(args[0], XmNeditable, True);
    return VokCreateComboBox(parent, const_cast<String>("combo"), args, 1);
}
Widget VokList(Widget combo) { return XtNameToWidget(combo, "*list"); }

Widget CreateMotif(Widget parent) {
    return XmCreateDropDownComboBox(parent, const_cast<String>("combo"), nullptr, 0);
}
Widget MotifList(Widget combo) {
    Widget list = nullptr;
    XtVaGetValues(combo, XmNlist, &list, nullptr);
    return list;
}

const Peer kVok = {CreateVok, VokList, &vokComboBoxWidgetClass};
const Peer kMotif = {CreateMotif, MotifList, &xmComboBoxWidgetClass};

// Creates a managed combo box; nullptr (and the benchmark skipped) when it
// is not of the expected class or has no list.
Widget CreateChecked(benchmark::State &state, const Peer &peer) {
    Widget combo = peer.create(g.board);
    if (!combo || XtClass(combo) != *peer.expected || !peer.list(combo)) {
        state.SkipWithError("the creation function did not make the expected combo box");
        if (combo)
            XtDestroyWidget(combo);
        return nullptr;
    }
    XtManageChild(combo);
    return combo;
}

void CreateDestroy(benchmark::State &state, const Peer &peer) {
    for (auto _ : state) {
        Widget combo = CreateChecked(state, peer);
        if (!combo)
            break;
        Drain();
        XtDestroyWidget(combo);
        Drain();
    }
}

constexpr int kItems = 1000;

struct Items {
    Items() {
        char text[32];
        for (int i = 0; i < kItems; ++i) {
            std::snprintf(text, sizeof text, "Item %04d", i + 1);
            strings.push_back(XmStringCreateLocalized(text));
        }
    }
    ~Items() {
        for (XmString s : strings)
            XmStringFree(s);
    }
    std::vector<XmString> strings;
};

void Fill1000(benchmark::State &state, const Peer &peer) {
    Items items;
    for (auto _ : state) {
        state.PauseTiming();
        Widget combo = CreateChecked(state, peer);
        if (!combo)
            break;
        Drain();
        Widget list = peer.list(combo);
        state.ResumeTiming();

        XmListAddItems(list, items.strings.data(), kItems, 0);
        Drain();

        state.PauseTiming();
        int count = 0;
        XtVaGetValues(list, XmNitemCount, &count, nullptr);
        XtDestroyWidget(combo);
        Drain();
        if (count != kItems) {
            state.SkipWithError("the list did not take every item");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK_CAPTURE(CreateDestroy, vok, kVok);
BENCHMARK_CAPTURE(CreateDestroy, motif, kMotif);
BENCHMARK_CAPTURE(Fill1000, vok, kVok);
BENCHMARK_CAPTURE(Fill1000, motif, kMotif);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    std::unique_ptr<voktest::PrivateXvfb> server;
    std::string display_name;
    const char *own = std::getenv("VOK_BENCH_DISPLAY");
    if (own && *own) {
        display_name = own;
    } else {
        server = std::make_unique<voktest::PrivateXvfb>();
        display_name = server->name();
        if (display_name.empty()) {
            std::fprintf(stderr, "combobox_bench: Xvfb did not start (is it installed?)\n");
            return 2;
        }
    }

    XtToolkitInitialize();
    g.app = XtCreateApplicationContext();
    XtAppSetFallbackResources(g.app, fallback_resources);
    int xt_argc = 1;
    char arg0[] = "combobox_bench";
    char *xt_argv[] = {arg0, nullptr};
    g.dpy = XtOpenDisplay(g.app, display_name.c_str(), "combobox_bench", "VokBench", nullptr,
                          0, &xt_argc, xt_argv);
    if (!g.dpy) {
        std::fprintf(stderr, "combobox_bench: cannot open display %s\n", display_name.c_str());
        return 2;
    }
    g.shell = XtVaAppCreateShell("bench", "VokBench", applicationShellWidgetClass, g.dpy,
                                 XmNwidth, 400, XmNheight, 300, nullptr);
    g.board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, g.shell,
                                      XmNresizePolicy, XmRESIZE_NONE, nullptr);
    XtRealizeWidget(g.shell);
    Drain();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    XtDestroyWidget(g.shell);
    XtCloseDisplay(g.dpy);
    XtDestroyApplicationContext(g.app);
    return 0;
}
