// The test support itself: idle detection runs work procedures and timers,
// real keys reach a focused text field, warnings and callbacks are recorded,
// the window manager helper really reparents top-level windows, and the
// accessibility bridge stays out of the suite's programs.

#include "VokTest.h"

#include <Vok/ComboBox.h>

#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <X11/keysym.h>

#include <dlfcn.h>

namespace {

class Harness : public voktest::XTestCase {};

// Xt drops a work procedure that returns True; with False it would be called again and the count
// could pass 1.
Boolean CountingWorkProc(XtPointer client) {
    ++*static_cast<int *>(client);
    return True; // once
}

void CountingTimer(XtPointer client, XtIntervalId *) { ++*static_cast<int *>(client); }

TEST_F(Harness, PumpRunsWorkProceduresAndDueTimers) {
    int work = 0, timer = 0;
    XtAppAddWorkProc(session().app(), CountingWorkProc, &work);
    // The timer is not yet due when Pump is called, so a count of 1 means that Pump waited for it.
    // Both counters are locals, so both callbacks must have run before the test returns.
    XtAppAddTimeOut(session().app(), 50, CountingTimer, &timer);
    Pump();
    EXPECT_EQ(work, 1);
    EXPECT_EQ(timer, 1);
}

TEST_F(Harness, KeysReachTheFocusedTextField) {
    Widget text = XtVaCreateManagedWidget("text", xmTextFieldWidgetClass, board, nullptr);
    ShowShell();
    FocusShell();
    ASSERT_TRUE(XmProcessTraversal(text, XmTRAVERSE_CURRENT));
    Pump();
    // The field goes from "Ab c" to "Ab " with BackSpace, then Home puts the cursor at 0, where
    // Shift+x inserts "X": "XAb ".
    TypeText("Ab c");
    PressKey(XK_BackSpace);
    PressKey(XK_Home);
    PressKey(XK_x, ShiftMask);
    char *value = XmTextFieldGetString(text);
    EXPECT_STREQ(value, "XAb ");
    // XmTextFieldGetString returns a copy that the caller must free.
    XtFree(value);
}

TEST_F(Harness, ClicksAreRecordedInOrder) {
    Widget one = XtVaCreateManagedWidget("one", xmPushButtonWidgetClass, board, XmNx, 0,
                                         nullptr);
    Widget two = XtVaCreateManagedWidget("two", xmPushButtonWidgetClass, board, XmNx, 100,
                                         nullptr);
    log.Record(one, XmNactivateCallback);
    log.Record(two, XmNactivateCallback);
    ShowShell();
    // Clicked in the reverse of creation and registration order, so neither of those can pass for
    // the order of the clicks.
    Click(two, 3, 3);
    Click(one, 3, 3);
    ASSERT_EQ(log.calls().size(), 2u);
    EXPECT_EQ(log.calls()[0].widget, two);
    EXPECT_EQ(log.calls()[1].widget, one);
    EXPECT_EQ(log.calls()[0].reason, XmCR_ACTIVATE);
    EXPECT_TRUE(log.calls()[0].has_event);
    // A push button activates on release, not on press.
    EXPECT_EQ(log.calls()[0].event_type, ButtonRelease);
}

TEST_F(Harness, WarningsAreRecorded) {
    XtAppWarning(session().app(), const_cast<char *>("a warning of the test's own"));
    EXPECT_EQ(TakeWarnings(), std::vector<std::string>{"a warning of the test's own"});
    // The first call must have emptied the record.
    EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(Harness, WindowManagerReparentsTheShell) {
    voktest::WindowManager wm;
    ASSERT_TRUE(wm.running());
    XtVaCreateManagedWidget("button", xmPushButtonWidgetClass, board, nullptr);
    ShowShell();
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // For a shell that no window manager has reparented, the parent is the root window itself.
    XQueryTree(dpy(), XtWindow(shell), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    EXPECT_NE(parent, root) << "twm puts a frame around the top-level window";
}

// The suite's programs run the same on any desktop: a session bus in the
// environment (ctest gives this program one that names no bus) would
// otherwise have libVok load the bridge beside it at the first realize.
TEST_F(Harness, TheAccessibilityBridgeIsNotLoaded) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "run by ctest, which names a session bus for this program";
    Widget combo = VokCreateComboBox(board, const_cast<char *>("combo"), nullptr, 0);
    XtManageChild(combo);
    ShowShell();
    ASSERT_TRUE(XtIsRealized(combo));
    void *bridge = dlopen("libVokA11y.so.1", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(bridge, nullptr) << "the bridge was loaded";
    if (bridge)
        dlclose(bridge);
}

} // namespace
