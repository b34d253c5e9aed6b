/*
 * Reports which combo box class the creation functions of this program
 * resolve to, and fails unless XmCreateComboBox made the expected one.
 *
 *   class_probe vok|motif
 *
 * Both libVok and libXm export XmCreateComboBox; the library named first on
 * the link line supplies it.  VokCreateComboBox exists only in libVok and
 * must make a Vok combo box whatever the order, and Motif's own
 * XmCreateDropDownComboBox must keep making Motif's (libXm does not reach
 * it through the interposable name).  Needs $DISPLAY.
 */
#include <Vok/ComboBox.h>
#include <Xm/ComboBox.h>
#include <X11/Shell.h>

#include <stdio.h>
#include <string.h>

static const char *ClassTag(Widget w) {
    if (!w)
        return "none";
    if (XtClass(w) == vokComboBoxWidgetClass)
        return "vok";
    if (XtClass(w) == xmComboBoxWidgetClass)
        return "motif";
    return "other";
}

int main(int argc, char **argv) {
    if (argc != 2 || (strcmp(argv[1], "vok") != 0 && strcmp(argv[1], "motif") != 0)) {
        fprintf(stderr, "usage: %s vok|motif\n", argv[0]);
        return 2;
    }
    const char *expected = argv[1];

    XtAppContext app;
    int xt_argc = 1;
    char *xt_argv[] = {argv[0], NULL};
    Widget shell = XtOpenApplication(&app, "ClassProbe", NULL, 0, &xt_argc, xt_argv, NULL,
                                     applicationShellWidgetClass, NULL, 0);
    Widget made = XmCreateComboBox(shell, "made", NULL, 0);
    Widget own = VokCreateComboBox(shell, "own", NULL, 0);
    Widget peer = XmCreateDropDownComboBox(shell, "peer", NULL, 0);

    printf("XmCreateComboBox: %s\n", ClassTag(made));
    printf("VokCreateComboBox: %s\n", ClassTag(own));
    printf("XmCreateDropDownComboBox: %s\n", ClassTag(peer));
    fflush(stdout); /* before any sanitizer report at exit */

    int status = 0;
    if (strcmp(ClassTag(made), expected) != 0) {
        fprintf(stderr, "class_probe: XmCreateComboBox made a %s combo box, expected %s\n",
                ClassTag(made), expected);
        status = 1;
    }
    if (strcmp(ClassTag(own), "vok") != 0) {
        fprintf(stderr, "class_probe: VokCreateComboBox made a %s combo box\n", ClassTag(own));
        status = 1;
    }
    if (strcmp(ClassTag(peer), "motif") != 0) {
        fprintf(stderr, "class_probe: XmCreateDropDownComboBox made a %s combo box\n",
                ClassTag(peer));
        status = 1;
    }
    Display *dpy = XtDisplay(shell);
    XtDestroyWidget(shell);
    XtCloseDisplay(dpy);
    XtDestroyApplicationContext(app);
    return status;
}
