// The drop-down list: popping it up and down from the arrow, the callbacks
// around it, its placement below (or above) the text field, its stacking
// over the top-level window with and without a window manager, and the
// delayed hiding when the focus leaves the text field.

#include "VokTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/ArrowB.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <X11/Shell.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using voktest::Mapped;
using voktest::Rect;
using voktest::RootPosition;

VokComboBoxPart &Part(Widget w) { return reinterpret_cast<VokComboBoxWidget>(w)->combobox; }

class DropDown : public voktest::XTestCase {
protected:
    Widget Make(std::initializer_list<std::pair<const char *, XtArgVal>> resources = {},
                const char *name = "combo", Widget parent = nullptr) {
        std::vector<Arg> args;
        for (auto &[n, v] : resources) {
            Arg a;
            XtSetArg(a, const_cast<String>(n), v);
            args.push_back(a);
        }
        Widget w = XmCreateComboBox(parent ? parent : board, const_cast<char *>(name),
                                    args.data(), static_cast<Cardinal>(args.size()));
        XtManageChild(w);
        return w;
    }
    static Widget Text(Widget w) { return XtNameToWidget(w, "text-input-pane"); }
    static Widget Arrow(Widget w) { return XtNameToWidget(w, "arrow"); }
    static Widget Label(Widget w) { return XtNameToWidget(w, "label"); }
    static Widget Popup(Widget w) { return XtNameToWidget(w, "combobox_shell"); }
    static Widget List(Widget w) { return Part(w).list_ctrl; }

    static void SetItems(Widget w, int count) {
        for (int i = 1; i <= count; ++i) {
            std::string text = "Item " + std::to_string(i);
            XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
            XmListAddItem(List(w), s, 0);
            XmStringFree(s);
        }
    }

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

    // A click at a person's pace: the event loop goes idle between press
    // and release.  (Arming the arrow moves the focus to the text field
    // again, which Motif reports as a focus loss of the text field; a
    // delayed hide queued by it runs before the release.)
    void ClickArrow(Widget w) {
        Rect g = voktest::WindowGeometry(Arrow(w));
        MovePointer(Arrow(w), g.width / 2, g.height / 2);
        XTestFakeButtonEvent(dpy(), 1, True, CurrentTime);
        Pump();
        XTestFakeButtonEvent(dpy(), 1, False, CurrentTime);
        Pump();
    }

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
    // Waits for the server to report a window's map state as wanted.
    bool WaitMapped(Widget w, bool mapped) {
        for (int i = 0; i < 200; ++i) {
            Pump(200);
            if (Mapped(w) == mapped)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

// --- showing and hiding ---------------------------------------------------

TEST_F(DropDown, ArrowClickTogglesTheListWithoutGrabs) {
    Widget w = Make({{XmNeditable, True}});
    SetItems(w, 5);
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

} // namespace
