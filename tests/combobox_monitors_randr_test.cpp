// Monitors that change while the application runs: RandR monitors defined
// on the plain Xvfb, which the server reports through its Xinerama view.
// The drop-down list is placed by the monitors as they are at each popup.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/List.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <string>
#include <vector>

namespace {

using combotest::ListHeight;
using combotest::Popup;
using voktest::Head;
using voktest::Mapped;
using voktest::Rect;
using voktest::RootPosition;

constexpr int kOffset = 20;

class ChangingMonitors : public voktest::XTestCase {
protected:
    void TearDown() override {
        SetMonitors({});
        voktest::XTestCase::TearDown();
    }

    // Replaces the monitors of our own naming by `heads` (none: the screen's
    // one output monitor comes back).  The first head takes the output.
    void SetMonitors(const std::vector<Head> &heads) {
        Window root = DefaultRootWindow(dpy());
        for (const std::string &name : defined_)
            XRRDeleteMonitor(dpy(), root, XInternAtom(dpy(), name.c_str(), False));
        defined_.clear();
        XRRScreenResources *resources = XRRGetScreenResources(dpy(), root);
        ASSERT_NE(resources, nullptr);
        ASSERT_GE(resources->noutput, 1);
        for (size_t i = 0; i < heads.size(); ++i) {
            XRRMonitorInfo *monitor = XRRAllocateMonitor(dpy(), 1);
            std::string name = "vok-test-" + std::to_string(i);
            monitor->name = XInternAtom(dpy(), name.c_str(), False);
            monitor->x = heads[i].x;
            monitor->y = heads[i].y;
            monitor->width = heads[i].width;
            monitor->height = heads[i].height;
            monitor->mwidth = heads[i].width / 4;
            monitor->mheight = heads[i].height / 4;
            monitor->noutput = i == 0 ? 1 : 0;
            monitor->outputs[0] = resources->outputs[0];
            XRRSetMonitor(dpy(), root, monitor);
            XRRFreeMonitors(monitor);
            defined_.push_back(name);
        }
        XRRFreeScreenResources(resources);
        XSync(dpy(), False);
    }

private:
    std::vector<std::string> defined_;
};

// A combo box near the bottom of what becomes a shorter monitor: its list
// opens below while the screen is one monitor, above once the monitors are
// defined, and below again once they are gone, without a restart.
TEST_F(ChangingMonitors, EachPopupReadsTheMonitorsAnew) {
    const int screen_height = HeightOfScreen(DefaultScreenOfDisplay(dpy()));
    ASSERT_EQ(voktest::ServerHeads().size(), 1u);
    const Head left{0, 0, 640, screen_height}, right{640, 100, 640, 700};

    Widget w = combotest::Create(board, {{XtNwidth, 200}, {XmNdropDownOffset, kOffset}});
    combotest::AddItems(w, {"Item", "Item", "Item", "Item"});
    XtVaSetValues(shell, XtNgeometry, "+800+700", nullptr);
    ShowShell();
    FocusShell();
    Rect combo = RootPosition(w);
    int below = combo.y + static_cast<int>(w->core.height);
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    ASSERT_LE(below + ListHeight(w) + 2, screen_height) << "fits below on the screen";
    ASSERT_GT(below + ListHeight(w) + 2, right.y + right.height)
        << "does not fit below on the shorter monitor";
    ASSERT_GT(combo.x, right.x) << "on the shorter monitor";
    const Rect under{combo.x + kOffset, below, 200 - kOffset - 2, ListHeight(w)};
    const Rect over{combo.x + kOffset, below - ListHeight(w) - static_cast<int>(w->core.height) - 1,
                    200 - kOffset - 2, ListHeight(w)};
    EXPECT_EQ(voktest::WindowGeometry(Popup(w)), under) << "one monitor";
    ClickArrow(w);
    ASSERT_FALSE(Mapped(Popup(w)));

    SetMonitors({left, right});
    ASSERT_EQ(voktest::ServerHeads(), (std::vector<Head>{left, right}));
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    EXPECT_EQ(voktest::WindowGeometry(Popup(w)), over) << "two monitors";
    ClickArrow(w);

    SetMonitors({});
    ASSERT_EQ(voktest::ServerHeads().size(), 1u);
    ClickArrow(w);
    ASSERT_TRUE(Mapped(Popup(w)));
    EXPECT_EQ(voktest::WindowGeometry(Popup(w)), under) << "one monitor again";
    ClickArrow(w);
}

} // namespace
