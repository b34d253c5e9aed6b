// The steps of plain_lists.h in a program that never links Vok: run on the
// display named by its argument, it prints their trace.  Opened with the
// test programs' application name and class, and their fallback line, so
// that both read the same resources.

#include "plain_lists.h"

#include <Xm/Xm.h>

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_lists_probe DISPLAY\n");
        return 2;
    }
    static String fallback[] = {const_cast<String>("*blinkRate: 0"), nullptr};
    XtToolkitInitialize();
    XtAppContext app = XtCreateApplicationContext();
    XtAppSetFallbackResources(app, fallback);
    int xt_argc = 1;
    char name[] = "voktest";
    char *xt_argv[] = {name, nullptr};
    Display *dpy = XtOpenDisplay(app, argv[1], "voktest", "VokTest", nullptr, 0, &xt_argc, xt_argv);
    if (dpy == nullptr) {
        std::fprintf(stderr, "plain_lists_probe: cannot open display %s\n", argv[1]);
        return 2;
    }
    const std::string trace = plainlists::Run(dpy, app);
    std::fwrite(trace.data(), 1, trace.size(), stdout);
    std::fflush(stdout);
    // Motif's own memory at exit is no concern of this probe's.
    _exit(0);
}
