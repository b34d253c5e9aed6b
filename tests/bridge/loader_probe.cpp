// The probe of the bridge loader: a program of its own, so that each run
// takes the loader's decision afresh in a new process with the environment
// it is given.  It opens `contexts` application contexts on the display,
// realizes `widgets` combo boxes (or Canvuses) in each, lets the events
// settle, and prints what it saw:
//
//   context <address>          one line per application context
//   loaded <0|1>               a libVokA11y is mapped into the process
//   warnings <n>               Xt warnings heard
//   children <n>               processes started (SIGCHLD, or one not yet gone)
//
//   loader_probe DISPLAY contexts widgets combo|canvus
#include <Vok/Canvus.h>
#include <Vok/ComboBox.h>

#include <Xm/BulletinB.h>
#include <X11/Shell.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <vector>

namespace {

volatile std::sig_atomic_t children_ended = 0;
int warnings = 0;

void ChildEnded(int) { children_ended = children_ended + 1; }

void Warned(String, String, String, String, String *, Cardinal *) { ++warnings; }

bool BridgeMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libVokA11y") != std::string::npos)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: loader_probe DISPLAY contexts widgets combo|canvus\n");
        return 2;
    }
    // Orphaned grandchildren come to this process too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::signal(SIGCHLD, ChildEnded);
    const int contexts = std::atoi(argv[2]), widgets = std::atoi(argv[3]);
    const bool canvus = std::strcmp(argv[4], "canvus") == 0;

    XtToolkitInitialize();
    std::vector<XtAppContext> apps;
    for (int c = 0; c < contexts; ++c) {
        XtAppContext app = XtCreateApplicationContext();
        XtAppSetWarningMsgHandler(app, Warned);
        int xt_argc = 1;
        char arg0[] = "loader_probe";
        char *xt_argv[] = {arg0, nullptr};
        Display *dpy = XtOpenDisplay(app, argv[1], "loader_probe", "LoaderProbe", nullptr, 0,
                                     &xt_argc, xt_argv);
        if (dpy == nullptr) {
            std::fprintf(stderr, "loader_probe: cannot open %s\n", argv[1]);
            return 2;
        }
        Widget shell = XtVaAppCreateShell("probe", "LoaderProbe", applicationShellWidgetClass,
                                          dpy, XtNwidth, 200, XtNheight, 200, nullptr);
        Widget board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, shell, nullptr);
        for (int i = 0; i < widgets; ++i) {
            if (canvus)
                XtVaCreateManagedWidget("canvus", canvusWidgetClass, board, XmNy, 50 * i, nullptr);
            else
                XtManageChild(VokCreateComboBox(board, const_cast<char *>("combo"), nullptr, 0));
        }
        XtRealizeWidget(shell);
        for (int round = 0; round < 20; ++round) {
            XSync(dpy, False);
            while (XtAppPending(app))
                XtAppProcessEvent(app, XtIMAll);
        }
        apps.push_back(app);
    }
    for (XtAppContext app : apps)
        std::printf("context %p\n", static_cast<void *>(app));
    std::printf("loaded %d\n", BridgeMapped() ? 1 : 0);
    std::printf("warnings %d\n", warnings);
    int children = static_cast<int>(children_ended);
    errno = 0;
    if (waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD)
        ++children; // one still there, or gone unreaped
    std::printf("children %d\n", children);
    return 0;
}
