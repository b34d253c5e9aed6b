// The combo box from the keyboard: the keys its translations bind in the
// text field and in a static editable list, the "ComboBox-Manager" action's
// words, moving through the list, cancel and wipe-out, a read-only combo
// box's first-letter search and pasted texts, and the text field's
// callbacks as the application hears them on the combo box.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/BulletinB.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Motif's leaks under a refused text and a same-program paste are excused
// call by call (MotifLosesMemory); the verification paths those calls reach
// run unexcused in VerificationBlocksAreReadByLength and the navigation
// tests.
using namespace combotest;

using Names = std::vector<std::string>;

// One action as Xt dispatched it, seen by an action hook: from the
// translation tables as well as from XtCallActionProc.
struct ActionCall {
    Widget widget = nullptr;
    std::string name;
    std::string word; // first parameter, "" when none
    int event_type = 0;
    XEvent *event = nullptr;
};

class Keyboard : public voktest::XTestCase {
protected:
    void SetUp() override {
        XTestCase::SetUp();
        hook_ = XtAppAddActionHook(session().app(), Hook, this);
    }
    void TearDown() override {
        XtRemoveActionHook(hook_);
        XTestCase::TearDown();
    }

    // A combo box in the board, with the lists the tests read recorded.
    Widget Recorded(const Resources &resources = {}, const char *name = "combo") {
        Widget w = Create(board, resources, name);
        RecordLists(log, w,
                    {kSelection, kUnselection, kValueChanged, kModifyVerify, kMotionVerify,
                     kActivate, kDropDown});
        return w;
    }

    // The word goes in a buffer of exactly its size, so that the sanitizer
    // sees any read past its end.
    static void Act(Widget target, const char *word, XEvent *event = nullptr) {
        std::vector<char> buffer;
        if (word)
            buffer.assign(word, word + std::strlen(word) + 1);
        String params[1] = {buffer.data()};
        XtCallActionProc(target, const_cast<String>("ComboBox-Manager"), event,
                         word ? params : nullptr, word ? 1 : 0);
    }

    void FocusOn(Widget target) {
        ASSERT_TRUE(XmProcessTraversal(target, XmTRAVERSE_CURRENT));
        Pump();
        ASSERT_EQ(XmGetFocusWidget(shell), target);
    }
    void ShowAndFocus(Widget target) {
        ShowShell();
        FocusShell();
        FocusOn(target);
    }

    // A key with the modifier key given held (Meta_L has no mask of its own
    // in PressKey).
    void PressWith(KeySym modifier, KeySym sym) {
        Display *d = dpy();
        KeyCode mod = XKeysymToKeycode(d, modifier);
        ASSERT_NE(mod, 0) << "no key for modifier " << modifier;
        XTestFakeKeyEvent(d, mod, True, CurrentTime);
        KeyCode code = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XTestFakeKeyEvent(d, mod, False, CurrentTime);
        Pump();
    }

    std::vector<std::string> Order() const { return CalledLists(log); }
    // The ComboBox-Manager words dispatched on a widget, in order.
    std::vector<std::string> Words(Widget on) const {
        std::vector<std::string> out;
        for (const ActionCall &a : actions)
            if (a.widget == on && a.name == "ComboBox-Manager")
                out.push_back(a.word);
        return out;
    }
    std::vector<std::string> ActionNames(Widget on) const {
        std::vector<std::string> out;
        for (const ActionCall &a : actions)
            if (a.widget == on)
                out.push_back(a.name);
        return out;
    }
    void ClearAll() {
        log.Clear();
        actions.clear();
    }

    std::vector<ActionCall> actions;

private:
    static void Hook(Widget w, XtPointer client, String name, XEvent *event, String *params,
                     Cardinal *num_params) {
        auto *self = static_cast<Keyboard *>(client);
        ActionCall a;
        a.widget = w;
        a.name = name ? name : "";
        if (params && num_params && *num_params > 0 && params[0])
            a.word = params[0];
        a.event = event;
        a.event_type = event ? event->type : 0;
        self->actions.push_back(a);
    }
    XtActionHookId hook_ = nullptr;
};

// --- The key table, typed for real -------------------------------------------

// Each key of the text field's table reaches the action with its word; in a
// read-only box Delete, Home and End too, while an editable box keeps the
// text field's own editing keys.  The list: 10 items, 5 visible, item 3
// selected.
TEST_F(Keyboard, KeysOfTheTextField) {
    struct Case {
        const char *name;
        KeySym sym;
        KeySym modifier; // NoSymbol: none
        Boolean editable;
        Names words;  // ComboBox-Manager words on the text field
        int selected; // afterwards, 0: none
    } cases[] = {
        {"Down", XK_Down, NoSymbol, False, {"down"}, 4},
        {"Up", XK_Up, NoSymbol, False, {"up"}, 2},
        {"Prior", XK_Prior, NoSymbol, False, {"page-up"}, 1},
        {"Next", XK_Next, NoSymbol, False, {"page-down"}, 8},
        {"Delete", XK_Delete, NoSymbol, False, {"wipe-out"}, 3},
        {"Home", XK_Home, NoSymbol, False, {"top"}, 1},
        {"End", XK_End, NoSymbol, False, {"bottom"}, 10},
        {"Alt+Down", XK_Down, XK_Alt_L, False, {"show-hide-list"}, 3},
        {"Meta+Down", XK_Down, XK_Meta_L, False, {"show-hide-list"}, 3},
        {"Alt+Up", XK_Up, XK_Alt_L, False, {"hide-list"}, 3},
        {"Meta+Up", XK_Up, XK_Meta_L, False, {"hide-list"}, 3},
        {"Escape", XK_Escape, NoSymbol, False, {"cancel"}, 3},
        {"Return", XK_Return, NoSymbol, False, {"activate"}, 3},
        {"editable Down", XK_Down, NoSymbol, True, {"down"}, 4},
        {"editable Next", XK_Next, NoSymbol, True, {"page-down"}, 8},
        {"editable Delete", XK_Delete, NoSymbol, True, {}, 0}, // "itm 3" matches no item
        {"editable Home", XK_Home, NoSymbol, True, {}, 3},
        {"editable End", XK_End, NoSymbol, True, {}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Widget w = Recorded({{XmNeditable, c.editable}, {XmNvisibleItemCount, 5}});
        AddItems(w, Numbered(10));
        ShowAndFocus(Text(w));
        Start(w, 3);
        XmTextFieldSetInsertionPosition(Text(w), 2);
        ClearAll();
        if (c.modifier == NoSymbol)
            PressKey(c.sym);
        else
            PressWith(c.modifier, c.sym);
        EXPECT_EQ(Words(Text(w)), c.words);
        EXPECT_EQ(Selected(w), c.selected ? std::vector<int>{c.selected} : std::vector<int>{});
        if (c.words.empty()) {
            // The text field's own binding ran: the text or the cursor moved.
            std::string text = TextOf(w);
            XmTextPosition cursor = XmTextFieldGetInsertionPosition(Text(w));
            EXPECT_TRUE(text != "item 3" || cursor != 2) << text << " at " << cursor;
            EXPECT_EQ(log.Of(kSelection).size(), 0u);
        } else if (c.selected != 3 && c.selected != 0) {
            EXPECT_EQ(TextOf(w), "item " + std::to_string(c.selected));
            EXPECT_EQ(log.Of(kSelection).size(), 1u);
        }
        XtDestroyWidget(w);
        Pump();
    }
}

// Return: the action commits first, then the text field's own activate,
// whose callback reaches the combo box's activateCallback.
TEST_F(Keyboard, ReturnCommitsThenActivates) {
    Widget w = Recorded({{XmNstaticList, True}});
    AddItems(w, {"alpha", "beta", "gamma"});
    ShowAndFocus(Text(w));
    XmListSelectPos(List(w), 2, False);
    ClearAll();
    PressKey(XK_Return);
    EXPECT_EQ(ActionNames(Text(w)), (Names{"ComboBox-Manager", "activate"}));
    EXPECT_EQ(Order(), (Names{kValueChanged, kSelection, kActivate}));
    EXPECT_EQ(TextOf(w), "beta");
}

// Return with a shown drop-down list: commit, selection callbacks, the list
// hidden, and only then activateCallback.
TEST_F(Keyboard, ReturnInAShownListHidesBeforeActivate) {
    Widget w = Recorded();
    AddItems(w, {"alpha", "beta", "gamma"});
    ShowAndFocus(Text(w));
    PressWith(XK_Alt_L, XK_Down);
    ASSERT_TRUE(Part(w).list_visible);
    XmListSelectPos(List(w), 3, False);
    ClearAll();
    PressKey(XK_Return);
    EXPECT_EQ(Order(), (Names{kValueChanged, kSelection, kDropDown, kActivate}));
    EXPECT_FALSE(Part(w).list_visible);
    EXPECT_EQ(TextOf(w), "gamma");
}

// Alt+Down toggles the drop-down list; Alt+Up only hides.
TEST_F(Keyboard, AltDownTogglesAltUpHides) {
    Widget w = Recorded();
    AddItems(w, {"alpha", "beta"});
    ShowAndFocus(Text(w));
    PressWith(XK_Alt_L, XK_Down);
    EXPECT_TRUE(Part(w).list_visible);
    PressWith(XK_Alt_L, XK_Down);
    EXPECT_FALSE(Part(w).list_visible);
    PressWith(XK_Meta_L, XK_Down);
    EXPECT_TRUE(Part(w).list_visible);
    PressWith(XK_Alt_L, XK_Up);
    EXPECT_FALSE(Part(w).list_visible);
    PressWith(XK_Alt_L, XK_Up);
    EXPECT_FALSE(Part(w).list_visible);
    auto drops = log.Of(kDropDown);
    ASSERT_EQ(drops.size(), 4u);
    EXPECT_EQ(drops[0].reason, XmCR_SHOW_LIST);
    EXPECT_EQ(drops[1].reason, XmCR_HIDE_LIST);
    EXPECT_EQ(drops[2].reason, XmCR_SHOW_LIST);
    EXPECT_EQ(drops[3].reason, XmCR_HIDE_LIST);
    // osfDown moves the selection while the list is hidden.
    ClearAll();
    PressKey(XK_Down);
    EXPECT_EQ(Selected(w), std::vector<int>{1});
    EXPECT_EQ(TextOf(w), "alpha");
    EXPECT_FALSE(Part(w).list_visible);
}

// The page keys of a static editable combo box's own list move one page
// and bring the text along.
TEST_F(Keyboard, PageKeysInAStaticEditableList) {
    Widget w = Recorded({{XmNstaticList, True}, {XmNeditable, True}, {XmNvisibleItemCount, 5}});
    AddItems(w, Numbered(10));
    ShowAndFocus(List(w));
    Start(w, 2);
    ClearAll();
    PressKey(XK_Next);
    EXPECT_EQ(Words(List(w)), Names{"page-down"});
    EXPECT_EQ(Selected(w), std::vector<int>{7});
    EXPECT_EQ(TextOf(w), "item 7");
    PressKey(XK_Prior);
    EXPECT_EQ(Words(List(w)), (Names{"page-down", "page-up"}));
    EXPECT_EQ(Selected(w), std::vector<int>{2});
    EXPECT_EQ(TextOf(w), "item 2");
    EXPECT_EQ(log.Of(kSelection).size(), 2u);
}

// The text of the item that is already the one selected puts the list's
// location cursor on it too, as selecting it does: the list's own Down then
// goes on from that item (browse selection selects the next one, single
// selection moves the cursor alone).
TEST_F(Keyboard, TextOfTheSelectedItemMovesTheListsLocationCursor) {
    const unsigned char policies[] = {XmBROWSE_SELECT, XmSINGLE_SELECT};
    std::vector<Widget> boxes;
    for (unsigned char policy : policies) {
        boxes.push_back(Recorded({{XmNstaticList, True},
                                  {XmNeditable, True},
                                  {XmNselectionPolicy, policy},
                                  {XmNx, 250 * static_cast<int>(boxes.size())}},
                                 boxes.empty() ? "browse" : "single"));
        AddItems(boxes.back(), Numbered(6));
    }
    ShowShell();
    FocusShell();
    for (Widget w : boxes) {
        const bool browse = Part(w).selection_policy == XmBROWSE_SELECT;
        SCOPED_TRACE(browse ? "browse" : "single");
        FocusOn(List(w));
        VokComboBoxSelectPos(w, 2, False);
        ASSERT_EQ(Selected(w), std::vector<int>{2});
        // The cursor elsewhere, the item still the one selected.
        XmListSetKbdItemPos(List(w), 5);
        Pump();
        char text[] = "item 2";
        VokComboBoxSetString(w, text);
        EXPECT_EQ(Selected(w), std::vector<int>{2});
        EXPECT_EQ(XmListGetKbdItemPos(List(w)), 2);
        PressKey(XK_Down);
        Pump();
        EXPECT_EQ(XmListGetKbdItemPos(List(w)), 3);
        EXPECT_EQ(Selected(w), browse ? std::vector<int>{3} : std::vector<int>{2});
        EXPECT_EQ(TextOf(w), browse ? "item 3" : "item 2");
    }
}

// --- The action's words ------------------------------------------------------

// Only the first character decides, case-sensitively, and for "p" the
// sixth; words the table does not know, and widgets outside any combo box,
// do nothing.  A static read-only box: 10 items, 5 visible, item 3 selected.
TEST_F(Keyboard, DispatchCorners) {
    Widget w = Recorded({{XmNstaticList, True}, {XmNvisibleItemCount, 5}});
    AddItems(w, Numbered(10));
    Widget button =
        XtVaCreateManagedWidget("button", xmPushButtonWidgetClass, board, XmNy, 200, nullptr);
    Widget foreign_list = XmCreateScrolledList(board, const_cast<char *>("foreign"), nullptr, 0);
    XtManageChild(foreign_list);
    ShowShell();

    enum class On { Text, List, Button, ForeignList, Shell };
    struct Case {
        const char *word; // nullptr: no parameter at all
        On on;
        int selected;
        size_t selections;
    } cases[] = {
        {nullptr, On::Text, 3, 0},     {"", On::Text, 3, 0},
        {"x", On::Text, 3, 0},         {"Down", On::Text, 3, 0},
        {"U", On::Text, 3, 0},         {"W", On::Text, 3, 0},
        {"s", On::Text, 3, 0}, // toggles the list: nothing in a static box
        {"h", On::Text, 3, 0},         {"S", On::Text, 3, 1}, // commits
        {"a", On::Text, 3, 1},         {"d", On::Text, 4, 1},
        {"downwards", On::Text, 4, 1}, {"u", On::Text, 2, 1},
        {"t", On::Text, 1, 1},         {"b", On::Text, 10, 1},
        {"p", On::Text, 8, 1},         {"pag", On::Text, 8, 1},
        {"page-", On::Text, 8, 1},     {"page-u", On::Text, 1, 1},
        {"page-up", On::Text, 1, 1},   {"page-down", On::Text, 8, 1},
        {"pxxxxu", On::Text, 1, 1},    {"puuuuU", On::Text, 8, 1},
        {"d", On::List, 4, 1}, // a static list's combo box is its grandparent
        {"d", On::Button, 3, 0},       {"d", On::ForeignList, 3, 0},
        {"d", On::Shell, 3, 0},        {"cancel", On::Button, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.word ? c.word : "(none)") + " on " + std::to_string(int(c.on)));
        Start(w, 3);
        ClearAll();
        Widget target = c.on == On::Text     ? Text(w)
                        : c.on == On::List   ? List(w)
                        : c.on == On::Button ? button
                        : c.on == On::Shell  ? shell
                                             : foreign_list;
        Act(target, c.word);
        Pump();
        EXPECT_EQ(Selected(w), std::vector<int>{c.selected});
        EXPECT_EQ(TextOf(w), "item " + std::to_string(c.selected));
        EXPECT_EQ(log.Of(kSelection).size(), c.selections);
        EXPECT_EQ(log.Of(kUnselection).size(), 0u);
        EXPECT_EQ(log.Of(kDropDown).size(), 0u);
        EXPECT_FALSE(Part(w).list_visible);
    }
}

// --- Navigation ----------------------------------------------------------------

// 10 items, 5 visible, under both policies.  A computed position of 0
// clears under single selection and re-reports the item under browse.
TEST_F(Keyboard, NavigationWorkedExamples) {
    struct Case {
        int before;
        const char *word;
        int single; // selected afterwards, 0: none (text emptied, unselection)
        int browse;
    } cases[] = {
        {3, "up", 2, 2},        {3, "down", 4, 4},        {3, "page-up", 1, 1},
        {3, "page-down", 8, 8}, {8, "page-down", 10, 10}, {6, "page-up", 1, 1},
        {5, "page-up", 0, 5},   {1, "up", 0, 1},          {10, "down", 10, 10},
        {0, "up", 1, 1},        {0, "down", 1, 1},        {0, "page-up", 1, 1},
        {0, "page-down", 1, 1}, {0, "top", 1, 1},         {0, "bottom", 10, 10},
        {4, "top", 1, 1},       {4, "bottom", 10, 10},    {7, "top", 1, 1},
    };
    for (unsigned char policy : {XmSINGLE_SELECT, XmBROWSE_SELECT}) {
        Widget w = Recorded({{XmNselectionPolicy, policy}, {XmNvisibleItemCount, 5}});
        AddItems(w, Numbered(10));
        for (const Case &c : cases) {
            int after = policy == XmSINGLE_SELECT ? c.single : c.browse;
            SCOPED_TRACE(std::to_string(c.before) + " " + c.word + " policy " +
                         std::to_string(policy));
            Start(w, c.before, "typed");
            ClearAll();
            Act(Text(w), c.word);
            if (after == 0) {
                EXPECT_EQ(Selected(w), std::vector<int>{});
                EXPECT_EQ(TextOf(w), "");
                EXPECT_EQ(Order(), (Names{kValueChanged, kUnselection}));
                continue;
            }
            EXPECT_EQ(Selected(w), std::vector<int>{after});
            EXPECT_EQ(TextOf(w), "item " + std::to_string(after));
            auto sel = log.Of(kSelection);
            ASSERT_EQ(sel.size(), 1u);
            EXPECT_EQ(sel[0].index, after);
            EXPECT_EQ(sel[0].reason,
                      policy == XmSINGLE_SELECT ? XmCR_SINGLE_SELECT : XmCR_BROWSE_SELECT);
            EXPECT_EQ(log.Of(kUnselection).size(), 0u);
            // A computed 0 cleared, and browse kept its item regardless.
            EXPECT_EQ(Part(w).last_selection, c.single == 0 ? 0 : after);
            EXPECT_FALSE(Part(w).list_visible) << "navigation shows no list";
        }
        XtDestroyWidget(w);
        Pump();
    }
}

// On an empty list every key leaves the text alone, forgets the last
// selection and reports that nothing is selected, End included.
TEST_F(Keyboard, NavigationOnAnEmptyList) {
    for (unsigned char policy : {XmSINGLE_SELECT, XmBROWSE_SELECT}) {
        Widget w = Recorded({{XmNselectionPolicy, policy}});
        SetText(w, "kept");
        for (const char *word : {"up", "down", "page-up", "page-down", "top", "bottom"}) {
            SCOPED_TRACE(std::string(word) + " policy " + std::to_string(policy));
            Part(w).last_selection = 4;
            ClearAll();
            Act(Text(w), word);
            EXPECT_EQ(TextOf(w), "kept");
            EXPECT_EQ(Part(w).last_selection, 0);
            EXPECT_EQ(Order(), Names{kUnselection});
        }
        XtDestroyWidget(w);
        Pump();
    }
}

// --- Cancel and wipe-out -------------------------------------------------------

// Escape with the list hidden hands the key event on to the text field's
// "process-cancel", which reaches the dialog's cancel button; with the list
// shown it only hides the list.
TEST_F(Keyboard, CancelHiddenAndShown) {
    Widget w = Recorded();
    AddItems(w, {"alpha", "beta"});
    Widget cancel =
        XtVaCreateManagedWidget("cancel", xmPushButtonWidgetClass, board, XmNy, 200, nullptr);
    XtVaSetValues(board, XmNcancelButton, cancel, nullptr);
    log.Record(cancel, XmNactivateCallback);
    ShowAndFocus(Text(w));

    ClearAll();
    PressKey(XK_Escape);
    ASSERT_EQ(ActionNames(Text(w)), (Names{"ComboBox-Manager", "process-cancel"}));
    EXPECT_EQ(actions[1].event, actions[0].event) << "the key event is handed on";
    EXPECT_EQ(actions[1].event_type, KeyPress);
    EXPECT_EQ(log.Of(XmNactivateCallback).size(), 1u) << "the cancel button activated";

    PressWith(XK_Alt_L, XK_Down);
    ASSERT_TRUE(Part(w).list_visible);
    ClearAll();
    PressKey(XK_Escape);
    EXPECT_EQ(ActionNames(Text(w)), Names{"ComboBox-Manager"});
    EXPECT_FALSE(Part(w).list_visible);
    EXPECT_EQ(Order(), Names{kDropDown});
}

// In a static box the list is never "shown": show and hide do nothing, and
// Escape always reaches "process-cancel".
TEST_F(Keyboard, CancelInAStaticBox) {
    Widget w = Recorded({{XmNstaticList, True}});
    AddItems(w, {"alpha", "beta"});
    ShowAndFocus(Text(w));
    ClearAll();
    PressWith(XK_Alt_L, XK_Down);
    PressWith(XK_Alt_L, XK_Up);
    PressKey(XK_Escape);
    PressWith(XK_Alt_L, XK_Down);
    PressKey(XK_Escape);
    EXPECT_FALSE(Part(w).list_visible);
    EXPECT_EQ(Words(Text(w)),
              (Names{"show-hide-list", "hide-list", "cancel", "show-hide-list", "cancel"}));
    int cancels = 0;
    for (const ActionCall &a : actions)
        cancels += a.name == "process-cancel";
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(Order(), Names{});
}

// Delete in a read-only box: under single selection the choice is taken
// back; under browse nothing at all happens.
TEST_F(Keyboard, WipeOut) {
    struct Case {
        unsigned char policy;
        int selected;
        const char *text;
        Names calls;
    } cases[] = {
        {XmSINGLE_SELECT, 0, "", {kValueChanged, kUnselection}},
        {XmBROWSE_SELECT, 2, "beta", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.policy));
        Widget w = Recorded({{XmNselectionPolicy, c.policy}});
        AddItems(w, {"alpha", "beta", "gamma"});
        ShowAndFocus(Text(w));
        Start(w, 2);
        ClearAll();
        PressKey(XK_Delete);
        EXPECT_EQ(Words(Text(w)), Names{"wipe-out"});
        EXPECT_EQ(Selected(w), c.selected ? std::vector<int>{c.selected} : std::vector<int>{});
        EXPECT_EQ(TextOf(w), c.text);
        EXPECT_EQ(Order(), c.calls);
        XtDestroyWidget(w);
        Pump();
    }
}

// --- A read-only combo box: letters, pastes, deletions ----------------------

// Typed for real: the next item after the selected one that starts with
// the letter, in either case, wrapping round; the typed letter itself never
// enters the text field.
TEST_F(Keyboard, FirstLetterSearch) {
    struct Case {
        std::vector<std::string> items;
        int before;
        const char *keys;
        std::vector<int> found; // after each key, 0: no change
    } cases[] = {
        {{"apple", "Banana", "berry", "cherry", "blueberry"}, 3, "bbBx", {5, 2, 3, 0}},
        {{"apple", "Banana", "berry", "cherry", "blueberry"}, 0, "c", {4}},
        {{"apple", "Banana", "berry", "cherry", "blueberry"}, 0, "B", {2}},
        {{"apple", "Banana", "berry", "cherry", "blueberry"}, 4, "ca", {0, 1}},
        {{"apple"}, 1, "az", {1, 0}},
        {{"apple", "", "avocado"}, 1, "a", {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " " + c.keys);
        Widget w = Recorded();
        AddItems(w, c.items);
        ShowAndFocus(Text(w));
        Start(w, c.before);
        int current = c.before;
        for (size_t k = 0; k < c.found.size(); ++k) {
            SCOPED_TRACE(std::string(1, c.keys[k]));
            std::string before_text = TextOf(w);
            ClearAll();
            {
                MotifLosesMemory refused_letter;
                TypeText(std::string(1, c.keys[k]));
            }
            if (c.found[k] == 0) {
                EXPECT_EQ(Order(), Names{}) << "no callback at all";
                EXPECT_EQ(TextOf(w), before_text);
                EXPECT_EQ(Selected(w), current ? std::vector<int>{current} : std::vector<int>{});
                continue;
            }
            current = c.found[k];
            EXPECT_EQ(Selected(w), std::vector<int>{current});
            EXPECT_EQ(TextOf(w), c.items[current - 1]);
            auto sel = log.Of(kSelection);
            ASSERT_EQ(sel.size(), 1u);
            EXPECT_EQ(sel[0].index, current);
            EXPECT_TRUE(sel[0].has_event);
            EXPECT_EQ(sel[0].event_type, KeyPress);
            EXPECT_EQ(log.Of(kModifyVerify).size(), 0u);
        }
        XtDestroyWidget(w);
        Pump();
    }
}

// The text field's record handed straight to its verification: exactly
// `length` bytes count (no terminating NUL needed), a byte above 0x7f is a
// letter like any other, and a block in another format starts nothing.
TEST_F(Keyboard, VerificationBlocksAreReadByLength) {
    Widget w = Recorded();
    AddItems(w, {"apple",
                 "\xe9"
                 "clair",
                 "cherry", "cherry pie"});
    Start(w, 1);
    struct Case {
        const char *bytes;
        int length;
        XmTextFormat format;
        int selected;
    } cases[] = {
        {"cXXXX", 1, XmFMT_8_BIT, 3},         // one letter, no NUL after it
        {"cherry pie", 6, XmFMT_8_BIT, 3},    // "cherry", not "cherry pie"
        {"cherry pieXX", 10, XmFMT_8_BIT, 4}, // "cherry pie"
        {"\xe9", 1, XmFMT_8_BIT, 2},          {"c", 1, XmFMT_16_BIT, 1},
        {"cherry", 6, XmFMT_16_BIT, 1},       {"c", 0, XmFMT_8_BIT, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bytes, c.length) + " format " + std::to_string(c.format));
        Start(w, 1);
        // A buffer with nothing after the bytes the block names.
        std::vector<char> buffer(c.bytes, c.bytes + std::strlen(c.bytes));
        XmTextBlockRec block{};
        block.ptr = buffer.data();
        block.length = c.length;
        block.format = c.format;
        XmTextVerifyCallbackStruct record{};
        record.reason = XmCR_MODIFYING_TEXT_VALUE;
        record.doit = True;
        record.text = &block;
        ClearAll();
        XtCallCallbacks(Text(w), XmNmodifyVerifyCallback, &record);
        EXPECT_FALSE(record.doit);
        EXPECT_EQ(Selected(w), std::vector<int>{c.selected});
    }
}

// A paste into a read-only text field selects the item of that text and
// shows it, but never the pasted text itself; a text no item has keeps (or,
// with nothing selected, makes) the selection that is then shown.
TEST_F(Keyboard, PasteSelectsThroughTheItems) {
    struct Case {
        const char *pasted;
        int before;
        int selected;
    } cases[] = {
        {"cherry", 0, 4},
        {"cherry", 2, 4},
        {"zebra", 3, 3},
        {"zebra", 0, 1},
    };
    const std::vector<std::string> items = {"apple", "Banana", "berry", "cherry", "blueberry"};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pasted) + " after " + std::to_string(c.before));
        Widget w = Recorded({{XmNstaticList, True}});
        AddItems(w, items);
        Widget source = XtVaCreateManagedWidget("source", xmTextFieldWidgetClass, board, XmNy, 300,
                                                XmNvalue, c.pasted, nullptr);
        ShowAndFocus(Text(w));
        Start(w, c.before);
        XmTextFieldSetSelection(source, 0, XmTextFieldGetLastPosition(source),
                                XtLastTimestampProcessed(dpy()));
        ASSERT_TRUE(XmTextFieldCopy(source, XtLastTimestampProcessed(dpy())));
        Pump();
        ClearAll();
        {
            MotifLosesMemory refused_paste;
            XmTextFieldPaste(Text(w));
            Pump();
        }
        EXPECT_EQ(Selected(w), std::vector<int>{c.selected});
        EXPECT_EQ(TextOf(w), items[c.selected - 1]);
        EXPECT_EQ(log.Of(kModifyVerify).size(), 0u);
        XtDestroyWidget(w);
        XtDestroyWidget(source);
        Pump();
    }
}

// Backspace, and a program replacing through the text field's own
// functions, change nothing of a read-only box's text.
TEST_F(Keyboard, ReadOnlyTextChangesOnlyThroughTheComboBox) {
    Widget w = Recorded();
    AddItems(w, {"apple", "berry"});
    ShowAndFocus(Text(w));
    Start(w, 2);
    XmTextFieldSetInsertionPosition(Text(w), 3);
    ClearAll();
    PressKey(XK_BackSpace);
    EXPECT_EQ(TextOf(w), "berry");
    EXPECT_EQ(Selected(w), std::vector<int>{2});
    EXPECT_EQ(Order(), Names{});
    XmTextFieldReplace(Text(w), 0, 5, const_cast<char *>(""));
    EXPECT_EQ(TextOf(w), "berry");
    EXPECT_EQ(Order(), Names{});
    // A program's insertion is taken like a paste: the item of that text is
    // selected and shown, the inserted text itself never.
    {
        MotifLosesMemory refused_insertion;
        XmTextFieldInsert(Text(w), 2, const_cast<char *>("apple"));
    }
    EXPECT_EQ(TextOf(w), "apple");
    EXPECT_EQ(Selected(w), std::vector<int>{1});
}

// --- An editable combo box: the application's callbacks -------------------

// Every keystroke is offered to modifyVerifyCallback and reported by
// valueChangedCallback; reaching an item's exact text selects it quietly.
// A transfer from the list is reported as a value change only.
TEST_F(Keyboard, EditableBoxCallbacks) {
    Widget w = Recorded({{XmNeditable, True}, {XmNvisibleItemCount, 2}});
    AddItems(w, {"apple", "berry", "cherry", "Banana", "blueberry"});
    ShowAndFocus(Text(w));
    const std::string word = "Banana";
    for (size_t i = 0; i < word.size(); ++i) {
        SCOPED_TRACE(word.substr(0, i + 1));
        ClearAll();
        TypeText(word.substr(i, 1));
        // The cursor moves on with each letter.
        EXPECT_EQ(Order(), (Names{kModifyVerify, kMotionVerify, kValueChanged}));
        EXPECT_EQ(TextOf(w), word.substr(0, i + 1));
        if (i + 1 < word.size()) {
            EXPECT_EQ(Selected(w), std::vector<int>{});
        }
    }
    EXPECT_EQ(Selected(w), std::vector<int>{4});
    int top = 0;
    XtVaGetValues(List(w), XmNtopItemPosition, &top, nullptr);
    EXPECT_EQ(top, 3) << "scrolled to the bottom of the visible rows";

    ClearAll();
    PressKey(XK_Down);
    EXPECT_EQ(TextOf(w), "blueberry");
    EXPECT_EQ(Order(), (Names{kMotionVerify, kValueChanged, kSelection}));

    // The application's answer goes back to the text field.
    XtAddCallback(
        w, XmNmodifyVerifyCallback,
        [](Widget, XtPointer, XtPointer call) {
            auto *record = static_cast<XmTextVerifyCallbackStruct *>(call);
            if (record->text && record->text->length == 1 && record->text->ptr[0] == 'x')
                record->doit = False;
        },
        nullptr);
    XmTextFieldSetInsertionPosition(Text(w), XmTextFieldGetLastPosition(Text(w)));
    {
        MotifLosesMemory refused_letter;
        TypeText("x");
    }
    EXPECT_EQ(TextOf(w), "blueberry");
    TypeText("s");
    EXPECT_EQ(TextOf(w), "blueberrys");
}

// Help from every child that has it registered, and activate, reach the
// application on the combo box with the child's own record.
TEST_F(Keyboard, HelpAndActivateCarryTheChildsRecord) {
    struct Seen {
        Widget first;
        XtPointer second; // the record, valid only during the call
        int reason;
    };
    static std::vector<Seen> seen;
    seen.clear();
    auto note = [](Widget cw, XtPointer, XtPointer call) {
        seen.push_back({cw, call, static_cast<XmAnyCallbackStruct *>(call)->reason});
    };
    Widget w = Recorded({{XmNshowLabel, True}});
    Widget plain = Recorded({}, "plain");
    Widget static_box = Recorded({{XmNstaticList, True}}, "static");
    for (Widget box : {w, plain, static_box}) {
        XtAddCallback(box, XmNhelpCallback, note, nullptr);
        XtAddCallback(box, XmNactivateCallback, note, nullptr);
    }
    ShowAndFocus(Text(w));

    // F1 for real: the text field's help record itself arrives.
    static XtPointer child_record;
    child_record = nullptr;
    XtAddCallback(
        Text(w), XmNhelpCallback, [](Widget, XtPointer, XtPointer call) { child_record = call; },
        nullptr);
    PressKey(XK_F1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, w);
    EXPECT_EQ(seen[0].second, child_record);
    EXPECT_EQ(seen[0].reason, XmCR_HELP);

    struct Case {
        Widget box;
        const char *child;
        bool reaches;
    } cases[] = {
        {w, "*list", true},           {w, "arrow", true},
        {w, "label", true},           {plain, "label", false}, // label not shown
        {static_box, "arrow", false},                          // a static box's arrow
        {static_box, "*list", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(XtName(c.box)) + " " + c.child);
        seen.clear();
        XmAnyCallbackStruct record{XmCR_HELP, nullptr};
        XtCallCallbacks(XtNameToWidget(c.box, c.child), XmNhelpCallback, &record);
        if (!c.reaches) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, c.box);
        EXPECT_EQ(seen[0].second, &record);
    }

    seen.clear();
    static XtPointer activate_record;
    activate_record = nullptr;
    XtAddCallback(
        Text(w), XmNactivateCallback,
        [](Widget, XtPointer, XtPointer call) { activate_record = call; }, nullptr);
    PressKey(XK_Return);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, w);
    EXPECT_EQ(seen[0].second, activate_record);
    EXPECT_EQ(seen[0].reason, XmCR_ACTIVATE);
}

// Cursor motion is offered to motionVerifyCallback only by an editable box,
// with the text field's record.
TEST_F(Keyboard, MotionVerifyOnlyWhenEditable) {
    for (Boolean editable : {True, False}) {
        SCOPED_TRACE(int(editable));
        Widget w = Recorded({{XmNeditable, editable}});
        AddItems(w, {"apple"});
        ShowAndFocus(Text(w));
        SetText(w, "apple");
        XmTextFieldSetInsertionPosition(Text(w), 3);
        static XtPointer child_record;
        child_record = nullptr;
        XtAddCallback(
            Text(w), XmNmotionVerifyCallback,
            [](Widget, XtPointer, XtPointer call) { child_record = call; }, nullptr);
        ClearAll();
        PressKey(XK_Left);
        ASSERT_NE(child_record, nullptr) << "the text field verified the motion";
        EXPECT_EQ(log.Of(kMotionVerify).size(), editable ? 1u : 0u);
        XtDestroyWidget(w);
        Pump();
    }
}

} // namespace
