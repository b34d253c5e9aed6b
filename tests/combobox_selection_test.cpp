// List selections of the combo box: a click, a double click, a program's
// selection and the activate key move the chosen item's text into the text
// field and report it to the application's callbacks, in order; the text
// field's changes keep the list's selection in step.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/List.h>
#include <Xm/TextF.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

using namespace combotest;
using voktest::CallbackCall;
using voktest::CallbackLog;

class Selection : public voktest::XTestCase {
protected:
    Widget MakeStatic(Resources more = {}) {
        more.insert(more.begin(), {XmNstaticList, True});
        return MakeFrom(more);
    }
    Widget MakeFrom(const Resources &resources) {
        Widget w = Create(board, resources);
        // Clicks of one test follow each other faster than a person's:
        // only DoubleClickItem means a double click.
        XtVaSetValues(List(w), XmNdoubleClickInterval, 1, nullptr);
        log.Record(w, kSelection, CallbackLog::Kind::Selection);
        log.Record(w, kUnselection);
        log.Record(w, kDefaultAction, CallbackLog::Kind::Selection);
        log.Record(w, kValueChanged);
        log.Record(w, kDropDown);
        return w;
    }

    // The text set straight on the text field, unannounced (unlike
    // ComboTest's SetText): the combo box takes it as the text field's own
    // change and keeps the list's selection in step.
    static void SetText(Widget w, const char *text) {
        XmTextFieldSetString(Text(w), const_cast<char *>(text));
    }
    // The middle of an item as the list draws it.
    void PointAtItem(Widget w, int pos, int *x, int *y) {
        Position px = 0, py = 0;
        Dimension width = 0, height = 0;
        ASSERT_TRUE(XmListPosToBounds(List(w), pos, &px, &py, &width, &height))
            << "item " << pos << " is not visible";
        *x = px + width / 2;
        *y = py + height / 2;
    }
    void ClickItem(Widget w, int pos, unsigned int button = 1) {
        int x = 0, y = 0;
        PointAtItem(w, pos, &x, &y);
        Click(List(w), x, y, button);
    }
    // Two clicks well within the multi-click time; the first one pairs with
    // no earlier click.
    void DoubleClickItem(Widget w, int pos) {
        int x = 0, y = 0;
        PointAtItem(w, pos, &x, &y);
        MovePointer(List(w), x, y);
        for (int interval : {1, 10000}) {
            XtVaSetValues(List(w), XmNdoubleClickInterval, interval, nullptr);
            XTestFakeButtonEvent(dpy(), 1, True, CurrentTime);
            XTestFakeButtonEvent(dpy(), 1, False, CurrentTime);
            Pump();
        }
        XtVaSetValues(List(w), XmNdoubleClickInterval, 1, nullptr);
    }
    // Pops the drop-down list up with a click on the arrow, as a user does.
    void ShowList(Widget w) {
        Widget arrow = XtNameToWidget(w, "arrow");
        Click(arrow, arrow->core.width / 2, arrow->core.height / 2);
        ASSERT_TRUE(voktest::Mapped(Popup(w)));
        ASSERT_TRUE(Part(w).list_visible);
    }
    void FocusOn(Widget target) {
        ASSERT_TRUE(XmProcessTraversal(target, XmTRAVERSE_CURRENT));
        Pump();
    }
    Widget Focus() { return XmGetFocusWidget(shell); }

    // The names of the calls recorded, in order.
    std::vector<std::string> Order() const { return CalledLists(log); }
    using Names = std::vector<std::string>;
};

// --- VokComboBoxGetSelectedPos ---------------------------------------------

TEST_F(Selection, SelectedPosIsTheFirstSelectedOrZero) {
    Widget w = MakeStatic({{XmNselectionPolicy, XmMULTIPLE_SELECT}});
    AddItems(w, {"one", "two", "three", "four"});
    EXPECT_EQ(VokComboBoxGetSelectedPos(w), 0);
    XmListSelectPos(List(w), 3, False);
    EXPECT_EQ(VokComboBoxGetSelectedPos(w), 3);
    XmListSelectPos(List(w), 2, False);
    EXPECT_EQ(VokComboBoxGetSelectedPos(w), 2);
    XmListDeselectAllItems(List(w));
    EXPECT_EQ(VokComboBoxGetSelectedPos(w), 0);
}

// --- A click on an item ----------------------------------------------------

// The text arrives first (the text field's value change), then the
// selection callback with the list's own string; the reason follows the
// selection policy.  The focus then moves to the text field.
TEST_F(Selection, ClickTransfersThenReportsThenFocusesTheText) {
    struct Case {
        unsigned char policy;
        int reason;
    } cases[] = {{XmBROWSE_SELECT, XmCR_BROWSE_SELECT}, {XmSINGLE_SELECT, XmCR_SINGLE_SELECT}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.policy));
        Widget w = MakeStatic({{XmNselectionPolicy, c.policy}});
        Widget other =
            XtVaCreateManagedWidget("other", xmTextFieldWidgetClass, board, XmNy, 200, nullptr);
        AddItems(w, {"alpha", "beta", "gamma", "delta"});
        ShowShell();
        FocusShell();
        FocusOn(other);
        ASSERT_EQ(Focus(), other);

        // Where the focus is while the application hears of the selection.
        static Widget focus_during;
        focus_during = nullptr;
        XtAddCallback(
            w, XmNselectionCallback,
            [](Widget cw, XtPointer, XtPointer) { focus_during = XmGetFocusWidget(cw); }, nullptr);

        log.Clear();
        ClickItem(w, 3);
        EXPECT_EQ(TextOf(w), "gamma");
        EXPECT_EQ(Selected(w), std::vector<int>{3});
        EXPECT_EQ(Order(), (Names{kValueChanged, kSelection}));
        auto sel = log.Of(kSelection);
        ASSERT_EQ(sel.size(), 1u);
        EXPECT_EQ(sel[0].widget, w);
        EXPECT_EQ(sel[0].reason, c.reason);
        EXPECT_TRUE(sel[0].has_event);
        EXPECT_EQ(sel[0].index, 3);
        EXPECT_EQ(sel[0].value, Item(w, 3)) << "the list's own string, not a copy";
        EXPECT_EQ(Part(w).last_selection, 3);
        EXPECT_FALSE(Part(w).pass_verification);
        EXPECT_NE(focus_during, Text(w)) << "the focus moves after the report";
        EXPECT_EQ(Focus(), Text(w));

        XtDestroyWidget(w);
        XtDestroyWidget(other);
        Pump();
    }
}

// A static list of an editable combo box is a tab group of its own: a click
// commits but leaves the focus in the list.
TEST_F(Selection, StaticEditableListKeepsTheFocus) {
    Widget w = MakeStatic({{XmNeditable, True}});
    AddItems(w, {"alpha", "beta", "gamma"});
    ShowShell();
    FocusShell();
    FocusOn(Text(w));
    ClickItem(w, 2);
    EXPECT_EQ(TextOf(w), "beta");
    EXPECT_EQ(log.Of(kSelection).size(), 1u);
    EXPECT_EQ(Focus(), List(w));
}

// Under multiple and extended selection the user's choices in the list reach
// no commit: only single and browse selections are committed.
TEST_F(Selection, MultipleAndExtendedClicksCommitNothing) {
    for (unsigned char policy : {XmMULTIPLE_SELECT, XmEXTENDED_SELECT}) {
        SCOPED_TRACE(int(policy));
        Widget w = MakeStatic({{XmNselectionPolicy, policy}});
        AddItems(w, {"alpha", "beta", "gamma"});
        ShowShell();
        log.Clear();
        ClickItem(w, 2);
        EXPECT_EQ(Selected(w), std::vector<int>{2});
        EXPECT_EQ(TextOf(w), "");
        EXPECT_EQ(Order(), Names{});
        XtDestroyWidget(w);
        Pump();
    }
}

// An item with no text in the default character set is selected and
// reported, but the text field keeps what it had.
TEST_F(Selection, ItemWithoutDefaultTextIsSelectedWithoutTransfer) {
    Widget w = MakeStatic();
    AddItems(w, {"one"});
    AddForeignItem(w, "kiwi");
    AddItems(w, {"three"});
    ShowShell();
    ClickItem(w, 1);
    ASSERT_EQ(TextOf(w), "one");
    log.Clear();
    ClickItem(w, 2);
    EXPECT_EQ(TextOf(w), "one");
    EXPECT_EQ(Selected(w), std::vector<int>{2});
    EXPECT_EQ(Part(w).last_selection, 2);
    EXPECT_EQ(Order(), Names{kSelection});
    auto sel = log.Of(kSelection);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].index, 2);
    EXPECT_EQ(sel[0].value, Item(w, 2));
    // Nothing waits to pass the next verification unexamined.
    EXPECT_FALSE(Part(w).pass_verification);
}

// Two items with the same text: the value change selects the first one,
// which is what the application then hears, while the transfer remembers
// the one chosen.
TEST_F(Selection, EqualTextsEndOnTheFirst) {
    Widget w = MakeStatic();
    AddItems(w, {"a", "x", "b", "c", "x"});
    ShowShell();
    log.Clear();
    ClickItem(w, 5);
    EXPECT_EQ(TextOf(w), "x");
    EXPECT_EQ(Selected(w), std::vector<int>{2});
    EXPECT_EQ(Part(w).last_selection, 5);
    auto sel = log.Of(kSelection);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].index, 2);
    EXPECT_EQ(sel[0].value, Item(w, 2));
}

// --- Double click: the default action ---------------------------------------

TEST_F(Selection, DoubleClickReportsSelectionThenDefaultAction) {
    Widget w = MakeStatic();
    AddItems(w, {"alpha", "beta", "gamma"});
    ShowShell();
    log.Clear();
    DoubleClickItem(w, 2);
    EXPECT_EQ(TextOf(w), "beta");
    Names order = Order();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.back(), kDefaultAction);
    EXPECT_EQ(order[order.size() - 2], kSelection);
    auto def = log.Of(kDefaultAction);
    ASSERT_EQ(def.size(), 1u);
    EXPECT_EQ(def[0].widget, w);
    EXPECT_EQ(def[0].reason, XmCR_DEFAULT_ACTION);
    EXPECT_TRUE(def[0].has_event);
    EXPECT_EQ(def[0].index, 2);
    EXPECT_EQ(def[0].value, Item(w, 2));
}

// Under single selection a double click on the selected item toggles it off
// with its first click: the commits clear, and the default action then
// reports no item rather than one from outside the list's table.
TEST_F(Selection, DoubleClickUnderSingleSelectionReportsNoItem) {
    Widget w = MakeStatic({{XmNselectionPolicy, XmSINGLE_SELECT}});
    AddItems(w, {"alpha", "beta", "gamma"});
    ShowShell();
    ClickItem(w, 2);
    ASSERT_EQ(TextOf(w), "beta");
    log.Clear();
    DoubleClickItem(w, 2);
    EXPECT_EQ(TextOf(w), "");
    EXPECT_EQ(Selected(w), std::vector<int>{});
    EXPECT_EQ(Part(w).last_selection, 0);
    Names order = Order();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.back(), kDefaultAction);
    EXPECT_EQ(order[order.size() - 2], kUnselection);
    auto def = log.Of(kDefaultAction);
    ASSERT_EQ(def.size(), 1u);
    EXPECT_EQ(def[0].reason, XmCR_DEFAULT_ACTION);
    EXPECT_EQ(def[0].index, 0);
    EXPECT_EQ(def[0].value, nullptr);
}

// --- A program's selection: no event, no focus change ------------------------

// A program selecting with notification commits with no event and leaves
// the focus alone.  Under single selection choosing the last transferred
// item again clears; under browse selection it reports the item again.
TEST_F(Selection, ProgrammaticSelectionCommitsWithoutEvent) {
    struct Case {
        unsigned char policy;
        Names second;
        std::string text_after_second;
        std::vector<int> selected_after_second;
        int last_after_second;
    } cases[] = {
        {XmSINGLE_SELECT, {kValueChanged, kUnselection}, "", {}, 0},
        {XmBROWSE_SELECT, {kValueChanged, kSelection}, "beta", {2}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.policy));
        Widget w = MakeStatic({{XmNselectionPolicy, c.policy}});
        Widget other =
            XtVaCreateManagedWidget("other", xmTextFieldWidgetClass, board, XmNy, 200, nullptr);
        AddItems(w, {"alpha", "beta", "gamma"});
        ShowShell();
        FocusShell();
        FocusOn(other);

        log.Clear();
        XmListSelectPos(List(w), 2, True);
        EXPECT_EQ(TextOf(w), "beta");
        EXPECT_EQ(Order(), (Names{kValueChanged, kSelection}));
        auto sel = log.Of(kSelection);
        ASSERT_EQ(sel.size(), 1u);
        EXPECT_FALSE(sel[0].has_event);
        EXPECT_EQ(sel[0].index, 2);
        EXPECT_EQ(Part(w).last_selection, 2);
        Pump();
        EXPECT_EQ(Focus(), other);

        log.Clear();
        XmListSelectPos(List(w), 2, True);
        EXPECT_EQ(Order(), c.second);
        EXPECT_EQ(TextOf(w), c.text_after_second);
        EXPECT_EQ(Selected(w), c.selected_after_second);
        EXPECT_EQ(Part(w).last_selection, c.last_after_second);
        for (const CallbackCall &call : log.calls())
            EXPECT_FALSE(call.has_event) << call.list;
        Pump();
        EXPECT_EQ(Focus(), other);

        XtDestroyWidget(w);
        XtDestroyWidget(other);
        Pump();
    }
}

// A hidden drop-down list offers nothing to commit: the list selects, and
// the text field and the application hear nothing.
TEST_F(Selection, ProgrammaticSelectionOfAHiddenListCommitsNothing) {
    Widget w = MakeFrom({});
    AddItems(w, {"alpha", "beta", "gamma"});
    ShowShell();
    log.Clear();
    XmListSelectPos(List(w), 2, True);
    EXPECT_EQ(Selected(w), std::vector<int>{2});
    EXPECT_EQ(TextOf(w), "");
    EXPECT_EQ(Order(), Names{});
    EXPECT_EQ(Part(w).last_selection, 0);
}

// --- The activate key -------------------------------------------------------

// Return in the text field commits the list's selection: the selected item,
// or with nothing selected the first item (browse) or a clear (single).
TEST_F(Selection, ReturnCommitsTheSelection) {
    struct Case {
        const char *name;
        unsigned char policy;
        const char *text_before;
        int select_before; // 0: nothing selected
        std::string text_after;
        std::vector<int> selected_after;
        Names calls;
    } cases[] = {
        {"browse, selected",
         XmBROWSE_SELECT,
         "typed",
         3,
         "gamma",
         {3},
         {kValueChanged, kSelection}},
        {"browse, none", XmBROWSE_SELECT, "typed", 0, "alpha", {1}, {kValueChanged, kSelection}},
        {"single, selected",
         XmSINGLE_SELECT,
         "typed",
         3,
         "gamma",
         {3},
         {kValueChanged, kSelection}},
        {"single, none", XmSINGLE_SELECT, "typed", 0, "", {}, {kValueChanged, kUnselection}},
        {"single, none, empty", XmSINGLE_SELECT, "", 0, "", {}, {kValueChanged, kUnselection}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Widget w = MakeStatic({{XmNselectionPolicy, c.policy}, {XmNeditable, True}});
        AddItems(w, {"alpha", "beta", "gamma"});
        ShowShell();
        FocusShell();
        FocusOn(Text(w));
        SetText(w, c.text_before);
        if (c.select_before)
            XmListSelectPos(List(w), c.select_before, False);
        log.Clear();
        PressKey(XK_Return);
        EXPECT_EQ(TextOf(w), c.text_after);
        EXPECT_EQ(Selected(w), c.selected_after);
        EXPECT_EQ(Order(), c.calls);
        for (const CallbackCall &call : log.calls()) {
            if (call.list != kValueChanged) {
                EXPECT_EQ(call.event_type, KeyPress) << call.list;
            }
        }
        EXPECT_FALSE(Part(w).pass_verification);
        EXPECT_EQ(Part(w).last_selection, c.selected_after.empty() ? 0 : c.selected_after[0]);
        EXPECT_EQ(Focus(), Text(w));
        XtDestroyWidget(w);
        Pump();
    }
}

// The activate key under single selection re-selects the last transferred
// item: only a program's selection toggles it off.
TEST_F(Selection, ReturnReselectsTheLastItemUnderSingleSelection) {
    Widget w = MakeStatic({{XmNselectionPolicy, XmSINGLE_SELECT}, {XmNeditable, True}});
    AddItems(w, {"alpha", "beta", "gamma"});
    ShowShell();
    FocusShell();
    XmListSelectPos(List(w), 3, True);
    ASSERT_EQ(Part(w).last_selection, 3);
    FocusOn(Text(w));
    log.Clear();
    PressKey(XK_Return);
    EXPECT_EQ(TextOf(w), "gamma");
    EXPECT_EQ(Selected(w), std::vector<int>{3});
    auto sel = log.Of(kSelection);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].reason, XmCR_SINGLE_SELECT);
    EXPECT_EQ(sel[0].index, 3);
}

// Nothing to commit: a hidden drop-down list, or an empty list.
TEST_F(Selection, ReturnCommitsNothingFromAHiddenOrEmptyList) {
    struct Case {
        const char *name;
        Boolean static_list;
        bool items;
    } cases[] = {{"hidden drop-down", False, true}, {"empty static", True, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Widget w = MakeFrom({{XmNstaticList, c.static_list}, {XmNeditable, True}});
        if (c.items) {
            AddItems(w, {"alpha", "beta"});
            XmListSelectPos(List(w), 2, False);
        }
        ShowShell();
        FocusShell();
        FocusOn(Text(w));
        SetText(w, "typed");
        log.Clear();
        PressKey(XK_Return);
        EXPECT_EQ(TextOf(w), "typed");
        EXPECT_EQ(Order(), Names{});
        EXPECT_EQ(Part(w).last_selection, 0);
        XtDestroyWidget(w);
        Pump();
    }
}

// --- The action itself ------------------------------------------------------

// The action finds its combo box from the text field or from a static
// list; on any other widget it does nothing.
TEST_F(Selection, ActionWorksOnlyOnAComboBoxsChildren) {
    Widget w = MakeStatic();
    AddItems(w, {"alpha", "beta"});
    XmListSelectPos(List(w), 2, False);
    char activate[] = "activate";
    String params[] = {activate};
    char action[] = "ComboBox-Manager";

    Widget stranger = XtVaCreateManagedWidget("stranger", xmTextFieldWidgetClass, board, nullptr);
    XtCallActionProc(stranger, action, nullptr, params, 1);
    EXPECT_EQ(Order(), Names{});
    XtCallActionProc(Text(w), action, nullptr, nullptr, 0);
    EXPECT_EQ(Order(), Names{});

    XtCallActionProc(List(w), action, nullptr, params, 1);
    EXPECT_EQ(TextOf(w), "beta");
    EXPECT_EQ(Order(), (Names{kValueChanged, kSelection}));

    // The list of a drop-down combo box is no child of it.
    Widget drop = MakeFrom({});
    AddItems(drop, {"alpha"});
    log.Clear();
    XtCallActionProc(List(drop), action, nullptr, params, 1);
    EXPECT_EQ(Order(), Names{});
}

// --- The text field's changes ----------------------------------------------

// Each change of the text deselects the list and quietly reselects the first
// item whose text equals it exactly; the application hears the value change
// and no selection.
TEST_F(Selection, TypedTextSelectsTheEqualItemQuietly) {
    Widget w = MakeStatic({{XmNeditable, True}});
    AddItems(w, {"apple", "Banana", "banana", "Ban"});
    AddForeignItem(w, "kiwi");
    ShowShell();
    FocusShell();
    FocusOn(Text(w));
    log.Clear();
    TypeText("Ba");
    EXPECT_EQ(Selected(w), std::vector<int>{});
    TypeText("n");
    EXPECT_EQ(Selected(w), std::vector<int>{4});
    TypeText("ana");
    EXPECT_EQ(Selected(w), std::vector<int>{2});
    EXPECT_EQ(Order(), Names(6, kValueChanged));
    EXPECT_EQ(Part(w).last_selection, 0);

    SetText(w, "banana");
    EXPECT_EQ(Selected(w), std::vector<int>{3});
    // An item with no text in the default character set never matches.
    SetText(w, "kiwi");
    EXPECT_EQ(Selected(w), std::vector<int>{});
    EXPECT_EQ(log.Of(kSelection).size(), 0u);
}

// Selecting scrolls the item into view: above the top it becomes the top
// item, at or below the bottom the bottom item; visible items stay put.
TEST_F(Selection, SelectionScrollsIntoView) {
    struct Case {
        int top_before;
        int pos;
        int top_after;
    } cases[] = {
        {1, 10, 6}, {1, 5, 1}, {1, 6, 2}, {4, 2, 2}, {4, 4, 4}, {4, 8, 4}, {4, 9, 5}, {6, 1, 1},
    };
    Widget w = MakeStatic({{XmNeditable, True}, {XmNvisibleItemCount, 5}});
    AddItems(w, {"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9", "i10"});
    ShowShell();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top_before << ", item " << c.pos);
        SetText(w, "");
        XmListSetPos(List(w), c.top_before);
        ASSERT_EQ(Top(w), c.top_before);
        SetText(w, ("i" + std::to_string(c.pos)).c_str());
        EXPECT_EQ(Selected(w), std::vector<int>{c.pos});
        EXPECT_EQ(Top(w), c.top_after);
    }
}

// --- The drop-down list -------------------------------------------------------

// A click on an item of the shown list: the text arrives, the application
// hears of the selection while the list is still up, then the list goes
// down and the text field has the focus.
TEST_F(Selection, DropDownClickTransfersReportsThenHides) {
    Widget w = MakeFrom({});
    AddItems(w, {"alpha", "beta", "gamma", "delta"});
    ShowShell();
    FocusShell();
    ShowList(w);

    static bool shown_during_selection;
    static bool mapped_during_hide;
    shown_during_selection = false;
    mapped_during_hide = true;
    XtAddCallback(
        w, XmNselectionCallback,
        [](Widget cw, XtPointer, XtPointer) {
            shown_during_selection =
                reinterpret_cast<VokComboBoxWidget>(cw)->combobox.list_visible &&
                voktest::Mapped(XtNameToWidget(cw, "combobox_shell"));
        },
        nullptr);
    XtAddCallback(
        w, XmNdropDownCallback,
        [](Widget cw, XtPointer, XtPointer) {
            mapped_during_hide = voktest::Mapped(XtNameToWidget(cw, "combobox_shell"));
        },
        nullptr);

    log.Clear();
    ClickItem(w, 3);
    EXPECT_EQ(TextOf(w), "gamma");
    EXPECT_EQ(Order(), (Names{kValueChanged, kSelection, kDropDown}));
    auto sel = log.Of(kSelection);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].reason, XmCR_BROWSE_SELECT);
    EXPECT_EQ(sel[0].index, 3);
    EXPECT_EQ(sel[0].value, Item(w, 3));
    auto drop = log.Of(kDropDown);
    ASSERT_EQ(drop.size(), 1u);
    EXPECT_EQ(drop[0].reason, XmCR_HIDE_LIST);
    EXPECT_TRUE(drop[0].has_event);
    EXPECT_TRUE(shown_during_selection);
    EXPECT_FALSE(mapped_during_hide);
    EXPECT_FALSE(Part(w).list_visible);
    EXPECT_FALSE(voktest::Mapped(Popup(w)));
    EXPECT_EQ(Focus(), Text(w));
}

// Return commits from a shown list and hides it, the key press carried
// throughout; a program's selection commits and leaves the list up.
TEST_F(Selection, DropDownCommitsOfReturnAndOfAProgram) {
    Widget w = MakeFrom({{XmNeditable, True}});
    AddItems(w, {"alpha", "beta", "gamma"});
    ShowShell();
    FocusShell();
    ShowList(w);

    log.Clear();
    XmListSelectPos(List(w), 2, True);
    EXPECT_EQ(TextOf(w), "beta");
    EXPECT_EQ(Order(), (Names{kValueChanged, kSelection}));
    EXPECT_TRUE(voktest::Mapped(Popup(w)));
    EXPECT_TRUE(Part(w).list_visible);

    XmListSelectPos(List(w), 3, False);
    log.Clear();
    PressKey(XK_Return);
    EXPECT_EQ(TextOf(w), "gamma");
    EXPECT_EQ(Order(), (Names{kValueChanged, kSelection, kDropDown}));
    for (const CallbackCall &call : log.calls()) {
        if (call.list != kValueChanged) {
            EXPECT_EQ(call.event_type, KeyPress) << call.list;
        }
    }
    EXPECT_EQ(log.Of(kDropDown).at(0).reason, XmCR_HIDE_LIST);
    EXPECT_FALSE(voktest::Mapped(Popup(w)));
    EXPECT_EQ(Focus(), Text(w));
}

// Releasing button 1 in the list hides it under automaticSelection, even
// where no item was chosen; the other buttons, or no automaticSelection,
// leave it up.  The clicks land below the last item.
TEST_F(Selection, ButtonOneReleaseHidesUnderAutomaticSelection) {
    struct Case {
        Boolean automatic;
        unsigned int button;
        bool hides;
    } cases[] = {{True, 1, true}, {True, 2, false}, {True, 3, false}, {False, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "automatic " << int(c.automatic) << ", button " << c.button);
        Widget w = MakeFrom({{XmNautomaticSelection, c.automatic}});
        AddItems(w, {"alpha", "beta"});
        ShowShell();
        FocusShell();
        ShowList(w);
        Position x = 0, y = 0;
        Dimension width = 0, height = 0;
        ASSERT_TRUE(XmListPosToBounds(List(w), 2, &x, &y, &width, &height));
        int below = y + height + 8;
        ASSERT_LT(below, List(w)->core.height) << "the list leaves no room below its items";

        log.Clear();
        Click(List(w), x + width / 2, below, c.button);
        EXPECT_EQ(log.Of(kSelection).size(), 0u);
        EXPECT_EQ(TextOf(w), "");
        EXPECT_EQ(voktest::Mapped(Popup(w)), !c.hides);
        EXPECT_EQ(Part(w).list_visible, !c.hides);
        if (c.hides) {
            ASSERT_EQ(Order(), Names{kDropDown});
            EXPECT_EQ(log.calls()[0].reason, XmCR_HIDE_LIST);
            EXPECT_EQ(log.calls()[0].event_type, ButtonRelease);
        } else {
            EXPECT_EQ(Order(), Names{});
        }
        XtDestroyWidget(w);
        Pump();
    }
}

} // namespace
