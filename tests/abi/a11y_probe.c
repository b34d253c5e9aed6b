/* A program of the accessibility bridge's own users: it links libVokA11y
 * (pkg-config vok-a11y, or the CMake target Vok::VokA11y) and calls
 * VokA11yInitialize itself, the bridge turned off (VOK_ACCESSIBILITY=0, set
 * here, so that nothing is started): the call returns at once.  Prints the
 * file libVokA11y was loaded from, for the caller to check.  Needs
 * $DISPLAY. */
#define _GNU_SOURCE
#include <Vok/VokA11y.h>

#include <X11/Shell.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    XtAppContext app;
    Widget shell;
    Dl_info info;
    void (*entry)(XtAppContext) = VokA11yInitialize;
    setenv("VOK_ACCESSIBILITY", "0", 1);
    shell = XtOpenApplication(&app, "A11yProbe", NULL, 0, &argc, argv, NULL,
                              applicationShellWidgetClass, NULL, 0);
    VokA11yInitialize(app);
    if (!dladdr(*(void **)&entry, &info) || !info.dli_fname) {
        fprintf(stderr, "a11y_probe: VokA11yInitialize lies in no library\n");
        return 1;
    }
    printf("libVokA11y %s\n", info.dli_fname);
    XtDestroyWidget(shell);
    XtDestroyApplicationContext(app);
    return 0;
}
