// The drop-down list on Xwayland, the X server of Wayland desktops, under a
// headless weston: weston's window manager frames the top-level window and
// places the frame without telling the application where its window went
// (no synthetic ConfigureNotify).  The list opens, by a click on the arrow
// and by the program, right below the combo box, where the X server has
// it.  Skipped where weston or Xwayland is not installed.

#include "ComboTest.h"

#include <Vok/ComboBox.h>

#include <X11/Xatom.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using combotest::Popup;
using voktest::Mapped;
using voktest::Rect;
using voktest::RootPosition;

constexpr int kOffset = 20;
constexpr int kWidth = 200;

class Xwayland : public voktest::XTestCase {
protected:
    static void SetUpTestSuite() {
        if (voktest::PrivateWeston::Available())
            voktest::Session::UseWeston();
    }
    void SetUp() override {
        if (!voktest::PrivateWeston::Available())
            GTEST_SKIP() << "weston or Xwayland is not installed (Debian packages weston, "
                            "xwayland): nothing to run on";
        voktest::XTestCase::SetUp();
        // weston's window manager comes up with Xwayland, after the first
        // X client connected.
        Window root = DefaultRootWindow(dpy());
        XWindowAttributes a{};
        for (int i = 0; i < 1000; ++i) {
            XGetWindowAttributes(dpy(), root, &a);
            if (a.all_event_masks & SubstructureRedirectMask)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(a.all_event_masks & SubstructureRedirectMask)
            << "weston's window manager did not come up";
        ASSERT_EQ(WindowManagerName(), "Weston WM");
    }

    // The name the running window manager gives itself (EWMH).
    std::string WindowManagerName() {
        auto window_property = [&](Window window, const char *name, Atom type) {
            Atom actual = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char *data = nullptr;
            std::string value;
            if (XGetWindowProperty(dpy(), window, XInternAtom(dpy(), name, False), 0, 64, False,
                                   type, &actual, &format, &count, &left, &data) == Success &&
                data) {
                value.assign(reinterpret_cast<char *>(data),
                             format == 32 ? count * sizeof(long) : count);
            }
            if (data)
                XFree(data);
            return value;
        };
        std::string check = window_property(DefaultRootWindow(dpy()),
                                             "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (check.size() < sizeof(Window))
            return {};
        Window wm = *reinterpret_cast<const Window *>(check.data());
        return window_property(wm, "_NET_WM_NAME", XInternAtom(dpy(), "UTF8_STRING", False));
    }
    void TearDown() override {
        if (voktest::PrivateWeston::Available())
            voktest::XTestCase::TearDown();
    }

    // The parent of a window.
    Window Parent(Window window) {
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(dpy(), window, &root, &parent, &children, &count) && children)
            XFree(children);
        return parent;
    }

    // Waits until the window manager has framed the top-level window and
    // the frame stays where weston put it (it places the frame once the
    // window's surface is shown).
    void WaitPlaced() {
        Rect last{-1, -1, 0, 0};
        int same = 0;
        for (int i = 0; i < 500 && same < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Pump(100);
            Rect now = RootPosition(shell);
            bool framed = Parent(XtWindow(shell)) != DefaultRootWindow(dpy());
            same = framed && now == last ? same + 1 : 0;
            last = now;
        }
        ASSERT_GE(same, 10) << "weston did not frame and place the window";
    }

    static int ListHeight(Widget w) {
        Dimension height = 0;
        XtVaGetValues(XtParent(combotest::List(w)), XtNheight, &height, nullptr);
        return height;
    }
};

TEST_F(Xwayland, ListOpensRightBelowTheBox) {
    Widget w = combotest::Create(board, {{XmNdropDownOffset, kOffset}, {XtNwidth, kWidth}});
    combotest::AddItems(w, {"Alpha", "Bravo", "Charlie", "Delta"});
    ShowShell();
    WaitPlaced();
    if (HasFatalFailure())
        return;
    FocusShell();
    for (bool click : {false, true}) {
        const char *what = click ? "clicked" : "called";
        if (click)
            ClickArrow(w);
        else
            VokComboBoxHideList(w); // pops the list up
        Pump();
        ASSERT_TRUE(Mapped(Popup(w))) << what;
        Rect box = RootPosition(w);
        EXPECT_EQ(voktest::WindowGeometry(Popup(w)),
                  (Rect{box.x + kOffset, box.y + static_cast<int>(w->core.height),
                        kWidth - kOffset - 2, ListHeight(w)}))
            << what;
        if (click)
            ClickArrow(w);
        else
            VokComboBoxShowList(w); // pops it down
        Pump();
        EXPECT_FALSE(Mapped(Popup(w))) << what;
    }
}

} // namespace
