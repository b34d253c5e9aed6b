// The children's resources written for the combo box in a resource file.
//
// Each case runs in a child process of its own, which loads its resource
// file the way applications do (XENVIRONMENT) on a fresh application
// context, so that no case sees another's database or conversion cache.
// All children share one private X server.

#include <gtest/gtest.h>

#include "ComboTest.h"
#include "Xvfb.h"

#include <Vok/ComboBoxP.h>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <Xm/BulletinB.h>
#include <Xm/LabelP.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef VOK_TEST_LSAN
#define VOK_LEAK_CHECK() __lsan_do_leak_check()
#else
#define VOK_LEAK_CHECK() ((void)0)
#endif

namespace {

using combotest::Create;
using combotest::FontName;
using combotest::Get;
using combotest::Label;
using combotest::List;
using combotest::Part;
using combotest::StringText;
using combotest::Text;

const std::string &DisplayName() {
    static voktest::PrivateXvfb server;
    return server.name();
}

// A temporary directory for one case's resource file and bitmaps.
struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/vok-prefetch-XXXXXX";
        if (mkdtemp(pattern))
            path = pattern;
    }
    ~TempDir() {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string Write(const std::string &name, const std::string &text) const {
        std::string file = path + "/" + name;
        std::ofstream(file) << text;
        return file;
    }
    std::string path;
};

// An X bitmap file: width x height, rows given as strings of '#' and '.'.
std::string Xbm(const std::vector<std::string> &rows) {
    int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    std::string text = "#define b_width " + std::to_string(width) + "\n#define b_height " +
                       std::to_string(height) + "\nstatic unsigned char b_bits[] = {\n";
    char byte[8];
    for (const auto &row : rows) {
        for (int x = 0; x < width; x += 8) {
            unsigned value = 0;
            for (int bit = 0; bit < 8 && x + bit < width; ++bit)
                if (row[x + bit] == '#')
                    value |= 1u << bit;
            std::snprintf(byte, sizeof byte, "0x%02x,", value);
            text += byte;
        }
        text += "\n";
    }
    text.back() = '}';
    return text + ";\n";
}

const std::vector<std::string> kArrowBits = {
    "##......########",
    "####....########",
    "######..########",
    "########........",
};
int SetBits(const std::vector<std::string> &rows) {
    int n = 0;
    for (const auto &row : rows)
        for (char c : row)
            n += c == '#';
    return n;
}

// What a case's body works with, inside the child.
struct Env {
    Display *dpy = nullptr;
    XtAppContext app = nullptr;
    Widget shell = nullptr;
    Widget board = nullptr;
    std::string dir;
    std::vector<std::string> warnings;
    std::vector<std::string> xerrors;

    void Pump() {
        XSync(dpy, False);
        while (XtAppPending(app))
            XtAppProcessEvent(app, XtIMAll);
        XSync(dpy, False);
    }
    void Show() {
        XtRealizeWidget(shell);
        for (int i = 0; i < 200; ++i) {
            Pump();
            XWindowAttributes a;
            XGetWindowAttributes(dpy, XtWindow(shell), &a);
            if (a.map_state == IsViewable)
                break;
            usleep(5000);
        }
        Pump();
    }
};

Env *g_env = nullptr;
void RecordWarning(String message) { g_env->warnings.emplace_back(message ? message : ""); }
// Formats a warning with its parameters ourselves: Xt will not for a
// program run by root, as the tests may be.
void RecordWarningMsg(String, String, String, String text, String *params,
                      Cardinal *num_params) {
    std::string out;
    Cardinal next = 0, count = num_params ? *num_params : 0;
    for (const char *p = text ? text : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += next < count && params[next] ? params[next] : "";
            ++next;
            ++p;
        } else {
            out += *p;
        }
    }
    g_env->warnings.push_back(out);
}
[[noreturn]] void FatalError(String message) {
    std::printf("Xt error: %s\n", message ? message : "");
    std::fflush(stdout);
    _exit(3);
}
int RecordXError(Display *dpy, XErrorEvent *e) {
    char text[256] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text - 1);
    g_env->xerrors.emplace_back(text);
    return 0;
}

// Runs body in a child process whose resource database is the given file
// (plus bitmap files written beside it by prepare).  The child fails the
// case on its own assertions, on warnings that the body did not take, on X
// errors and, in the sanitized build, on leaks.
void RunWithResources(const std::string &resources, const std::function<void(Env &)> &body,
                      const std::function<void(const TempDir &)> &prepare = {}) {
    ASSERT_FALSE(DisplayName().empty()) << "Xvfb did not start";
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    if (prepare)
        prepare(dir);
    std::string text = resources;
    // Bitmap paths are written as @DIR@ in the cases.
    for (size_t at; (at = text.find("@DIR@")) != std::string::npos;)
        text.replace(at, 5, dir.path);
    std::string file = dir.Write("resources", text);
    std::fflush(stdout);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("XENVIRONMENT", file.c_str(), 1);
        setenv("HOME", dir.path.c_str(), 1);
        setenv("XFILESEARCHPATH", (dir.path + "/%N").c_str(), 1);
        unsetenv("XUSERFILESEARCHPATH");
        unsetenv("XAPPLRESDIR");
        Env env;
        env.dir = dir.path;
        g_env = &env;
        XtToolkitInitialize();
        env.app = XtCreateApplicationContext();
        XtAppSetWarningHandler(env.app, RecordWarning);
        XtAppSetWarningMsgHandler(env.app, RecordWarningMsg);
        XtAppSetErrorHandler(env.app, FatalError);
        int argc = 1;
        char arg0[] = "vokprefetch";
        char *argv[] = {arg0, nullptr};
        env.dpy = XtOpenDisplay(env.app, DisplayName().c_str(), "vokprefetch", "VokPrefetch",
                                nullptr, 0, &argc, argv);
        if (!env.dpy) {
            std::printf("cannot open %s\n", DisplayName().c_str());
            std::fflush(stdout);
            _exit(2);
        }
        XSetErrorHandler(RecordXError);
        env.shell = XtVaAppCreateShell("vokprefetch", "VokPrefetch",
                                       applicationShellWidgetClass, env.dpy, XtNgeometry,
                                       "+20+20", nullptr);
        env.board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, env.shell,
                                            XmNmarginWidth, 0, XmNmarginHeight, 0, nullptr);
        body(env);
        XtDestroyWidget(env.shell);
        env.Pump();
        EXPECT_EQ(env.warnings, std::vector<std::string>{}) << "unexpected Xt warnings";
        EXPECT_EQ(env.xerrors, std::vector<std::string>{}) << "unexpected X errors";
        bool failed = ::testing::Test::HasFailure();
        std::fflush(stdout);
        VOK_LEAK_CHECK();
        _exit(failed ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the case's process died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the case failed in its process (see above)";
}

std::vector<std::string> Items(Widget combo) {
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(List(combo), XmNitems, &items, XmNitemCount, &count, nullptr);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(StringText(items[i]));
    return out;
}

// ---------------------------------------------------------------------------
// One entry of each kind reaches its child.

enum class Child { Edit, List, Label };

struct Expect {
    Child child;
    const char *resource;
    XtArgVal value;
};

struct FileCase {
    const char *what;
    std::string resources;
    std::vector<Expect> expect;
    combotest::Resources create = {}; // creation arguments
};

// A case prints as its description: GoogleTest would otherwise dump the
// record's bytes, the unused ones of its strings' buffers among them.
void PrintTo(const FileCase &c, std::ostream *out) { *out << c.what; }

class ResourceFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ResourceFile, EntryReachesTheChild) {
    const FileCase &c = GetParam();
    RunWithResources(c.resources, [&](Env &env) {
        Widget w = Create(env.board, c.create);
        for (const auto &e : c.expect) {
            SCOPED_TRACE(e.resource);
            Widget child = e.child == Child::Edit ? Text(w)
                           : e.child == Child::List ? List(w)
                                                    : Label(w);
            EXPECT_EQ(Get(child, e.resource), e.value);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ResourceFile,
    ::testing::Values(
        FileCase{"columns by name", "*combo.columns: 13\n", {{Child::Edit, XmNcolumns, 13}}},
        FileCase{"columns by class", "*VokComboBox.columns: 14\n",
                 {{Child::Edit, XmNcolumns, 14}}},
        FileCase{"text field settings",
                 "*combo.maxLength: 9\n*combo.marginWidth: 7\n*combo.marginHeight: 6\n"
                 "*combo.selectThreshold: 11\n*combo.blinkRate: 0\n",
                 {{Child::Edit, XmNmaxLength, 9},
                  {Child::Edit, XmNmarginWidth, 7},
                  {Child::Edit, XmNmarginHeight, 6},
                  {Child::Edit, XmNselectThreshold, 11},
                  {Child::Edit, XmNblinkRate, 0}}},
        FileCase{"list settings",
                 "*combo.listSpacing: 4\n*VokComboBox.listMarginWidth: 5\n"
                 "*combo.listMarginHeight: 3\n",
                 {{Child::List, XmNlistSpacing, 4},
                  {Child::List, XmNlistMarginWidth, 5},
                  {Child::List, XmNlistMarginHeight, 3}}},
        FileCase{"label margins under the label's names",
                 "*combo.labelMarginLeft: 7\n*combo.labelMarginTop: 3\n"
                 "*combo.labelMarginRight: 8\n*combo.labelMarginBottom: 2\n"
                 "*combo.labelMarginWidth: 5\n*combo.labelMarginHeight: 4\n",
                 {{Child::Label, XmNmarginLeft, 7},
                  {Child::Label, XmNmarginTop, 3},
                  {Child::Label, XmNmarginRight, 8},
                  {Child::Label, XmNmarginBottom, 2},
                  {Child::Label, XmNmarginWidth, 5},
                  {Child::Label, XmNmarginHeight, 4}}},
        FileCase{"mnemonic, a KeySym", "*combo.mnemonic: N\n",
                 {{Child::Label, XmNmnemonic, XK_N}}},
        FileCase{"label type in lower case", "*combo.labelType: xmpixmap\n",
                 {{Child::Label, XmNlabelType, XmPIXMAP}}},
        FileCase{"label type as the bare word PIXMAP",
                 "*combo.labelType: PIXMAP\n",
                 {{Child::Label, XmNlabelType, XmSTRING}}},
        FileCase{"item count alone", "*combo.itemCount: 3\n",
                 {{Child::List, XmNitemCount, 0}}},
        FileCase{"the items carry their own count", "*combo.items: a,b\n*combo.itemCount: 7\n",
                 {{Child::List, XmNitemCount, 2}}},
        FileCase{"a creation argument wins", "*combo.columns: 13\n*combo.labelMarginTop: 3\n",
                 {{Child::Edit, XmNcolumns, 5}, {Child::Label, XmNmarginTop, 3}},
                 {{XmNcolumns, 5}}}),
    [](const auto &info) {
        std::string name;
        for (char ch : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// ---------------------------------------------------------------------------
// Strings, items and fonts.

TEST(ResourceFileText, LabelStringAndCharacterSet) {
    RunWithResources("*combo.labelString: Name:\n*combo.mnemonicCharSet: ISO8859-1\n",
                     [](Env &env) {
                         Widget w = Create(env.board);
                         XmString label = nullptr;
                         XtVaGetValues(Label(w), XmNlabelString, &label, nullptr);
                         EXPECT_EQ(StringText(label), "Name:");
                         XmStringFree(label);
                         auto *lw = reinterpret_cast<XmLabelWidget>(Label(w));
                         ASSERT_NE(lw->label.mnemonicCharset, nullptr);
                         EXPECT_STREQ(lw->label.mnemonicCharset, "ISO8859-1");
                     });
}

TEST(ResourceFileText, LabelFontList) {
    RunWithResources("*combo.labelFontList: 10x20\n", [](Env &env) {
        Widget w = Create(env.board);
        XmFontList label = nullptr, text = nullptr;
        XtVaGetValues(Label(w), XmNfontList, &label, nullptr);
        XtVaGetValues(Text(w), XmNfontList, &text, nullptr);
        XFontStruct *font = XLoadQueryFont(env.dpy, "10x20");
        ASSERT_NE(font, nullptr) << "font 10x20 missing (xfonts-base)";
        XmFontList wanted = XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
        std::string name = FontName(env.dpy, wanted);
        XmFontListFree(wanted);
        XFreeFont(env.dpy, font);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(FontName(env.dpy, label), name);
        EXPECT_NE(FontName(env.dpy, text), name); // the text field keeps its font
    });
}

TEST(ResourceFileText, ItemsSplitAtCommas) {
    struct Case {
        const char *value;
        std::vector<std::string> items;
    };
    for (const Case &c : std::vector<Case>{
             {"one,two,three", {"one", "two", "three"}},
             {"one, two,  three", {"one", " two", "  three"}},
             {"alone,", {"alone", ""}},
             {"a,,b", {"a", "", "b"}},
             {"", {}},
         }) {
        SCOPED_TRACE(c.value);
        RunWithResources(std::string("*combo.items: ") + c.value + "\n", [&](Env &env) {
            Widget w = Create(env.board);
            EXPECT_EQ(Items(w), c.items);
            EXPECT_EQ(Get(List(w), XmNitemCount), static_cast<XtArgVal>(c.items.size()));
        });
    }
}

// ---------------------------------------------------------------------------
// Values that the converters reject.

TEST(ResourceFileRejected, ConverterWarnsAndTheRowIsSkipped) {
    RunWithResources("*combo.mnemonic: NoSuchKeySym\n*combo.columns: 12\n", [](Env &env) {
        Widget w = Create(env.board);
        ASSERT_EQ(env.warnings.size(), 1u);
        EXPECT_NE(env.warnings[0].find("NoSuchKeySym"), std::string::npos) << env.warnings[0];
        env.warnings.clear();
        Widget plain = Create(env.board, {}, "plain"); // no entries of its own
        EXPECT_EQ(Get(Label(w), XmNmnemonic), Get(Label(plain), XmNmnemonic));
        EXPECT_EQ(Get(Text(w), XmNcolumns), 12); // the next rows still apply
    });
}

TEST(ResourceFileRejected, BadNumberLeavesTheChildAlone) {
    RunWithResources("*combo.listSpacing: wide\n*combo.labelMarginTop: 3\n", [](Env &env) {
        Widget w = Create(env.board);
        // Xt's own fetch into the combo box complains as well.
        ASSERT_FALSE(env.warnings.empty());
        for (const auto &warning : env.warnings)
            EXPECT_NE(warning.find("wide"), std::string::npos) << warning;
        env.warnings.clear();
        EXPECT_EQ(Get(List(w), XmNlistSpacing), 0);
        EXPECT_EQ(Get(Label(w), XmNmarginTop), 3);
    });
}

// ---------------------------------------------------------------------------
// Items of no text.

// Events until the server and Xt have nothing left, at most `limit`.
int EventsUntilIdle(Env &env, int limit) {
    int events = 0;
    for (;;) {
        XSync(env.dpy, False);
        if (XtAppPending(env.app) == 0)
            return events;
        XtAppProcessEvent(env.app, XtIMAll);
        if (++events >= limit)
            return events;
    }
}

// A drop-down list of empty items from the resource file, shown: its layout
// comes to rest instead of mapping and unmapping its scroll bar for ever.
TEST(ResourceFileItems, ShownListOfEmptyItemsComesToRest) {
    for (const char *items : {",", ",,,,", ",,,,,,,,,,"}) {
        SCOPED_TRACE(items);
        RunWithResources(std::string("*combo.items: ") + items + "\n", [](Env &env) {
            Widget w = Create(env.board);
            env.Show();
            VokComboBoxHideList(w); // (which pops the list up)
            EXPECT_LT(EventsUntilIdle(env, 2000), 2000);
            EXPECT_TRUE(Part(w).list_visible);
            VokComboBoxShowList(w);
            EXPECT_LT(EventsUntilIdle(env, 2000), 2000);
        });
    }
}

// ---------------------------------------------------------------------------
// Entries meant for other widgets that reach the combo box's own.

// A loose geometry entry reaches every shell, the drop-down list's too.
// That shell is the combo box's to size and place: a geometry of no size
// would end the application when the shell is realized at creation (Xt's
// error "Shell widget combobox_shell has zero width and/or height"), any
// other would be undone at the first show.  (The entries name the shells
// below the combo box: Motif's own display object is a shell as well, and
// "*geometry: 0" ends any Motif application when it is made.)
TEST(ResourceFileShell, GeometryEntriesLeaveTheListsShellAlone) {
    for (const char *geometry : {"0", "0x0", "640x480+5+5"}) {
        SCOPED_TRACE(geometry);
        RunWithResources(
            std::string("*combo*geometry: ") + geometry + "\n*VokComboBox.items: a,b\n",
            [](Env &env) {
                Widget w = Create(env.board);
                // One the entry does not reach, for the size the list has.
                Widget reference = Create(env.board, {}, "reference");
                env.Show();
                String given = nullptr;
                XtVaGetValues(Part(w).popup_shell, XtNgeometry, &given, nullptr);
                EXPECT_EQ(given, nullptr);
                auto shown_size = [&](Widget combo) {
                    VokComboBoxHideList(combo); // (which pops the list up)
                    env.Pump();
                    XWindowAttributes a{};
                    XGetWindowAttributes(env.dpy, XtWindow(Part(combo).popup_shell), &a);
                    VokComboBoxShowList(combo);
                    env.Pump();
                    return std::vector<int>{a.map_state, a.width, a.height};
                };
                std::vector<int> expected = shown_size(reference);
                ASSERT_EQ(expected[0], IsViewable);
                EXPECT_EQ(shown_size(w), expected);
            });
    }
}

// ---------------------------------------------------------------------------
// Label bitmaps from .xbm files.

// The pixels of a pixmap, row by row.
std::vector<unsigned long> Pixels(Display *dpy, Pixmap p, int width, int height) {
    std::vector<unsigned long> out;
    XImage *image = XGetImage(dpy, p, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return out;
}

struct GcColours {
    unsigned long foreground, background;
};
GcColours Colours(Display *dpy, GC gc) {
    XGCValues values{};
    XGetGCValues(dpy, gc, GCForeground | GCBackground, &values);
    return {values.foreground, values.background};
}

// The pixmap shows the bitmap at the label's depth: set bits in the
// foreground, clear bits in the background.
void ExpectDrawnFrom(Display *dpy, Widget label, Pixmap pixmap,
                     const std::vector<std::string> &bits, GcColours colours) {
    Window root;
    int x, y;
    unsigned int width = 0, height = 0, border, depth = 0;
    ASSERT_TRUE(XGetGeometry(dpy, pixmap, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(depth, label->core.depth);
    ASSERT_EQ(width, bits[0].size());
    ASSERT_EQ(height, bits.size());
    std::vector<unsigned long> pixels = Pixels(dpy, pixmap, width, height);
    ASSERT_EQ(pixels.size(), width * height);
    for (unsigned int row = 0; row < height; ++row)
        for (unsigned int col = 0; col < width; ++col)
            EXPECT_EQ(pixels[row * width + col],
                      bits[row][col] == '#' ? colours.foreground : colours.background)
                << "at " << col << "," << row;
}

const char *kLabelPixmapResources = "*combo.showLabel: True\n"
                                    "*combo.labelType: XmPIXMAP\n"
                                    "*combo.background: #204060\n"
                                    "*combo.foreground: #e0c0a0\n";

TEST(ResourceFileBitmaps, LabelPixmapAtTheLabelsDepthInItsColours) {
    RunWithResources(
        std::string(kLabelPixmapResources) + "*combo.labelPixmap: @DIR@/arrow.xbm\n",
        [](Env &env) {
            Widget w = Create(env.board);
            Pixmap pixmap = Get(Label(w), XmNlabelPixmap);
            EXPECT_TRUE(Part(w).convert_label_pixmap);
            EXPECT_EQ(pixmap, Part(w).label_pixmap);
            EXPECT_FALSE(Part(w).convert_insensitive_pixmap);
            // The combo box's colours, which the label got from it.
            EXPECT_EQ(Get(Label(w), XtNforeground), 0xe0c0a0);
            EXPECT_EQ(Get(Label(w), XtNbackground), 0x204060);
            ExpectDrawnFrom(env.dpy, Label(w), pixmap, kArrowBits, {0xe0c0a0, 0x204060});

            // Shown: the label's window holds the image.
            env.Show();
            Widget label = Label(w);
            XImage *image = XGetImage(env.dpy, XtWindow(label), 0, 0, label->core.width,
                                      label->core.height, AllPlanes, ZPixmap);
            ASSERT_NE(image, nullptr);
            int foreground = 0;
            for (int y = 0; y < label->core.height; ++y)
                for (int x = 0; x < label->core.width; ++x)
                    foreground += XGetPixel(image, x, y) == 0xe0c0a0;
            XDestroyImage(image);
            EXPECT_EQ(foreground, SetBits(kArrowBits));
        },
        [](const TempDir &dir) { dir.Write("arrow.xbm", Xbm(kArrowBits)); });
}

TEST(ResourceFileBitmaps, InsensitivePixmapDrawnLikeTheInsensitiveLabel) {
    RunWithResources(
        std::string(kLabelPixmapResources) + "*combo.labelInsensitivePixmap: @DIR@/arrow.xbm\n",
        [](Env &env) {
            Widget w = Create(env.board);
            auto *lw = reinterpret_cast<XmLabelWidget>(Label(w));
            Pixmap pixmap = Get(Label(w), XmNlabelInsensitivePixmap);
            EXPECT_TRUE(Part(w).convert_insensitive_pixmap);
            EXPECT_FALSE(Part(w).convert_label_pixmap);
            EXPECT_EQ(pixmap, Part(w).label_insensitive_pixmap);
            ExpectDrawnFrom(env.dpy, Label(w), pixmap, kArrowBits,
                            Colours(env.dpy, lw->label.insensitive_GC));
        },
        [](const TempDir &dir) { dir.Write("arrow.xbm", Xbm(kArrowBits)); });
}

// Two pixmaps from one file, each drawn in its GC's colours; both go with
// the combo box.
TEST(ResourceFileBitmaps, OneFileForBothPixmaps) {
    RunWithResources(std::string(kLabelPixmapResources) +
                         "*combo.labelPixmap: @DIR@/arrow.xbm\n"
                         "*combo.labelInsensitivePixmap: @DIR@/arrow.xbm\n",
                     [](Env &env) {
                         Widget w = Create(env.board);
                         auto *lw = reinterpret_cast<XmLabelWidget>(Label(w));
                         Pixmap normal = Get(Label(w), XmNlabelPixmap);
                         Pixmap insensitive = Get(Label(w), XmNlabelInsensitivePixmap);
                         EXPECT_NE(normal, insensitive);
                         ExpectDrawnFrom(env.dpy, Label(w), normal, kArrowBits,
                                         Colours(env.dpy, lw->label.normal_GC));
                         ExpectDrawnFrom(env.dpy, Label(w), insensitive, kArrowBits,
                                         Colours(env.dpy, lw->label.insensitive_GC));
                         XtDestroyWidget(w);
                         env.Pump();
                         // The server freed both with the combo box.
                         for (Pixmap gone : {normal, insensitive}) {
                             Window root;
                             int x, y;
                             unsigned int width, height, border, depth;
                             EXPECT_FALSE(XGetGeometry(env.dpy, gone, &root, &x, &y, &width,
                                                       &height, &border, &depth));
                         }
                         env.Pump();
                         EXPECT_EQ(env.xerrors.size(), 2u);
                         for (const std::string &error : env.xerrors)
                             EXPECT_EQ(error.rfind("BadDrawable", 0), 0u) << error;
                         env.xerrors.clear();
                     },
                     [](const TempDir &dir) { dir.Write("arrow.xbm", Xbm(kArrowBits)); });
}

// The label enters the pixmaps it is given into Motif's pixmap cache when
// it measures them.  The combo box's own pixmaps leave that cache with the
// combo box: otherwise it grows by a record per combo box made, each naming
// a pixmap the server no longer has.  (XmDestroyPixmap answers True only
// for a pixmap the cache knows.)
TEST(ResourceFileBitmaps, DestroyedPixmapsLeaveMotifsPixmapCache) {
    RunWithResources(std::string(kLabelPixmapResources) +
                         "*combo.labelPixmap: @DIR@/arrow.xbm\n"
                         "*combo.labelInsensitivePixmap: @DIR@/arrow.xbm\n",
                     [](Env &env) {
                         for (int round = 0; round < 3; ++round) {
                             Widget w = Create(env.board);
                             Pixmap normal = Part(w).label_pixmap;
                             Pixmap insensitive = Part(w).label_insensitive_pixmap;
                             ASSERT_NE(normal, None);
                             ASSERT_NE(insensitive, None);
                             XtDestroyWidget(w);
                             env.Pump();
                             Screen *screen = XtScreen(env.shell);
                             EXPECT_FALSE(XmDestroyPixmap(screen, normal)) << round;
                             EXPECT_FALSE(XmDestroyPixmap(screen, insensitive)) << round;
                         }
                     },
                     [](const TempDir &dir) { dir.Write("arrow.xbm", Xbm(kArrowBits)); });
}

TEST(ResourceFileBitmaps, ComboBoxesSharingABitmapKeepTheirImages) {
    RunWithResources(
        "*VokComboBox.showLabel: True\n*VokComboBox.labelType: XmPIXMAP\n"
        "*VokComboBox.labelPixmap: @DIR@/arrow.xbm\n",
        [](Env &env) {
            Widget first = Create(env.board, {}, "first");
            Widget second = Create(env.board, {}, "second");
            GcColours colours = Colours(
                env.dpy, reinterpret_cast<XmLabelWidget>(Label(second))->label.normal_GC);
            env.Show();
            XtDestroyWidget(first);
            env.Pump();
            ExpectDrawnFrom(env.dpy, Label(second), Get(Label(second), XmNlabelPixmap),
                            kArrowBits, colours);
            // A later combo box gets the bitmap from the cache again.
            Widget third = Create(env.board, {}, "third");
            env.Pump();
            ExpectDrawnFrom(env.dpy, Label(third), Get(Label(third), XmNlabelPixmap),
                            kArrowBits, colours);
            EXPECT_EQ(env.xerrors, std::vector<std::string>{});
        },
        [](const TempDir &dir) { dir.Write("arrow.xbm", Xbm(kArrowBits)); });
}

TEST(ResourceFileBitmaps, ApplicationPixmapWinsAndStaysTheApplications) {
    RunWithResources(
        std::string(kLabelPixmapResources) + "*combo.labelPixmap: @DIR@/arrow.xbm\n",
        [](Env &env) {
            Pixmap own = XCreatePixmap(env.dpy, DefaultRootWindow(env.dpy), 5, 5,
                                       DefaultDepth(env.dpy, DefaultScreen(env.dpy)));
            Widget w = Create(env.board, {{XmNlabelPixmap, static_cast<XtArgVal>(own)}});
            EXPECT_EQ(static_cast<Pixmap>(Get(Label(w), XmNlabelPixmap)), own);
            EXPECT_FALSE(Part(w).convert_label_pixmap);
            XtDestroyWidget(w);
            env.Pump();
            // Still the application's to use and to free.
            Window root;
            int x, y;
            unsigned int width = 0, height, border, depth;
            EXPECT_TRUE(XGetGeometry(env.dpy, own, &root, &x, &y, &width, &height, &border,
                                     &depth));
            env.Pump();
            EXPECT_EQ(env.xerrors, std::vector<std::string>{});
            EXPECT_EQ(width, 5u);
            XFreePixmap(env.dpy, own);
        },
        [](const TempDir &dir) { dir.Write("arrow.xbm", Xbm(kArrowBits)); });
}

// ---------------------------------------------------------------------------
// A deep widget path of several thousand characters, written out in full by
// name and by class.  (Xlib's resource files hold entries of at most a
// hundred components.)

TEST(ResourceFilePath, DeepWidgetPathKeepsItsResources) {
    constexpr int kDepth = 60;
    const std::string component(80, 'n');
    std::string names = "vokprefetch.board", classes = "VokPrefetch.XmBulletinBoard";
    for (int i = 0; i < kDepth; ++i) {
        names += "." + component + std::to_string(i);
        classes += ".XmBulletinBoard";
    }
    names += ".combo";
    classes += ".VokComboBox";
    ASSERT_GT(names.size(), 4000u);
    std::string resources = names + ".columns: 13\n" + classes + ".labelMarginTop: 4\n";
    RunWithResources(resources, [&](Env &env) {
        Widget parent = env.board;
        for (int i = 0; i < kDepth; ++i)
            parent = XtVaCreateWidget((component + std::to_string(i)).c_str(),
                                      xmBulletinBoardWidgetClass, parent, nullptr);
        Widget w = Create(parent, {}, "combo");
        EXPECT_EQ(Get(Text(w), XmNcolumns), 13);
        EXPECT_EQ(Get(Label(w), XmNmarginTop), 4);
    });
}

// Deeper than the hundred components of Xlib's string lookups: a loose
// entry still reaches the children.
TEST(ResourceFilePath, MoreThanAHundredLevels) {
    RunWithResources("*combo.columns: 13\n*VokComboBox.labelMarginTop: 4\n", [](Env &env) {
        Widget parent = env.board;
        for (int i = 0; i < 150; ++i)
            parent = XtVaCreateWidget(("level" + std::to_string(i)).c_str(),
                                      xmBulletinBoardWidgetClass, parent, nullptr);
        Widget w = Create(parent, {}, "combo");
        EXPECT_EQ(Get(Text(w), XmNcolumns), 13);
        EXPECT_EQ(Get(Label(w), XmNmarginTop), 4);
    });
}

// Xlib splits a path at every '*' as well as at every '.': a widget name
// holding an asterisk gives the lookup more components than dots.  The
// quark lists are sized for them all (the sanitizers catch a write past
// their end), and a loose entry still reaches the children.
TEST(ResourceFilePath, AsteriskInAWidgetName) {
    RunWithResources("*columns: 13\n*labelMarginTop: 4\n", [](Env &env) {
        Widget parent = XtVaCreateWidget("a*b*c", xmBulletinBoardWidgetClass, env.board, nullptr);
        Widget w = Create(parent, {}, "co*m*bo");
        EXPECT_EQ(Get(Text(w), XmNcolumns), 13);
        EXPECT_EQ(Get(Label(w), XmNmarginTop), 4);
    });
}

} // namespace
