// The "ComboBox-Manager" action: registered once in each application
// context that has combo boxes, and reachable from every combo box there.
//
// Xt keeps each action table it is given, the same one again as well, so
// the registrations are counted: the program observes Xt's own
// XtAppAddActions, which it passes every call on to.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <X11/Shell.h>
#include <X11/keysym.h>
#include <Xm/BulletinB.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

// The contexts the combo box's action was registered in, one entry a call.
std::vector<XtAppContext> g_registrations;

} // namespace

// Visible, so that the library's calls reach it before Xt's own.
extern "C" __attribute__((visibility("default"))) void XtAppAddActions(XtAppContext app,
                                                                     XtActionList actions,
                                                                     Cardinal count) {
    using Real = void (*)(XtAppContext, XtActionList, Cardinal);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XtAppAddActions"));
    for (Cardinal i = 0; i < count; ++i)
        if (actions[i].string && std::strcmp(actions[i].string, "ComboBox-Manager") == 0)
            g_registrations.push_back(app);
    real(app, actions, count);
}

namespace {

VokComboBoxPart &Part(Widget w) { return reinterpret_cast<VokComboBoxWidget>(w)->combobox; }

int RegistrationsIn(XtAppContext app) {
    int n = 0;
    for (XtAppContext a : g_registrations)
        n += a == app;
    return n;
}

void AddItem(Widget w, const char *text) {
    XmString item = XmStringCreateLocalized(const_cast<char *>(text));
    VokComboBoxAddItem(w, item, 0);
    XmStringFree(item);
}

// Calls the action on the combo box's text field, as its translations do.
void Act(Widget w, const char *word) {
    std::string copy = word;
    String params[1] = {copy.data()};
    XtCallActionProc(Part(w).edit_ctrl, const_cast<String>("ComboBox-Manager"), nullptr,
                     params, 1);
}

class ComboBoxAction : public voktest::XTestCase {};

TEST_F(ComboBoxAction, RegisteredOncePerApplicationContext) {
    XtAppContext app = session().app();
    XtDestroyWidget(combotest::Create(board, {}, "first"));
    Pump();
    const int after_first = RegistrationsIn(app);
    EXPECT_LE(after_first, 1); // none when an earlier test registered it
    for (int i = 0; i < 20; ++i) {
        XtDestroyWidget(combotest::Create(board, {{XmNstaticList, i % 2}}, "again"));
        Pump();
    }
    EXPECT_EQ(RegistrationsIn(app), after_first);

    // The last one still answers its keys: Alt+Down shows its list.
    Widget w = combotest::Create(board, {}, "combo");
    AddItem(w, "one");
    ShowShell();
    FocusShell();
    ASSERT_TRUE(XmProcessTraversal(Part(w).edit_ctrl, XmTRAVERSE_CURRENT));
    Pump();
    PressKey(XK_Down, Mod1Mask);
    Pump();
    EXPECT_TRUE(Part(w).list_visible);
    EXPECT_TRUE(voktest::Viewable(Part(w).popup_shell));
    EXPECT_EQ(RegistrationsIn(app), after_first);
}

// Another application context, on a display of its own.
struct OtherContext {
    OtherContext() {
        app = XtCreateApplicationContext();
        XtAppSetWarningHandler(app, Warn);
        int argc = 1;
        char arg0[] = "other";
        char *argv[] = {arg0, nullptr};
        dpy = XtOpenDisplay(app, voktest::Session::Get().display_name().c_str(), "other",
                            "Other", nullptr, 0, &argc, argv);
        if (!dpy)
            return;
        shell = XtVaAppCreateShell("other", "Other", applicationShellWidgetClass, dpy, nullptr);
        board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, shell, nullptr);
    }
    ~OtherContext() {
        if (shell)
            XtDestroyWidget(shell);
        XtDestroyApplicationContext(app); // closes the display
    }
    static void Warn(String message) { warnings.emplace_back(message ? message : ""); }

    XtAppContext app = nullptr;
    Display *dpy = nullptr;
    Widget shell = nullptr, board = nullptr;
    static std::vector<std::string> warnings;
};
std::vector<std::string> OtherContext::warnings;

TEST_F(ComboBoxAction, EachApplicationContextHasItsOwn) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("context " + std::to_string(round));
        // Each round a new context, after the last one went (whose address
        // it may get).
        OtherContext other;
        ASSERT_NE(other.dpy, nullptr);
        OtherContext::warnings.clear();
        const int before = RegistrationsIn(other.app);
        Widget first = combotest::Create(other.board, {}, "first");
        Widget second = combotest::Create(other.board, {}, "second");
        EXPECT_EQ(RegistrationsIn(other.app), before + 1);
        XtRealizeWidget(other.shell);
        AddItem(second, "one");
        Act(second, "show-hide-list");
        EXPECT_TRUE(Part(second).list_visible);
        EXPECT_EQ(OtherContext::warnings, std::vector<std::string>{});
        XtDestroyWidget(first);
    }
}

} // namespace
