// The benchmark program: every workload of bench/ in one process, on one
// private X server, in interleaved rounds (see Runner.h).
//
// Build and run (a Release build gives numbers worth comparing; scripts/bench
// does both and writes doc/bench.md):
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target vok_bench
//   build-release/bench/vok_bench [--rounds N] [--quick] [--filter REGEX]
//                                 [--group all|shared|apart|a11y]
//                                 [--out RESULTS.json] [--list]
//
//   --rounds N      rounds per workload (default 25; the soak has 20 of its own)
//   --passes N      the rounds spread over the run in N passes over the
//                   workloads (default 5), each with trials of its own
//   --quick         a smoke run: 3 rounds (unless --rounds) in one pass, less
//                   work in each
//   --filter REGEX  only the workloads whose "Name/arg" it matches
//   --group G       all workloads but the bridge's (default), only those that
//                   share a process, only those that want one of their own
//                   (the soak), or only the accessibility bridge's
//                   (a11y_bench.cpp), which want the accessibility bus and a
//                   listener of scripts/lib/bench_a11y.sh; scripts/bench runs
//                   the last three one after the other
//   --serve         (the bridge's workloads start the program so, for their
//                   second process: see a11y_bench.cpp)
//   --out FILE      the rounds as JSON, for scripts/lib/bench_table.py
//   --list          list the workloads and their kinds, run nothing
//
// It starts a private Xvfb of its own (Xvfb, and twm for the drop-down
// workloads under a window manager, must be on PATH); with
// VOK_BENCH_DISPLAY=:N it runs on that server instead.  It never loads the
// accessibility bridge (it sets VOK_ACCESSIBILITY=0 for itself): only the
// second process of the bridge's workloads does.
#include "Runner.h"
#include "Xvfb.h"

#include <X11/Shell.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace vokbench {
void RegisterComboBoxWorkloads();
void RegisterDropDownWorkloads();
void RegisterSoakWorkloads();
void RegisterTypeAheadWorkloads();
void RegisterA11yWorkloads();
int Serve();
void EndServer();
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
    vokbench::RunOptions options;
    bool rounds_given = false;
    bool serve = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vok_bench: %s wants a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--rounds") {
            options.rounds = std::atoi(value().c_str());
            rounds_given = true;
        } else if (arg == "--passes") {
            options.passes = std::atoi(value().c_str());
        } else if (arg == "--quick") {
            options.quick = true;
        } else if (arg == "--filter") {
            options.filter = value();
        } else if (arg == "--out") {
            options.out = value();
        } else if (arg == "--group") {
            const std::string group = value();
            using Group = vokbench::RunOptions::Group;
            if (group == "all") {
                options.group = Group::All;
            } else if (group == "shared") {
                options.group = Group::Shared;
            } else if (group == "apart") {
                options.group = Group::Apart;
            } else if (group == "a11y") {
                options.group = Group::A11y;
            } else {
                std::fprintf(stderr, "vok_bench: --group wants all, shared, apart or a11y\n");
                return 2;
            }
        } else if (arg == "--serve") {
            serve = true;
        } else if (arg == "--full") {
            options.quick = false;
        } else if (arg == "--list") {
            options.list = true;
        } else {
            std::fprintf(stderr, "vok_bench: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.quick && !rounds_given)
        options.rounds = 3;
    if (options.rounds < 1) {
        std::fprintf(stderr, "vok_bench: --rounds wants a count of at least 1\n");
        return 2;
    }
    vokbench::RegisterComboBoxWorkloads();
    vokbench::RegisterTypeAheadWorkloads();
    vokbench::RegisterDropDownWorkloads();
    vokbench::RegisterSoakWorkloads();
    vokbench::RegisterA11yWorkloads(); // after the workloads they measure
    if (options.list)
        return vokbench::RunWorkloads(options);
    if (!serve)
        setenv("VOK_ACCESSIBILITY", "0", 1); // before the first realize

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
    if (serve)
        g.window_x = 500; // beside the first process's window
    if (!vokbench::UseWindowManager(false)) {
        std::fprintf(stderr, "vok_bench: the application window did not appear\n");
        return 2;
    }

    int status;
    if (serve) {
        vokbench::SetQuick(options.quick);
        status = vokbench::Serve();
    } else {
        status = vokbench::RunWorkloads(options);
        vokbench::EndServer(); // the bridge's second process, while the server lives
    }

    XtDestroyWidget(g.shell);
    XtCloseDisplay(g.dpy);
    XtDestroyApplicationContext(g.app);
    return status;
}
