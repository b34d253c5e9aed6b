// The Canvus widget: its size rules, the highlight border as focus and
// pointer come and go (read back from the window's pixels), sensitivity
// reports, subclasses with border methods of their own, focus handling once
// it has children, its resources, and the method trace on standard output.

#include "CanvusTest.h"

#include <Vok/CanvusP.h>

#include <Xm/DrawingA.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <X11/Shell.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using canvustest::Create;
using voktest::CreateWidget;
using voktest::PixelAt;
using voktest::Rect;
using voktest::Resources;

// Pixel values of the 24-bit TrueColor test screen.
constexpr Pixel kHighlight = 0xd02020;
// A second border colour, different from kHighlight, so that a border redrawn after a set-values
// can be told from one left over from before.
constexpr Pixel kOtherHighlight = 0x20d020;
constexpr Pixel kBackground = 0x2060c0;
// Even and odd name the pixel columns of the two-column pixmap that MakeStripes makes: this one
// fills column 0, kTileOdd column 1.
constexpr Pixel kTileEven = 0xf0f000;
constexpr Pixel kTileOdd = 0x00f0f0;

// What the process writes to standard output (descriptor 1) while alive,
// through printf as well as any other writer.
class StdoutCapture {
public:
    // Flushes first, so that text still sitting in stdio's buffer goes to the old descriptor and
    // not into the capture. Descriptor 1 is then pointed at a temporary file, with a duplicate of
    // the old one kept in saved_ for Stop to put back.
    StdoutCapture() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(1);
        dup2(fileno(file_), 1);
    }
    // Puts descriptor 1 back even when Text was not called, as with the captures that merely
    // silence a trace, before the temporary file is closed.
    ~StdoutCapture() {
        Stop();
        std::fclose(file_);
    }
    // Not copyable: a copy would restore the same saved descriptor and close the same file a
    // second time.
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Stops capturing and returns everything written.
    std::string Text() {
        // Stopping flushes stdio's buffer into the file and must come before the read, or the last
        // lines printed would be missing.
        Stop();
        std::string text;
        // Descriptor 1 shared its file offset with file_, so the position stands at the end of
        // what was written and has to go back to the start.
        std::rewind(file_);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            text.append(buffer, n);
        return text;
    }

private:
    // May be called more than once: Text stops the capture and the destructor calls Stop again.
    // The value -1 in saved_ marks a capture already over and makes the second call do nothing.
    void Stop() {
        if (saved_ < 0)
            return;
        // The flush has to come before dup2, while descriptor 1 is still the temporary file;
        // afterwards the buffered text would go to the real output.
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
    }
    std::FILE *file_ = nullptr;
    // The duplicate of the original standard output, or -1 once it has been put back and closed.
    int saved_ = -1;
};

// Reaches into the instance record, so that tests can look at state that no resource shows. The
// cast is unchecked: w must be a Canvus or of a subclass whose record begins with the Canvus's, as
// the two subclasses below do by using CanvusRec itself.
CanvusPart &Part(Widget w) { return reinterpret_cast<CanvusWidget>(w)->canvus; }

// The class's focus change procedure, reached the way Motif's traversal
// reaches it: through the class's base class extension (in C, so that
// numbers outside the enumeration can be passed as well).
extern "C" int CanvusTestFocusChange(Widget w, int change);

// Calls the procedure directly, without an X event. The ASSERT ends this helper alone and not the
// calling test, which goes on after the failure is recorded. Nothing is synchronised here, so
// callers that read pixels do an XSync or a Pump first.
void ReportFocusChange(Widget w, int change) {
    ASSERT_TRUE(CanvusTestFocusChange(w, change)) << "the class reports no focus change procedure";
}

// Sample pixels of the highlight band, on each side at its inner edge and at
// the outer corner, and of the drawing inside it.
struct BorderSample {
    // The order of the members is the order in which ReadBorder fills them, since it returns a
    // plain braced list; change both together.
    unsigned long corner, top, left, bottom, right, inside;
};

// With width 60, height 40 and thickness 3 it reads (0,0) for the corner, (30,2) top, (2,20) left,
// (30,37) bottom, (57,20) right and (3,3) inside. The widget must be realized and its thickness at
// least 1, as a thickness of 0 would put the top sample at y = -1.
BorderSample ReadBorder(Widget w) {
    Window win = XtWindow(w);
    int width = w->core.width, height = w->core.height, t = Part(w).highlight_thickness;
    return {PixelAt(win, 0, 0),
            PixelAt(win, width / 2, t - 1),
            PixelAt(win, t - 1, height / 2),
            PixelAt(win, width / 2, height - t),
            PixelAt(win, width - t, height / 2),
            PixelAt(win, t, t)};
}

// The fixture of the Canvus tests. MakeHighlighting makes the widget under test and its neighbour,
// ShowAndFocusShell and Traverse move the focus, and the Expect helpers compare the window's
// pixels with the state the widget keeps, so that neither can be right without the other
// unnoticed.
class Canvus : public voktest::XTestCase {
protected:
    // Room for every widget of a test, so that no pixel read falls outside
    // the shell.
    void SetUp() override {
        // The base class's set-up comes first, because board is used right after it. XmRESIZE_NONE
        // then keeps the board at 320 x 240 whatever its children ask for.
        voktest::XTestCase::SetUp();
        XtVaSetValues(board, XmNwidth, 320, XmNheight, 240, XmNresizePolicy, XmRESIZE_NONE,
                      nullptr);
    }

    // The pointer away from the shell: with the focus on the root window,
    // a pointer over the shell would hand it the focus, and Motif would
    // give that to the first traversable widget.
    void PointerAway() {
        // Aims at the last pixel of the screen, at the bottom right. The final argument of
        // XTestFakeMotionEvent is a delay, for which CurrentTime, being 0, means at once.
        Screen *screen = XtScreen(shell);
        XTestFakeMotionEvent(dpy(), XScreenNumberOfScreen(screen), WidthOfScreen(screen) - 1,
                             HeightOfScreen(screen) - 1, CurrentTime);
        Pump();
    }

    // A Canvus 60 x 40 with a border of 3 in the highlight colour on the
    // test background, and a push button beside it to take the focus away.
    Widget MakeHighlighting(Resources extra = {}, const char *name = "canvus",
                            WidgetClass cls = canvusWidgetClass) {
        Resources r = {{XmNwidth, 60},
                       {XmNheight, 40},
                       {XmNhighlightOnEnter, True},
                       {XmNhighlightThickness, 3},
                       {XmNhighlightColor, kHighlight},
                       {XmNbackground, kBackground}};
        // The extras go last, so that one naming a resource already in the list has the final
        // word: HighlightOnEnterFalseDrawsNothing passes XmNhighlightOnEnter False over the True
        // above.
        r.insert(r.end(), extra.begin(), extra.end());
        Widget w = Create(board, r, name, cls);
        // Each call replaces the member button. A test that calls this in a loop therefore
        // destroys the widget and the button at the end of a pass, before the pointer to the old
        // button is lost.
        button = CreateWidget(xmPushButtonWidgetClass, board, "button", {{XmNx, 120}, {XmNy, 10}});
        return w;
    }

    // The shell is shown before it is given the focus, since X refuses the input focus to a window
    // that is not viewable.
    void ShowAndFocusShell() {
        ShowShell();
        FocusShell();
    }
    // XmProcessTraversal returns False when the widget cannot take the focus, which fails here and
    // not later as a puzzling pixel. Pump then lets the resulting focus events reach the widget,
    // so the border may be read on return.
    void Traverse(Widget w) {
        ASSERT_TRUE(XmProcessTraversal(w, XmTRAVERSE_CURRENT));
        Pump();
    }

    // Checks five places in the band and one just inside it; the last catches a border drawn too
    // thick or an erase that went into the drawing. It counts on the background kBackground, which
    // MakeHighlighting sets.
    void ExpectBorder(Widget w, Pixel pixel, const char *what) {
        BorderSample s = ReadBorder(w);
        EXPECT_EQ(s.corner, pixel) << what;
        EXPECT_EQ(s.top, pixel) << what;
        EXPECT_EQ(s.left, pixel) << what;
        EXPECT_EQ(s.bottom, pixel) << what;
        EXPECT_EQ(s.right, pixel) << what;
        EXPECT_EQ(s.inside, kBackground) << what << ": the drawing inside";
    }
    // Checks the two state flags along with the pixels, because the later redraws and erasures
    // depend on the widget's record agreeing with its window.
    void ExpectHighlighted(Widget w, const char *what) {
        ExpectBorder(w, kHighlight, what);
        EXPECT_TRUE(Part(w).highlight_drawn) << what;
        EXPECT_TRUE(Part(w).highlighted) << what;
    }
    // The erased border has the colour of the widget's background, so a band of stale pixels shows
    // up here as well as a flag left set.
    void ExpectErased(Widget w, const char *what) {
        ExpectBorder(w, kBackground, what);
        EXPECT_FALSE(Part(w).highlight_drawn) << what;
        EXPECT_FALSE(Part(w).highlighted) << what;
    }

    // A pixmap of two columns, so that a tile repeats every other pixel
    // across the border.
    Pixmap MakeStripes() {
        // The caller owns the pixmap and frees it once the widgets using it are destroyed. It has
        // the default depth of the screen, as a tile must have the depth of the window it is drawn
        // into.
        Screen *screen = XtScreen(shell);
        Pixmap stripes = XCreatePixmap(dpy(), RootWindowOfScreen(screen), 2, 1,
                                       DefaultDepthOfScreen(screen));
        GC gc = XCreateGC(dpy(), stripes, 0, nullptr);
        XSetForeground(dpy(), gc, kTileEven);
        XDrawPoint(dpy(), stripes, gc, 0, 0);
        XSetForeground(dpy(), gc, kTileOdd);
        XDrawPoint(dpy(), stripes, gc, 1, 0);
        XFreeGC(dpy(), gc);
        return stripes;
    }

    // The push button of the latest MakeHighlighting call, null until then; traversing to it is
    // how the tests take the focus from the Canvus.
    Widget button = nullptr;
};

// ---------------------------------------------------------------- class

TEST_F(Canvus, ClassAndResourceDefaults) {
    Widget w = Create(board);
    EXPECT_STREQ(canvusClassRec.core_class.class_name, "Canvus");
    EXPECT_EQ(canvusWidgetClass, reinterpret_cast<WidgetClass>(&canvusClassRec));
    EXPECT_EQ(canvusClassRec.core_class.superclass, xmDrawingAreaWidgetClass);
    EXPECT_STREQ(Canvus_traversalTranslations, "<FocusOut>:FocusOut()\n<FocusIn>:FocusIn()");
    EXPECT_TRUE(XmIsDrawingArea(w));

    // Each variable starts at a value other than the one expected (9 for 0, True for False, 0 for
    // 2, a non-null visual for null), so that a resource XtVaGetValues did not fill in fails the
    // checks below.
    Dimension margin_width = 9, margin_height = 9, thickness = 0;
    unsigned char resize_policy = 9;
    Boolean on_enter = True, debug = True;
    XmFontList fonts = nullptr;
    Visual *visual = reinterpret_cast<Visual *>(1);
    XtVaGetValues(w, XmNmarginWidth, &margin_width, XmNmarginHeight, &margin_height,
                  XmNresizePolicy, &resize_policy, XmNhighlightOnEnter, &on_enter,
                  XmNhighlightThickness, &thickness, XmNdebug, &debug, XmNfontList, &fonts,
                  XtNvisual, &visual, nullptr);
    EXPECT_EQ(margin_width, 0);
    EXPECT_EQ(margin_height, 0);
    EXPECT_EQ(resize_policy, XmRESIZE_NONE);
    EXPECT_FALSE(on_enter);
    EXPECT_EQ(thickness, 2);
    EXPECT_FALSE(debug);
    EXPECT_NE(fonts, nullptr) << "no font list given: the default text font list";
    EXPECT_EQ(visual, nullptr);
    EXPECT_FALSE(Part(w).has_focus);
    EXPECT_FALSE(Part(w).highlight_drawn);
    EXPECT_FALSE(Part(w).highlighted);
}

// The Canvus's own resource names and class are Strings, as Motif's are, so
// that C++ puts them into an Arg as they stand: a bare string literal there
// is an error under -Werror=write-strings, which this test turns on.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wwrite-strings"
TEST_F(Canvus, OwnResourceNamesGoIntoArgsAsTheyStand) {
    int calls = 0;
    // A callback list carries no count, so the null entry ends it. The lambda captures nothing, as
    // it must to convert to an XtCallbackProc, and gets at the counter through its client data.
    XtCallbackRec counted[] = {
        {[](Widget, XtPointer client, XtPointer) { ++*static_cast<int *>(client); }, &calls},
        {nullptr, nullptr},
    };
    Arg args[3];
    // The count is raised in a statement of its own, because XtSetArg is a macro that evaluates
    // its first argument twice: args[n++] would put the name and the value into different entries.
    Cardinal n = 0;
    XtSetArg(args[n], XmNchangeSensitivityCallback, counted);
    n++;
    XtSetArg(args[n], XmNdebug, False);
    n++;
    XtSetArg(args[n], XmNwidth, 20);
    n++;
    Widget w = XtCreateManagedWidget("named", canvusWidgetClass, board, args, n);
    // The widget has no window yet; the change of sensitivity is reported all the same, once.
    XtSetSensitive(w, False);
    EXPECT_EQ(calls, 1);

    Boolean debug = True;
    // For XtGetValues the value of an Arg is the address to write to, where for creation it was
    // the value itself. The variable starts True so that the False read back must come from the
    // widget.
    XtSetArg(args[0], XmNdebug, &debug);
    XtGetValues(w, args, 1);
    EXPECT_FALSE(debug);

    String debug_class = XmCDebug;
    EXPECT_STREQ(debug_class, "Debug");
}
#pragma GCC diagnostic pop

TEST_F(Canvus, ResourcesComeFromResourceFiles) {
    // The entries go in before the widget is made, since Xt looks resources up in the database
    // during creation. The first two match by resource name, the third by the resource's class,
    // Debug.
    session().PutResource("*fromfile.highlightOnEnter: True");
    session().PutResource("*fromfile.highlightThickness: 6");
    session().PutResource("*fromfile.Debug: True");
    // The capture starts before the creation, because Initialize is traced as soon as debug has
    // been read from the database. Text ends it, so that the later capture named quiet begins from
    // the real output.
    StdoutCapture out;
    Widget w = Create(board, {{XmNwidth, 20}, {XmNheight, 20}}, "fromfile");
    std::string text = out.Text();
    EXPECT_TRUE(Part(w).highlight_on_enter);
    EXPECT_EQ(Part(w).highlight_thickness, 6);
    EXPECT_TRUE(Part(w).debug);
    EXPECT_EQ(text, "Canvus (fromfile): Initialize\n");
    StdoutCapture quiet; // its destruction is traced too
    XtDestroyWidget(w);
}

// Margins and highlight thickness are resolution-independent dimensions:
// given in the widget's unit type, kept in pixels, read back in the unit.
TEST_F(Canvus, DimensionsFollowTheUnitType) {
    Widget w = Create(board, {{XmNunitType, Xm100TH_MILLIMETERS},
                              {XmNmarginWidth, 500},
                              {XmNmarginHeight, 700},
                              {XmNhighlightThickness, 300},
                              {XmNwidth, 2000},
                              {XmNheight, 2000}});
    // Works out the expected pixels from the widget's own screen, so that no resolution is written
    // into the test. For example, 500 hundredths of a millimetre are 5 mm, about 20 pixels at 100
    // dots per inch. The orientation matters, as a screen may have different resolutions across
    // and down.
    auto pixels = [&](int orientation, int value) {
        return XmConvertUnits(w, orientation, Xm100TH_MILLIMETERS, value, XmPIXELS);
    };
    auto *self = reinterpret_cast<CanvusWidget>(w);
    EXPECT_EQ(self->drawing_area.margin_width, pixels(XmHORIZONTAL, 500));
    EXPECT_EQ(self->drawing_area.margin_height, pixels(XmVERTICAL, 700));
    EXPECT_EQ(Part(w).highlight_thickness, pixels(XmHORIZONTAL, 300));
    // Guards the comparison above, which would also hold if both sides had come out as 0.
    EXPECT_GT(Part(w).highlight_thickness, 0);

    Dimension margin_width = 0, thickness = 0;
    XtVaGetValues(w, XmNmarginWidth, &margin_width, XmNhighlightThickness, &thickness,
                  nullptr);
    // The expected value is converted back from the pixels kept and not compared with the 500
    // given: rounding to whole pixels on the way in may make the two differ.
    EXPECT_EQ(margin_width, XmConvertUnits(w, XmHORIZONTAL, XmPIXELS,
                                           self->drawing_area.margin_width,
                                           Xm100TH_MILLIMETERS));
    EXPECT_EQ(thickness, XmConvertUnits(w, XmHORIZONTAL, XmPIXELS, Part(w).highlight_thickness,
                                        Xm100TH_MILLIMETERS));
}

TEST_F(Canvus, FontListIsTheWidgetsOwnCopy) {
    // Ownership here: appending copies the entry, so the entry is freed straight away, while the
    // list mine stays the test's until it frees it below.
    XmFontListEntry entry =
        XmFontListEntryLoad(dpy(), (char *)"fixed", XmFONT_IS_FONT, (char *)"tag");
    ASSERT_NE(entry, nullptr);
    XmFontList mine = XmFontListAppendEntry(nullptr, entry);
    XmFontListEntryFree(&entry);

    // The cast turns the pointer into an XtArgVal, the one integer type in which resource values
    // of different types travel through the list.
    Widget given = Create(board, {{XmNfontList, (XtArgVal)mine}}, "given");
    Widget defaulted = Create(board, {}, "defaulted");
    EXPECT_NE(Part(given).font_list, nullptr);
    EXPECT_NE(Part(given).font_list, mine);
    EXPECT_NE(Part(defaulted).font_list, nullptr);

    // A new font list is copied too; NULL brings back a default one.
    XtVaSetValues(defaulted, XmNfontList, mine, nullptr);
    EXPECT_NE(Part(defaulted).font_list, mine);
    XmFontList copy = Part(defaulted).font_list;
    XtVaSetValues(defaulted, XmNfontList, nullptr, nullptr);
    EXPECT_NE(Part(defaulted).font_list, nullptr);
    EXPECT_NE(Part(defaulted).font_list, copy);

    // The caller's font list may go at once: the widgets draw with theirs.
    XmFontListFree(mine);
    // Measuring a string needs the fonts of the list, so a positive width shows that the widget's
    // copy still works after the caller's list has gone.
    XmString s = XmStringCreateLocalized((char *)"abc");
    EXPECT_GT(XmStringWidth(Part(given).font_list, s), 0);
    XmStringFree(s);
}

// ---------------------------------------------------------------- sizes

struct CreationSize {
    // The four thicknesses that make up the frame; all but the highlight thickness are given to a
    // plain drawing area too.
    Dimension thickness, margin_width, margin_height, shadow;
    int width;                    // asked for at creation; 0: not given
    // How much larger the Canvus must come out than a drawing area with the same resources, modulo
    // 65536. That is twice the sum of highlight, margin and shadow, or 0 for a dimension given at
    // creation.
    int added_width, added_height;
};

// googletest finds this function by the type of its argument and uses it to describe the parameter
// when a case fails; without it the bytes of the struct would be printed.
void PrintTo(const CreationSize &c, std::ostream *os) {
    *os << "thickness " << c.thickness << ", margins " << c.margin_width << " / "
        << c.margin_height << ", shadow " << c.shadow << ", width " << c.width;
}

class CanvusCreationSize : public Canvus,
                           public ::testing::WithParamInterface<CreationSize> {};

// Without an explicit size the initialize method adds the frame of
// highlight, margin and shadow to what the drawing area chose, in 16-bit
// arithmetic.
TEST_P(CanvusCreationSize, AddsTheFrameToAMissingDimension) {
    const CreationSize &c = GetParam();
    Resources common = {{XmNmarginWidth, c.margin_width},
                        {XmNmarginHeight, c.margin_height},
                        {XmNshadowThickness, c.shadow},
                        {XmNresizePolicy, XmRESIZE_NONE}};
    if (c.width)
        common.push_back({XmNwidth, c.width});
    // A plain drawing area with the same resources serves as the yardstick, so the size Motif
    // itself chooses is not written into the test. The highlight thickness goes to the Canvus
    // alone.
    Widget area = CreateWidget(xmDrawingAreaWidgetClass, board, "area", common);
    Resources own = common;
    own.push_back({XmNhighlightThickness, c.thickness});
    Widget w = Create(board, own);
    // The cast cuts the sum to 16 bits, as the widget's own arithmetic does; without it the
    // wrapping case would compare with a number that a Dimension cannot hold.
    EXPECT_EQ(w->core.width, static_cast<Dimension>(area->core.width + c.added_width));
    EXPECT_EQ(w->core.height, static_cast<Dimension>(area->core.height + c.added_height));
    // The size remembered for erasing the border must agree with the real one from the start, or
    // the first resize would erase in the wrong place.
    EXPECT_EQ(Part(w).old_width, w->core.width);
    EXPECT_EQ(Part(w).old_height, w->core.height);
}

// The second case gives 2 * (1 + 3 + 2) = 12 across and 2 * (1 + 5 + 2) = 16 down. In the last one
// 2 * (30000 + 5000) = 70000 is past 65535 and becomes 70000 - 65536 = 4464, while 2 * 30000 =
// 60000 still fits.
INSTANTIATE_TEST_SUITE_P(
    Frames, CanvusCreationSize,
    ::testing::Values(CreationSize{2, 0, 0, 0, 0, 4, 4},
                      CreationSize{1, 3, 5, 2, 0, 12, 16},
                      CreationSize{0, 0, 0, 0, 0, 0, 0},
                      CreationSize{2, 1, 1, 0, 30, 0, 6},          // width given
                      CreationSize{30000, 5000, 0, 0, 0, 4464, 60000})); // wraps at 65536

// One XtSetValues call: the thickness is set in each case, the size along with it where a number
// is not 0.
struct ThicknessCall {
    const char *what;
    int ask_width, ask_height; // 0: not asked
};

void PrintTo(const ThicknessCall &c, std::ostream *os) { *os << c.what; }

class CanvusThicknessSize : public Canvus,
                            public ::testing::WithParamInterface<ThicknessCall> {};

// Setting the highlight thickness sets the size to the frame alone, also
// over a width or height asked for in the same call.
TEST_P(CanvusThicknessSize, SetsTheFrameSize) {
    Widget w = Create(board, {{XmNwidth, 100},
                              {XmNheight, 100},
                              {XmNmarginWidth, 10},
                              {XmNmarginHeight, 20},
                              {XmNshadowThickness, 2}});
    ShowShell();
    // The vector may move as it grows, so its data pointer is taken at the XtSetValues call, once
    // the last argument is in.
    std::vector<Arg> args(1);
    XtSetArg(args[0], XmNhighlightThickness, 5);
    if (GetParam().ask_width) {
        args.emplace_back();
        XtSetArg(args.back(), XmNwidth, GetParam().ask_width);
    }
    if (GetParam().ask_height) {
        args.emplace_back();
        XtSetArg(args.back(), XmNheight, GetParam().ask_height);
    }
    XtSetValues(w, args.data(), static_cast<Cardinal>(args.size()));
    Pump();
    Rect g = voktest::WindowGeometry(w);
    // Twice the sum of highlight, margin and shadow: 2 * (5 + 10 + 2) = 34 across and 2 * (5 + 20
    // + 2) = 54 down. Neither the 100 x 100 of the creation nor a size asked for in the call has a
    // part in it.
    EXPECT_EQ(g.width, 34);
    EXPECT_EQ(g.height, 54);
    EXPECT_EQ(voktest::CoreGeometry(w).width, 34);
    EXPECT_EQ(voktest::CoreGeometry(w).height, 54);
}

INSTANTIATE_TEST_SUITE_P(Calls, CanvusThicknessSize,
                         ::testing::Values(ThicknessCall{"alone", 0, 0},
                                           ThicknessCall{"with a size", 200, 300},
                                           ThicknessCall{"with a width", 80, 0}),
                         [](const auto &info) {
                             // googletest accepts letters, digits and underscores in the name of a
                             // parameterized test, so "with a size" becomes "with_a_size".
                             std::string name = info.param.what;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

// X refuses windows of no size: a dimension still 0 at realization becomes 1.
TEST_F(Canvus, RealizedAtZeroSizeGetsAWindow) {
    struct Case {
        const char *name;
        int height;
        Rect expected;
    } cases[] = {{"none", 0, {0, 0, 1, 1}}, {"tall", 7, {0, 0, 1, 7}}};
    std::vector<Widget> widgets;
    for (const Case &c : cases) {
        // A thickness of 0, with the default margins of 0, leaves no frame to add, so a dimension
        // that is not given stays 0 until the widget is realized.
        Resources r = {{XmNhighlightThickness, 0}};
        if (c.height)
            r.push_back({XmNheight, c.height});
        widgets.push_back(Create(board, r, c.name));
        // Makes sure of the starting point: if the width were already positive here, the window's
        // width of 1 would not show the rule at work.
        EXPECT_EQ(widgets.back()->core.width, 0) << c.name;
    }
    // Something of a size, so that the shell has one.
    CreateWidget(xmLabelWidgetClass, board, "label", {{XmNx, 20}});
    ShowShell();
    for (size_t i = 0; i < widgets.size(); ++i) {
        Rect g = voktest::WindowGeometry(widgets[i]);
        EXPECT_EQ(g.width, cases[i].expected.width) << cases[i].name;
        EXPECT_EQ(g.height, cases[i].expected.height) << cases[i].name;
    }
}

TEST_F(Canvus, WindowKeepsItsContentAndStopsDevicePropagation) {
    Widget w = Create(board, {{XmNwidth, 30}, {XmNheight, 30}});
    ShowShell();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy(), XtWindow(w), &a));
    // With this gravity the server keeps the old contents at the top left when the window is
    // resized, where the default would throw them away.
    EXPECT_EQ(a.bit_gravity, NorthWestGravity);
    EXPECT_EQ(a.do_not_propagate_mask, KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                           ButtonReleaseMask | PointerMotionMask);
    // The bits are 1 and 2 for the keys, 4 and 8 for the buttons and 64 for the motion: together
    // 79, or 0x4f.
    EXPECT_EQ(a.do_not_propagate_mask, 0x4f);
}

TEST_F(Canvus, VisualChoosesTheWindowsVisual) {
    Screen *screen = XtScreen(shell);
    XVisualInfo info;
    ASSERT_TRUE(XMatchVisualInfo(dpy(), XScreenNumberOfScreen(screen),
                                 DefaultDepthOfScreen(screen), DirectColor, &info))
        << "the test server offers a DirectColor visual at the default depth";
    // The visual has to differ from the default one, or the check on the window would pass even if
    // the resource were ignored.
    ASSERT_NE(info.visualid, XVisualIDFromVisual(DefaultVisualOfScreen(screen)));
    // A window whose visual is not its parent's needs a colormap made for that visual; with the
    // inherited one the server would refuse to create the window.
    Colormap colormap = XCreateColormap(dpy(), RootWindowOfScreen(screen), info.visual,
                                        AllocNone);
    Widget own = Create(board,
                        {{XtNvisual, (XtArgVal)info.visual},
                         {XmNcolormap, (XtArgVal)colormap},
                         {XmNwidth, 20},
                         {XmNheight, 20}},
                        "own");
    Widget inherited = Create(board, {{XmNx, 30}, {XmNwidth, 20}, {XmNheight, 20}}, "inherited");
    ShowShell();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy(), XtWindow(own), &a));
    EXPECT_EQ(XVisualIDFromVisual(a.visual), info.visualid);
    ASSERT_TRUE(XGetWindowAttributes(dpy(), XtWindow(inherited), &a));
    XWindowAttributes parent;
    ASSERT_TRUE(XGetWindowAttributes(dpy(), XtWindow(board), &parent));
    EXPECT_EQ(XVisualIDFromVisual(a.visual), XVisualIDFromVisual(parent.visual));
    // The widget goes before the colormap that its window uses, and Pump lets the destruction
    // finish first.
    XtDestroyWidget(own);
    Pump();
    XFreeColormap(dpy(), colormap);
}

// ---------------------------------------------------------------- border

TEST_F(Canvus, FocusTraversalDrawsAndErasesTheBorder) {
    Widget w = MakeHighlighting();
    ShowAndFocusShell();
    ExpectErased(w, "before the focus comes");

    Traverse(w);
    EXPECT_TRUE(Part(w).has_focus);
    ExpectHighlighted(w, "with the focus");

    Traverse(button);
    EXPECT_FALSE(Part(w).has_focus);
    ExpectErased(w, "after the focus went");

    Traverse(w);
    ExpectHighlighted(w, "with the focus again");
}

// XmENTER and XmLEAVE draw and erase whatever the keyboard focus is.
TEST_F(Canvus, EnterAndLeaveDrawAndEraseWhateverTheFocus) {
    Widget w = MakeHighlighting();
    ShowAndFocusShell();
    Traverse(w);
    ASSERT_TRUE(Part(w).has_focus);

    ReportFocusChange(w, XmLEAVE);
    // The procedure draws directly and not in answer to an event, so it is enough that the server
    // has carried out the requests before the pixels are read.
    XSync(dpy(), False);
    EXPECT_TRUE(Part(w).has_focus) << "a crossing leaves the focus state alone";
    ExpectErased(w, "left while it has the focus");
    ReportFocusChange(w, XmENTER);
    XSync(dpy(), False);
    ExpectHighlighted(w, "entered while it has the focus");

    Traverse(button);
    ASSERT_FALSE(Part(w).has_focus);
    // Entering without the keyboard focus must draw the border and yet leave has_focus False: the
    // border and the focus are separate states.
    ReportFocusChange(w, XmENTER);
    XSync(dpy(), False);
    EXPECT_FALSE(Part(w).has_focus);
    ExpectHighlighted(w, "entered without the focus");
    ReportFocusChange(w, XmLEAVE);
    XSync(dpy(), False);
    ExpectErased(w, "left without the focus");
}

// Real pointer crossings: under the pointer focus policy Motif reports them
// as XmENTER and XmLEAVE and the border follows the pointer; under the
// explicit policy the border follows the keyboard focus only.
TEST_F(Canvus, PointerCrossingsDrawUnderThePointerPolicy) {
    struct Case {
        unsigned char policy;
        bool highlighted_inside;
    } cases[] = {{XmPOINTER, true}, {XmEXPLICIT, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.policy == XmPOINTER ? "pointer policy" : "explicit policy");
        // The policy is set on the shell before the widget is made, so that the Canvus is created
        // under the policy being tested.
        XtVaSetValues(shell, XmNkeyboardFocusPolicy, c.policy, nullptr);
        Widget w = MakeHighlighting({{XmNx, 20}, {XmNy, 20}});
        ShowAndFocusShell();
        // The pointer starts on the button, so that the following move into the Canvus is a real
        // crossing wherever the previous pass or the server left the pointer.
        MovePointer(button, 5, 5);
        ExpectErased(w, "pointer outside");
        MovePointer(w, 30, 20);
        if (c.highlighted_inside)
            ExpectHighlighted(w, "pointer inside");
        else
            ExpectErased(w, "pointer inside");
        MovePointer(button, 5, 5);
        ExpectErased(w, "pointer gone");
        // Both widgets go before the next pass makes new ones at the same places in the same
        // board.
        XtDestroyWidget(w);
        XtDestroyWidget(button);
        Pump();
    }
}

// Crossings that the application binds at creation are not taken over.
TEST_F(Canvus, ApplicationCrossingBindingsStay) {
    XtVaSetValues(shell, XmNkeyboardFocusPolicy, XmPOINTER, nullptr);
    // Binds entering to the action for losing the focus. Under the pointer policy the Canvus's own
    // handling would draw the border on entering, so a missing border tells that this binding was
    // the one that ran.
    XtTranslations own = XtParseTranslationTable("<EnterWindow>:FocusOut()");
    Widget w = MakeHighlighting(
        {{XmNx, 20}, {XmNy, 20}, {XtNtranslations, reinterpret_cast<XtArgVal>(own)}});
    ShowAndFocusShell();
    MovePointer(button, 5, 5);
    MovePointer(w, 30, 20);
    ExpectErased(w, "the application's binding ran instead");
}

TEST_F(Canvus, HighlightOnEnterFalseDrawsNothing) {
    Widget w = MakeHighlighting({{XmNhighlightOnEnter, False}});
    ShowAndFocusShell();

    Traverse(w);
    // The focus is still recorded with highlightOnEnter off; it is the drawing that is held back.
    EXPECT_TRUE(Part(w).has_focus);
    ExpectErased(w, "focus in");
    ReportFocusChange(w, XmENTER);
    XSync(dpy(), False);
    ExpectErased(w, "enter");

    // A width and height of 0 reach to the window's edges, and the final True asks for Expose
    // events, so this clears the whole window and makes the widget redraw itself.
    XClearArea(dpy(), XtWindow(w), 0, 0, 0, 0, True);
    Pump();
    ExpectErased(w, "exposed");
    XtResizeWidget(w, 70, 50, 0);
    Pump();
    ExpectErased(w, "resized");

    Traverse(button);
    EXPECT_FALSE(Part(w).has_focus);
}

// The highlight pixmap: none (either way of saying so) gives a solid border
// in the highlight colour, a pixmap a border tiled with it.
TEST_F(Canvus, HighlightPixmapTilesTheBorder) {
    // The shell is shown first; the widgets made in the loop join a board that already has its
    // window.
    ShowShell();
    Pixmap stripes = MakeStripes();

    struct Case {
        const char *name;
        Pixmap pixmap;
        Pixel even, odd;
    } cases[] = {{"unspecified", XmUNSPECIFIED_PIXMAP, kHighlight, kHighlight},
                 {"none", None, kHighlight, kHighlight},
                 {"stripes", stripes, kTileEven, kTileOdd}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Widget w = MakeHighlighting({{XmNhighlightPixmap, (XtArgVal)c.pixmap}}, c.name);
        Pump();
        FocusShell();
        Traverse(w);
        Window win = XtWindow(w);
        // The tile starts at the window's origin, so even x shows column 0 and odd x column 1. The
        // lower samples, rows 38 and 39, lie in the bottom band, which takes up rows 37 to 39 of
        // 40. For a solid border both columns have the same colour.
        EXPECT_EQ(PixelAt(win, 10, 0), c.even);
        EXPECT_EQ(PixelAt(win, 11, 0), c.odd);
        EXPECT_EQ(PixelAt(win, 10, 39), c.even);
        EXPECT_EQ(PixelAt(win, 11, 38), c.odd);
        EXPECT_EQ(PixelAt(win, 10, 10), kBackground);
        XtDestroyWidget(w);
        XtDestroyWidget(button);
        Pump();
    }
    XFreePixmap(dpy(), stripes);
}

// A new highlight colour or pixmap rebuilds the GC and redraws the border.
TEST_F(Canvus, NewHighlightColourOrPixmapRedrawsTheBorder) {
    Widget w = MakeHighlighting();
    ShowAndFocusShell();
    Traverse(w);
    ExpectHighlighted(w, "before");

    // Neither the focus nor the size changes here, so a new colour in the window can come from the
    // set-values alone.
    XtVaSetValues(w, XmNhighlightColor, kOtherHighlight, nullptr);
    Pump();
    // ExpectBorder is used directly because ExpectHighlighted looks for kHighlight, which is no
    // longer the border's colour.
    ExpectBorder(w, kOtherHighlight, "new colour");

    Pixmap stripes = MakeStripes();
    XtVaSetValues(w, XmNhighlightPixmap, stripes, nullptr);
    Pump();
    EXPECT_EQ(PixelAt(XtWindow(w), 20, 1), kTileEven);
    EXPECT_EQ(PixelAt(XtWindow(w), 21, 1), kTileOdd);

    // The pixmap is still the widget's highlight resource, so the widget is destroyed before the
    // pixmap is freed.
    XtDestroyWidget(w);
    Pump();
    XFreePixmap(dpy(), stripes);
}

TEST_F(Canvus, ExposureRedrawsWhatTheStateSays) {
    Widget w = MakeHighlighting();
    ShowAndFocusShell();
    Traverse(w);
    XClearArea(dpy(), XtWindow(w), 0, 0, 0, 0, True);
    Pump();
    ExpectHighlighted(w, "exposed while highlighted");

    Traverse(button);
    // Paint the band, as stale pixels would be, and expose it.
    XFillRectangle(dpy(), XtWindow(w), Part(w).highlight_gc, 0, 0, 60, 3);
    XClearArea(dpy(), XtWindow(w), 0, 0, 0, 0, True);
    Pump();
    ExpectErased(w, "exposed while not highlighted");
}

// A resize erases the border where it was laid out and the exposure of the
// new size draws it again at the new edges.
TEST_F(Canvus, ResizeMovesTheBorderToTheNewEdges) {
    Widget w = MakeHighlighting();
    ShowAndFocusShell();
    Traverse(w);
    XtResizeWidget(w, 80, 50, 0);
    Pump();
    // The remembered size must move on to the new one, since it is what the next resize uses to
    // find the border it has to erase.
    EXPECT_EQ(Part(w).old_width, 80);
    EXPECT_EQ(Part(w).old_height, 50);
    Window win = XtWindow(w);
    // At 60 x 40 with a border of 3 the right band was columns 57 to 59 and the bottom band rows
    // 37 to 39; at 80 x 50 they are columns 77 to 79 and rows 47 to 49. Each sample takes the
    // middle of its band.
    EXPECT_EQ(PixelAt(win, 58, 20), kBackground) << "old right edge";
    EXPECT_EQ(PixelAt(win, 30, 38), kBackground) << "old bottom edge";
    EXPECT_EQ(PixelAt(win, 78, 20), kHighlight) << "new right edge";
    EXPECT_EQ(PixelAt(win, 30, 48), kHighlight) << "new bottom edge";
    ExpectHighlighted(w, "after the resize");
}

// The drawing area's own exposure and resize handling still runs after the
// Canvus's: the application hears of both through the drawing area's
// callback lists, with the border already in place.
TEST_F(Canvus, ExposuresAndResizesReachTheApplication) {
    Widget w = MakeHighlighting();
    ShowAndFocusShell();
    Traverse(w);
    // Recording starts after the widget is shown and focused, so that the exposures of its first
    // appearance are not counted.
    log.Record(w, XmNexposeCallback);
    log.Record(w, XmNresizeCallback);

    XClearArea(dpy(), XtWindow(w), 0, 0, 0, 0, True);
    Pump();
    auto exposes = log.Of(XmNexposeCallback);
    // An exposure may arrive as several events, so the test asks for at least one call; the resize
    // below must be reported exactly once.
    ASSERT_FALSE(exposes.empty());
    EXPECT_EQ(exposes[0].widget, w);
    EXPECT_EQ(exposes[0].reason, XmCR_EXPOSE);
    EXPECT_EQ(exposes[0].event_type, Expose);
    ExpectHighlighted(w, "after the exposure");

    XtResizeWidget(w, 80, 50, 0);
    Pump();
    auto resizes = log.Of(XmNresizeCallback);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].widget, w);
    EXPECT_EQ(resizes[0].reason, XmCR_RESIZE);
    EXPECT_EQ(Part(w).old_width, 80);
}

// ---------------------------------------------------------------- sensitivity

struct SensitivityCase {
    const char *name;
    bool by_focus; // drawn by keyboard focus, else by XmENTER alone
};

void PrintTo(const SensitivityCase &c, std::ostream *os) { *os << c.name; }

class CanvusSensitivity : public Canvus,
                          public ::testing::WithParamInterface<SensitivityCase> {};

TEST_P(CanvusSensitivity, ChangesAreReportedAndEraseTheBorder) {
    Widget w = MakeHighlighting();
    log.Record(w, XmNchangeSensitivityCallback);
    ShowAndFocusShell();
    if (GetParam().by_focus) {
        Traverse(w);
    } else {
        // Draws the border without giving the widget the keyboard focus, so that the erasing below
        // cannot be the work of a focus-out event.
        ReportFocusChange(w, XmENTER);
        XSync(dpy(), False);
    }
    ExpectHighlighted(w, "before");

    XtSetSensitive(w, False);
    Pump();
    auto calls = log.Of(XmNchangeSensitivityCallback);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].widget, w);
    EXPECT_EQ(calls[0].reason, XmCR_CHANGE_SENSITIVITY);
    // Checks the number as well as the name, so that a changed value of the macro is noticed:
    // programs already compiled have the number built in.
    EXPECT_EQ(calls[0].reason, 100);
    // No X event lies behind a call of XtSetSensitive, so callbacks must be ready to find none in
    // their call data.
    EXPECT_FALSE(calls[0].has_event);
    ExpectErased(w, "insensitive");

    XtSetSensitive(w, True);
    Pump();
    calls = log.Of(XmNchangeSensitivityCallback);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].reason, XmCR_CHANGE_SENSITIVITY);
    EXPECT_FALSE(calls[1].has_event);
    // Becoming sensitive again does not bring the border back; it takes a new focus or enter for
    // that.
    ExpectErased(w, "sensitive again");
}

INSTANTIATE_TEST_SUITE_P(Border, CanvusSensitivity,
                         ::testing::Values(SensitivityCase{"ByFocus", true},
                                           SensitivityCase{"ByEnter", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// An insensitive ancestor makes the Canvus insensitive too.
TEST_F(Canvus, AncestorSensitivityIsReported) {
    Widget w = MakeHighlighting();
    log.Record(w, XmNchangeSensitivityCallback);
    ShowShell();
    // The Canvus's own sensitive resource stays True throughout. Xt passes the change of the board
    // down to its children, and each of the two changes must be reported once.
    XtSetSensitive(board, False);
    Pump();
    XtSetSensitive(board, True);
    Pump();
    auto calls = log.Of(XmNchangeSensitivityCallback);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto &call : calls)
        EXPECT_EQ(call.reason, XmCR_CHANGE_SENSITIVITY);
}

// Switching highlightOnEnter off while the border is drawn erases it only
// where the border follows the pointer.
TEST_F(Canvus, HighlightOnEnterOffErasesUnderPointerPolicyOnly) {
    struct Case {
        const char *name;
        unsigned char policy;
        bool erased;
    } cases[] = {{"explicit", XmEXPLICIT, false}, {"pointer", XmPOINTER, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XtVaSetValues(shell, XmNkeyboardFocusPolicy, c.policy, nullptr);
        Widget w = MakeHighlighting({}, c.name);
        ShowAndFocusShell();
        // Reported directly, since under the explicit policy a real crossing would not draw the
        // border that this test needs to start from.
        ReportFocusChange(w, XmENTER);
        Pump();
        ExpectHighlighted(w, "before");
        XtVaSetValues(w, XmNhighlightOnEnter, False, nullptr);
        Pump();
        if (c.erased)
            ExpectErased(w, "after");
        else
            ExpectHighlighted(w, "after");
        XtDestroyWidget(w);
        XtDestroyWidget(button);
        Pump();
    }
}

// ---------------------------------------------------------------- subclass

int replaced_unhighlights = 0;
// Leaves the pixels and the state flags alone on purpose, so that the test can tell this procedure
// from the Canvus's own by what stays on the window.
void ReplacedUnhighlight(Widget) { ++replaced_unhighlights; }

// A subclass that keeps the Canvus's highlight drawing and replaces its
// erasing with a procedure that only counts.
CanvusClassRec keepingClassRec = {
    {
        /* superclass            */ (WidgetClass)&canvusClassRec,
        /* class_name            */ (String) "KeepingCanvus",
        /* widget_size           */ sizeof(CanvusRec),
        /* class_initialize      */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited          */ False,
        /* initialize            */ nullptr,
        /* initialize_hook       */ nullptr,
        /* realize               */ XtInheritRealize,
        /* actions               */ nullptr,
        /* num_actions           */ 0,
        /* resources             */ nullptr,
        /* num_resources         */ 0,
        /* xrm_class             */ NULLQUARK,
        /* compress_motion       */ True,
        /* compress_exposure     */ XtExposeCompressMultiple,
        /* compress_enterleave   */ True,
        /* visible_interest      */ False,
        /* destroy               */ nullptr,
        /* resize                */ XtInheritResize,
        /* expose                */ XtInheritExpose,
        /* set_values            */ nullptr,
        /* set_values_hook       */ nullptr,
        /* set_values_almost     */ XtInheritSetValuesAlmost,
        /* get_values_hook       */ nullptr,
        /* accept_focus          */ XtInheritAcceptFocus,
        /* version               */ XtVersion,
        /* callback_private      */ nullptr,
        /* tm_table              */ XtInheritTranslations,
        /* query_geometry        */ XtInheritQueryGeometry,
        /* display_accelerator   */ XtInheritDisplayAccelerator,
        /* extension             */ nullptr,
    },
    {XtInheritGeometryManager, XtInheritChangeManaged, XtInheritInsertChild,
     XtInheritDeleteChild, nullptr},
    {nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {XtInheritTranslations, nullptr, 0, nullptr, 0, XmInheritParentProcess, nullptr},
    {nullptr},
    {
        /* border_highlight      */ XtInheritBorderHighlight,
        /* border_unhighlight    */ ReplacedUnhighlight,
        /* extension             */ nullptr,
    },
};

// Its own subclass, inheriting both methods from it.
CanvusClassRec inheritingClassRec = {
    {(WidgetClass)&keepingClassRec, (String) "InheritingCanvus", sizeof(CanvusRec), nullptr,
     nullptr, False, nullptr, nullptr, XtInheritRealize, nullptr, 0, nullptr, 0, NULLQUARK,
     True, XtExposeCompressMultiple, True, False, nullptr, XtInheritResize, XtInheritExpose,
     nullptr, nullptr, XtInheritSetValuesAlmost, nullptr, XtInheritAcceptFocus, XtVersion,
     nullptr, XtInheritTranslations, XtInheritQueryGeometry, XtInheritDisplayAccelerator,
     nullptr},
    {XtInheritGeometryManager, XtInheritChangeManaged, XtInheritInsertChild,
     XtInheritDeleteChild, nullptr},
    {nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {XtInheritTranslations, nullptr, 0, nullptr, 0, XmInheritParentProcess, nullptr},
    {nullptr},
    {XtInheritBorderHighlight, XtInheritBorderUnhighlight, nullptr},
};

TEST_F(Canvus, SubclassesInheritOrReplaceTheBorderMethods) {
    auto *keeping = reinterpret_cast<WidgetClass>(&keepingClassRec);
    auto *inheriting = reinterpret_cast<WidgetClass>(&inheritingClassRec);
    // Initializing a class initializes its superclasses first, so this one call prepares both
    // records. Until then their method fields still hold the XtInherit placeholders, and the
    // comparisons below would fail.
    XtInitializeWidgetClass(inheriting);
    EXPECT_EQ(keepingClassRec.canvus_class.border_highlight,
              canvusClassRec.canvus_class.border_highlight);
    EXPECT_EQ(keepingClassRec.canvus_class.border_unhighlight, ReplacedUnhighlight);
    EXPECT_EQ(inheritingClassRec.canvus_class.border_highlight,
              canvusClassRec.canvus_class.border_highlight);
    // Inheriting takes the method of the immediate superclass, here the replacement, and not the
    // one of the Canvus at the root.
    EXPECT_EQ(inheritingClassRec.canvus_class.border_unhighlight, ReplacedUnhighlight);

    for (WidgetClass cls : {keeping, inheriting}) {
        SCOPED_TRACE(cls->core_class.class_name);
        // The counter is shared by both classes, so each pass starts it afresh.
        replaced_unhighlights = 0;
        Widget w = MakeHighlighting({}, "sub", cls);
        ShowAndFocusShell();
        int at_start = replaced_unhighlights; // exposures erase through it too
        Traverse(w);
        ExpectBorder(w, kHighlight, "the inherited method draws");
        Traverse(button);
        // Compared with the count taken before the focus came, so that losing the focus is seen to
        // call the method exactly once.
        EXPECT_EQ(replaced_unhighlights, at_start + 1);
        ExpectBorder(w, kHighlight, "the replacement erased nothing");
        // Clearing the flag is part of the Canvus's own erasing. A subclass that replaces the
        // method takes that duty over, or the flag stays set as it does here.
        EXPECT_TRUE(Part(w).highlight_drawn) << "and left the state alone";
        XtDestroyWidget(w);
        XtDestroyWidget(button);
        Pump();
    }
}

// ---------------------------------------------------------------- trace

// The names of Motif's focus handling that the Canvus's focus actions
// chose, as the trace tells them, with the border the focus drew.
TEST_F(Canvus, ChildrenHandFocusEventsToTheManager) {
    struct Case {
        const char *name;
        int children; // 0 none, 1 unmanaged label, 2 managed label
        const char *handling;
    } cases[] = {{"leaf", 0, "Primitive"},
                 {"unmanaged", 1, "Manager"},
                 {"managed", 2, "Manager"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Widget w;
        {
            StdoutCapture quiet; // creation and realization are not under test here
            w = MakeHighlighting({{XmNdebug, True}}, c.name);
            // The last argument decides whether the child is managed, so case 1 gives the Canvus a
            // child that exists but is not managed.
            if (c.children)
                CreateWidget(xmLabelWidgetClass, w, "child", {{XmNx, 10}, {XmNy, 10}},
                             c.children == 2);
            ShowAndFocusShell();
        }
        std::string in, out;
        {
            StdoutCapture capture;
            // Called directly and not through Traverse, so that the capture holds the trace of
            // this single focus change.
            XmProcessTraversal(w, XmTRAVERSE_CURRENT);
            Pump();
            in = capture.Text();
        }
        // Checked between the captures: googletest prints failures to standard output, where a
        // running capture would swallow them.
        ExpectHighlighted(w, "focus in");
        {
            StdoutCapture capture;
            XmProcessTraversal(button, XmTRAVERSE_CURRENT);
            Pump();
            out = capture.Text();
        }
        ExpectErased(w, "focus out");
        std::string name = c.name;
        // The action comes first, then the focus change procedure, then the drawing. An unmanaged
        // child is enough to turn Primitive into Manager: what counts is having a child, not
        // managing one.
        EXPECT_EQ(in, "Canvus (" + name + "): " + c.handling + "FocusIn\n" +
                          "Canvus (" + name + "): FocusChange: FOCUS_IN\n" +
                          "Canvus (" + name + "): HighlightBorder\n");
        EXPECT_EQ(out, "Canvus (" + name + "): " + c.handling + "FocusOut\n" +
                           "Canvus (" + name + "): FocusChange: FOCUS_OUT\n" +
                           "Canvus (" + name + "): UnhighlightBorder\n");
        StdoutCapture quiet; // the destruction's trace is not under test here
        XtDestroyWidget(w);
        XtDestroyWidget(button);
        Pump();
    }
}

TEST_F(Canvus, TraceOfALifetime) {
    // Keeps stray crossings and focus changes out, since either would add lines to a trace that is
    // compared word for word.
    PointerAway();
    std::string text;
    {
        StdoutCapture capture;
        Widget w = Create(
            board, {{XmNdebug, True}, {XmNhighlightOnEnter, True}, {XmNwidth, 40}, {XmNheight, 30}},
            "tracy");
        ShowShell();
        // Ten pixels wider: the newly uncovered strip is exposed, which accounts for the second
        // Redisplay in the expected text.
        XtResizeWidget(w, 50, 30, 0);
        Pump();
        XtDestroyWidget(w);
        Pump();
        text = capture.Text();
    }
    // The widget never gets the focus here, so each Redisplay is followed by UnhighlightBorder; a
    // highlighted one would draw its border instead.
    EXPECT_EQ(text, "Canvus (tracy): Initialize\n"
                    "Canvus (tracy): Realize\n"
                    "Canvus (tracy): Redisplay\n"
                    "Canvus (tracy): UnhighlightBorder\n"
                    "Canvus (tracy): Resize\n"
                    "Canvus (tracy): Resize clear old highlight\n"
                    "Canvus (tracy): Redisplay\n"
                    "Canvus (tracy): UnhighlightBorder\n"
                    "Canvus (tracy): Destroy\n");
}

TEST_F(Canvus, TraceOfFocusChanges) {
    PointerAway();
    Widget w;
    {
        StdoutCapture quiet;
        w = Create(board,
                   {{XmNdebug, True}, {XmNhighlightOnEnter, True}, {XmNwidth, 40}, {XmNheight, 30}},
                   "tracy");
        ShowShell();
    }
    // The cases run in order on one widget, so the state carries over from each to the next. The
    // last two numbers are not in the enumeration: the trace then ends after the colon and its
    // blank, with no name and no border call.
    struct Case {
        int change;
        const char *expected;
    } cases[] = {
        {XmFOCUS_IN, "Canvus (tracy): FocusChange: FOCUS_IN\nCanvus (tracy): HighlightBorder\n"},
        {XmFOCUS_OUT,
         "Canvus (tracy): FocusChange: FOCUS_OUT\nCanvus (tracy): UnhighlightBorder\n"},
        {XmENTER, "Canvus (tracy): FocusChange: ENTER\nCanvus (tracy): HighlightBorder\n"},
        {XmLEAVE, "Canvus (tracy): FocusChange: LEAVE\nCanvus (tracy): UnhighlightBorder\n"},
        {4, "Canvus (tracy): FocusChange: \n"},
        {7, "Canvus (tracy): FocusChange: \n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // Taken before the call, to show that an unknown change leaves both flags as they were.
        Boolean drawn_before = Part(w).highlight_drawn;
        Boolean focus_before = Part(w).has_focus;
        std::string text;
        {
            StdoutCapture capture;
            ReportFocusChange(w, c.change);
            text = capture.Text();
        }
        // Compared once the capture is over, so that a failure message reaches the real output.
        EXPECT_EQ(text, c.expected);
        if (c.change > XmLEAVE) {
            EXPECT_EQ(Part(w).highlight_drawn, drawn_before) << "an unknown change does nothing";
            EXPECT_EQ(Part(w).has_focus, focus_before);
        }
    }
    StdoutCapture quiet;
    XtDestroyWidget(w);
    Pump();
}

struct SetValuesTrace {
    const char *name;
    // The debug resource at creation, which may differ from the one that the change sets.
    Boolean debug_before;
    Resources change;
    std::string expected;
};

void PrintTo(const SetValuesTrace &c, std::ostream *os) { *os << c.name; }

class CanvusSetValuesTrace : public Canvus,
                             public ::testing::WithParamInterface<SetValuesTrace> {};

// The widget as it was decides whether set-values traces.
TEST_P(CanvusSetValuesTrace, TracesByTheCurrentDebug) {
    const SetValuesTrace &c = GetParam();
    PointerAway();
    Widget w;
    {
        StdoutCapture quiet;
        w = Create(board,
                   {{XmNdebug, c.debug_before},
                    {XmNhighlightOnEnter, True},
                    {XmNwidth, 40},
                    {XmNheight, 30}},
                   "tracy");
        ShowShell();
    }
    std::string text;
    {
        StdoutCapture capture;
        std::vector<Arg> args;
        for (auto &[n, v] : c.change) {
            Arg a;
            // The names in the list are const, while an Arg holds a String, which is a plain char
            // pointer; the cast bridges the two and nothing writes through it.
            XtSetArg(a, const_cast<String>(n), v);
            args.push_back(a);
        }
        // No Pump follows inside the capture, so the text holds what XtSetValues printed by
        // itself, without the redraws that a later exposure brings.
        XtSetValues(w, args.data(), static_cast<Cardinal>(args.size()));
        text = capture.Text();
    }
    EXPECT_EQ(text, c.expected);
    StdoutCapture quiet;
    XtDestroyWidget(w);
    Pump();
}

// DebugOff is still traced, because debug was True when the call came, and DebugOn is silent for
// the opposite reason. A new thickness sets a new size, so the Resize lines follow within the same
// call.
INSTANTIATE_TEST_SUITE_P(
    Changes, CanvusSetValuesTrace,
    ::testing::Values(
        SetValuesTrace{"DebugOff", True, {{XmNdebug, False}}, "Canvus (tracy): SetValues\n"},
        SetValuesTrace{"DebugOn", False, {{XmNdebug, True}}, ""},
        SetValuesTrace{"Quiet", False, {{XmNhighlightThickness, 4}}, ""},
        SetValuesTrace{"Thickness",
                       True,
                       {{XmNhighlightThickness, 4}},
                       "Canvus (tracy): SetValues\n"
                       "Canvus: CalculateSizes\n"
                       "Canvus (tracy): Resize\n"
                       "Canvus (tracy): Resize clear old highlight\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Canvus, NoTraceWithoutDebug) {
    std::string text;
    {
        // Goes through creation, focus, enter, set-values with a new size, and destruction, the
        // steps that the tests above show to be traced when debug is on.
        StdoutCapture capture;
        Widget w = MakeHighlighting();
        ShowAndFocusShell();
        Traverse(w);
        ReportFocusChange(w, XmENTER);
        XtVaSetValues(w, XmNhighlightThickness, 4, nullptr);
        Pump();
        Traverse(button);
        XtDestroyWidget(w);
        Pump();
        text = capture.Text();
    }
    EXPECT_EQ(text, "");
}

} // namespace
