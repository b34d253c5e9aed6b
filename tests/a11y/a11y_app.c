/* The program the accessibility tests read and drive from a screen
 * reader's side: a window of combo boxes of every kind, a label tied to
 * one, a Canvus, and on request a second window, a list of many items and
 * a second application context.
 *
 * It prints what its widgets tell it (selections, the list going up and
 * down, value changes) on standard output, one line each, and takes
 * commands on standard input, one a line:
 *
 *   destroy NAME            XtDestroyWidget
 *   add NAME POS TEXT       VokComboBoxAddItem (POS 1-based, 0 last)
 *   delete NAME POS         VokComboBoxDeletePos
 *   select NAME POS         VokComboBoxSelectPos, notifying
 *   name NAME TEXT          XtSetValues accessibleName
 *   label NAME TEXT         the combo box's own label string
 *   sensitive NAME 0|1      XtSetSensitive
 *   text NAME TEXT          VokComboBoxSetString
 *   recreate NAME           a new combo box of that name in the first window
 *   destroyonchange NAME    the combo box destroys itself in its next
 *                           value-changed callback
 *   endsecond               the second window's display goes without its
 *                           widgets being destroyed: XtDestroyApplicationContext
 *                           of its own context, else XtCloseDisplay
 *   window NAME             prints "window NAME 0x..." (its X window)
 *   listwindow NAME         the same for the combo box's XmList
 *   ping                    prints "pong" (everything before it is done)
 *   quit                    exits
 *
 * Options: --init (call VokA11yInitialize itself), --items N (a combo box
 * "big" of N items), --second (a second top-level window "Second window"),
 * --second-display (that window on a second connection to the display, in
 * the same context), --second-context (on a second connection in an
 * application context of its own), --second-first (that context made,
 * realized and given to the bridge before the first).
 */
#include <Vok/Canvus.h>
#include <Vok/ComboBox.h>
#include <Vok/VokA11y.h>

#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static Widget board;
static XtAppContext second_app;
static Display *first_dpy, *second_dpy;

static void Print(const char *format, const char *name, const char *text, int number) {
    printf(format, name, text, number);
    putchar('\n');
    fflush(stdout);
}

static char *Text(XmString s) {
    return s ? (char *)XmStringUnparse(s, NULL, XmCHARSET_TEXT, XmCHARSET_TEXT, NULL, 0,
                                       XmOUTPUT_ALL)
             : NULL;
}

static void SelectionCallback(Widget w, XtPointer client, XtPointer call) {
    VokComboBoxSelectionCallbackStruct *cb = (VokComboBoxSelectionCallbackStruct *)call;
    char *text = Text(cb->value);
    (void)client;
    Print("selection %s %s %d", XtName(w), text ? text : "", cb->index);
    XtFree(text);
}

static void DropDownCallback(Widget w, XtPointer client, XtPointer call) {
    XmAnyCallbackStruct *cb = (XmAnyCallbackStruct *)call;
    (void)client;
    Print("dropdown %s %s %d", XtName(w), cb->reason == XmCR_SHOW_LIST ? "show" : "hide", 0);
}

static void ValueChangedCallback(Widget w, XtPointer client, XtPointer call) {
    char *text = VokComboBoxGetString(w);
    (void)client, (void)call;
    Print("value %s %s %d", XtName(w), text ? text : "", 0);
    XtFree(text);
}

static void Fill(Widget combo, const char *const *items, int count) {
    for (int i = 0; i < count; ++i) {
        XmString s = XmStringCreateLocalized((char *)items[i]);
        VokComboBoxAddItem(combo, s, 0);
        XmStringFree(s);
    }
}

static Widget Combo(Widget parent, const char *name, ArgList args, Cardinal n) {
    Widget combo = VokCreateComboBox(parent, (String)name, args, n);
    XtAddCallback(combo, XmNselectionCallback, SelectionCallback, NULL);
    XtAddCallback(combo, XmNdropDownCallback, DropDownCallback, NULL);
    XtAddCallback(combo, XmNvalueChangedCallback, ValueChangedCallback, NULL);
    XtManageChild(combo);
    return combo;
}

static const char *const sizes[] = {"Small", "Medium", "Large", "Extra large"};
static const char *const fruits[] = {"Apple", "Banana", "Cherry"};
static const char *const colours[] = {"Red", "Green", "Blue"};
/* In the locale's encoding: the tests run the program in C.UTF-8. */
static const char *const cities[] = {"K\xc3\xb8" "benhavn", "Z\xc3\xbcrich", "S\xc3\xa3o Paulo"};

static Widget MakeSize(Widget parent) {
    Arg args[4];
    Cardinal n = 0;
    XmString label = XmStringCreateLocalized("Size:");
    XtSetArg(args[n], XmNeditable, False), ++n;
    XtSetArg(args[n], XmNshowLabel, True), ++n;
    XtSetArg(args[n], XmNlabelString, label), ++n;
    Widget size = Combo(parent, "size", args, n);
    XmStringFree(label);
    Fill(size, sizes, 4);
    VokComboBoxSelectPos(size, 1, False);
    return size;
}

static void Build(Widget shell, int big) {
    Arg args[6];
    Cardinal n;
    board = XtVaCreateManagedWidget("board", xmRowColumnWidgetClass, shell, XmNorientation,
                                    XmVERTICAL, NULL);
    MakeSize(board);

    XmString caption_text = XmStringCreateLocalized("Fruit");
    Widget caption = XtVaCreateManagedWidget("fruitCaption", xmLabelWidgetClass, board,
                                             XmNlabelString, caption_text, NULL);
    XmStringFree(caption_text);
    n = 0;
    XtSetArg(args[n], XmNeditable, True), ++n;
    XtSetArg(args[n], "accessibleLabel", caption), ++n;
    XtSetArg(args[n], "accessibleDescription", "Pick a fruit"), ++n;
    Widget fruit = Combo(board, "fruit", args, n);
    Fill(fruit, fruits, 3);

    n = 0;
    XtSetArg(args[n], XmNeditable, False), ++n;
    XtSetArg(args[n], XmNstaticList, True), ++n;
    XtSetArg(args[n], XmNvisibleItemCount, 3), ++n;
    XtSetArg(args[n], "accessibleName", "Colour"), ++n;
    Widget colour = Combo(board, "colour", args, n);
    Fill(colour, colours, 3);

    n = 0;
    XtSetArg(args[n], XmNeditable, False), ++n;
    XtSetArg(args[n], "accessibleName", "City"), ++n;
    Widget city = Combo(board, "city", args, n);
    Fill(city, cities, 3);
    XtSetSensitive(city, False);

    XtVaCreateManagedWidget("canvus", canvusWidgetClass, board, XmNwidth, 60, XmNheight, 40,
                            "accessibleName", "Drawing", NULL);

    if (big > 0) {
        n = 0;
        XtSetArg(args[n], XmNeditable, False), ++n;
        XtSetArg(args[n], "accessibleName", "Big"), ++n;
        Widget combo = Combo(board, "big", args, n);
        XmString *items = (XmString *)XtMalloc(sizeof(XmString) * (Cardinal)big);
        char buffer[32];
        for (int i = 0; i < big; ++i) {
            snprintf(buffer, sizeof buffer, "Item %d", i + 1);
            items[i] = XmStringCreateLocalized(buffer);
        }
        VokComboBoxAddItems(combo, items, big, 0);
        for (int i = 0; i < big; ++i)
            XmStringFree(items[i]);
        XtFree((char *)items);
    }
}

static void DestroyOnChange(Widget w, XtPointer client, XtPointer call) {
    (void)client, (void)call;
    Print("destroyed %s%s %d", XtName(w), "", 0);
    XtDestroyWidget(w);
}

static void EndSecond(void) {
    if (second_app) {
        XtDestroyApplicationContext(second_app);
        second_app = NULL;
    } else if (second_dpy && second_dpy != first_dpy) {
        XtCloseDisplay(second_dpy);
    }
    second_dpy = NULL;
}

static Widget Find(const char *name) {
    return board ? XtNameToWidget(board, name) : NULL;
}

static void Command(char *line) {
    char verb[32] = "", name[64] = "";
    int number = 0, consumed = 0;
    line[strcspn(line, "\n")] = 0;
    if (sscanf(line, "%31s %63s%n", verb, name, &consumed) < 1)
        return;
    const char *rest = line + consumed;
    while (*rest == ' ')
        ++rest;
    Widget w = Find(name);
    if (strcmp(verb, "ping") == 0) {
        printf("pong\n");
        fflush(stdout);
    } else if (strcmp(verb, "quit") == 0) {
        exit(0);
    } else if (strcmp(verb, "endsecond") == 0) {
        EndSecond();
    } else if (strcmp(verb, "recreate") == 0) {
        if (strcmp(name, "size") == 0)
            XtRealizeWidget(MakeSize(board));
    } else if (!w) {
        printf("no %s\n", name);
        fflush(stdout);
    } else if (strcmp(verb, "window") == 0 || strcmp(verb, "listwindow") == 0) {
        Widget target = verb[0] == 'l' ? VokComboBoxGetListWidget(w) : w;
        printf("window %s 0x%lx\n", name, target ? (unsigned long)XtWindow(target) : 0ul);
        fflush(stdout);
    } else if (strcmp(verb, "destroy") == 0) {
        XtDestroyWidget(w);
    } else if (strcmp(verb, "destroyonchange") == 0) {
        XtAddCallback(w, XmNvalueChangedCallback, DestroyOnChange, NULL);
    } else if (strcmp(verb, "add") == 0) {
        int skip = 0;
        sscanf(rest, "%d %n", &number, &skip);
        XmString s = XmStringCreateLocalized((char *)rest + skip);
        VokComboBoxAddItem(w, s, number);
        XmStringFree(s);
    } else if (strcmp(verb, "delete") == 0) {
        VokComboBoxDeletePos(w, atoi(rest));
    } else if (strcmp(verb, "select") == 0) {
        VokComboBoxSelectPos(w, atoi(rest), True);
    } else if (strcmp(verb, "name") == 0) {
        XtVaSetValues(w, "accessibleName", rest, NULL);
    } else if (strcmp(verb, "label") == 0) {
        XmString s = XmStringCreateLocalized((char *)rest);
        XtVaSetValues(w, XmNlabelString, s, NULL);
        XmStringFree(s);
    } else if (strcmp(verb, "sensitive") == 0) {
        XtSetSensitive(w, atoi(rest) != 0);
    } else if (strcmp(verb, "text") == 0) {
        VokComboBoxSetString(w, (char *)rest);
    }
}

static void Input(XtPointer client, int *fd, XtInputId *id) {
    static char buffer[4096];
    static size_t used;
    (void)client;
    ssize_t got = read(*fd, buffer + used, sizeof buffer - 1 - used);
    if (got <= 0) {
        XtRemoveInput(*id);
        exit(0);
    }
    used += (size_t)got;
    buffer[used] = 0;
    char *start = buffer, *end;
    while ((end = strchr(start, '\n'))) {
        *end = 0;
        Command(start);
        start = end + 1;
    }
    used = strlen(start);
    memmove(buffer, start, used + 1);
}

/* The second context's events, served between the first's, while it is. */
static void ServeSecond(XtPointer client, XtIntervalId *id) {
    XtAppContext app = (XtAppContext)client;
    (void)id;
    if (!second_app)
        return;
    while (XtAppPending(second_app))
        XtAppProcessEvent(second_app, XtIMAll);
    XtAppAddTimeOut(app, 20, ServeSecond, app);
}

/* The second window, on the first display or a connection of its own, in
 * the first context or one of its own. */
static void MakeSecond(XtAppContext app, int own_display, int own_context, int init) {
    XtAppContext context = app;
    second_dpy = first_dpy;
    if (own_context)
        second_app = context = XtCreateApplicationContext();
    if (own_display || own_context) {
        int no_argc = 0;
        second_dpy = XtOpenDisplay(context, NULL, "a11y-app", "VokA11yApp", NULL, 0, &no_argc,
                                   NULL);
        if (!second_dpy) {
            fprintf(stderr, "cannot open the display again\n");
            exit(1);
        }
    }
    if (own_context) {
        XtAppAddTimeOut(app, 20, ServeSecond, app);
        if (init)
            VokA11yInitialize(context);
    }
    Widget shell2 = XtVaAppCreateShell("second", "VokA11yApp", topLevelShellWidgetClass,
                                       second_dpy, XtNtitle, "Second window", NULL);
    Widget column = XtVaCreateManagedWidget("column", xmRowColumnWidgetClass, shell2, NULL);
    Arg args[2];
    Cardinal n = 0;
    XtSetArg(args[n], "accessibleName", "Other"), ++n;
    Widget other = Combo(column, "other", args, n);
    Fill(other, fruits, 3);
    XtRealizeWidget(shell2);
}

int main(int argc, char **argv) {
    XtSetLanguageProc(NULL, NULL, NULL);
    XtToolkitInitialize();
    XtAppContext app = XtCreateApplicationContext();
    Display *dpy = XtOpenDisplay(app, NULL, "a11y-app", "VokA11yApp", NULL, 0, &argc, argv);
    if (!dpy) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    first_dpy = dpy;
    int init = 0, big = 0, second = 0, own_display = 0, own_context = 0, second_first = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--init") == 0)
            init = 1;
        else if (strcmp(argv[i], "--items") == 0 && i + 1 < argc)
            big = atoi(argv[++i]);
        else if (strcmp(argv[i], "--second") == 0)
            second = 1;
        else if (strcmp(argv[i], "--second-display") == 0)
            second = own_display = 1;
        else if (strcmp(argv[i], "--second-context") == 0)
            second = own_context = 1;
        else if (strcmp(argv[i], "--second-first") == 0)
            second = own_context = second_first = 1;
    }
    if (second_first)
        MakeSecond(app, own_display, own_context, init);
    Widget shell = XtVaAppCreateShell("a11y-app", "VokA11yApp", applicationShellWidgetClass,
                                      dpy, XtNtitle, "Vok accessibility test", NULL);
    if (init)
        VokA11yInitialize(app);
    Build(shell, big);
    XtRealizeWidget(shell);
    if (second && !second_first)
        MakeSecond(app, own_display, own_context, init);

    XtAppAddInput(app, 0, (XtPointer)XtInputReadMask, Input, NULL);
    printf("ready 0x%lx\n", (unsigned long)XtWindow(shell));
    fflush(stdout);
    XtAppMainLoop(app);
    return 0;
}
