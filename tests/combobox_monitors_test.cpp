// The drop-down list on a server of two monitors of different sizes
// (Xinerama heads of a Xephyr nested in the test's own Xvfb): it opens on
// the monitor that holds the combo box, follows the window from one monitor
// to the other, and its window says to compositors that it is a combo box's
// popup.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/List.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using combotest::ListHeight;
using combotest::Part;
using combotest::Popup;
using voktest::Head;
using voktest::Mapped;
using voktest::Rect;
using voktest::RootPosition;

// The taller monitor on the left, the shorter one on the right and lower
// down, so that its top edge is not the screen's.
constexpr Head kTall{0, 0, 960, 1080};
constexpr Head kShort{960, 200, 960, 700};
constexpr int kTallBottom = kTall.y + kTall.height;    // 1080
constexpr int kShortBottom = kShort.y + kShort.height; // 900
constexpr int kComboWidth = 200;
constexpr int kOffset = 20;

class Monitors : public voktest::XTestCase {
protected:
    static void SetUpTestSuite() { voktest::Session::UseHeads({kTall, kShort}); }

    void SetUp() override {
        voktest::XTestCase::SetUp();
        // The server is what the tests take it for.
        ASSERT_EQ(voktest::ServerHeads(), (std::vector<Head>{kTall, kShort}));
    }

    // A combo box at the board's top-left corner, that is, at the shell's,
    // showing all its items, in the shell shown with the focus.
    Widget Shown(int items, bool static_list = false) {
        Widget w = combotest::Create(
            board,
            {{XtNwidth, kComboWidth}, {XmNdropDownOffset, kOffset}, {XmNstaticList, static_list}});
        XtVaSetValues(combotest::List(w), XmNvisibleItemCount, items, nullptr);
        combotest::AddItems(w, combotest::Numbered(items, "Item "));
        ShowShell();
        FocusShell();
        return w;
    }
    static int ComboHeight(Widget w) { return w->core.height; }

    // Moves the top-level window so that the combo box's left edge lies at
    // root x `left` and the row just below it at root y `below`, and waits
    // until the application has seen the move.
    void PlaceCombo(Widget w, int left, int below) {
        int x = left, y = below - ComboHeight(w);
        if (wm_) {
            // Xt has an idea of where the window is, which the move leaves
            // behind.
            Position xt_x = 0, xt_y = 0;
            XtTranslateCoords(w, 0, 0, &xt_x, &xt_y);
            wm_->MoveClientTo(XtWindow(shell), x, y);
            ASSERT_NE((Rect{xt_x, xt_y, 0, 0}), (Rect{x, y, 0, 0}))
                << "the window manager told the application where its window went";
        } else {
            XMoveWindow(Other(), XtWindow(shell), x, y);
            XSync(Other(), False);
        }
        auto there = [&] {
            Rect now = RootPosition(w);
            return now.x == x && now.y == y;
        };
        for (int i = 0; i < 200 && !there(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Pump(200);
        }
        Pump();
        ASSERT_TRUE(there()) << "the combo box did not get to " << x << ", " << y;
    }

    // The list's shell as the X server has it (its parent is the root).
    Rect Placed(Widget w) { return voktest::WindowGeometry(Popup(w)); }

    // Where the list goes for a combo box whose row below lies at `below`:
    // under the combo box, or above it.
    static Rect ListBelow(Widget w, int left, int below) {
        return {left + kOffset, below, kComboWidth - kOffset - 2, ListHeight(w)};
    }
    static Rect ListAbove(Widget w, int left, int below) {
        return {left + kOffset, below - ListHeight(w) - ComboHeight(w) - 1,
                kComboWidth - kOffset - 2, ListHeight(w)};
    }

    // Pops the list up or down by a click on the arrow, or by the program.
    void Toggle(Widget w, bool click) {
        if (click)
            ClickArrow(w);
        else if (Part(w).list_visible)
            VokComboBoxShowList(w); // pops it down
        else
            VokComboBoxHideList(w); // pops it up
        Pump();
    }

    // Near the bottom of the shorter monitor the list opens above the combo
    // box; at the same height on the taller monitor it opens below; each
    // monitor's own bottom edge is the limit.
    void ExpectListsOnTheCombosOwnMonitor(bool click) {
        struct Case {
            const char *what;
            int left;      // the combo box's left edge (root x)
            int bottom;    // the bottom edge the row is measured from
            int overshoot; // row below + list height + 2 - that bottom
            bool above;
        } cases[] = {
            {"one pixel too low on the shorter monitor", 1100, kShortBottom, 1, true},
            {"just fits on the shorter monitor", 1100, kShortBottom, 0, false},
            {"the same row on the taller monitor", 100, kShortBottom, 1, false},
            {"just fits on the taller monitor", 100, kTallBottom, 0, false},
            {"one pixel too low on the taller monitor", 100, kTallBottom, 1, true},
        };
        for (const Case &c : cases) {
            std::string what = std::string(c.what) + (click ? ", clicked" : ", called");
            Widget w = Shown(4);
            int below = c.bottom - ListHeight(w) - 2 + c.overshoot;
            PlaceCombo(w, c.left, below);
            if (HasFatalFailure())
                return;
            Toggle(w, click);
            ASSERT_TRUE(Mapped(Popup(w))) << what;
            EXPECT_EQ(Placed(w),
                      c.above ? ListAbove(w, c.left, below) : ListBelow(w, c.left, below))
                << what;
            Toggle(w, click);
            EXPECT_FALSE(Mapped(Popup(w))) << what;
            XtDestroyWidget(w);
            Pump();
        }
    }

    // Set while a test runs under a window manager of its own.
    voktest::FramingWindowManager *wm_ = nullptr;
};

TEST_F(Monitors, ListOpensOnTheCombosOwnMonitor) {
    ExpectListsOnTheCombosOwnMonitor(true);
}

// Under a window manager that frames the top-level window and moves the
// frame without telling the application (as weston's for Xwayland does),
// the monitor is the one where the server has the combo box, whether the
// list opens by a click or by the program.
TEST_F(Monitors, ListOpensOnTheCombosOwnMonitorUnderAWindowManagerThatNeverTells) {
    voktest::FramingWindowManager wm;
    ASSERT_TRUE(wm.running());
    wm_ = &wm;
    ExpectListsOnTheCombosOwnMonitor(false);
    ExpectListsOnTheCombosOwnMonitor(true);
    wm_ = nullptr;
}

// A list too long for either side of the combo box stops at the top edge
// of the combo box's monitor, which on the shorter monitor is not the top
// of the screen.
TEST_F(Monitors, LongListStopsAtTheTopOfTheMonitor) {
    struct Case {
        const char *what;
        int left;
        int top;
    } cases[] = {
        {"shorter monitor", 1100, kShort.y},
        {"taller monitor", 100, kTall.y},
    };
    for (const Case &c : cases) {
        Widget w = Shown(45);
        constexpr int below = 500;
        ASSERT_GT(below + ListHeight(w) + 2, kTallBottom) << "the list must not fit below";
        ASSERT_LT(below - ListHeight(w) - ComboHeight(w) - 1, kTall.y)
            << "the list must not fit above";
        PlaceCombo(w, c.left, below);
        ClickArrow(w);
        ASSERT_TRUE(Mapped(Popup(w))) << c.what;
        Rect placed = Placed(w);
        EXPECT_EQ(placed.y, c.top) << c.what;
        EXPECT_EQ(placed.x, c.left + kOffset) << c.what;
        EXPECT_EQ(placed.height, ListHeight(w)) << c.what;
        ClickArrow(w);
        XtDestroyWidget(w);
        Pump();
    }
}

// A combo box across the edge between the monitors goes by the one that
// holds more of it, by the first (the taller) when both hold half.
TEST_F(Monitors, StraddlingTheMonitorsTakesTheOneHoldingMost) {
    struct Case {
        const char *what;
        int on_tall; // pixels of the combo box's width left of the edge
        bool above;  // as on the shorter monitor
    } cases[] = {
        {"mostly on the shorter monitor", 50, true},
        {"mostly on the taller monitor", 150, false},
        {"half on each", kComboWidth / 2, false},
    };
    for (const Case &c : cases) {
        Widget w = Shown(4);
        int left = kShort.x - c.on_tall;
        // Too low for the shorter monitor, well inside the taller one.
        int below = kShortBottom - ListHeight(w) - 2 + 1;
        PlaceCombo(w, left, below);
        ClickArrow(w);
        ASSERT_TRUE(Mapped(Popup(w))) << c.what;
        EXPECT_EQ(Placed(w), c.above ? ListAbove(w, left, below) : ListBelow(w, left, below))
            << c.what;
        ClickArrow(w);
        XtDestroyWidget(w);
        Pump();
    }
}

// A combo box on no monitor at all (in the corner below the shorter one)
// goes by the nearest.  The list is opened on a monitor and the window then
// moved there.
TEST_F(Monitors, OffEveryMonitorTakesTheNearest) {
    struct Case {
        const char *what;
        int left;
        bool above; // as on the shorter monitor
    } cases[] = {
        {"nearer the taller monitor", kShort.x + 20, false},
        {"nearer the shorter monitor", kShort.x + 300, true},
    };
    for (const Case &c : cases) {
        Widget w = Shown(4);
        int below = kShortBottom + 60;
        int gap_down = below - ComboHeight(w) - kShortBottom; // to the shorter monitor
        ASSERT_GT(gap_down, 20) << "nearer the taller monitor by its left edge";
        ASSERT_LT(gap_down, 300) << "nearer the shorter monitor by its bottom edge";
        ASSERT_LE(below + ListHeight(w) + 2, kTallBottom) << "fits below on the taller one";
        PlaceCombo(w, 100, 500);
        ClickArrow(w);
        ASSERT_TRUE(Mapped(Popup(w))) << c.what;
        PlaceCombo(w, c.left, below);
        ASSERT_TRUE(Mapped(Popup(w))) << c.what;
        EXPECT_EQ(Placed(w), c.above ? ListAbove(w, c.left, below) : ListBelow(w, c.left, below))
            << c.what;
        XtDestroyWidget(w);
        Pump();
    }
}

// Moving the top-level window onto the other monitor while the list is up
// moves the list with it and places it by the new monitor's edges; back
// again, by the first one's.
TEST_F(Monitors, ListFollowsTheWindowOntoTheOtherMonitor) {
    Widget w = Shown(4);
    int below = kShortBottom - ListHeight(w) - 2 + 1;
    PlaceCombo(w, 100, below);
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    EXPECT_EQ(Placed(w), ListBelow(w, 100, below));

    struct Step {
        const char *what;
        int left;
        bool above;
    } steps[] = {
        {"onto the shorter monitor", 1300, true},
        {"along the shorter monitor", 1500, true},
        {"back onto the taller monitor", 300, false},
    };
    for (const Step &s : steps) {
        PlaceCombo(w, s.left, below);
        ASSERT_TRUE(Mapped(Popup(w))) << s.what;
        EXPECT_TRUE(Part(w).list_visible) << s.what;
        EXPECT_EQ(Placed(w), s.above ? ListAbove(w, s.left, below) : ListBelow(w, s.left, below))
            << s.what;
    }
    ClickArrow(w);
    EXPECT_FALSE(Mapped(Popup(w)));
}

// The list's window carries the window type of a combo box's popup from
// its creation on, before it is ever mapped; it stays an override-redirect
// window.  A static list has no shell, and its combo box's window no type.
TEST_F(Monitors, ListWindowIsTypedAsAComboPopup) {
    Atom type_property = XInternAtom(dpy(), "_NET_WM_WINDOW_TYPE", False);
    Atom combo = XInternAtom(dpy(), "_NET_WM_WINDOW_TYPE_COMBO", False);
    // The property as the server has it: the atoms it holds, or nothing.
    auto types_of = [&](Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char *data = nullptr;
        std::vector<Atom> atoms;
        if (XGetWindowProperty(Other(), window, type_property, 0, 16, False, AnyPropertyType, &type,
                               &format, &count, &left, &data) == Success &&
            data) {
            EXPECT_EQ(type, XA_ATOM);
            EXPECT_EQ(format, 32);
            EXPECT_EQ(left, 0u);
            if (type == XA_ATOM && format == 32)
                atoms.assign(reinterpret_cast<Atom *>(data),
                             reinterpret_cast<Atom *>(data) + count);
        }
        if (data)
            XFree(data);
        return atoms;
    };

    Widget w = Shown(4);
    ASSERT_FALSE(Mapped(Popup(w)));
    EXPECT_EQ(types_of(XtWindow(Popup(w))), std::vector<Atom>{combo}) << "before the popup";
    PlaceCombo(w, 100, 500);
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    EXPECT_EQ(types_of(XtWindow(Popup(w))), std::vector<Atom>{combo}) << "popped up";
    XWindowAttributes attributes{};
    XGetWindowAttributes(dpy(), XtWindow(Popup(w)), &attributes);
    EXPECT_TRUE(attributes.override_redirect);
    ClickArrow(w);
    EXPECT_EQ(types_of(XtWindow(Popup(w))), std::vector<Atom>{combo}) << "popped down";
    EXPECT_EQ(types_of(XtWindow(shell)), std::vector<Atom>{}) << "the top-level window";
    XtDestroyWidget(w);
    Pump();

    Widget fixed = Shown(4, true);
    EXPECT_EQ(types_of(XtWindow(fixed)), std::vector<Atom>{}) << "static list";
}

// Heads written for VOK_TEST_HEADS.
TEST(HeadsText, Parses) {
    using voktest::ParseHeads;
    EXPECT_EQ(ParseHeads("960x1080+0+0,960x700+960+200"), (std::vector<Head>{kTall, kShort}));
    EXPECT_EQ(ParseHeads("1280x1024+0+0"), (std::vector<Head>{{0, 0, 1280, 1024}}));
    EXPECT_EQ(ParseHeads("960x1080"), std::vector<Head>{});
    EXPECT_EQ(ParseHeads("0x1080+0+0"), std::vector<Head>{});
    EXPECT_EQ(ParseHeads("960x1080+0+0 "), std::vector<Head>{});
}

} // namespace
