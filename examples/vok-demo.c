/*
 * vok-demo: the Vok combo box in its main configurations, side by side in
 * one window, written against nothing but the library's C interface and
 * Motif.
 *
 *   vok-demo [Xt options] [--screenshot FILE]
 *
 * Shows an editable drop-down combo box, a read-only drop-down combo box
 * with its label, and a combo box with a static list, each filled with
 * items.  Without options it runs on $DISPLAY until the window is closed;
 * choosing an item prints it on standard output.  With --screenshot FILE it
 * realizes the window, waits until it is mapped and drawn, writes the
 * window's pixels to FILE as a PNG, prints FILE and exits.
 *
 * The items of two combo boxes go into the list child ("*list") directly;
 * the read-only one takes its label text and items from the application
 * defaults (examples/VokDemo, or the same fallback resources below), which
 * set them on the combo box by its name.
 */
#define _POSIX_C_SOURCE 200809L

#include <Vok/Canvus.h>
#include <Vok/ComboBox.h>

#include <X11/Shell.h>
#include <X11/Xutil.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <png.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The same lines as the application defaults file examples/VokDemo, for
 * when Xt finds no such file: keep the two in step. */
static String fallback_resources[] = {
    "VokDemo.title: Vok combo box",
    /* A blinking cursor would keep the event loop from ever going idle. */
    "*blinkRate: 0",
    "*fontList: -misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1",
    "*caption.fontList: -misc-fixed-bold-r-normal--13-*-*-*-*-*-iso8859-1",
    "*background: #d4d0c8",
    "*foreground: #202020",
    "*XmTextField.background: #ffffff",
    "*XmList.background: #ffffff",
    "*board.marginWidth: 16",
    "*board.marginHeight: 16",
    "*board.spacing: 24",
    "*column.spacing: 6",
    /* Resources the combo box passes on to its children, by class and by
     * name, and one of its own. */
    "*VokComboBox.columns: 14",
    "*VokComboBox.visibleItemCount: 5",
    "*size.labelString: Size:",
    "*size.items: Small,Medium,Large,Extra large",
    "*size.columns: 11",
    "*size.labelMarginRight: 4",
    "*fruit.dropDownCursor: hand2",
    NULL,
};

static const char *const fruits[] = {
    "Apple", "Apricot", "Banana", "Cherry", "Fig", "Grape", "Lemon", "Mango", "Orange", "Pear",
};
static const char *const colours[] = {
    "Red", "Orange", "Yellow", "Green", "Blue", "Indigo", "Violet", "Black", "White", "Grey",
};

#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))

/* Appends items to the combo box's list child. */
static void FillList(Widget combo, const char *const *items, int count) {
    Widget list = XtNameToWidget(combo, "*list");
    if (!list) {
        fprintf(stderr, "vok-demo: %s has no list child\n", XtName(combo));
        return;
    }
    for (int i = 0; i < count; ++i) {
        XmString item = XmStringCreateLocalized((char *)items[i]);
        XmListAddItem(list, item, 0);
        XmStringFree(item);
    }
}

/* Shows a starting value: the item at position pos, selected in the list
 * and written into the text field, both through the children. */
static void ShowItem(Widget combo, const char *const *items, int pos) {
    Widget list = XtNameToWidget(combo, "*list");
    Widget text = XtNameToWidget(combo, "text-input-pane");
    if (list)
        XmListSelectPos(list, pos, False);
    if (text)
        XmTextFieldSetString(text, (char *)items[pos - 1]);
}

static void SelectionCallback(Widget combo, XtPointer client, XtPointer call) {
    (void)client;
    const VokComboBoxSelectionCallbackStruct *cb = call;
    char *text = cb->value ? XmStringUnparse(cb->value, NULL, XmCHARSET_TEXT, XmCHARSET_TEXT,
                                             NULL, 0, XmOUTPUT_ALL)
                           : NULL;
    printf("%s: \"%s\" (position %d)\n", XtName(combo), text ? text : "", cb->index);
    fflush(stdout);
    XtFree(text);
}

/* A column: a bold caption above one combo box. */
static Widget MakeColumn(Widget parent, const char *caption) {
    Widget column = XtVaCreateManagedWidget("column", xmRowColumnWidgetClass, parent,
                                            XmNorientation, XmVERTICAL, XmNpacking,
                                            XmPACK_TIGHT, XmNmarginWidth, 0, XmNmarginHeight,
                                            0, NULL);
    XmString text = XmStringCreateLocalized((char *)caption);
    XtVaCreateManagedWidget("caption", xmLabelWidgetClass, column, XmNlabelString, text, NULL);
    XmStringFree(text);
    return column;
}

static Widget MakeComboBox(Widget parent, const char *name, ArgList args, Cardinal n) {
    Widget combo = XmCreateComboBox(parent, (String)name, args, n);
    XtAddCallback(combo, XmNselectionCallback, SelectionCallback, NULL);
    XtManageChild(combo);
    return combo;
}

static void Build(Widget shell) {
    Widget board = XtVaCreateManagedWidget("board", xmRowColumnWidgetClass, shell,
                                           XmNorientation, XmHORIZONTAL, XmNpacking,
                                           XmPACK_TIGHT, NULL);
    Arg args[4];
    Cardinal n;

    Widget column = MakeColumn(board, "Drop-down, editable");
    n = 0;
    XtSetArg(args[n], XmNeditable, True), ++n;
    Widget fruit = MakeComboBox(column, "fruit", args, n);
    FillList(fruit, fruits, COUNT(fruits));
    ShowItem(fruit, fruits, 4);

    column = MakeColumn(board, "Drop-down, read-only, label");
    n = 0;
    XtSetArg(args[n], XmNeditable, False), ++n;
    XtSetArg(args[n], XmNshowLabel, True), ++n;
    /* Its label text and items come from the resources (VokDemo). */
    Widget size = MakeComboBox(column, "size", args, n);
    VokComboBoxSelectPos(size, 2, False);

    column = MakeColumn(board, "Static list");
    n = 0;
    XtSetArg(args[n], XmNeditable, True), ++n;
    XtSetArg(args[n], XmNstaticList, True), ++n;
    XtSetArg(args[n], XmNvisibleItemCount, 6), ++n;
    Widget colour = MakeComboBox(column, "colour", args, n);
    FillList(colour, colours, COUNT(colours));
    ShowItem(colour, colours, 5);

    /* A Canvus: a drawing area in the Tab order that draws its highlight
     * border while the keyboard focus (or a pointer entry that Motif
     * reports) is in it. */
    column = MakeColumn(board, "Canvus (Tab to it)");
    XtVaCreateManagedWidget("canvus", canvusWidgetClass, column, XmNwidth, 120, XmNheight, 80,
                            XmNhighlightOnEnter, True, XmNhighlightThickness, 3,
                            XmNbackground, WhitePixelOfScreen(XtScreen(column)),
                            XmNhighlightColor, BlackPixelOfScreen(XtScreen(column)), NULL);
}

static void Quit(Widget w, XtPointer client, XtPointer call) {
    (void)w, (void)client, (void)call;
    exit(0);
}

/* --- Screenshot ---------------------------------------------------------- */

static void SentinelFired(XtPointer client, XtIntervalId *id) {
    (void)id;
    *(Boolean *)client = True;
}

/* Runs the event loop until a short sentinel timer is the only thing it has
 * to do: no X event came, no other timer was due, no work procedure ran. */
static void PumpUntilIdle(XtAppContext app, Display *dpy, int max_rounds) {
    for (int round = 0; round < max_rounds; ++round) {
        XSync(dpy, False);
        Boolean fired = False;
        XtAppAddTimeOut(app, 20, SentinelFired, &fired);
        int steps = 0;
        while (!fired) {
            XtAppProcessEvent(app, XtIMAll);
            ++steps;
        }
        XSync(dpy, False);
        if (steps == 1 && XtAppPending(app) == 0)
            return;
    }
}

static void Sleep(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static Boolean Viewable(Display *dpy, Window win) {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, win, &a) && a.map_state == IsViewable;
}

/* Scales a pixel's colour channel, given by its mask, to 8 bits. */
static unsigned char Channel(unsigned long pixel, unsigned long mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    unsigned long max = mask >> shift;
    return (unsigned char)((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

/* Writes a window's pixels (a TrueColor visual) to a PNG file. */
static int WriteWindowPng(Display *dpy, Window win, const char *path) {
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, win, &attr))
        return -1;
    if (attr.visual->class != TrueColor && attr.visual->class != DirectColor) {
        fprintf(stderr, "vok-demo: the screenshot needs a TrueColor visual\n");
        return -1;
    }
    XImage *image = XGetImage(dpy, win, 0, 0, (unsigned)attr.width, (unsigned)attr.height,
                              AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "vok-demo: XGetImage failed\n");
        return -1;
    }
    FILE *file = fopen(path, "wb");
    if (!file) {
        perror(path);
        XDestroyImage(image);
        return -1;
    }
    int status = -1;
    png_bytep row = malloc((size_t)attr.width * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png ? png_create_info_struct(png) : NULL;
    if (row && png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, (png_uint_32)attr.width, (png_uint_32)attr.height, 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < attr.height; ++y) {
            for (int x = 0; x < attr.width; ++x) {
                unsigned long pixel = XGetPixel(image, x, y);
                row[3 * x + 0] = Channel(pixel, attr.visual->red_mask);
                row[3 * x + 1] = Channel(pixel, attr.visual->green_mask);
                row[3 * x + 2] = Channel(pixel, attr.visual->blue_mask);
            }
            png_write_row(png, row);
        }
        png_write_end(png, info);
        status = 0;
    }
    png_destroy_write_struct(png ? &png : NULL, info ? &info : NULL);
    free(row);
    if (fclose(file) != 0)
        status = -1;
    XDestroyImage(image);
    if (status != 0)
        fprintf(stderr, "vok-demo: could not write %s\n", path);
    return status;
}

static int Screenshot(XtAppContext app, Widget shell, const char *path) {
    Display *dpy = XtDisplay(shell);
    XtRealizeWidget(shell);
    /* Mapped: bounded wait, as a window manager may take its time. */
    for (int i = 0; i < 500 && !Viewable(dpy, XtWindow(shell)); ++i) {
        PumpUntilIdle(app, dpy, 1);
        Sleep(10);
    }
    if (!Viewable(dpy, XtWindow(shell))) {
        fprintf(stderr, "vok-demo: the window was not mapped\n");
        return 1;
    }
    /* Drawn: every expose handled, then a short settle for late arrivals. */
    PumpUntilIdle(app, dpy, 200);
    Sleep(100);
    PumpUntilIdle(app, dpy, 200);
    if (WriteWindowPng(dpy, XtWindow(shell), path) != 0)
        return 1;
    printf("%s\n", path);
    return 0;
}

/* --- Main ---------------------------------------------------------------- */

static void Usage(FILE *out, const char *prog) {
    fprintf(out, "usage: %s [Xt options] [--screenshot FILE]\n", prog);
}

int main(int argc, char **argv) {
    XtAppContext app;
    XtSetLanguageProc(NULL, NULL, NULL);
    Widget shell = XtVaOpenApplication(&app, "VokDemo", NULL, 0, &argc, argv,
                                       fallback_resources, applicationShellWidgetClass,
                                       XmNdeleteResponse, XmDO_NOTHING, NULL);

    const char *screenshot = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (strncmp(argv[i], "--screenshot=", 13) == 0 && argv[i][13]) {
            screenshot = argv[i] + 13;
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            Usage(stdout, argv[0]);
            return 0;
        } else {
            fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
            Usage(stderr, argv[0]);
            return 2;
        }
    }

    Build(shell);
    Atom wm_delete = XmInternAtom(XtDisplay(shell), "WM_DELETE_WINDOW", False);
    XmAddWMProtocolCallback(shell, wm_delete, Quit, NULL);

    if (screenshot) {
        int status = Screenshot(app, shell, screenshot);
        Display *dpy = XtDisplay(shell);
        XtDestroyWidget(shell);
        XtCloseDisplay(dpy);
        XtDestroyApplicationContext(app);
        return status;
    }
    XtRealizeWidget(shell);
    XtAppMainLoop(app);
    return 0;
}
