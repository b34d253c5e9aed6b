// The combo box's action in the application context: added once per
// context, not once per box (Xt keeps every table added until the context
// goes), and added again to a later context.
//
// This program defines XtAppAddActions itself, ahead of Xt's, to count the
// tables that carry the combo box's action; each call goes on to Xt's.

#include "ComboTest.h"

#include <Vok/ComboBox.h>

#include <X11/Shell.h>
#include <X11/keysym.h>
#include <Xm/TextF.h>

#include <cstring>
#include <dlfcn.h>
#include <map>

namespace {

std::map<XtAppContext, int> &ComboTables() {
    static std::map<XtAppContext, int> tables;
    return tables;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void XtAppAddActions(XtAppContext app, XtActionList actions, Cardinal count) {
    using Fn = void (*)(XtAppContext, XtActionList, Cardinal);
    static Fn xt = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "XtAppAddActions"));
    for (Cardinal i = 0; i < count; ++i)
        if (actions[i].string && std::strcmp(actions[i].string, "ComboBox-Manager") == 0)
            ++ComboTables()[app];
    xt(app, actions, count);
}

namespace {

class ComboBoxActions : public voktest::XTestCase {};

TEST_F(ComboBoxActions, OneTableForEveryBoxOfAContext) {
    Widget first = combotest::Create(board, {{XmNeditable, True}}, "first");
    ASSERT_NE(first, nullptr);
    const int tables = ComboTables()[session().app()];
    ASSERT_GE(tables, 1);
    for (int i = 0; i < 5; ++i) {
        Widget w = combotest::Create(board, {{XmNeditable, True}}, "more");
        ASSERT_NE(w, nullptr);
        XtDestroyWidget(w);
        Pump();
    }
    EXPECT_EQ(ComboTables()[session().app()], tables);
    // The action still runs from the text field's translations: osfDown
    // (ComboBox-Manager) moves the selection to the first item.
    XmString item = XmStringCreateLocalized(const_cast<char *>("one"));
    VokComboBoxAddItem(first, item, 0);
    XmStringFree(item);
    ShowShell();
    FocusShell();
    XmProcessTraversal(VokComboBoxGetEditWidget(first), XmTRAVERSE_CURRENT);
    Pump();
    PressKey(XK_Down);
    Pump();
    EXPECT_EQ(VokComboBoxGetSelectedPos(first), 1);
}

// Every context gets the table, also one made where a destroyed one was.
TEST_F(ComboBoxActions, EachContextGetsTheTable) {
    for (int round = 0; round < 2; ++round) {
        XtAppContext app = XtCreateApplicationContext();
        int argc = 1;
        char arg0[] = "actions";
        char *argv[] = {arg0, nullptr};
        Display *display = XtOpenDisplay(app, session().display_name().c_str(), "actions",
                                         "Actions", nullptr, 0, &argc, argv);
        ASSERT_NE(display, nullptr);
        Widget shell = XtVaAppCreateShell("actions", "Actions", applicationShellWidgetClass,
                                          display, XmNwidth, 200, XmNheight, 100, nullptr);
        const int before = ComboTables()[app];
        Widget w = VokCreateComboBox(shell, const_cast<String>("combo"), nullptr, 0);
        ASSERT_NE(w, nullptr);
        XtManageChild(w);
        Widget again = VokCreateComboBox(shell, const_cast<String>("again"), nullptr, 0);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(ComboTables()[app], before + 1) << "round " << round;
        XtDestroyWidget(shell);
        XtCloseDisplay(display);
        XtDestroyApplicationContext(app);
    }
}

} // namespace
