// The benchmark program: every benchmark of bench/ in one process, on one
// private X server, in one run.
//
// Build and run (a Release build gives numbers worth comparing; scripts/bench
// does both and writes doc/bench.md):
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target vok_bench
//   build-release/bench/vok_bench [--benchmark_filter=Keystroke]
//                                 [--benchmark_repetitions=3]
//
// It starts a private Xvfb of its own (Xvfb, and twm for the drop-down
// benchmarks under a window manager, must be on PATH); with
// VOK_BENCH_DISPLAY=:N it runs on that server instead.  Benchmarks are not
// tests: ctest does not run this program.

#include "BenchSupport.h"
#include "Xvfb.h"

#include <X11/Shell.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vokbench {
void RegisterComboBoxBenchmarks();
void RegisterDropDownBenchmarks();
void RegisterTypeAheadBenchmarks();
} // namespace vokbench

namespace {

// The blinking cursor's timer would add events of its own to every run.
String fallback_resources[] = {
    const_cast<String>("*blinkRate: 0"),
    nullptr,
};

} // namespace

int main(int argc, char **argv) {
    using vokbench::g;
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
            std::fprintf(stderr, "vok_bench: Xvfb did not start (is it installed?)\n");
            return 2;
        }
    }

    XtToolkitInitialize();
    g.app = XtCreateApplicationContext();
    XtAppSetFallbackResources(g.app, fallback_resources);
    int xt_argc = 1;
    char arg0[] = "vok_bench";
    char *xt_argv[] = {arg0, nullptr};
    g.dpy = XtOpenDisplay(g.app, g.display_name.c_str(), "vok_bench", "VokBench", nullptr, 0,
                          &xt_argc, xt_argv);
    if (!g.dpy) {
        std::fprintf(stderr, "vok_bench: cannot open display %s\n", g.display_name.c_str());
        return 2;
    }
    if (!vokbench::UseWindowManager(false)) {
        std::fprintf(stderr, "vok_bench: the application window did not appear\n");
        return 2;
    }

    vokbench::RegisterComboBoxBenchmarks();
    vokbench::RegisterDropDownBenchmarks();
    vokbench::RegisterTypeAheadBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    vokbench::UseWindowManager(false);
    XtDestroyWidget(g.shell);
    XtCloseDisplay(g.dpy);
    XtDestroyApplicationContext(g.app);
    return 0;
}
