// The drop-down list: popping it up and down from the arrow, the callbacks
// around it, its placement below (or above) the text field, its stacking
// over the top-level window with and without a window manager, and the
// delayed hiding when the focus leaves the text field.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/ArrowB.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <X11/Shell.h>
#include <X11/ShellP.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace combotest;
using voktest::Mapped;
using voktest::Rect;
using voktest::RootPosition;
using voktest::WaitMapped;

class DropDown : public voktest::XTestCase {
protected:
    static unsigned char ArrowDirection(Widget w) {
        unsigned char d = 0;
        XtVaGetValues(Arrow(w), XmNarrowDirection, &d, nullptr);
        return d;
    }

    // The outer border of the popup shell's window, as X has it.
    unsigned int PopupBorder(Widget w) {
        Window root;
        int x, y;
        unsigned int width, height, border, depth;
        XGetGeometry(dpy(), XtWindow(Popup(w)), &root, &x, &y, &width, &height, &border,
                     &depth);
        return border;
    }

    // Clicks go through the harness's ClickArrow, at a person's pace: arming
    // the arrow moves the focus to the text field again, which Motif reports
    // as a focus loss of the text field, and a delayed hide queued by it runs
    // before the release.

    // Dispatches the X events that have arrived, and nothing else: no work
    // procedure runs, so a delayed hide stays queued.
    void DispatchEvents() {
        XSync(dpy(), False);
        while (XPending(dpy())) {
            XEvent e;
            XNextEvent(dpy(), &e);
            XtDispatchEvent(&e);
        }
    }

    // Moves the top-level window from outside the application (a move the
    // application asks for itself is answered to Xt alone) and waits until
    // the combo box is there.
    void MoveTopLevel(Widget w, int x, int y) {
        Rect before = RootPosition(w);
        XMoveWindow(Other(), XtWindow(shell), x, y);
        XSync(Other(), False);
        for (int i = 0; i < 100 && RootPosition(w) == before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Pump(200);
        }
        Pump();
    }

    // Raw XTest input that leaves the events for the test to dispatch.
    void FakeMotion(Widget w, int x, int y) {
        Window child;
        int rx = 0, ry = 0;
        XTranslateCoordinates(dpy(), XtWindow(w), DefaultRootWindow(dpy()), x, y, &rx, &ry,
                              &child);
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), rx, ry, CurrentTime);
        XSync(dpy(), False);
    }
    void FakeButton(bool press) {
        XTestFakeButtonEvent(dpy(), 1, press ? True : False, CurrentTime);
        XSync(dpy(), False);
    }

    // Index of a window among the root's children, bottom first; -1 if none.
    int StackIndex(Window win) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        int index = -1;
        if (XQueryTree(dpy(), DefaultRootWindow(dpy()), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i)
                if (children[i] == win)
                    index = static_cast<int>(i);
            XFree(children);
        }
        return index;
    }
    // The parent of a window.
    Window Parent(Window win) {
        Window root, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(dpy(), win, &root, &parent, &children, &count) && children)
            XFree(children);
        return parent;
    }
    // The ancestor of a window whose parent is the root (the frame under a
    // reparenting window manager).
    Window TopWindow(Window win) {
        for (;;) {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(dpy(), win, &root, &parent, &children, &count))
                return None;
            if (children)
                XFree(children);
            if (parent == root)
                return win;
            win = parent;
        }
    }
};

// --- showing and hiding ---------------------------------------------------

TEST_F(DropDown, ArrowClickTogglesTheListWithoutGrabs) {
    Widget w = Create(board, {{XmNeditable, True}});
    AddItems(w, Numbered(5, "Item "));
    log.Record(w, XmNdropDownCallback);
    ShowShell();
    FocusShell();
    ASSERT_FALSE(Mapped(Popup(w)));
    EXPECT_EQ(ArrowDirection(w), XmARROW_DOWN);

    ClickArrow(w);
    EXPECT_TRUE(Part(w).list_visible);
    EXPECT_TRUE(Mapped(Popup(w)));
    EXPECT_EQ(ArrowDirection(w), XmARROW_UP);
    EXPECT_EQ(PopupBorder(w), 1u);
    // No grab: another client can grab the pointer and the keyboard.
    Display *other = XOpenDisplay(session().display_name().c_str());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask,
                           GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    EXPECT_EQ(XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
    XCloseDisplay(other);
    Pump();
    // The text field has the keyboard focus.
    EXPECT_EQ(XmGetFocusWidget(w), Text(w));
    TypeText("ab");
    char *value = XmTextFieldGetString(Text(w));
    EXPECT_STREQ(value, "ab");
    XtFree(value);

    ClickArrow(w);
    EXPECT_FALSE(Part(w).list_visible);
    EXPECT_FALSE(Mapped(Popup(w)));
    EXPECT_EQ(ArrowDirection(w), XmARROW_DOWN);

    auto calls = log.Of(XmNdropDownCallback);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].reason, XmCR_SHOW_LIST);
    EXPECT_EQ(calls[1].reason, XmCR_HIDE_LIST);
    for (const auto &c : calls) {
        EXPECT_EQ(c.widget, w);
        EXPECT_TRUE(c.has_event);
        EXPECT_EQ(c.event_type, ButtonRelease);
    }
}


// A quick click (press and release handled in one go) toggles the list as
// well, and brings the focus into the text field from elsewhere.
TEST_F(DropDown, QuickClicksToggleFromAnyFocus) {
    Widget w = Create(board, {{XmNeditable, True}});
    Widget other = XtVaCreateManagedWidget("other", xmTextFieldWidgetClass, board, XmNy, 200,
                                           nullptr);
    AddItems(w, Numbered(3, "Item "));
    ShowShell();
    FocusShell();
    for (Widget start : {other, Text(w)}) {
        ASSERT_TRUE(XmProcessTraversal(start, XmTRAVERSE_CURRENT));
        Pump();
        Rect g = voktest::WindowGeometry(Arrow(w));
        Click(Arrow(w), g.width / 2, g.height / 2);
        EXPECT_TRUE(Mapped(Popup(w))) << XtName(start);
        EXPECT_EQ(XmGetFocusWidget(w), Text(w)) << XtName(start);
        Click(Arrow(w), g.width / 2, g.height / 2);
        EXPECT_FALSE(Mapped(Popup(w))) << XtName(start);
        EXPECT_FALSE(Part(w).list_visible) << XtName(start);
    }
}

// What the dropDownCallback sees: the state already new, the list placed
// but not yet mapped at XmCR_SHOW_LIST, unmapped at XmCR_HIDE_LIST; the
// arrow turns after the popup and before the popdown callback.
struct Sighting {
    int reason;
    bool visible;
    bool mapped;
    unsigned char arrow;
    Rect popup;
};
std::vector<Sighting> g_sightings;

void SeeDropDown(Widget w, XtPointer, XtPointer call) {
    auto *any = static_cast<XmAnyCallbackStruct *>(call);
    Widget popup = XtNameToWidget(w, "combobox_shell");
    unsigned char arrow = 0;
    XtVaGetValues(XtNameToWidget(w, "arrow"), XmNarrowDirection, &arrow, nullptr);
    g_sightings.push_back({any->reason, Part(w).list_visible != False, Mapped(popup), arrow,
                           voktest::WindowGeometry(popup)});
}

TEST_F(DropDown, CallbacksSeeTheNewStateAroundTheMapping) {
    Widget w = Create(board);
    AddItems(w, Numbered(3, "Item "));
    XtAddCallback(w, XmNdropDownCallback, SeeDropDown, nullptr);
    g_sightings.clear();
    ShowShell();
    FocusShell();
    ClickArrow(w);
    Rect placed = voktest::WindowGeometry(Popup(w));
    ClickArrow(w);
    ASSERT_EQ(g_sightings.size(), 2u);
    const Sighting &show = g_sightings[0], &hide = g_sightings[1];
    EXPECT_EQ(show.reason, XmCR_SHOW_LIST);
    EXPECT_TRUE(show.visible);
    EXPECT_FALSE(show.mapped);
    EXPECT_EQ(show.arrow, XmARROW_DOWN);
    EXPECT_EQ(show.popup, placed);
    EXPECT_EQ(hide.reason, XmCR_HIDE_LIST);
    EXPECT_FALSE(hide.visible);
    EXPECT_FALSE(hide.mapped);
    EXPECT_EQ(hide.arrow, XmARROW_DOWN);
}

// A hide of a hidden list (the top-level window unmapped while the list is
// down) calls nothing and touches neither the arrow nor the shell.
TEST_F(DropDown, RepeatedHideDoesNothing) {
    Widget w = Create(board);
    log.Record(w, XmNdropDownCallback);
    ShowShell();
    XtVaSetValues(Arrow(w), XmNarrowDirection, XmARROW_LEFT, nullptr);
    XtConfigureWidget(Popup(w), 3, 4, 50, 60, 0);
    XtUnmapWidget(shell);
    Pump();
    XtMapWidget(shell);
    Pump();
    EXPECT_TRUE(log.calls().empty());
    EXPECT_EQ(ArrowDirection(w), XmARROW_LEFT);
    EXPECT_EQ(voktest::WindowGeometry(Popup(w)), (Rect{3, 4, 50, 60}));
    EXPECT_FALSE(Mapped(Popup(w)));
}

// With a static list nothing of the drop-down machinery acts: the text
// field's focus losses queue nothing, and unmapping the window calls no
// callback.
TEST_F(DropDown, StaticListIsInert) {
    Widget w = Create(board, {{XmNstaticList, True}, {XmNeditable, True}});
    Widget other = XtVaCreateManagedWidget("other", xmTextFieldWidgetClass, board, XmNy, 200,
                                           nullptr);
    log.Record(w, XmNdropDownCallback);
    ShowShell();
    FocusShell();
    ASSERT_TRUE(XmProcessTraversal(Text(w), XmTRAVERSE_CURRENT));
    Pump();
    ASSERT_TRUE(XmProcessTraversal(other, XmTRAVERSE_CURRENT));
    EXPECT_FALSE(Part(w).pending_focus_out);
    Pump();
    XtUnmapWidget(shell);
    Pump();
    XtMapWidget(shell);
    Pump();
    EXPECT_FALSE(Part(w).list_visible);
    EXPECT_FALSE(Part(w).pending_focus_out);
    EXPECT_TRUE(log.calls().empty());
}

// --- placement ------------------------------------------------------------

constexpr int kScreenHeight = 1024; // the harness's Xvfb screen

class Placement : public DropDown {
protected:
    void SetUp() override {
        DropDown::SetUp();
        ASSERT_EQ(HeightOfScreen(DefaultScreenOfDisplay(dpy())), kScreenHeight);
    }
    // Moves the top-level window (no window manager) so that the row below
    // the combo box lands at root y `ry`.
    void PlaceRowAt(Widget w, int ry) {
        Rect combo = RootPosition(w);
        int below = combo.y + static_cast<int>(w->core.height);
        MoveTopLevel(w, shell->core.x, shell->core.y + ry - below);
        ASSERT_EQ(RootPosition(w).y + static_cast<int>(w->core.height), ry);
    }
};

// Width and left edge of the list from the combo box's width, the offset
// and the label.
TEST_F(Placement, WidthAndOffset) {
    struct Case {
        const char *what;
        Dimension width;
        Position offset;
        Dimension label; // 0: no label shown
        int dx, list_width;
    } cases[] = {
        {"plain", 100, 20, 0, 20, 78},
        {"label eats the room", 100, 20, 60, 80, 20},
        {"narrower than offset and room", 110, 100, 0, 100, 20},
        {"just too narrow", 41, 20, 0, 20, 20},
        {"offset 0", 100, 0, 0, 0, 98},
    };
    for (const Case &c : cases) {
        Widget w = Create(
            board,
            {{XtNwidth, c.width}, {XmNdropDownOffset, c.offset}, {XmNshowLabel, c.label != 0}});
        AddItems(w, Numbered(4, "Item "));
        ShowShell();
        FocusShell();
        if (c.label) {
            XtResizeWidget(Label(w), c.label, Label(w)->core.height, 0);
            XtResizeWidget(w, c.width, w->core.height, 0);
            Pump();
            Dimension lw = 0;
            XtVaGetValues(Label(w), XtNwidth, &lw, nullptr);
            ASSERT_EQ(lw, c.label) << c.what;
        }
        ASSERT_EQ(w->core.width, c.width) << c.what;
        ClickArrow(w);
        ASSERT_TRUE(Mapped(Popup(w))) << c.what;
        Rect combo = RootPosition(w);
        Rect popup = voktest::WindowGeometry(Popup(w));
        const int list_height = ListHeight(w);
        EXPECT_EQ(popup, (Rect{combo.x + c.dx, combo.y + static_cast<int>(w->core.height),
                               c.list_width, list_height}))
            << c.what;
        EXPECT_EQ(PopupBorder(w), 1u) << c.what;
        XtDestroyWidget(w);
        Pump();
    }
}

// Near the bottom of the screen the list goes above the combo box; a list
// that just fits stays below; above the top of the screen it stops at 0.
TEST_F(Placement, BottomOfTheScreen) {
    struct Case {
        const char *what;
        int overshoot; // ry + list height + 2 - screen height
        Dimension combo_height; // 0: the preferred height
        bool above;
    } cases[] = {
        {"one pixel too low", 1, 0, true},
        {"exactly at the bottom", 0, 0, false},
        {"well inside", -200, 0, false},
        {"far too low", 90, 0, true},
    };
    for (const Case &c : cases) {
        Widget w = Create(board, {{XmNdropDownOffset, 20}});
        AddItems(w, Numbered(4, "Item "));
        ShowShell();
        FocusShell();
        ClickArrow(w);
        const int lh = ListHeight(w);
        ASSERT_GT(lh, 0);
        int ry = kScreenHeight - lh - 2 + c.overshoot;
        PlaceRowAt(w, ry);
        int h = w->core.height;
        int want_y = c.above ? ry - lh - h - 1 : ry;
        Rect popup = voktest::WindowGeometry(Popup(w));
        EXPECT_EQ(popup.y, want_y) << c.what;
        EXPECT_EQ(popup.x, RootPosition(w).x + 20) << c.what;
        // The pointer left the arrow for the move; take the list down
        // through the arrow again.
        ClickArrow(w);
        EXPECT_FALSE(Mapped(Popup(w))) << c.what;
        XtDestroyWidget(w);
        MoveTopLevel(shell, 50, 50);
    }
}

TEST_F(Placement, AboveTheTopOfTheScreenClampsToZero) {
    // A list too long to fit below the combo box, and too long to fit above.
    Widget w = Create(board, {{XmNdropDownOffset, 20}});
    XtVaSetValues(List(w), XmNvisibleItemCount, 40, nullptr);
    AddItems(w, Numbered(40, "Item "));
    ShowShell();
    FocusShell();
    PlaceRowAt(w, 500);
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    const int lh = ListHeight(w);
    ASSERT_GT(500 + lh + 2, kScreenHeight);
    ASSERT_LT(500 - lh - static_cast<int>(w->core.height) - 1, 0);
    EXPECT_EQ(voktest::WindowGeometry(Popup(w)).y, 0);
}

// An unknown offset (-1) becomes the arrow's preferred width at the first
// popup and stays so.
TEST_F(Placement, UnknownOffsetIsResolvedAtTheFirstPopup) {
    Widget w = Create(board);
    AddItems(w, Numbered(2, "Item "));
    ShowShell();
    FocusShell();
    Position offset = 0;
    XtVaGetValues(w, XmNdropDownOffset, &offset, nullptr);
    ASSERT_EQ(offset, -1);
    XtWidgetGeometry arrow{};
    XtQueryGeometry(Arrow(w), nullptr, &arrow);
    ClickArrow(w);
    XtVaGetValues(w, XmNdropDownOffset, &offset, nullptr);
    EXPECT_EQ(offset, static_cast<Position>(arrow.width));
    EXPECT_EQ(voktest::WindowGeometry(Popup(w)).x, RootPosition(w).x + arrow.width);
    // The arrow changes its size; the offset stays.
    XtResizeWidget(w, w->core.width + 40, w->core.height + 20, 0);
    ClickArrow(w);
    ClickArrow(w);
    XtVaGetValues(w, XmNdropDownOffset, &offset, nullptr);
    EXPECT_EQ(offset, static_cast<Position>(arrow.width));
}

// The popped-up list follows the combo box's size and the window's moves.
TEST_F(Placement, FollowsResizeAndMove) {
    Widget w = Create(board, {{XmNdropDownOffset, 10}});
    AddItems(w, Numbered(3, "Item "));
    ShowShell();
    FocusShell();
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    XtResizeWidget(w, 250, w->core.height, 0);
    Pump();
    ASSERT_TRUE(Mapped(Popup(w)));
    EXPECT_EQ(voktest::WindowGeometry(Popup(w)).width, 250 - 10 - 2);
    MoveTopLevel(w, 300, 200);
    ASSERT_TRUE(Mapped(Popup(w)));
    Rect combo = RootPosition(w);
    Rect popup = voktest::WindowGeometry(Popup(w));
    EXPECT_EQ(popup.x, combo.x + 10);
    EXPECT_EQ(popup.y, combo.y + static_cast<int>(w->core.height));
}

// Under a window manager that frames the top-level window and moves the
// frame without a synthetic ConfigureNotify (weston's for Xwayland does
// so), Xt's idea of where the window is stays behind.  The list goes by
// where the X server has the combo box: right below it, or above it when
// the screen's bottom is too near; and a click on the arrow still opens it.
class Unannounced : public Placement {
protected:
    // Xt's idea of the combo box's root position, and the server's.  Xt
    // asks the server at the first question after a reparenting, and then
    // keeps what it got until the next ConfigureNotify.
    static Rect XtIdea(Widget w) {
        Position x = 0, y = 0;
        XtTranslateCoords(w, 0, 0, &x, &y);
        return {x, y, 0, 0};
    }
    static Rect ServerPosition(Widget w) {
        Rect r = RootPosition(w);
        return {r.x, r.y, 0, 0};
    }
    // Where the list belongs for the box as the server has it.
    static Rect ListBelow(Widget w, int offset) {
        Rect box = RootPosition(w);
        return {box.x + offset, box.y + static_cast<int>(w->core.height),
                static_cast<int>(w->core.width) - offset - 2, ListHeight(w)};
    }
    static Rect ListAbove(Widget w, int offset) {
        Rect box = RootPosition(w);
        return {box.x + offset, box.y - ListHeight(w) - 1,
                static_cast<int>(w->core.width) - offset - 2, ListHeight(w)};
    }
    // Moves the frame so that the row just below the combo box lies at
    // root x, y, once Xt has an idea of where the window is; that idea stays
    // behind.
    void PlaceRow(voktest::FramingWindowManager &wm, Widget w, int x, int y) {
        XtIdea(w);
        Rect box = RootPosition(w), top = RootPosition(shell);
        wm.MoveClientTo(XtWindow(shell), x - (box.x - top.x),
                        y - static_cast<int>(w->core.height) - (box.y - top.y));
        Rect now = RootPosition(w);
        ASSERT_EQ(now.x, x);
        ASSERT_EQ(now.y + static_cast<int>(w->core.height), y);
        ASSERT_NE(XtIdea(w), ServerPosition(w))
            << "the window manager told the application where its window went";
    }
};

// Popped up by a click on the arrow and by the program (which asks the
// server), after moves of the frame.
TEST_F(Unannounced, ListIsPlacedWhereTheServerHasTheBox) {
    voktest::FramingWindowManager wm;
    ASSERT_TRUE(wm.running());
    constexpr int kOffset = 20;
    struct Case {
        const char *what;
        int x;
        int overshoot; // row below + list height + 2 - screen height
        bool above;
    } cases[] = {
        {"moved", 300, -400, false},
        {"exactly at the bottom", 500, 0, false},
        {"one pixel too low", 500, 1, true},
        {"far too low", 40, 90, true},
    };
    for (const Case &c : cases) {
        Widget w = Create(board, {{XmNdropDownOffset, kOffset}, {XtNwidth, 200}});
        AddItems(w, Numbered(4, "Item "));
        ShowShell();
        FocusShell();
        ASSERT_NE(wm.FrameOf(XtWindow(shell)), None) << c.what;
        // The list's height, from a first popup.
        ClickArrow(w);
        ASSERT_TRUE(Mapped(Popup(w))) << c.what;
        ClickArrow(w);
        ASSERT_FALSE(Mapped(Popup(w))) << c.what;
        const int below = kScreenHeight - ListHeight(w) - 2 + c.overshoot;
        for (bool click : {false, true}) {
            std::string what = std::string(c.what) + (click ? ", clicked" : ", called");
            // Elsewhere first, and never where Xt learned the window was at
            // the click, so that the frame moves unannounced to the row.
            const int left = click ? c.x : c.x + 30;
            PlaceRow(wm, w, left + 100, 200);
            PlaceRow(wm, w, left, below);
            if (HasFatalFailure())
                return;
            if (click)
                ClickArrow(w);
            else
                VokComboBoxHideList(w); // pops the list up
            Pump();
            ASSERT_TRUE(Mapped(Popup(w))) << what;
            EXPECT_EQ(voktest::WindowGeometry(Popup(w)),
                      c.above ? ListAbove(w, kOffset) : ListBelow(w, kOffset))
                << what;
            if (click)
                ClickArrow(w);
            else
                VokComboBoxShowList(w); // pops it down
            Pump();
            EXPECT_FALSE(Mapped(Popup(w))) << what;
        }
        XtDestroyWidget(w);
        Pump();
    }
}

// The list up, the frame moved (the application hears nothing), then the
// combo box resized by the application: the list is laid out anew where
// the server has the box.
TEST_F(Unannounced, ListFollowsTheBoxWhereTheServerHasIt) {
    voktest::FramingWindowManager wm;
    ASSERT_TRUE(wm.running());
    constexpr int kOffset = 10;
    Widget w = Create(board, {{XmNdropDownOffset, kOffset}, {XtNwidth, 200}});
    AddItems(w, Numbered(3, "Item "));
    ShowShell();
    FocusShell();
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    EXPECT_EQ(voktest::WindowGeometry(Popup(w)), ListBelow(w, kOffset)) << "popped up";
    PlaceRow(wm, w, 400, 300);
    if (HasFatalFailure())
        return;
    XtResizeWidget(w, 250, w->core.height, 0);
    Pump();
    ASSERT_TRUE(Mapped(Popup(w)));
    EXPECT_EQ(voktest::WindowGeometry(Popup(w)), ListBelow(w, kOffset)) << "resized";
}

// The drop-down cursor is defined on the list's shell at every popup.
TEST_F(DropDown, CursorIsSetAtEachPopup) {
    int event_base = 0, error_base = 0;
    ASSERT_TRUE(XFixesQueryExtension(dpy(), &event_base, &error_base));
    Widget w = Create(board);
    AddItems(w, Numbered(8, "Item "));
    Cursor cursor = None;
    XtVaGetValues(w, XmNdropDownCursor, &cursor, nullptr);
    ASSERT_NE(cursor, None);
    Cursor other = XCreateFontCursor(dpy(), 68 /* XC_left_ptr */);
    // A window of the test's own shows which cursor is which.
    voktest::CursorProbe probe(600, 600);
    unsigned long want = probe.SerialOf(cursor);
    unsigned long not_want = probe.SerialOf(other);
    ASSERT_NE(want, not_want);

    ShowShell();
    FocusShell();
    for (int round = 0; round < 2; ++round) {
        ClickArrow(w);
        ASSERT_TRUE(Mapped(Popup(w)));
        Rect popup = voktest::WindowGeometry(Popup(w));
        EXPECT_EQ(probe.SerialAt(popup.x + popup.width / 2, popup.y + 5), want)
            << "round " << round;
        ClickArrow(w);
        // Someone else changes the shell's cursor meanwhile.
        XDefineCursor(dpy(), XtWindow(Popup(w)), other);
    }
    XFreeCursor(dpy(), other);
}

// --- stacking, the window manager, X errors -------------------------------

class Stacking : public DropDown {
protected:
    // A plain top-level window of another client over the application's.
    Window Cover(int x, int y, bool override_redirect) {
        XSetWindowAttributes a{};
        a.override_redirect = override_redirect;
        Window win = XCreateWindow(Other(), DefaultRootWindow(Other()), x, y, 300, 300, 0,
                                   CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect, &a);
        // A position of the user's own: no placement by the window manager.
        XSizeHints hints{};
        hints.flags = USPosition;
        hints.x = x;
        hints.y = y;
        XSetWMNormalHints(Other(), win, &hints);
        XMapRaised(Other(), win);
        XSync(Other(), False);
        for (int i = 0; i < 100 && StackIndex(TopWindow(win)) < 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Pump(100);
        }
        Pump();
        return win;
    }
    // The list's shell lies directly above the top-level window's frame (or
    // the window itself without a window manager).
    void ExpectDirectlyAboveTheFrame(Widget w, const char *what) {
        Window frame = TopWindow(XtWindow(shell));
        int frame_at = StackIndex(frame), popup_at = StackIndex(XtWindow(Popup(w)));
        ASSERT_GE(frame_at, 0) << what;
        EXPECT_EQ(popup_at, frame_at + 1) << what;
    }
    // The number of the root's children.
    int TopLevelCount() {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy(), DefaultRootWindow(dpy()), &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        return static_cast<int>(count);
    }
    // Another client's window stands above the application's, away from
    // it and from the pointer, when the list pops up: the list comes up
    // over every window (XtPopup maps it raised), this one included.
    void ExpectPopsUpAtTheTop(Widget w) {
        Window cover_frame = TopWindow(Cover(700, 500, false));
        ASSERT_GT(StackIndex(cover_frame), StackIndex(TopWindow(XtWindow(shell))));
        ClickArrow(w);
        ASSERT_TRUE(Mapped(Popup(w)));
        EXPECT_EQ(StackIndex(XtWindow(Popup(w))), TopLevelCount() - 1);
        EXPECT_GT(StackIndex(XtWindow(Popup(w))), StackIndex(cover_frame));
        ClickArrow(w);
        ASSERT_FALSE(Mapped(Popup(w)));
        ClickArrow(w);
        ASSERT_TRUE(Mapped(Popup(w)));
        EXPECT_EQ(StackIndex(XtWindow(Popup(w))), TopLevelCount() - 1) << "popped up again";
    }
};

// Without a window manager: the list follows the top-level window when it
// is raised (ConfigureNotify) or circulated (CirculateNotify) over another
// client's window.
TEST_F(Stacking, FollowsTheTopLevelWindowWithoutAWindowManager) {
    Widget w = Create(board);
    AddItems(w, Numbered(3, "Item "));
    ShowShell();
    FocusShell();
    ClickArrow(w);
    ExpectDirectlyAboveTheFrame(w, "popped up");
    ASSERT_EQ(TopWindow(XtWindow(shell)), XtWindow(shell));

    Window cover = Cover(40, 40, false);
    ASSERT_GT(StackIndex(cover), StackIndex(XtWindow(Popup(w))));
    XRaiseWindow(Other(), XtWindow(shell));
    XSync(Other(), False);
    Pump();
    ExpectDirectlyAboveTheFrame(w, "raised");
    EXPECT_GT(StackIndex(XtWindow(shell)), StackIndex(cover));

    XRaiseWindow(Other(), cover);
    XSync(Other(), False);
    Pump();
    ASSERT_GT(StackIndex(cover), StackIndex(XtWindow(shell)));
    // Raise the lowest window that something covers: the application's.
    XCirculateSubwindowsUp(Other(), DefaultRootWindow(Other()));
    XSync(Other(), False);
    Pump();
    EXPECT_GT(StackIndex(XtWindow(shell)), StackIndex(cover));
    ExpectDirectlyAboveTheFrame(w, "circulated");
    XDestroyWindow(Other(), cover);
    XSync(Other(), False);
}

TEST_F(Stacking, PopsUpAtTheTopWithoutAWindowManager) {
    Widget w = Create(board);
    AddItems(w, Numbered(3, "Item "));
    ShowShell();
    FocusShell();
    ExpectPopsUpAtTheTop(w);
}

TEST_F(Stacking, PopsUpAtTheTopUnderTwm) {
    voktest::WindowManager wm;
    ASSERT_TRUE(wm.running());
    Widget w = Create(board);
    AddItems(w, Numbered(3, "Item "));
    ShowShell();
    FocusShell();
    ASSERT_NE(TopWindow(XtWindow(shell)), XtWindow(shell)) << "twm frames the top-level window";
    ExpectPopsUpAtTheTop(w);
}

TEST_F(Stacking, UnmappingTheTopLevelWindowHidesTheList) {
    Widget w = Create(board);
    AddItems(w, Numbered(3, "Item "));
    log.Record(w, XmNdropDownCallback);
    ShowShell();
    FocusShell();
    ClickArrow(w);
    log.Clear();
    XUnmapWindow(Other(), XtWindow(shell));
    XSync(Other(), False);
    ASSERT_TRUE(WaitMapped(Popup(w), false));
    auto calls = log.Of(XmNdropDownCallback);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, XmCR_HIDE_LIST);
    EXPECT_EQ(calls[0].event_type, UnmapNotify);
    EXPECT_FALSE(Part(w).list_visible);
    EXPECT_EQ(ArrowDirection(w), XmARROW_DOWN);
}

// With twm: stacked above twm's frame, following moves through twm, hidden
// when iconified.
TEST_F(Stacking, UnderTwm) {
    voktest::WindowManager wm;
    ASSERT_TRUE(wm.running());
    Widget w = Create(board, {{XmNdropDownOffset, 20}});
    AddItems(w, Numbered(3, "Item "));
    log.Record(w, XmNdropDownCallback);
    ShowShell();
    FocusShell();
    Window frame = TopWindow(XtWindow(shell));
    ASSERT_NE(frame, XtWindow(shell)) << "twm frames the top-level window";
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    ExpectDirectlyAboveTheFrame(w, "popped up");

    // Another application's window comes over both, then ours is raised
    // by twm's frame going up; the next move through twm brings the list
    // back directly above the frame.
    // Away from the pointer: twm gives the focus to the window under it.
    Window cover = Cover(700, 500, false);
    Window cover_frame = TopWindow(cover);
    ASSERT_GT(StackIndex(cover_frame), StackIndex(XtWindow(Popup(w))));
    XRaiseWindow(Other(), frame);
    XSync(Other(), False);
    Pump();
    Rect before = RootPosition(w);
    // A client's move of the application window goes to twm, which moves
    // the frame and tells the application.  A small move: the pointer stays
    // in the frame, and so the focus with the application.
    MoveTopLevel(w, shell->core.x + 6, shell->core.y + 4);
    Rect after = RootPosition(w);
    ASSERT_NE(after, before);
    ASSERT_TRUE(Part(w).list_visible);
    Rect popup = voktest::WindowGeometry(Popup(w));
    EXPECT_EQ(popup.x, after.x + 20);
    EXPECT_EQ(popup.y, after.y + static_cast<int>(w->core.height));
    ExpectDirectlyAboveTheFrame(w, "moved");
    EXPECT_GT(StackIndex(XtWindow(Popup(w))), StackIndex(cover_frame));

    // Iconified through twm.
    log.Clear();
    XIconifyWindow(dpy(), XtWindow(shell), DefaultScreen(dpy()));
    XSync(dpy(), False);
    ASSERT_TRUE(WaitMapped(Popup(w), false));
    auto calls = log.Of(XmNdropDownCallback);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, XmCR_HIDE_LIST);
    EXPECT_EQ(calls[0].event_type, UnmapNotify);
    XDestroyWindow(Other(), cover);
    XSync(Other(), False);
}

// twm dies while the list is up: the application goes on, and the list
// then stacks above its own top-level window.
TEST_F(Stacking, TwmKilledWhileTheListIsUp) {
    auto wm = std::make_unique<voktest::WindowManager>();
    ASSERT_TRUE(wm->running());
    Widget w = Create(board);
    AddItems(w, Numbered(3, "Item "));
    ShowShell();
    FocusShell();
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    wm->Kill();
    // Only the shell's own window is asked about until the server has put it
    // back on the root: the server destroys twm's frame meanwhile, and a walk
    // up through the frame would query a window that is gone.
    for (int i = 0; i < 200 && Parent(XtWindow(shell)) != DefaultRootWindow(dpy()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Pump(100);
    }
    Pump();
    ASSERT_EQ(TopWindow(XtWindow(shell)), XtWindow(shell));
    // twm's leaving unmapped the window for a moment: the list went down.
    if (!Part(w).list_visible) {
        FocusShell();
        ClickArrow(w);
    }
    ASSERT_TRUE(Mapped(Popup(w)));
    XtResizeWidget(w, w->core.width + 10, w->core.height, 0);
    Pump();
    ExpectDirectlyAboveTheFrame(w, "after twm");
    EXPECT_EQ(TakeXErrors(), std::vector<std::string>{});
}

// The frame disappears in the middle of the search for it or just before
// the restack: the X errors that brings are the combo box's own, and none
// reaches the application.  An Xlib after-function kills twm after the
// k-th request of a relayout, for every k across the search and the
// restack.
int g_requests = 0;
int g_kill_at = 0;
voktest::WindowManager *g_wm = nullptr;
Display *g_probe = nullptr;
Window g_client = None;
int KillTwmAtRequest(Display *) {
    if (++g_requests != g_kill_at || !g_wm)
        return 0;
    g_wm->Kill();
    // Wait until the server has put the client back on the root.
    for (int i = 0; i < 400; ++i) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(g_probe, g_client, &root, &parent, &children, &count)) {
            if (children)
                XFree(children);
            if (parent == root)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

TEST_F(Stacking, FrameGoneDuringTheRestackIsNoError) {
    g_probe = Other();
    int last = 0;
    for (g_kill_at = 0; g_kill_at <= last; ++g_kill_at) {
        auto wm = std::make_unique<voktest::WindowManager>();
        ASSERT_TRUE(wm->running());
        Widget w = Create(board);
        AddItems(w, Numbered(3, "Item "));
        ShowShell();
        FocusShell();
        ClickArrow(w);
        ASSERT_TRUE(Mapped(Popup(w))) << "k " << g_kill_at;
        g_client = XtWindow(shell);
        g_wm = wm.get();
        g_requests = 0;
        XSetAfterFunction(dpy(), KillTwmAtRequest);
        XtResizeWidget(w, w->core.width + 1, w->core.height, 0); // relayout
        XSetAfterFunction(dpy(), nullptr);
        if (g_kill_at == 0)
            last = g_requests; // the first round only counts
        g_wm = nullptr;
        Pump();
        EXPECT_EQ(TakeXErrors(), std::vector<std::string>{}) << "k " << g_kill_at;
        XtDestroyWidget(w);
        wm.reset();
        XtUnrealizeWidget(shell);
        Pump();
    }
}

// A combo box that is not realized: its list is placed, but not restacked
// (there is no window to find a frame from).  The list is raised above
// another window first; a relayout of a realized combo box would bring it
// back down to just above its top-level window.
TEST_F(Stacking, UnrealizedComboBoxIsPlacedButNotRestacked) {
    ShowShell();
    for (bool realized : {true, false}) {
        Widget top = realized ? shell
                              : XtVaAppCreateShell("unrealized", "Top",
                                                   applicationShellWidgetClass, dpy(),
                                                   nullptr);
        Widget w = Create(realized ? board : top, {{XmNdropDownOffset, 10}});
        AddItems(w, Numbered(3, "Item "));
        Pump();
        ASSERT_EQ(XtIsRealized(w) != False, realized);
        // The arrow's activation, as the arrow would call it.
        XmArrowButtonCallbackStruct data{};
        data.reason = XmCR_ACTIVATE;
        XtCallCallbacks(Arrow(w), XmNactivateCallback, &data);
        Pump();
        ASSERT_TRUE(Mapped(Popup(w)));
        Window cover = Cover(600, 600, true);
        XRaiseWindow(Other(), XtWindow(Popup(w)));
        XSync(Other(), False);
        Pump();
        ASSERT_GT(StackIndex(XtWindow(Popup(w))), StackIndex(cover));

        XtResizeWidget(w, 200, w->core.height, 0); // relayout
        Pump();
        EXPECT_EQ(voktest::WindowGeometry(Popup(w)).width, 200 - 10 - 2)
            << "realized " << realized;
        EXPECT_EQ(StackIndex(XtWindow(Popup(w))) > StackIndex(cover), !realized)
            << "realized " << realized;
        XDestroyWindow(Other(), cover);
        XSync(Other(), False);
        XtDestroyWidget(realized ? w : top);
        Pump();
    }
}

// Errors of requests made before the trap, and after it, still reach the
// application's own handler.
TEST_F(Stacking, OtherErrorsReachTheApplication) {
    Widget w = Create(board);
    AddItems(w, Numbered(3, "Item "));
    ShowShell();
    FocusShell();
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    Window bogus = XtWindow(shell) + 0x7fff;
    XMapWindow(dpy(), bogus); // fails, reported later
    XtResizeWidget(w, w->core.width + 10, w->core.height, 0); // relayout with the trap
    XSync(dpy(), False);
    auto errors = TakeXErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("(request 8."), std::string::npos) << errors[0]; // MapWindow
    XUnmapWindow(dpy(), bogus);
    XSync(dpy(), False);
    errors = TakeXErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("(request 10."), std::string::npos) << errors[0]; // UnmapWindow
}

// A request made just before the trap, with no reply read in between (here
// from the list's shell's resize, which the relayout calls right before
// restacking): its error arrives while the trap is set, and the trap hands
// it on by its serial.
Window g_bogus = None;
XtWidgetProc g_shell_resize = nullptr;
void ResizeAfterABadRequest(Widget w) {
    if (g_bogus != None) {
        XMapWindow(XtDisplay(w), g_bogus);
        g_bogus = None;
    }
    g_shell_resize(w);
}

TEST_F(Stacking, AnEarlierErrorArrivingUnderTheTrapReachesTheApplication) {
    Widget w = Create(board);
    AddItems(w, Numbered(3, "Item "));
    ShowShell();
    FocusShell();
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    g_shell_resize = overrideShellClassRec.core_class.resize;
    overrideShellClassRec.core_class.resize = ResizeAfterABadRequest;
    g_bogus = XtWindow(shell) + 0x7fff;
    XtResizeWidget(w, w->core.width + 10, w->core.height, 0); // relayout with the trap
    overrideShellClassRec.core_class.resize = g_shell_resize;
    EXPECT_EQ(g_bogus, None) << "the list's shell was not resized";
    XSync(dpy(), False);
    auto errors = TakeXErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("(request 8."), std::string::npos) << errors[0]; // MapWindow
}

// --- the delayed hide on focus loss ---------------------------------------

// Copies of the events that came with the text field's losing-focus calls.
// Two recorded events are the same event: compared field by field, since
// the bytes of an XEvent past the members of its type (and the padding
// between them) are never written by Xlib.
bool SameEvent(const XEvent &a, const XEvent &b) {
    if (a.type != b.type || a.xany.serial != b.xany.serial ||
        a.xany.send_event != b.xany.send_event || a.xany.display != b.xany.display ||
        a.xany.window != b.xany.window)
        return false;
    switch (a.type) {
    case FocusIn:
    case FocusOut:
        return a.xfocus.mode == b.xfocus.mode && a.xfocus.detail == b.xfocus.detail;
    case ButtonPress:
    case ButtonRelease:
        return a.xbutton.time == b.xbutton.time && a.xbutton.x == b.xbutton.x &&
               a.xbutton.y == b.xbutton.y && a.xbutton.state == b.xbutton.state &&
               a.xbutton.button == b.xbutton.button;
    case KeyPress:
    case KeyRelease:
        return a.xkey.time == b.xkey.time && a.xkey.state == b.xkey.state &&
               a.xkey.keycode == b.xkey.keycode;
    default:
        return true;
    }
}

struct FocusLosses {
    std::vector<XEvent> events;
    int calls = 0;
    static void Record(Widget, XtPointer client, XtPointer call) {
        auto *self = static_cast<FocusLosses *>(client);
        auto *data = static_cast<XmTextVerifyCallbackStruct *>(call);
        ++self->calls;
        if (data && data->event)
            self->events.push_back(*data->event);
    }
};

class DelayedHide : public DropDown {
public:
    // An editable combo box with its list up and the focus in its text
    // field, and a second text field to take the focus away.
    Widget Setup(std::initializer_list<std::pair<const char *, XtArgVal>> resources = {}) {
        w_ = Create(board, resources);
        AddItems(w_, Numbered(4, "Item "));
        other_text_ = XtVaCreateManagedWidget("other", xmTextFieldWidgetClass, board, XmNy,
                                              220, nullptr);
        log.Record(w_, XmNdropDownCallback);
        XtAddCallback(Text(w_), XmNlosingFocusCallback, FocusLosses::Record, &losses_);
        ShowShell();
        FocusShell();
        XmProcessTraversal(Text(w_), XmTRAVERSE_CURRENT);
        Pump();
        ClickArrow(w_);
        EXPECT_TRUE(Mapped(Popup(w_)));
        log.Clear();
        losses_ = {};
        return w_;
    }
    // A click on the other text field: the text field loses the focus.
    // Only the events are dispatched; the delayed hide stays queued.
    void ClickOther() {
        FakeMotion(other_text_, 10, 10);
        FakeButton(true);
        FakeButton(false);
        DispatchEvents();
    }
    void ClickText() {
        FakeMotion(Text(w_), 10, 10);
        FakeButton(true);
        FakeButton(false);
        DispatchEvents();
    }
    void EnterList() {
        Rect g = voktest::WindowGeometry(Popup(w_));
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), g.x + g.width / 2, g.y + 5,
                             CurrentTime);
        DispatchEvents();
    }
    // Keyboard traversal to the other text field: the pointer stays put.
    void TabToOther() {
        KeyCode tab = XKeysymToKeycode(dpy(), XK_Tab);
        XTestFakeKeyEvent(dpy(), tab, True, CurrentTime);
        XTestFakeKeyEvent(dpy(), tab, False, CurrentTime);
        DispatchEvents();
    }
    void EnterArrow() {
        FakeMotion(Arrow(w_), 5, 5);
        DispatchEvents();
    }
    // Another client takes the pointer, and gives it back.
    void PointerGrabbedAway() {
        ASSERT_EQ(XGrabPointer(Other(), DefaultRootWindow(Other()), False, ButtonPressMask,
                               GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
                  GrabSuccess);
        XSync(Other(), False);
        DispatchEvents();
        XUngrabPointer(Other(), CurrentTime);
        XSync(Other(), False);
        DispatchEvents();
    }
    // Another client takes the keyboard (a menu, a window manager), and
    // gives it back.
    void KeyboardGrabbedAway() {
        ASSERT_EQ(XGrabKeyboard(Other(), DefaultRootWindow(Other()), False, GrabModeAsync,
                                GrabModeAsync, CurrentTime),
                  GrabSuccess);
        XSync(Other(), False);
        DispatchEvents();
        XUngrabKeyboard(Other(), CurrentTime);
        XSync(Other(), False);
        DispatchEvents();
    }
    // A top-level window of another client, mapped on top.
    Window MapAnotherWindow() {
        Window win = XCreateSimpleWindow(Other(), DefaultRootWindow(Other()), 800, 600, 50,
                                         50, 0, 0, 0);
        XMapRaised(Other(), win);
        XSync(Other(), False);
        for (int i = 0; i < 100 && StackIndex(win) < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return win;
    }
    // The keyboard focus goes to another client's top-level window.
    void FocusToAnotherWindow() {
        Window win = MapAnotherWindow();
        XSetInputFocus(Other(), win, RevertToParent, CurrentTime);
        XSync(Other(), False);
        DispatchEvents();
    }
    // A window switcher (Alt+Tab under most window managers): another
    // client grabs the keyboard, gives the focus to a window of its own and
    // lets the keyboard go.
    void SwitchedAway() {
        Window win = MapAnotherWindow();
        ASSERT_EQ(XGrabKeyboard(Other(), DefaultRootWindow(Other()), False, GrabModeAsync,
                                GrabModeAsync, CurrentTime),
                  GrabSuccess);
        XSync(Other(), False);
        DispatchEvents();
        XSetInputFocus(Other(), win, RevertToParent, CurrentTime);
        XSync(Other(), False);
        DispatchEvents();
        XUngrabKeyboard(Other(), CurrentTime);
        XSync(Other(), False);
        DispatchEvents();
    }
    const VokComboBoxPart &State() { return Part(w_); }
    bool HiddenByTheIdleLoop() {
        Pump();
        return !Mapped(Popup(w_)) && !State().list_visible;
    }

    Widget w_ = nullptr;
    Widget other_text_ = nullptr;
    FocusLosses losses_;
};

TEST_F(DelayedHide, HideWaitsForTheIdleLoop) {
    Widget w = Setup();
    ClickOther();
    ASSERT_EQ(losses_.events.size(), 1u);
    EXPECT_TRUE(State().pending_focus_out);
    EXPECT_FALSE(State().ignore_focus_out);
    EXPECT_FALSE(State().skip_focus_out);
    EXPECT_TRUE(SameEvent(State().focus_event, losses_.events[0]));
    EXPECT_TRUE(Mapped(Popup(w))); // still up until the loop is idle
    EXPECT_TRUE(HiddenByTheIdleLoop());
    EXPECT_FALSE(State().pending_focus_out);
    auto calls = log.Of(XmNdropDownCallback);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, XmCR_HIDE_LIST);
    EXPECT_TRUE(calls[0].has_event);
    EXPECT_EQ(calls[0].event_type, losses_.events[0].type);
}

// What happens between the focus loss and the idle moment decides whether
// the list goes down.
TEST_F(DelayedHide, EventsBeforeTheIdleMoment) {
    struct Case {
        const char *what;
        Boolean persistent, twm;
        void (DelayedHide::*between)();
        bool ignore, skip, hidden;
    } cases[] = {
        {"nothing", False, False, nullptr, false, false, true},
        {"pointer enters the list", False, False, &DelayedHide::EnterList, true, false, false},
        {"pointer enters the list, twm handling", False, True, &DelayedHide::EnterList, true,
         true, false},
        {"arrow left for a pointer grab", False, False, &DelayedHide::PointerGrabbedAway, true,
         false, false},
        {"window loses the focus to a keyboard grab", False, False,
         &DelayedHide::KeyboardGrabbedAway, true, false, false},
        {"focus to another window", False, False, &DelayedHide::FocusToAnotherWindow, false,
         false, true},
        {"focus to another window, persistent", True, False, &DelayedHide::FocusToAnotherWindow,
         true, false, false},
    };
    for (const Case &c : cases) {
        Widget w = Setup({{XmNeditable, True},
                          {XmNpersistentDropDown, c.persistent},
                          {XmNtwmHandlingOn, c.twm}});
        if (c.between == &DelayedHide::PointerGrabbedAway)
            EnterArrow();
        ClickOther();
        ASSERT_TRUE(State().pending_focus_out) << c.what;
        if (c.between == &DelayedHide::PointerGrabbedAway)
            EnterArrow();
        if (c.between)
            (this->*c.between)();
        EXPECT_EQ(State().ignore_focus_out != False, c.ignore) << c.what;
        EXPECT_EQ(State().skip_focus_out != False, c.skip) << c.what;
        EXPECT_EQ(HiddenByTheIdleLoop(), c.hidden) << c.what;
        // The delayed hide ran either way and settled its state.
        EXPECT_FALSE(State().pending_focus_out) << c.what;
        EXPECT_FALSE(State().ignore_focus_out) << c.what;
        XtDestroyWidget(w);
        XtDestroyWidget(other_text_);
        XSetInputFocus(dpy(), PointerRoot, RevertToPointerRoot, CurrentTime);
        Pump();
    }
}

// A second focus loss while the hide is queued queues nothing and keeps
// the first event.
TEST_F(DelayedHide, SecondLossWhilePendingKeepsTheFirstEvent) {
    Widget w = Setup({{XmNeditable, True}});
    ClickOther();
    ClickText();
    ClickOther();
    ASSERT_EQ(losses_.events.size(), 2u);
    ASSERT_FALSE(SameEvent(losses_.events[0], losses_.events[1]));
    EXPECT_TRUE(SameEvent(State().focus_event, losses_.events[0]));
    EXPECT_TRUE(HiddenByTheIdleLoop());
    EXPECT_EQ(log.Of(XmNdropDownCallback).size(), 1u);
    (void)w;
}

// A grab-caused leave of the arrow, with no hide queued, still cancels the
// next one; an ordinary leave of the arrow ends that.
TEST_F(DelayedHide, IgnoreOutlivesTheQueue) {
    Widget w = Setup({{XmNeditable, True}});
    EnterArrow();
    PointerGrabbedAway();
    ASSERT_FALSE(State().pending_focus_out);
    EXPECT_TRUE(State().ignore_focus_out);
    Pump();
    EXPECT_TRUE(State().ignore_focus_out);
    TabToOther();
    ASSERT_EQ(XmGetFocusWidget(w), other_text_);
    ASSERT_TRUE(State().pending_focus_out);
    EXPECT_FALSE(HiddenByTheIdleLoop());
    EXPECT_FALSE(State().ignore_focus_out);
    ClickText();
    Pump();
    ClickOther();
    EXPECT_TRUE(HiddenByTheIdleLoop());

    // Set again by a grab, then cleared by an ordinary leave.
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    EnterArrow();
    PointerGrabbedAway();
    EXPECT_TRUE(State().ignore_focus_out);
    FakeMotion(Text(w), 5, 5);
    DispatchEvents();
    EXPECT_FALSE(State().ignore_focus_out);
}

// With twm handling, a crossing of the list's border spares exactly the
// next focus loss.
TEST_F(DelayedHide, TwmCrossingSkipsOneFocusLoss) {
    Widget w = Setup({{XmNeditable, True}, {XmNtwmHandlingOn, True}});
    EnterList();
    FakeMotion(Text(w), 5, 5);
    DispatchEvents();
    Pump();
    EXPECT_TRUE(State().skip_focus_out);
    EXPECT_FALSE(State().ignore_focus_out);
    ClickOther();
    EXPECT_EQ(losses_.calls, 1);
    EXPECT_FALSE(State().pending_focus_out);
    EXPECT_FALSE(State().skip_focus_out);
    EXPECT_FALSE(HiddenByTheIdleLoop());
    ClickText();
    Pump();
    ClickOther();
    EXPECT_TRUE(State().pending_focus_out);
    EXPECT_TRUE(HiddenByTheIdleLoop());
}

// Arming the arrow keeps a queued hide from taking the list down only with
// twm handling and the list up.
TEST_F(DelayedHide, ArmingTheArrow) {
    struct Case {
        Boolean twm;
        bool shown;
        bool ignore;
    } cases[] = {{True, true, true}, {False, true, false}, {True, false, false}};
    for (const Case &c : cases) {
        Widget w = Setup({{XmNeditable, True}, {XmNtwmHandlingOn, c.twm}});
        if (!c.shown) {
            ClickArrow(w);
            ASSERT_FALSE(Mapped(Popup(w)));
        }
        // An ordinary leave of the arrow clears what an earlier arming set.
        FakeMotion(Text(w), 5, 5);
        DispatchEvents();
        EnterArrow();
        ASSERT_FALSE(State().ignore_focus_out);
        FakeButton(true);
        DispatchEvents();
        EXPECT_EQ(State().ignore_focus_out != False, c.ignore)
            << "twm " << int(c.twm) << " shown " << c.shown;
        FakeButton(false);
        Pump();
        // The activation toggled the list.
        EXPECT_EQ(Mapped(Popup(w)), !c.shown) << "twm " << int(c.twm) << " shown " << c.shown;
        XtDestroyWidget(w);
        XtDestroyWidget(other_text_);
        Pump();
    }
}

// A losing-focus notification without an event hides with no event, never
// with a copy of an older one.
TEST_F(DelayedHide, NoEventMeansNoEvent) {
    Widget w = Create(board, {{XmNeditable, True}});
    XEvent zero{};
    EXPECT_EQ(std::memcmp(&Part(w).focus_event, &zero, sizeof zero), 0);
    XtDestroyWidget(w);
    w = Setup({{XmNeditable, True}});
    ClickOther(); // a loss with an event first
    ASSERT_TRUE(HiddenByTheIdleLoop());
    ClickText();
    Pump();
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    log.Clear();
    XmTextVerifyCallbackStruct data{};
    data.reason = XmCR_LOSING_FOCUS;
    data.event = nullptr;
    XtCallCallbacks(Text(w), XmNlosingFocusCallback, &data);
    ASSERT_TRUE(State().pending_focus_out);
    EXPECT_TRUE(HiddenByTheIdleLoop());
    auto calls = log.Of(XmNdropDownCallback);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, XmCR_HIDE_LIST);
    EXPECT_FALSE(calls[0].has_event);
}

// Destroyed while its hide is queued: the work procedure goes with it (the
// sanitizer build would see a run on freed memory), and so does the
// handler on the top-level shell.
TEST_F(DelayedHide, DestroyedWhileTheHideIsQueued) {
    Widget w = Setup({{XmNeditable, True}});
    ClickOther();
    ASSERT_TRUE(State().pending_focus_out);
    XtDestroyWidget(w); // outside event dispatch: at once
    Pump();
    // Events of the top-level shell that the handler would have taken.
    XtResizeWidget(shell, 500, 300, 0);
    XUnmapWindow(Other(), XtWindow(shell));
    XMapWindow(Other(), XtWindow(shell));
    XSync(Other(), False);
    KeyboardGrabbedAway();
    Pump();
    EXPECT_TRUE(XtIsRealized(other_text_));
}

// --- keyboard grabs -------------------------------------------------------

// A window switcher moves the focus to another client under a keyboard
// grab: the grab's focus loss keeps the list up only for itself, and the
// focus ending outside the application takes the list down, with the
// FocusOut event; only persistentDropDown keeps it up.
TEST_F(DelayedHide, WindowSwitcherTakesTheListDown) {
    for (Boolean persistent : {False, True}) {
        SCOPED_TRACE(persistent ? "persistent" : "not persistent");
        Widget w = Setup({{XmNeditable, True}, {XmNpersistentDropDown, persistent}});
        SwitchedAway();
        EXPECT_EQ(HiddenByTheIdleLoop(), !persistent);
        auto calls = log.Of(XmNdropDownCallback);
        if (!persistent) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].reason, XmCR_HIDE_LIST);
            EXPECT_TRUE(calls[0].has_event);
            EXPECT_EQ(calls[0].event_type, FocusOut);
        } else {
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_FALSE(State().pending_focus_out);
        XtDestroyWidget(w);
        XtDestroyWidget(other_text_);
        XSetInputFocus(dpy(), PointerRoot, RevertToPointerRoot, CurrentTime);
        Pump();
    }
}

// A keyboard grab that ends with the focus back in the application keeps
// the list up, and leaves nothing behind that would keep it up later: also
// when no focus loss of the text field came with the grab.
TEST_F(DelayedHide, AnEndedGrabLeavesNothingBehind) {
    for (bool focus_in_text : {true, false}) {
        SCOPED_TRACE(focus_in_text ? "focus in the text field" : "focus elsewhere");
        Widget w = Setup({{XmNeditable, True}});
        if (!focus_in_text) {
            XmProcessTraversal(other_text_, XmTRAVERSE_CURRENT);
            Pump();
            ASSERT_TRUE(PopUp(w)); // again
        }
        KeyboardGrabbedAway();
        EXPECT_FALSE(HiddenByTheIdleLoop());
        EXPECT_FALSE(State().ignore_focus_out);
        // Steps later the focus goes to the other text field.
        XmProcessTraversal(Text(w), XmTRAVERSE_CURRENT);
        Pump();
        TabToOther();
        ASSERT_EQ(XmGetFocusWidget(w), other_text_);
        EXPECT_TRUE(HiddenByTheIdleLoop());
        XtDestroyWidget(w);
        XtDestroyWidget(other_text_);
        Pump();
    }
}

// A keyboard grab while the list is hidden and the focus is elsewhere does
// not keep the list shown afterwards up when Tab takes the focus away.
TEST_F(DelayedHide, AGrabWhileHiddenKeepsNoLaterListUp) {
    Widget w = Setup({{XmNeditable, True}});
    ClickArrow(w);
    ASSERT_FALSE(Mapped(Popup(w)));
    XmProcessTraversal(other_text_, XmTRAVERSE_CURRENT);
    Pump();
    KeyboardGrabbedAway();
    Pump();
    ClickArrow(w); // the focus to the text field, the list up
    ASSERT_TRUE(Mapped(Popup(w)));
    ASSERT_EQ(XmGetFocusWidget(w), Text(w));
    TabToOther();
    ASSERT_EQ(XmGetFocusWidget(w), other_text_);
    EXPECT_TRUE(HiddenByTheIdleLoop());
}

// The application's own popup menu, posted while the list is up, grabs the
// keyboard and the pointer: the list stays up while the menu is posted and
// after it is taken down, and the next focus loss hides it.
TEST_F(DelayedHide, TheApplicationsMenuKeepsTheListUp) {
    Widget w = Setup({{XmNeditable, True}});
    Widget menu = XmCreatePopupMenu(board, const_cast<char *>("menu"), nullptr, 0);
    XtVaCreateManagedWidget("item", xmPushButtonWidgetClass, menu, nullptr);
    XButtonPressedEvent press{};
    press.type = ButtonPress;
    press.display = dpy();
    press.window = XtWindow(board);
    press.root = DefaultRootWindow(dpy());
    press.x_root = 300;
    press.y_root = 400;
    press.button = 3;
    press.time = CurrentTime;
    XmMenuPosition(menu, &press);
    XtManageChild(menu);
    Pump();
    ASSERT_TRUE(Mapped(XtParent(menu)));
    EXPECT_TRUE(Mapped(Popup(w)));
    EXPECT_TRUE(Part(w).list_visible);
    PressKey(XK_Escape); // takes the menu down
    Pump();
    if (Mapped(XtParent(menu))) {
        XtUnmanageChild(menu);
        Pump();
    }
    ASSERT_FALSE(Mapped(XtParent(menu)));
    EXPECT_TRUE(Mapped(Popup(w)));
    EXPECT_TRUE(log.Of(XmNdropDownCallback).empty());
    XmProcessTraversal(Text(w), XmTRAVERSE_CURRENT);
    Pump();
    TabToOther();
    ASSERT_EQ(XmGetFocusWidget(w), other_text_);
    EXPECT_TRUE(HiddenByTheIdleLoop());
}

} // namespace
