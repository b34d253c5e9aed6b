/*
 * Fetches the object "probe" of a UID file compiled from probe.uil, the way
 * an application using Vok from UIL does, and fails unless Mrm made a Vok
 * combo box and a Canvus with the file's resources.
 *
 *   mrm_probe FILE.uid
 *
 * Needs $DISPLAY.
 */
#include <Vok/Canvus.h>
#include <Vok/ComboBox.h>
#include <Vok/VokMrm.h>

#include <Mrm/MrmPublic.h>
#include <X11/Shell.h>

#include <stdio.h>

/* Reports a failed check and returns 1 for it, 0 for a passed one, so that main adds the results
   up and goes on to the remaining checks. */
static int Check(int ok, const char *what) {
    if (!ok)
        fprintf(stderr, "mrm_probe: %s\n", what);
    return ok ? 0 : 1;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.uid\n", argv[0]);
        return 2;
    }
    XtAppContext app;
    int xt_argc = 1;
    char *xt_argv[] = {argv[0], NULL};
    /* The registration goes through Mrm, so Mrm is initialized first; and it must be done before
       the fetch, which needs the creation functions to make the user-defined widgets. */
    MrmInitialize();
    if (VokMrmInitialize() != MrmSUCCESS) {
        fprintf(stderr, "mrm_probe: VokMrmInitialize failed\n");
        return 1;
    }
    Widget shell = XtOpenApplication(&app, "MrmProbe", NULL, 0, &xt_argc, xt_argv, NULL,
                                     applicationShellWidgetClass, NULL, 0);
    Display *dpy = XtDisplay(shell);
    MrmHierarchy hierarchy;
    String files[] = {argv[1]};
    if (MrmOpenHierarchyPerDisplay(dpy, 1, files, NULL, &hierarchy) != MrmSUCCESS) {
        fprintf(stderr, "mrm_probe: cannot open %s\n", argv[1]);
        return 1;
    }
    Widget probe = NULL;
    MrmType cls;
    int failures = 0;
    failures += Check(MrmFetchWidget(hierarchy, "probe", shell, &probe, &cls) == MrmSUCCESS,
                      "MrmFetchWidget of \"probe\" failed");
    /* With no probe there is nothing to search: both children stay NULL, their class checks count
       as failures too, and the resource checks are skipped. */
    Widget combo = probe ? XtNameToWidget(probe, "combo") : NULL;
    Widget area = probe ? XtNameToWidget(probe, "area") : NULL;
    failures += Check(combo && XtClass(combo) == vokComboBoxWidgetClass,
                      "\"combo\" is not a Vok combo box");
    failures += Check(area && XtClass(area) == canvusWidgetClass, "\"area\" is not a Canvus");
    if (combo) {
        /* Both start False, so the check passes only if the combo box reports True for each of
           them. */
        Boolean static_list = False, sorted = False;
        XtVaGetValues(combo, XmNstaticList, &static_list, XmNsorted, &sorted, NULL);
        failures += Check(static_list && sorted, "the combo box lacks the file's resources");
    }
    if (area) {
        /* Starts at 0, so that the expected 4 can only have come from the widget. */
        Dimension thickness = 0;
        XtVaGetValues(area, XmNhighlightThickness, &thickness, NULL);
        failures += Check(thickness == 4, "the Canvus lacks the file's highlight thickness");
    }
    printf("mrm_probe: %s\n", failures ? "failed" : "combo box and Canvus fetched");
    fflush(stdout); /* before any sanitizer report at exit */
    MrmCloseHierarchy(hierarchy);
    XtDestroyWidget(shell);
    XtCloseDisplay(dpy);
    XtDestroyApplicationContext(app);
    /* The count of failures is reduced to 1, since an exit status keeps only its low eight bits. */
    return failures ? 1 : 0;
}
