/*
 * Fetches UIL's built-in XmComboBox from a UID file compiled from
 * xmcombo_probe.uil, in a program that uses no name of libVok itself (only
 * libVokMrm's), and fails unless it got the combo box expected:
 *
 *   mrm_xmcombo_probe FILE.uid alone|register vok|motif
 *
 * alone: VokMrmInitialize only; register: VokMrmRegisterXmComboBox too.
 *
 * Needs $DISPLAY.
 */
#include <Vok/VokMrm.h>

#include <Mrm/MrmPublic.h>
#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/Xm.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
    if (argc != 4 || (strcmp(argv[2], "alone") != 0 && strcmp(argv[2], "register") != 0) ||
        (strcmp(argv[3], "vok") != 0 && strcmp(argv[3], "motif") != 0)) {
        fprintf(stderr, "usage: %s FILE.uid alone|register vok|motif\n", argv[0]);
        return 2;
    }
    const int register_vok = strcmp(argv[2], "register") == 0;
    XtAppContext app;
    int xt_argc = 1;
    char *xt_argv[] = {argv[0], NULL};
    MrmInitialize();
    if (VokMrmInitialize() != MrmSUCCESS ||
        (register_vok && VokMrmRegisterXmComboBox() != MrmSUCCESS)) {
        fprintf(stderr, "mrm_xmcombo_probe: a registration failed\n");
        return 1;
    }
    Widget shell = XtOpenApplication(&app, "MrmProbe", NULL, 0, &xt_argc, xt_argv, NULL,
                                     applicationShellWidgetClass, NULL, 0);
    Display *dpy = XtDisplay(shell);
    MrmHierarchy hierarchy;
    String files[] = {argv[1]};
    if (MrmOpenHierarchyPerDisplay(dpy, 1, files, NULL, &hierarchy) != MrmSUCCESS) {
        fprintf(stderr, "mrm_xmcombo_probe: cannot open %s\n", argv[1]);
        return 1;
    }
    Widget probe = NULL;
    MrmType cls;
    int status = 0;
    if (MrmFetchWidget(hierarchy, "probe", shell, &probe, &cls) != MrmSUCCESS) {
        fprintf(stderr, "mrm_xmcombo_probe: MrmFetchWidget of \"probe\" failed\n");
        status = 1;
    }
    Widget combo = probe ? XtNameToWidget(probe, "zoom") : NULL;
    const char *made = combo ? XtClass(combo)->core_class.class_name : "none";
    const char *expected = strcmp(argv[3], "vok") == 0 ? "VokComboBox" : "XmComboBox";
    printf("mrm_xmcombo_probe: UIL's XmComboBox made a %s\n", made);
    fflush(stdout); /* before any sanitizer report at exit */
    if (strcmp(made, expected) != 0) {
        fprintf(stderr, "mrm_xmcombo_probe: expected a %s\n", expected);
        status = 1;
    }
    if (combo) {
        unsigned char type = 0;
        XtVaGetValues(combo, XmNcomboBoxType, &type, NULL);
        if (type != XmDROP_DOWN_LIST) {
            fprintf(stderr, "mrm_xmcombo_probe: the combo box lacks the file's type\n");
            status = 1;
        }
    }
    MrmCloseHierarchy(hierarchy);
    XtDestroyWidget(shell);
    XtCloseDisplay(dpy);
    XtDestroyApplicationContext(app);
    return status;
}
