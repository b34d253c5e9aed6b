// Fuzz target: arbitrary bytes as the resource database of a combo box.
//
// Each input becomes a resource database that names the combo box and its
// children by name and by class.  The target installs it as the display's
// database, creates a combo box under it, realizes it, shows and hides its
// list, destroys it and puts the former database back.  Nothing of that may
// crash, hang, leak, read out of bounds or cause an X error.
//
// An input is read in one of two ways:
// - text: an input whose first byte is printable (or a blank) is a resource
//   file as it stands, except that @NAME@ becomes the path of one of the
//   bitmap files the target writes at start (@ok.xbm@, @big.xbm@, ...; see
//   kFiles);
// - grammar: an input whose first byte is a control character is decoded
//   into lines, four bytes or more each: which widget path, which
//   resource, which kind of value and which value (numbers, words, fonts,
//   colours, strings, items, bitmap files, raw bytes of the input).  Its
//   second byte chooses the creation arguments (drop-down or static,
//   editable or not) and what is done with the box.
//
// A few kinds of entry are taken out of the database before it is
// installed: those that make Motif or Xt fail on their own, with any widget
// (see "Entries steered around" below).
//
// VOK_FUZZ_PRINT=1 prints each input's database text on stderr, for turning
// a finding into a test, and makes X requests synchronous, so that an X
// error aborts with the stack of the request that caused it.
// VOK_FUZZ_REPEAT=N makes N combo boxes one after the other under each
// input's database: what stays behind from each of them, while still
// reachable, is memory that grows per combo box, which no leak check sees
// (scripts/fuzz --growth compares runs of different N under valgrind).
// The target starts its own Xvfb once.

#include "Xvfb.h"

#include <Vok/ComboBox.h>

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <Xm/BulletinB.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

// --------------------------------------------------------------------------
// The vocabulary of the grammar.

// Where a line points: the combo box and its children, by name and by
// class, loose and tight, shallow and deep.
constexpr const char *kPaths[] = {
    "*combo",
    "*VokComboBox",
    "vokfuzz.board.combo",
    "VokFuzz.XmBulletinBoard.VokComboBox",
    "vokfuzz*combo",
    "*board.combo",
    "*combo*text-input-pane",
    "*combo.text-input-pane",
    "*VokComboBox.XmTextField",
    "*combo*arrow",
    "*VokComboBox*XmArrowButton",
    "*combo*label",
    "*VokComboBox.XmLabel",
    "*combo*combobox_shell",
    "*combo.combobox_shell.listSW",
    "*combo*listSW",
    "*combo*list",
    "*VokComboBox*XmList",
    "*combo*listSW.list",
    "vokfuzz.board.combo.combobox_shell.listSW.list",
    "vokfuzz.board.combo.listSW.list",
    "*combo*VertScrollBar",
    "*combo*HorScrollBar",
    "*combo*XmScrollBar",
    "*",
    "?",
    "*?",
    "*combo*?",
    "*combo.?",
    "*combo*",
    "*deep*combo",
    "*deep.deep.deep.deep.deep.deep.deep.deep.combo",
    "vokfuzz.board.deep*combo*list",
    "*combo*combo",
    "",
};

// Resource names: the combo box's own, the children's that it offers, the
// children's own, and some of Core's, XmPrimitive's and XmManager's.
constexpr const char *kNames[] = {
    // the combo box's own
    "editable", "sorted", "visibleItemCount", "fontList", "persistentDropDown",
    "twmHandlingOn", "showLabel", "dropDownOffset", "borderWidth", "dropDownCursor",
    "selectionPolicy", "automaticSelection", "staticList", "scrollBarDisplayPolicy",
    "listSizePolicy", "squareArrow", "arrowSpacingOn", "typeAheadInterval", "accessibleName",
    "accessibleDescription", "accessibleLabel",
    // offered for the children
    "alignment", "blinkRate", "columns", "cursorPosition", "itemCount", "items",
    "labelFontList", "labelInsensitivePixmap", "labelMarginBottom", "labelMarginHeight",
    "labelMarginLeft", "labelMarginRight", "labelMarginTop", "labelMarginWidth",
    "labelPixmap", "labelString", "labelType", "listMarginHeight", "listMarginWidth",
    "listSpacing", "marginHeight", "marginWidth", "maxLength", "selectThreshold",
    "stringDirection", "topItemPosition", "value", "mnemonic", "mnemonicCharSet",
    "cursorPositionVisible",
    // the children's own
    "selectedItems", "selectedItemCount", "doubleClickInterval", "matchBehavior",
    "primaryOwnership", "selectColor", "resizeWidth", "pendingDelete", "verifyBell",
    "recomputeSize", "marginLeft", "marginRight", "marginTop", "marginBottom",
    "arrowDirection", "detailShadowThickness", "scrollingPolicy", "visualPolicy",
    "scrollBarPlacement", "spacing", "maximum", "minimum", "sliderSize",
    "allowShellResize", "overrideRedirect", "saveUnder", "geometry", "acceleratorText",
    "renderTable", "layoutDirection", "unitType", "tabList", "fontName",
    // Core, XmPrimitive, XmManager
    "width", "height", "x", "y", "background", "foreground", "topShadowColor",
    "bottomShadowColor", "highlightColor", "shadowThickness", "highlightThickness",
    "sensitive", "mappedWhenManaged", "traversalOn", "navigationType", "translations",
    "backgroundPixmap", "borderColor", "initialResourcesPersistent", "ancestorSensitive",
    "userData",
};

// Values by kind; a line may give any kind to any resource.
constexpr const char *kNumbers[] = {
    "0", "1", "2", "3", "7", "8", "-1", "-3", "-100", "100", "255", "256", "32767",
    "32768", "-32768", "-32769", "65535", "65536", "2147483647", "2147483648",
    "-2147483648", "4294967295", "4294967296", "99999999999999999999", "0x10", "010",
    "1e3", " 5", "5 ", "+3", "--1", "0.5", "",
};
constexpr const char *kWords[] = {
    "True", "False", "true", "off", "on", "yes", "no", "maybe",
    "XmPIXMAP", "XmSTRING", "xmpixmap", "PIXMAP", "XmPIXMAP_AND_STRING",
    "XmSINGLE_SELECT", "XmBROWSE_SELECT", "XmMULTIPLE_SELECT", "XmEXTENDED_SELECT",
    "single_select", "XmSTATIC", "XmAS_NEEDED", "XmCONSTANT", "XmVARIABLE",
    "XmRESIZE_IF_POSSIBLE", "XmAUTOMATIC", "XmAPPLICATION_DEFINED",
    "XmALIGNMENT_BEGINNING", "XmALIGNMENT_CENTER", "XmALIGNMENT_END",
    "XmSTRING_DIRECTION_L_TO_R", "XmSTRING_DIRECTION_R_TO_L", "XmRIGHT_TO_LEFT",
    "XmPIXELS", "Xm100TH_POINTS", "Xm1000TH_INCHES", "Xm100TH_FONT_UNITS",
    "XmARROW_UP", "XmARROW_LEFT", "XmTAB_GROUP", "XmNONE", "XmQUICK_NAVIGATE",
    "XmBOTTOM_LEFT", "XmTOP_RIGHT", "XmVARIABLE_ASPECT",
    "watch", "center_ptr", "nosuchcursor", "N", "a", "Return", "NoSuchKeySym", "0x41",
    "ISO8859-1", "FONTLIST_DEFAULT_TAG_STRING", "None", "ParentRelative",
    "XmUNSPECIFIED_PIXMAP", "unspecified_pixmap",
};
constexpr const char *kFonts[] = {
    "fixed", "10x20", "6x13", "-misc-fixed-medium-r-normal--20-*-*-*-*-*-*-*",
    "-*-*-*-*-*-*-*-*-*-*-*-*-*-*", "nosuchfont", "fixed=tag1,10x20", "fixed=,", "fixed:",
    "fixed;10x20:", "*", "=", ",", ";", ":", "fixed=\xff",
};
constexpr const char *kColours[] = {
    "red", "#000", "#ffffff", "#ffffffffffff", "#12345", "nosuchcolour", "rgb:1/2/3",
    "XtDefaultForeground", "XtDefaultBackground", "Black",
};
constexpr const char *kStrings[] = {
    "", " ", "a", "Name:", "a\\nb", "\\\\", "tab\there", "\xc3\xa9t\xc3\xa9",
    "\xff\xfe", "\033-A\xe9t\xe9", "\033%G\xc3\xa9", "\033$)A\xb0\xa1", "\033[1;2m",
    "\033", "\033-", "%s%n%d", "<Key>Return: ComboBox-Manager(up)",
    "#override <Btn1Down>: ComboBox-Manager(nothing)",
    "#augment <Key>a: ComboBox-Manager()", "#replace <Key>: ComboBox-Manager(down) ",
};
// Pieces of items, joined by commas.
constexpr const char *kItems[] = {
    "", " ", "a", "b", "one", "two words", "A", "\xc3\xa9", "\033-A\xe9",
    "a very long item that is wider than any combo box would ever be made",
};

// The files the target writes at start, named in values as @NAME@.
struct File {
    const char *name;
    const char *text; // null: not written
};
constexpr File kFiles[] = {
    {"ok.xbm", "#define b_width 16\n#define b_height 4\nstatic unsigned char b_bits[] = {\n"
               "0x03,0xff,0x0f,0xff,0x3f,0xff,0xff,0x00};\n"},
    {"tiny.xbm", "#define t_width 1\n#define t_height 1\nstatic char t_bits[] = {0x01};\n"},
    {"big.xbm", nullptr}, // written from kBigWidth x kBigHeight
    {"zero.xbm", "#define z_width 0\n#define z_height 0\nstatic char z_bits[] = {};\n"},
    {"trunc.xbm", "#define c_width 64\n#define c_height 64\nstatic char c_bits[] = {0x01,"},
    {"garbage.xbm", "this is no bitmap\n\x01\x02\x03"},
    {"empty.xbm", ""},
    {"icon.xpm", "/* XPM */\nstatic char *i[] = {\n\"4 2 2 1\",\n\"  c None\",\n"
                 "\". c #ff0000\",\n\". ..\",\n\".. .\"};\n"},
    {"missing.xbm", nullptr},
    {"dir", nullptr}, // a directory
};
constexpr int kBigWidth = 700, kBigHeight = 300;

// --------------------------------------------------------------------------
// The process-wide state: one server, one display, one shell.

struct State {
    std::unique_ptr<voktest::PrivateXvfb> server;
    XtAppContext app = nullptr;
    Display *dpy = nullptr;
    Widget shell = nullptr;
    Widget board = nullptr;
    XrmDatabase base = nullptr;
    std::string dir;
    bool print = false;
    int repeat = 1; // combo boxes made per input (VOK_FUZZ_REPEAT)
    std::vector<std::string> xerrors;
};
State *g = nullptr;

std::string FilePath(std::string_view name) { return g->dir + "/" + std::string(name); }

// Xt's warnings are expected for bad values: they are taken, not shown.
void QuietWarning(String) {}
void QuietWarningMsg(String, String, String, String, String *, Cardinal *) {}

// An Xt error ends an application: a finding.
_X_NORETURN void XtFatal(String message) {
    std::fprintf(stderr, "vokfuzz: Xt error: %s\n", message ? message : "");
    std::abort();
}
_X_NORETURN void XtFatalMsg(String name, String type, String, String text, String *params,
                             Cardinal *num_params) {
    std::string out = text ? text : "";
    Cardinal count = num_params ? *num_params : 0;
    for (Cardinal i = 0; i < count; ++i)
        out += std::string(" [") + (params[i] ? params[i] : "") + "]";
    std::fprintf(stderr, "vokfuzz: Xt error %s/%s: %s\n", name ? name : "", type ? type : "",
                 out.c_str());
    std::abort();
}

int RecordXError(Display *dpy, XErrorEvent *e) {
    if (g->print) {
        // Synchronous in this mode: the stack shows who made the request.
        std::fprintf(stderr, "vokfuzz: X error %d on request %d.%d\n", e->error_code,
                     e->request_code, e->minor_code);
        std::abort();
    }
    char text[256] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text - 1);
    g->xerrors.push_back(std::string(text) + " (request " + std::to_string(e->request_code) +
                         "." + std::to_string(e->minor_code) + ", resource 0x" +
                         [&] {
                             char id[32];
                             std::snprintf(id, sizeof id, "%lx", e->resourceid);
                             return std::string(id);
                         }() +
                         ")");
    return 0;
}

void SentinelFired(XtPointer client_data, XtIntervalId *) {
    *static_cast<bool *>(client_data) = true;
}

// Runs the loop until the server and Xt have nothing left for it: X events,
// due timers and (while a short sentinel timer runs) work procedures.  A
// loop that never settles is a finding, like a hang.
void Pump() {
    for (int round = 0; round < 200; ++round) {
        XSync(g->dpy, False);
        int steps = 0;
        while (XtAppPending(g->app) != 0) {
            XtAppProcessEvent(g->app, XtIMAll);
            if (++steps > 10000) {
                std::fprintf(stderr, "vokfuzz: the event loop does not settle\n");
                std::abort();
            }
        }
        bool fired = false;
        XtAppAddTimeOut(g->app, 1, SentinelFired, &fired);
        int waited = 0;
        while (!fired) {
            XtAppProcessEvent(g->app, XtIMAll);
            ++waited;
        }
        XSync(g->dpy, False);
        if (waited == 1 && XtAppPending(g->app) == 0)
            return;
    }
    std::fprintf(stderr, "vokfuzz: the event loop does not settle\n");
    std::abort();
}

void WriteFiles() {
    char pattern[] = "/tmp/vokfuzz-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("vokfuzz: mkdtemp");
        std::exit(2);
    }
    g->dir = pattern;
    for (const File &f : kFiles) {
        std::string path = FilePath(f.name);
        if (f.text) {
            std::ofstream(path) << f.text;
        } else if (std::strcmp(f.name, "big.xbm") == 0) {
            std::ofstream out(path);
            out << "#define g_width " << kBigWidth << "\n#define g_height " << kBigHeight
                << "\nstatic char g_bits[] = {";
            for (int i = 0; i < (kBigWidth + 7) / 8 * kBigHeight; ++i)
                out << (i ? "," : "") << "0x" << "5a";
            out << "};\n";
        } else if (std::strcmp(f.name, "dir") == 0) {
            mkdir(path.c_str(), 0700);
        }
    }
}

// At exit: the files, and the server (which a crash ends as well: it
// stops with the process that started it).
void Cleanup() {
    if (!g)
        return;
    if (!g->dir.empty())
        std::system(("rm -rf '" + g->dir + "'").c_str());
    g->server.reset();
}

// --------------------------------------------------------------------------
// Bytes to database text.

// What the second byte of a grammar input asks for.
struct Plan {
    int static_list = -1; // -1: as the database says; else a creation argument
    int editable = -1;
    bool deep = false;     // the combo box sits under eight boards named "deep"
    bool select = false;   // select the first item, notifying, while shown
    bool set_text = false; // set the text while shown
    bool destroy_shown = false; // destroy the combo box with its list up
};

class Reader {
public:
    Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string_view Raw(size_t n) {
        n = std::min(n, size_ - at_);
        std::string_view out(reinterpret_cast<const char *>(data_) + at_, n);
        at_ += n;
        return out;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

template <typename T, size_t N> const char *Pick(const T (&table)[N], uint8_t b) {
    return table[b % N];
}

std::string Value(Reader &in) {
    uint8_t kind = in.Byte();
    uint8_t which = in.Byte();
    switch (kind % 9) {
    case 0:
        return Pick(kNumbers, which);
    case 1:
        return Pick(kWords, which);
    case 2:
        return Pick(kFonts, which);
    case 3:
        return Pick(kColours, which);
    case 4:
        return Pick(kStrings, which);
    case 5: { // items
        std::string out;
        int count = which % 12;
        for (int i = 0; i < count; ++i) {
            if (i)
                out += ',';
            out += Pick(kItems, in.Byte());
        }
        return out;
    }
    case 6:
        return FilePath(kFiles[which % std::size(kFiles)].name);
    case 7: // a number of the input's own
        return std::to_string(static_cast<int8_t>(which) * (1 + in.Byte()));
    default: // raw bytes of the input, newlines and all
        return std::string(in.Raw(which % 48));
    }
}

std::string DecodeGrammar(Reader &in, Plan &plan) {
    uint8_t how = in.Byte();
    plan.static_list = how % 3 - 1;
    plan.editable = how / 3 % 3 - 1;
    plan.deep = how & 0x10;
    plan.select = how & 0x20;
    plan.set_text = how & 0x40;
    plan.destroy_shown = how & 0x80;
    std::string text;
    while (in.More()) {
        uint8_t path = in.Byte();
        uint8_t name = in.Byte();
        text += Pick(kPaths, path);
        text += path & 0x80 ? "*" : ".";
        text += Pick(kNames, name);
        text += ":";
        text += name & 0x80 ? "\t" : " ";
        text += Value(in);
        text += '\n';
    }
    return text;
}

// The text as it stands, with @NAME@ replaced by the file's path.
std::string DecodeText(const uint8_t *data, size_t size) {
    std::string_view raw(reinterpret_cast<const char *>(data), size);
    std::string text;
    size_t at = 0;
    while (at < raw.size()) {
        size_t open = raw.find('@', at);
        if (open == std::string_view::npos)
            break;
        size_t close = raw.find('@', open + 1);
        if (close == std::string_view::npos)
            break;
        std::string_view name = raw.substr(open + 1, close - open - 1);
        bool known = false;
        for (const File &f : kFiles)
            known = known || name == f.name;
        text += raw.substr(at, open - at);
        if (known) {
            text += FilePath(name);
            at = close + 1;
        } else {
            text += '@';
            at = open + 1;
        }
    }
    text += raw.substr(at);
    return text;
}

std::string Decode(const uint8_t *data, size_t size, Plan &plan) {
    if (size > 0 && data[0] < 0x20 && data[0] != '\t' && data[0] != '\n' && data[0] != '\r') {
        Reader in(data + 1, size - 1);
        return DecodeGrammar(in, plan);
    }
    // A resource file says itself what kind of combo box it makes.
    plan.select = true;
    plan.set_text = true;
    return DecodeText(data, size);
}

// --------------------------------------------------------------------------
// Entries steered around: Motif's own faults, met by a plain XmList as well.

bool Named(XrmQuark q, const char *name) { return q == XrmStringToQuark(name); }

// XmList takes its items, selected items and their counts from the
// database as they stand, and reads past the table when a count is larger
// than the table (valgrind, plain XmList with "*list.items: a,b" and
// "*list.itemCount: 7", or "*list.selectedItems: b,c" and
// "*list.selectedItemCount: 5").  A count entry stays only where it cannot
// reach the list: bound tightly to the combo box itself, whose lookup for
// the list passes counts only with their own items.
bool ListCountFault(XrmBindingList bindings, XrmQuarkList quarks) {
    int n = 0;
    while (quarks[n] != NULLQUARK)
        ++n;
    const XrmQuark resource = quarks[n - 1];
    constexpr const char *kCounts[] = {"itemCount", "ItemCount", "selectedItemCount",
                                       "SelectedItemCount", "selectedPositionCount",
                                       "SelectedPositionCount"};
    bool count = false;
    for (const char *c : kCounts)
        count = count || Named(resource, c);
    if (!count)
        return false;
    return !(n >= 2 && bindings[n - 1] == XrmBindTightly &&
             (Named(quarks[n - 2], "combo") || Named(quarks[n - 2], "VokComboBox")));
}

// Core's depth, colormap and screen from the database: the server refuses
// the window of any widget given a depth it has no visual for (BadMatch,
// plain XmLabel with "*label.depth: 11009").
bool WindowEntry(XrmQuarkList quarks) {
    int n = 0;
    while (quarks[n] != NULLQUARK)
        ++n;
    for (const char *name : {"depth", "Depth", "colormap", "Colormap", "screen", "Screen"})
        if (Named(quarks[n - 1], name))
            return true;
    return false;
}

// A tab list from the database beside a render table from it crashes
// Motif when the widget is destroyed (plain XmLabel with "*tabList: 1in"
// and "*renderTable: fixed": a segmentation fault in the destroy callbacks).
bool TabListEntry(XrmQuarkList quarks) {
    int n = 0;
    while (quarks[n] != NULLQUARK)
        ++n;
    return Named(quarks[n - 1], "tabList") || Named(quarks[n - 1], "TabList");
}

// Motif's XmCvtCTToXmString, which takes the label string from the database
// as compound text, loses memory on escape sequences and control characters
// it cannot parse (plain calls on "a\033" and on "\201\203\023" leak).  Its
// frames are those of the strings it returns, so no suppression can name it
// without hiding leaks of ours: label strings with such bytes stay out.
bool CompoundTextEntry(XrmQuarkList quarks, const XrmValue &value) {
    int n = 0;
    while (quarks[n] != NULLQUARK)
        ++n;
    if (!Named(quarks[n - 1], "labelString") && !Named(quarks[n - 1], "LabelString"))
        return false;
    const auto *text = reinterpret_cast<const unsigned char *>(value.addr);
    if (!text)
        return false;
    for (unsigned int i = 0; i < value.size && text[i] != 0; ++i) {
        const unsigned char c = text[i];
        if ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7f && c <= 0x9f))
            return true;
    }
    return false;
}

// The number Xt's conversion takes from a value: a decimal one, blanks
// around it allowed, saturated far beyond any Dimension.  False when the
// value holds none (Xt then keeps the default).
bool XtDecimal(const XrmValue &value, long long *number) {
    const char *text = static_cast<const char *>(value.addr);
    if (!text)
        return false;
    const char *end = text + value.size;
    while (text < end && (*text == ' ' || *text == '\t'))
        ++text;
    const bool negative = text < end && *text == '-';
    if (text < end && (*text == '-' || *text == '+'))
        ++text;
    long long magnitude = 0;
    const char *digits = text;
    while (text < end && *text >= '0' && *text <= '9') {
        magnitude = std::min(magnitude * 10 + (*text - '0'), 1LL << 40);
        ++text;
    }
    if (text == digits)
        return false;
    while (text < end && (*text == ' ' || *text == '\t'))
        ++text;
    if (text < end && *text != '\0')
        return false;
    *number = negative ? -magnitude : magnitude;
    return true;
}

// The number of an entry for the resource name (or class) given, if any.
bool NumberOf(XrmQuarkList quarks, const XrmValue &value, const char *name,
              const char *res_class, long long *number) {
    int n = 0;
    while (quarks[n] != NULLQUARK)
        ++n;
    return (Named(quarks[n - 1], name) || Named(quarks[n - 1], res_class)) &&
           XtDecimal(value, number);
}

// XmScrolledWindow adds its child's border widths to the child's size in a
// Dimension: a list border of 32767 or 65535 (the Dimension of "-1") wraps
// the size of the scrolled window's shell to 0, which the server refuses
// (BadValue on X_ConfigureWindow; plain XmCreateScrolledList in a realized
// override shell, made with XmNborderWidth 32767, and its font list set).
// Border widths from 16384 on, where twice the border alone passes half of
// what a Dimension holds, stay out, as do negative ones.
bool HugeBorderEntry(XrmQuarkList quarks, const XrmValue &value) {
    long long number = 0;
    return NumberOf(quarks, value, "borderWidth", "BorderWidth", &number) &&
           (number < 0 || number >= 16384);
}

// A highlight thickness of 32768 pixels or more makes XmList's highlight GC
// a line width the server refuses (BadValue on X_CreateGC, plain XmList
// with "*list.highlightThickness: 32768"): such values stay out, as do
// negative ones, whose Dimension is one of them.  XmList also makes the
// GC's dash length the thickness (at least 8) in a char, which is 0, a
// dash the server refuses as well, for every multiple of 256 (plain
// XmCreateScrolledList made with XmNhighlightThickness 256 or 512).
bool HighlightEntry(XrmQuarkList quarks, const XrmValue &value) {
    long long number = 0;
    return NumberOf(quarks, value, "highlightThickness", "HighlightThickness", &number) &&
           (number < 0 || number >= 32768 || (number >= 256 && number % 256 == 0));
}

// XmList's height of its visible lines, each the tallest item and the list
// spacing, is a Dimension: where it wraps, XmList and its scrolled window
// never come to rest in a shell that follows their size (plain
// XmCreateScrolledList with eight visible lines, nine items, AS_NEEDED
// scroll bars and a variable size in a realized override shell:
// XmNlistSpacing 9048 grows the shell by a scroll bar's width at every
// event, 16384 and 40000 hang in a layout).  A spacing stays out when a
// visible count the database gives (eight at the least, the default) times
// the spacing and a line's height could pass half of what a Dimension
// holds, as does a negative one.
bool HugeSpacingEntry(XrmQuarkList quarks, const XrmValue &value, long long max_visible) {
    long long number = 0;
    return NumberOf(quarks, value, "listSpacing", "ListSpacing", &number) &&
           (number < 0 || max_visible >= 32768 || (number + 64) * max_visible >= 32768);
}

// What the copy of the database is made with.
struct Copy {
    XrmDatabase db = nullptr;
    long long max_visible = 8; // the largest visibleItemCount of the database
};

Bool FindMaxVisible(XrmDatabase *, XrmBindingList, XrmQuarkList quarks, XrmRepresentation *,
                    XrmValue *value, XPointer closure) {
    auto *copy = reinterpret_cast<Copy *>(closure);
    long long number = 0;
    if (quarks[0] != NULLQUARK &&
        NumberOf(quarks, *value, "visibleItemCount", "VisibleItemCount", &number))
        copy->max_visible = std::max(copy->max_visible, number < 0 ? 1LL << 40 : number);
    return False;
}

Bool CopyEntry(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks,
               XrmRepresentation *type, XrmValue *value, XPointer closure) {
    auto *copy = reinterpret_cast<Copy *>(closure);
    if (quarks[0] != NULLQUARK && !ListCountFault(bindings, quarks) &&
        !WindowEntry(quarks) && !TabListEntry(quarks) && !CompoundTextEntry(quarks, *value) &&
        !HugeBorderEntry(quarks, *value) && !HighlightEntry(quarks, *value) &&
        !HugeSpacingEntry(quarks, *value, copy->max_visible))
        XrmQPutResource(&copy->db, bindings, quarks, *type, value);
    return False; // on to the next entry
}

// The database of the text, less the entries steered around.
XrmDatabase MakeDatabase(const std::string &text) {
    XrmDatabase parsed = XrmGetStringDatabase(text.c_str());
    if (!parsed)
        return nullptr;
    Copy copy;
    XrmQuark empty[] = {NULLQUARK};
    XrmEnumerateDatabase(parsed, empty, empty, XrmEnumAllLevels, FindMaxVisible,
                         reinterpret_cast<XPointer>(&copy));
    XrmEnumerateDatabase(parsed, empty, empty, XrmEnumAllLevels, CopyEntry,
                         reinterpret_cast<XPointer>(&copy));
    XrmDestroyDatabase(parsed);
    return copy.db;
}

// --------------------------------------------------------------------------
// One combo box under one database.

void Exercise(const Plan &plan) {
    Widget parent = g->board;
    std::vector<Widget> boards;
    if (plan.deep) {
        for (int i = 0; i < 8; ++i) {
            parent = XtVaCreateManagedWidget("deep", xmBulletinBoardWidgetClass, parent,
                                             nullptr);
            boards.push_back(parent);
        }
    }
    Arg args[2];
    Cardinal n = 0;
    if (plan.static_list >= 0) {
        XtSetArg(args[n], XmNstaticList, plan.static_list ? True : False);
        ++n;
    }
    if (plan.editable >= 0) {
        XtSetArg(args[n], XmNeditable, plan.editable ? True : False);
        ++n;
    }
    Widget w = XtCreateManagedWidget("combo", vokComboBoxWidgetClass, parent, args, n);
    Pump();
    VokComboBoxHideList(w); // the names say the reverse: this pops the list up
    Pump();
    if (plan.select) {
        VokComboBoxSelectPos(w, 1, True);
        Pump();
    }
    if (plan.set_text) {
        VokComboBoxSetString(w, const_cast<char *>("a"));
        Pump();
    }
    if (!plan.destroy_shown) {
        VokComboBoxShowList(w); // and this pops it down
        Pump();
    }
    XtDestroyWidget(boards.empty() ? w : boards.front());
    Pump();
}

// The premise of the target: a database installed with XrmSetDatabase is
// the one both Xt's own fetch (visibleItemCount) and the combo box's lookup
// for its children (columns) read.
void CheckDatabaseReaches() {
    XrmDatabase db = XrmGetStringDatabase("*combo.columns: 13\n*combo.visibleItemCount: 3\n");
    XrmSetDatabase(g->dpy, db);
    Widget w = XtCreateManagedWidget("combo", vokComboBoxWidgetClass, g->board, nullptr, 0);
    short columns = 0;
    int visible = 0;
    XtVaGetValues(VokComboBoxGetEditWidget(w), XmNcolumns, &columns, nullptr);
    XtVaGetValues(w, XmNvisibleItemCount, &visible, nullptr);
    XtDestroyWidget(w);
    Pump();
    XrmSetDatabase(g->dpy, g->base);
    XrmDestroyDatabase(db);
    if (columns != 13 || visible != 3) {
        std::fprintf(stderr, "vokfuzz: the installed database is not read (columns %d, "
                             "visibleItemCount %d)\n", columns, visible);
        std::exit(2);
    }
}

void Init() {
    g = new State;
    g->print = std::getenv("VOK_FUZZ_PRINT") != nullptr;
    if (const char *repeat = std::getenv("VOK_FUZZ_REPEAT"))
        g->repeat = std::max(1, std::atoi(repeat));
    WriteFiles();
    std::atexit(Cleanup);
    // Nothing from the environment joins the database.
    setenv("HOME", g->dir.c_str(), 1);
    unsetenv("XENVIRONMENT");
    unsetenv("XFILESEARCHPATH");
    unsetenv("XUSERFILESEARCHPATH");
    unsetenv("XAPPLRESDIR");

    g->server = std::make_unique<voktest::PrivateXvfb>();
    if (g->server->name().empty()) {
        std::fprintf(stderr, "vokfuzz: Xvfb did not start\n");
        std::exit(2);
    }
    XtToolkitInitialize();
    g->app = XtCreateApplicationContext();
    XtAppSetWarningHandler(g->app, QuietWarning);
    XtAppSetWarningMsgHandler(g->app, QuietWarningMsg);
    XtAppSetErrorHandler(g->app, XtFatal);
    XtAppSetErrorMsgHandler(g->app, XtFatalMsg);
    static int argc = 1;
    static char arg0[] = "vokfuzz";
    static char *argv[] = {arg0, nullptr};
    g->dpy = XtOpenDisplay(g->app, g->server->name().c_str(), "vokfuzz", "VokFuzz", nullptr, 0,
                           &argc, argv);
    if (!g->dpy) {
        std::fprintf(stderr, "vokfuzz: cannot open %s\n", g->server->name().c_str());
        std::exit(2);
    }
    XSetErrorHandler(RecordXError);
    if (g->print)
        XSynchronize(g->dpy, True);
    g->base = XrmGetDatabase(g->dpy);
    g->shell = XtVaAppCreateShell("vokfuzz", "VokFuzz", applicationShellWidgetClass, g->dpy,
                                  XtNgeometry, "+10+10", nullptr);
    g->board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, g->shell,
                                       XmNmarginWidth, 0, XmNmarginHeight, 0, XmNwidth, 200,
                                       XmNheight, 100, nullptr);
    XtRealizeWidget(g->shell);
    Pump();
    // Motif's display and screen objects, the classes and the caches of the
    // default values come from the plain database, once, before any input.
    for (int kind = 0; kind < 4; ++kind)
        Exercise(Plan{kind & 1, kind >> 1, false, true, true, kind == 0});
    g->xerrors.clear();
    CheckDatabaseReaches();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Plan plan;
    std::string text = Decode(data, size, plan);
    if (g->print)
        std::fprintf(stderr, "---- database (static %d, editable %d%s%s%s%s)\n%s----\n",
                     plan.static_list, plan.editable, plan.deep ? ", deep" : "",
                     plan.select ? ", select" : "", plan.set_text ? ", set text" : "",
                     plan.destroy_shown ? ", destroyed shown" : "", text.c_str());
    XrmDatabase db = MakeDatabase(text);
    if (g->print && db) {
        // (through a file: Xlib would truncate a redirected stderr)
        std::string file = FilePath("installed");
        XrmPutFileDatabase(db, file.c_str());
        std::ifstream in(file);
        std::string installed{std::istreambuf_iterator<char>(in), {}};
        std::fprintf(stderr, "---- as installed\n%s----\n", installed.c_str());
    }
    XrmSetDatabase(g->dpy, db);
    for (int i = 0; i < g->repeat; ++i)
        Exercise(plan);
    XrmSetDatabase(g->dpy, g->base);
    if (db)
        XrmDestroyDatabase(db);
    if (!g->xerrors.empty()) {
        for (const std::string &e : g->xerrors)
            std::fprintf(stderr, "vokfuzz: X error: %s\n", e.c_str());
        std::abort();
    }
    return 0;
}
