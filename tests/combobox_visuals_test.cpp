// Combo boxes and a Canvus in top-level shells on visuals other than the
// screen's default: a second TrueColor visual of the default depth (as
// programs that draw with OpenGL pick) and a 32-bit TrueColor one (ARGB, as
// programs that draw translucent windows pick).  The drop-down list's shell
// is a window of the root too, so it must be made on the application's
// visual, not the root's; and what the list draws there must be what it
// draws on the default visual.

#include "ComboTest.h"

#include <Vok/Canvus.h>
#include <Vok/ComboBox.h>

#include <Xm/BulletinB.h>
#include <Xm/PushB.h>
#include <X11/Shell.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using combotest::List;
using combotest::Part;
using combotest::Popup;
using voktest::Mapped;
using voktest::PixelAt;
using voktest::Viewable;

constexpr Pixel kHighlight = 0xd02020;
constexpr Pixel kBackground = 0x2060c0;

struct ImageDeleter {
    void operator()(XImage *image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDeleter>;

// The colour of every pixel of a window, as red, green and blue (the
// visuals here all keep them in the same bits; a 32-bit visual's alpha
// bits are left out).
std::vector<unsigned long> Colours(Display *dpy, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, window, &a))
        return {};
    Image image(XGetImage(dpy, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap));
    if (!image)
        return {};
    std::vector<unsigned long> colours;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            colours.push_back(XGetPixel(image.get(), x, y) & 0xffffff);
    return colours;
}

VisualID VisualOf(Display *dpy, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, window, &a))
        return 0;
    return XVisualIDFromVisual(a.visual);
}

class OtherVisual : public voktest::XTestCase {
protected:
    void TearDown() override {
        voktest::XTestCase::TearDown();
        for (Colormap c : colormaps_)
            XFreeColormap(dpy(), c);
        XSync(dpy(), False);
    }

    // A TrueColor visual of the depth that is not the screen's default;
    // nullptr when the server has none.
    Visual *FindVisual(int depth) {
        Screen *screen = DefaultScreenOfDisplay(dpy());
        XVisualInfo wanted{};
        wanted.screen = XScreenNumberOfScreen(screen);
        wanted.depth = depth;
        wanted.c_class = TrueColor;
        int count = 0;
        XVisualInfo *found = XGetVisualInfo(
            dpy(), VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
        Visual *visual = nullptr;
        for (int i = 0; i < count && !visual; ++i)
            if (found[i].visual != DefaultVisualOfScreen(screen) &&
                found[i].red_mask == 0xff0000 && found[i].green_mask == 0xff00 &&
                found[i].blue_mask == 0xff)
                visual = found[i].visual;
        if (found)
            XFree(found);
        return visual;
    }

    // Puts the fixture's shell and board on `visual` (nullptr: the screen's
    // default), in a colormap of its own, replacing the ones it had.
    void UseShellOn(Visual *visual, int depth) {
        XtDestroyWidget(shell);
        Pump();
        Screen *screen = DefaultScreenOfDisplay(dpy());
        std::vector<Arg> args;
        Arg arg;
        XtSetArg(arg, XtNgeometry, "+50+50");
        args.push_back(arg);
        if (visual) {
            Colormap colormap = XCreateColormap(dpy(), RootWindowOfScreen(screen), visual,
                                                AllocNone);
            colormaps_.push_back(colormap);
            XtSetArg(arg, XtNvisual, visual);
            args.push_back(arg);
            XtSetArg(arg, XtNdepth, depth);
            args.push_back(arg);
            XtSetArg(arg, XtNcolormap, colormap);
            args.push_back(arg);
        }
        shell = XtAppCreateShell("top", "Top", applicationShellWidgetClass, dpy(), args.data(),
                                 static_cast<Cardinal>(args.size()));
        board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, shell,
                                        XmNmarginWidth, 0, XmNmarginHeight, 0, nullptr);
    }

private:
    std::vector<Colormap> colormaps_;
};

// On a 32-bit visual the server allocates colours with their alpha bits
// set, and Motif's XmList looks up each item's foreground in the screen's
// default colormap, where such a pixel is out of range (BadValue, whatever
// the list's owner).  A list on that visual is given its colours as pixels
// without alpha bits, as the Canvus is given its own.
constexpr Pixel kForeground = 0x000000;
constexpr Pixel kListBackground = 0xc4c4c4;

struct VisualCase {
    const char *what;
    int depth;
    bool pixels_without_alpha;
};
constexpr VisualCase kVisuals[] = {
    {"a second 24-bit TrueColor visual", 24, false},
    {"a 32-bit TrueColor visual", 32, true},
};

// Colours for a box on the visual of `c` (none needed on the default).
combotest::Resources ColoursFor(const VisualCase *c) {
    if (!c || !c->pixels_without_alpha)
        return {};
    return {{XmNforeground, kForeground}, {XmNbackground, kListBackground}};
}

// Made, shown and dropped down in a shell on another visual, a box raises
// no X error, its list's shell is on the shell's visual, viewable, and its
// list is drawn pixel for pixel as on the default visual.  A static list
// stands in the box's own window, and is drawn there alike.
TEST_F(OtherVisual, ListDropsDownOnTheShellsVisual) {
    ASSERT_EQ(DefaultDepthOfScreen(DefaultScreenOfDisplay(dpy())), 24);
    struct BoxCase {
        const char *what;
        bool editable;
        bool static_list;
    } boxes[] = {{"editable", true, false},
                 {"read-only", false, false},
                 {"static-list", true, true}};

    for (const BoxCase &box : boxes) {
        // The same box on the default visual, for what its list draws there.
        std::vector<unsigned long> drawn;
        for (int run = 0; run < 1 + static_cast<int>(std::size(kVisuals)); ++run) {
            const VisualCase *visual_case = run == 0 ? nullptr : &kVisuals[run - 1];
            std::string what = std::string(box.what) + " box on " +
                               (visual_case ? visual_case->what : "the default visual");
            Visual *visual = nullptr;
            if (visual_case) {
                visual = FindVisual(visual_case->depth);
                ASSERT_NE(visual, nullptr) << "the test server offers " << visual_case->what;
            }
            UseShellOn(visual, visual_case ? visual_case->depth : 24);
            combotest::Resources resources = ColoursFor(visual_case);
            resources.insert(resources.end(), {{XmNeditable, box.editable},
                                               {XmNstaticList, box.static_list},
                                               {XmNvisibleItemCount, 4},
                                               {XtNwidth, 160}});
            Widget w = combotest::Create(board, resources);
            combotest::AddItems(w, {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"});
            VokComboBoxSelectPos(w, 2, False);
            ShowShell();
            ASSERT_TRUE(Viewable(shell)) << what;
            if (!box.static_list) {
                VokComboBoxHideList(w); // pops the list up
                Pump();
            }
            EXPECT_EQ(TakeXErrors(), std::vector<std::string>{}) << what;
            ASSERT_TRUE(Viewable(List(w))) << what;
            if (!box.static_list) {
                ASSERT_TRUE(Part(w).list_visible) << what;
                EXPECT_EQ(VisualOf(dpy(), XtWindow(Popup(w))), VisualOf(dpy(), XtWindow(shell)))
                    << what;
            }
            EXPECT_EQ(VisualOf(dpy(), XtWindow(List(w))), VisualOf(dpy(), XtWindow(shell)))
                << what;

            std::vector<unsigned long> colours = Colours(dpy(), XtWindow(List(w)));
            ASSERT_FALSE(colours.empty()) << what;
            if (run == 0) {
                // The list drew its items and the selected one's bar in its
                // foreground colour over its background.
                Pixel foreground = 0, background = 0;
                XtVaGetValues(List(w), XmNforeground, &foreground, XmNbackground, &background,
                              nullptr);
                auto count = [&](Pixel pixel) {
                    return std::count(colours.begin(), colours.end(), pixel & 0xffffff);
                };
                EXPECT_GT(count(foreground), 100) << what;
                EXPECT_GT(count(background), 100) << what;
                drawn = colours;
            } else {
                EXPECT_TRUE(colours == drawn) << what << ": the list draws as on the default";
            }
            if (!box.static_list) {
                VokComboBoxShowList(w); // pops it down
                Pump();
                EXPECT_FALSE(Mapped(Popup(w))) << what;
            }
            XtDestroyWidget(w);
            Pump();
            EXPECT_EQ(TakeXErrors(), std::vector<std::string>{}) << what << ", destroyed";
        }
    }
}

// The Canvus draws and erases its highlight border on such a visual.
TEST_F(OtherVisual, CanvusHighlightsItsBorder) {
    for (const VisualCase &c : kVisuals) {
        Visual *visual = FindVisual(c.depth);
        ASSERT_NE(visual, nullptr) << "the test server offers " << c.what;
        UseShellOn(visual, c.depth);
        XtVaSetValues(board, XmNwidth, 200, XmNheight, 80, XmNresizePolicy, XmRESIZE_NONE,
                      nullptr);
        Widget w = XtVaCreateManagedWidget("canvus", canvusWidgetClass, board, XmNwidth, 60,
                                           XmNheight, 40, XmNhighlightOnEnter, True,
                                           XmNhighlightThickness, 3, XmNhighlightColor,
                                           kHighlight, XmNbackground, kBackground, nullptr);
        Widget button = XtVaCreateManagedWidget("button", xmPushButtonWidgetClass, board, XmNx,
                                                120, XmNy, 10, nullptr);
        ShowShell();
        FocusShell();
        ASSERT_TRUE(XmProcessTraversal(w, XmTRAVERSE_CURRENT)) << c.what;
        Pump();
        EXPECT_EQ(PixelAt(XtWindow(w), 0, 0) & 0xffffff, kHighlight) << c.what;
        EXPECT_EQ(PixelAt(XtWindow(w), 30, 1) & 0xffffff, kHighlight) << c.what;
        EXPECT_EQ(PixelAt(XtWindow(w), 30, 20) & 0xffffff, kBackground) << c.what;
        ASSERT_TRUE(XmProcessTraversal(button, XmTRAVERSE_CURRENT)) << c.what;
        Pump();
        EXPECT_EQ(PixelAt(XtWindow(w), 0, 0) & 0xffffff, kBackground) << c.what << ", erased";
        EXPECT_EQ(TakeXErrors(), std::vector<std::string>{}) << c.what;
    }
}

} // namespace
