/*
 * vok-demo: the Vok combo box in its main configurations, side by side in
 * one window, written against nothing but the library's C interface and
 * Motif.
 *
 *   vok-demo [Xt options] [--screenshot FILE]
 *
 * Shows an editable drop-down combo box, a read-only drop-down combo box
 * with its label, a read-only one of some two hundred countries that the
 * keyboard searches by type-ahead, and a combo box with a static list, each
 * filled with items.  Without options it runs on $DISPLAY until the window
 * is closed; choosing an item prints it on standard output.  With
 * --screenshot FILE it realizes the window, waits until it is mapped and
 * drawn, drops the countries' list down, writes the pixels of the window
 * and the list to FILE as a PNG, prints FILE and exits.
 *
 * It runs in the locale of the environment (XtSetLanguageProc), a UTF-8
 * one included: the fonts are font sets, and the countries' names, written
 * here in UTF-8, are given to Motif in the locale's own encoding.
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

#include <iconv.h>
#include <langinfo.h>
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
    /* Font sets (the colon), so that texts of every locale are drawn. */
    "*fontList: -misc-fixed-medium-r-normal--13-*:",
    "*caption.fontList: -misc-fixed-bold-r-normal--13-*:",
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
    "*country.labelString: Country:",
    "*country.labelMarginRight: 4",
    "*country.columns: 16",
    "*country.typeAheadInterval: 800",
    /* What a screen reader calls the widgets that have no label. */
    "*fruit.accessibleName: Fruit",
    "*colour.accessibleName: Colour",
    "*canvus.accessibleName: Drawing area",
    NULL,
};

static const char *const fruits[] = {
    "Apple", "Apricot", "Banana", "Cherry", "Fig", "Grape", "Lemon", "Mango", "Orange", "Pear",
};
static const char *const colours[] = {
    "Red", "Orange", "Yellow", "Green", "Blue", "Indigo", "Violet", "Black", "White", "Grey",
};

/* About two hundred countries and territories, in UTF-8: the read-only
 * combo box "country", searched by type-ahead. */
static const char *const countries[] = {
    "Afghanistan", "Åland Islands", "Albania", "Algeria", "Andorra", "Angola",
    "Antigua and Barbuda", "Argentina", "Armenia", "Australia", "Austria", "Azerbaijan", "Bahamas",
    "Bahrain", "Bangladesh", "Barbados", "Belarus", "Belgium", "Belize", "Benin", "Bhutan",
    "Bolivia", "Bosnia and Herzegovina", "Botswana", "Brazil", "Brunei", "Bulgaria",
    "Burkina Faso", "Burundi", "Cabo Verde", "Cambodia", "Cameroon", "Canada",
    "Central African Republic", "Chad", "Chile", "China", "Colombia", "Comoros", "Congo",
    "Côte d'Ivoire", "Croatia", "Cuba", "Curaçao", "Cyprus", "Czechia", "Denmark", "Djibouti",
    "Dominica", "Dominican Republic", "Ecuador", "Egypt", "El Salvador", "Equatorial Guinea",
    "Eritrea", "Estonia", "Eswatini", "Ethiopia", "Fiji", "Finland", "France", "Gabon", "Gambia",
    "Georgia", "Germany", "Ghana", "Greece", "Grenada", "Guatemala", "Guinea", "Guinea-Bissau",
    "Guyana", "Haiti", "Honduras", "Hungary", "Iceland", "India", "Indonesia", "Iran", "Iraq",
    "Ireland", "Israel", "Italy", "Jamaica", "Japan", "Jordan", "Kazakhstan", "Kenya", "Kiribati",
    "Kosovo", "Kuwait", "Kyrgyzstan", "Laos", "Latvia", "Lebanon", "Lesotho", "Liberia", "Libya",
    "Liechtenstein", "Lithuania", "Luxembourg", "Madagascar", "Malawi", "Malaysia", "Maldives",
    "Mali", "Malta", "Marshall Islands", "Mauritania", "Mauritius", "Mexico", "Micronesia",
    "Moldova", "Monaco", "Mongolia", "Montenegro", "Morocco", "Mozambique", "Myanmar", "Namibia",
    "Nauru", "Nepal", "Netherlands", "New Zealand", "Nicaragua", "Niger", "Nigeria", "North Korea",
    "North Macedonia", "Norway", "Oman", "Pakistan", "Palau", "Palestine", "Panama",
    "Papua New Guinea", "Paraguay", "Peru", "Philippines", "Poland", "Portugal", "Qatar",
    "Réunion", "Romania", "Russia", "Rwanda", "Saint Kitts and Nevis", "Saint Lucia",
    "Saint Vincent and the Grenadines", "Samoa", "San Marino", "São Tomé and Príncipe",
    "Saudi Arabia", "Senegal", "Serbia", "Seychelles", "Sierra Leone", "Singapore", "Slovakia",
    "Slovenia", "Solomon Islands", "Somalia", "South Africa", "South Korea", "South Sudan",
    "Spain", "Sri Lanka", "Sudan", "Suriname", "Sweden", "Switzerland", "Syria", "Taiwan",
    "Tajikistan", "Tanzania", "Thailand", "Timor-Leste", "Togo", "Tonga", "Trinidad and Tobago",
    "Tunisia", "Türkiye", "Turkmenistan", "Tuvalu", "Uganda", "Ukraine", "United Arab Emirates",
    "United Kingdom", "United States", "Uruguay", "Uzbekistan", "Vanuatu", "Vatican City",
    "Venezuela", "Vietnam", "Yemen", "Zambia", "Zimbabwe",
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

/* A UTF-8 text in the locale's encoding, freed with XtFree; a character
 * the encoding lacks is transliterated.  The C locale has ASCII alone:
 * there the Latin-1 letters lose their accents ("Cote d'Ivoire"). */
static char *LocaleText(const char *utf8) {
    static const char plain[] = /* Latin-1 0xC0 to 0xFF without accents */
        "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    static int ready = 0, ascii = 0;
    static iconv_t convert = (iconv_t)-1;
    if (!ready) {
        const char *codeset = nl_langinfo(CODESET);
        ascii = strcmp(codeset, "ANSI_X3.4-1968") == 0;
        char target[80];
        snprintf(target, sizeof target, "%s//TRANSLIT", ascii ? "ISO-8859-1" : codeset);
        if (strcmp(codeset, "UTF-8") != 0)
            convert = iconv_open(target, "UTF-8");
        ready = 1;
    }
    if (convert == (iconv_t)-1)
        return XtNewString(utf8);
    size_t in_left = strlen(utf8), out_left = 4 * in_left;
    char *out = XtMalloc((Cardinal)(out_left + 1)), *to = out;
    char *from = (char *)utf8;
    size_t done = iconv(convert, &from, &in_left, &to, &out_left);
    iconv(convert, NULL, NULL, NULL, NULL);
    if (done == (size_t)-1) {
        XtFree(out);
        return XtNewString(utf8);
    }
    *to = '\0';
    for (char *c = out; ascii && *c; ++c) {
        const unsigned char byte = (unsigned char)*c;
        if (byte >= 0xc0)
            *c = plain[byte - 0xc0];
        else if (byte >= 0x80)
            *c = '?';
    }
    return out;
}

/* Appends items written in UTF-8 to the combo box's list child. */
static void FillListUtf8(Widget combo, const char *const *items, int count) {
    for (int i = 0; i < count; ++i) {
        char *text = LocaleText(items[i]);
        const char *const one[] = {text};
        FillList(combo, one, 1);
        XtFree(text);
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

    column = MakeColumn(board, "Read-only, type-ahead");
    n = 0;
    XtSetArg(args[n], XmNeditable, False), ++n;
    XtSetArg(args[n], XmNshowLabel, True), ++n;
    /* Its label and typeAheadInterval come from the resources (VokDemo):
     * "ge" typed quickly selects Georgia, then Germany. */
    Widget country = MakeComboBox(column, "country", args, n);
    FillListUtf8(country, countries, COUNT(countries));
    for (int i = 0; i < COUNT(countries); ++i)
        if (strncmp(countries[i], "C\xc3\xb4te", 5) == 0)
            VokComboBoxSelectPos(country, i + 1, False);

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

/* A font set made for a UTF-8 locale lacks the Asian character sets that
 * the fixed fonts do not have; Xt warns about it at each conversion.  The
 * demo draws no text of those sets: that warning alone is dropped. */
static XtErrorMsgHandler default_warning;

static void Warning(String name, String type, String class, String text, String *params,
                    Cardinal *num_params) {
    if (name && strcmp(name, "missingCharsetList") == 0)
        return;
    default_warning(name, type, class, text, params, num_params);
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

/* An area of the screen, in root coordinates. */
typedef struct {
    int x, y, width, height;
} Area;

/* The area of a window on the screen (outside its border). */
static Area AreaOf(Display *dpy, Window win) {
    Area area = {0, 0, 0, 0};
    XWindowAttributes attr;
    Window child;
    if (XGetWindowAttributes(dpy, win, &attr) &&
        XTranslateCoordinates(dpy, win, attr.root, 0, 0, &area.x, &area.y, &child)) {
        area.width = attr.width;
        area.height = attr.height;
    }
    return area;
}

/* The smallest area holding both, within the screen. */
static Area Union(Area a, Area b, Screen *screen) {
    int x0 = a.x < b.x ? a.x : b.x, y0 = a.y < b.y ? a.y : b.y;
    int x1 = a.x + a.width > b.x + b.width ? a.x + a.width : b.x + b.width;
    int y1 = a.y + a.height > b.y + b.height ? a.y + a.height : b.y + b.height;
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    if (x1 > WidthOfScreen(screen))
        x1 = WidthOfScreen(screen);
    if (y1 > HeightOfScreen(screen))
        y1 = HeightOfScreen(screen);
    Area area = {x0, y0, x1 - x0, y1 - y0};
    return area;
}

/* Writes the pixels of an area of the screen (a TrueColor visual) to a PNG
 * file: what the window and the windows above it show there. */
static int WriteAreaPng(Display *dpy, Screen *screen, Area area, const char *path) {
    XWindowAttributes attr;
    Window root = RootWindowOfScreen(screen);
    if (!XGetWindowAttributes(dpy, root, &attr) || area.width <= 0 || area.height <= 0)
        return -1;
    if (attr.visual->class != TrueColor && attr.visual->class != DirectColor) {
        fprintf(stderr, "vok-demo: the screenshot needs a TrueColor visual\n");
        return -1;
    }
    attr.width = area.width;
    attr.height = area.height;
    XImage *image = XGetImage(dpy, root, area.x, area.y, (unsigned)area.width,
                              (unsigned)area.height, AllPlanes, ZPixmap);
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
    Area area = AreaOf(dpy, XtWindow(shell));
    /* The countries' list dropped down, from a text field with the focus,
     * as the user would see it. */
    Widget country = XtNameToWidget(shell, "*country");
    if (country) {
        XSetInputFocus(dpy, XtWindow(shell), RevertToParent, CurrentTime);
        XmProcessTraversal(VokComboBoxGetEditWidget(country), XmTRAVERSE_CURRENT);
        PumpUntilIdle(app, dpy, 200);
        VokComboBoxHideList(country); /* pops the list up: see VokComboBoxAccessors(3) */
        PumpUntilIdle(app, dpy, 200);
        Sleep(100);
        PumpUntilIdle(app, dpy, 200);
        Widget popup = XtNameToWidget(country, "combobox_shell");
        if (popup && XtIsRealized(popup) && Viewable(dpy, XtWindow(popup)))
            area = Union(area, AreaOf(dpy, XtWindow(popup)), XtScreen(shell));
        else
            fprintf(stderr, "vok-demo: the list did not drop down\n");
    }
    if (WriteAreaPng(dpy, XtScreen(shell), area, path) != 0)
        return 1;
    printf("%s\n", path);
    return 0;
}

/* --- Main ---------------------------------------------------------------- */

static void Usage(FILE *out, const char *prog) {
    fprintf(out, "usage: %s [Xt options] [--screenshot FILE] [--accessibility]\n", prog);
}

int main(int argc, char **argv) {
    XtSetLanguageProc(NULL, NULL, NULL);
    XtToolkitInitialize();
    XtAppContext app = XtCreateApplicationContext();
    default_warning = XtAppSetWarningMsgHandler(app, Warning);
    XtAppSetFallbackResources(app, fallback_resources);
    Display *display = XtOpenDisplay(app, NULL, NULL, "VokDemo", NULL, 0, &argc, argv);
    if (!display) {
        fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    Widget shell = XtVaAppCreateShell(NULL, "VokDemo", applicationShellWidgetClass, display,
                                      XtNargc, argc, XtNargv, argv, XmNdeleteResponse,
                                      XmDO_NOTHING, NULL);

    const char *screenshot = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (strncmp(argv[i], "--screenshot=", 13) == 0 && argv[i][13]) {
            screenshot = argv[i] + 13;
        } else if (strcmp(argv[i], "--accessibility") == 0) {
            /* The widgets on the accessibility bus even when the desktop
             * does not ask for it: libVok loads libVokA11y at the first
             * realize. */
            setenv("VOK_ACCESSIBILITY", "1", 1);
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
