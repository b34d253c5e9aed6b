// Applications that destroy the combo box from its own callbacks.  Xt
// destroys a widget at once outside event dispatch (timers, work procedures,
// a program's own calls) and at the end of the event inside it.  Either way
// the combo box must touch nothing of itself after the callback: in the
// sanitizer build a read of the freed record ends the program, and inside
// dispatch no further callback list of the dying combo box may be called.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <X11/keysym.h>
#include <Xm/ComboBox.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace combotest;
using voktest::CallbackLog;
using voktest::Rect;

constexpr const char *kHelp = "helpCallback";
constexpr const char *kSorting = "sortingCallback";

// Each case calls Make, then the trigger, ExpectDestroyedAndSilent and Reset, in that order. The
// Widget from Make dangles once the destroyer has fired, so the checks go by the members below and
// take no widget of the combo box.
class CallOuts : public voktest::XTestCase {
public:
    // Destroys the combo box on the nth call (1 for the first) of one of its
    // callback lists.
    struct Destroyer {
        CallOuts *test = nullptr;
        // Counts from the moment Make adds the callback, so calls made while the list is popped up
        // for a case count too. The four items are added before that and do not count.
        int fire_at = 1;
        int calls = 0;
        static void Called(Widget w, XtPointer client, XtPointer) {
            auto *self = static_cast<Destroyer *>(client);
            // Tests for equality, so later calls of the same list pass through and the widget is
            // destroyed at most once from here.
            if (++self->calls != self->fire_at)
                return;
            // Make has the log record the list before it adds this callback, so the current call
            // is already logged. The size is therefore its number counted from 1: with two calls
            // logged, the destroying one is calls()[1].
            self->test->destroying_call_ = self->test->log.calls().size();
            XtDestroyWidget(w);
        }
    };
    // Counts rather than sets a flag, so that a destroy callback run twice shows as 2 and fails
    // the check for 1.
    static void Destroyed(Widget, XtPointer client, XtPointer) {
        ++*static_cast<int *>(client);
    }

    // A combo box with four items, the focus in its text field, every
    // callback list recorded, and list `destroy_in` destroying it.
    Widget Make(const Resources &resources, const char *destroy_in, int fire_at = 1) {
        Widget w = Create(board, resources);
        // The items go in before any callback is recorded or added. In a sorted box their own
        // sorting calls would otherwise use up the destroyer's count.
        AddItems(w, {"apple", "banana", "cherry", "damson"});
        // Survives the combo box. It takes the focus away in the delayed hide case, and after each
        // destroy it shows that traversal still works.
        other_ = XtVaCreateManagedWidget("other", xmTextFieldWidgetClass, board, XmNy, 260,
                                         nullptr);
        for (const char *list : {kSelection, kUnselection, kDefaultAction, kValueChanged,
                                 kModifyVerify, kMotionVerify, kActivate, kDropDown, kHelp,
                                 kSorting})
            log.Record(w, list, std::string(list) == kSelection || list == kDefaultAction
                                    ? CallbackLog::Kind::Selection
                                    : CallbackLog::Kind::Any);
        // Sets the call count back to 0 for each case, because one fixture object runs the whole
        // table. The callback gets the member's address, so the destroyer must stay in the fixture
        // and not become a local.
        destroyer_ = {this, fire_at, 0};
        XtAddCallback(w, const_cast<String>(destroy_in), Destroyer::Called, &destroyer_);
        XtAddCallback(w, XmNdestroyCallback, Destroyed, &destroyed_);
        ShowShell();
        FocusShell();
        XmProcessTraversal(Text(w), XmTRAVERSE_CURRENT);
        Pump();
        return w;
    }
    void ShowList(Widget w) {
        VokComboBoxHideList(w); // pops the list up
        Pump();
        ASSERT_TRUE(voktest::Mapped(Popup(w)));
    }

    // Runs a call from a timer, outside event dispatch.
    void FromTimer(std::function<void()> call) {
        // Kept in a member because the timer hands back only the fixture pointer, and the function
        // object must still exist when the timer fires inside Pump. One call can be pending at a
        // time; a second would replace it.
        timer_call_ = std::move(call);
        XtAppAddTimeOut(session().app(), 0, RunTimer, this);
        Pump();
    }
    static void RunTimer(XtPointer client, XtIntervalId *) {
        auto *self = static_cast<CallOuts *>(client);
        self->timer_call_();
    }

    // The item must be in view, since XmListPosToBounds returns False for one that is not and the
    // assertion then ends the helper before any click. Positions count from 1.
    void ClickItem(Widget w, int pos, bool twice = false) {
        Position x = 0, y = 0;
        Dimension width = 0, height = 0;
        ASSERT_TRUE(XmListPosToBounds(List(w), pos, &x, &y, &width, &height));
        Click(List(w), x + 5, y + height / 2);
        // The list is looked up in w again here, so the first click must leave the combo box
        // alive. The double click case meets this by destroying in the default action. There is no
        // Pump between the clicks, which keeps them close together in time.
        if (twice)
            Click(List(w), x + 5, y + height / 2);
        Pump();
    }

    // The list destroyed the combo box, which then called nothing more.
    void ExpectDestroyedAndSilent(const std::string &what, const char *destroy_in) {
        // Lets what is still pending run first, such as the delayed hide's work procedure, so that
        // any late callback is in the log before it is read.
        Pump();
        EXPECT_EQ(destroyed_, 1) << what;
        // Tells a trigger that never reached the wanted call from a wrong order of calls. With
        // fire_at 2, a single call fails here.
        ASSERT_GE(destroyer_.calls, destroyer_.fire_at) << what;
        const auto &calls = log.calls();
        ASSERT_GE(calls.size(), destroying_call_) << what;
        // Must come before the index below: with 0, subtracting 1 would wrap around to a huge
        // unsigned index.
        ASSERT_GT(destroying_call_, 0u) << what;
        EXPECT_EQ(calls[destroying_call_ - 1].list, destroy_in) << what;
        // Starts just past the destroying call. If it was number 2 of 3 logged calls, calls[1] is
        // the destroying one and calls[2] is reported. Calls before it are allowed, as some
        // triggers select an item first.
        for (std::size_t i = destroying_call_; i < calls.size(); ++i)
            ADD_FAILURE() << what << ": " << calls[i].list << " called after the destroy";
        // The application goes on: the other text field takes keys.
        XmProcessTraversal(other_, XmTRAVERSE_CURRENT);
        Pump();
    }
    // Leaves the combo box alone, since it is already destroyed by now. The other text field is
    // made anew by each Make, and the null test covers a reset with none made.
    void Reset() {
        if (other_)
            XtDestroyWidget(other_);
        other_ = nullptr;
        log.Clear();
        destroyed_ = 0;
        destroying_call_ = 0;
        Pump();
    }

    Widget other_ = nullptr;
    Destroyer destroyer_;
    int destroyed_ = 0;
    // The number, counted from 1, of the destroying call in the log as last cleared; 0 while the
    // destroyer has not fired.
    std::size_t destroying_call_ = 0;
    std::function<void()> timer_call_;
};

// Answers 1 to every comparison whatever the two texts are, and leaves the result of the other
// operations as it finds it.
void SortByText(Widget, XtPointer, XtPointer call) {
    auto *r = static_cast<VokComboBoxSortingCallbackStruct *>(call);
    if (r->operation == XmOP_COMPARE)
        r->result = 1;
}

// One row of a table: how the box is made, which call destroys it and what brings that call about.
// The trigger takes the base fixture because CallOutsTable is declared only further down; triggers
// that need its helpers cast down to it, which is valid as Run passes itself.
struct Case {
    const char *what;
    const char *destroy_in;
    Resources resources;
    bool shown;
    // Runs the trigger; inside dispatch through real input, outside from a
    // timer.
    std::function<void(CallOuts &, Widget)> trigger;
    // Last, so that rows which leave it out get 1.
    int fire_at = 1;
};

// Exposes the fixture's helpers to the table's triggers.
class CallOutsTable : public CallOuts {
public:
    using CallOuts::ClickItem;
    using CallOuts::FromTimer;
    void Key(KeySym sym, unsigned int modifiers = 0) {
        PressKey(sym, modifiers);
        Pump();
    }
    void Type(const std::string &text) {
        TypeText(text);
        Pump();
    }
    void Arrow(Widget w) {
        ClickArrow(w);
        Pump();
    }
    void Run(const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            // VOK_CALLOUT_CASE=text runs only the cases whose name holds it.
            const char *only = std::getenv("VOK_CALLOUT_CASE");
            // A plain substring test: "type-ahead" picks two rows of the dispatch table and none
            // of the other, whose test then passes with nothing run. An empty value matches every
            // row.
            if (only && !std::strstr(c.what, only))
                continue;
            Widget w = Make(c.resources, c.destroy_in, c.fire_at);
            if (c.shown)
                ShowList(w);
            // Drops what Make and ShowList caused, so the log holds the trigger's calls only. The
            // destroyer's own count is not cleared, which is why rows that hide a shown list use
            // 2: call 1 was the showing.
            log.Clear();
            c.trigger(*this, w);
            ExpectDestroyedAndSilent(c.what, c.destroy_in);
            Reset();
        }
    }
    Widget Other() { return other_; }
};

const Resources kEditable = {{XmNeditable, True}};
const Resources kReadOnly = {{XmNeditable, False}};
// For the cases that end with no item selected.
const Resources kReadOnlySingle = {{XmNeditable, False}, {XmNselectionPolicy, XmSINGLE_SELECT}};

// Outside dispatch Xt and Motif themselves go on to read and write the
// freed records after such a callback returns (the callback list's state in
// XtCallCallbacks, the list in XmListSelectPos, the text field after its
// callbacks).  Only the sanitizer build, whose quarantine leaves freed
// memory untouched for a while and which watches the combo box's own code,
// can run these cases without crashing in the toolkit.
TEST_F(CallOutsTable, OutsideDispatch) {
#ifndef VOK_TEST_LSAN
    // Returns from the test, so without the macro the table below is compiled but never run.
    GTEST_SKIP() << "the toolkit's own reads of freed records need the sanitizer's quarantine";
#endif
    MotifLosesMemory excused; // the refused insertion's copy in the text field
    (void)excused;
    std::vector<Case> cases = {
        // The commit of a notified selection while the list is shown.
        {"select with notify, list shown", kSelection, kEditable, true,
         [](CallOuts &t, Widget w) {
             static_cast<CallOutsTable &>(t).FromTimer(
                 [w] { VokComboBoxSelectPos(w, 2, True); });
         }},
        {"selected position of a box written for Motif's", kSelection,
         {{XmNcomboBoxType, XmDROP_DOWN_COMBO_BOX}}, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] { XtVaSetValues(w, XmNselectedPosition, 2, nullptr); });
         }},
        {"select with notify, static list", kSelection,
         {{XmNeditable, True}, {XmNstaticList, True}}, false,
         [](CallOuts &t, Widget w) {
             static_cast<CallOutsTable &>(t).FromTimer(
                 [w] { VokComboBoxSelectPos(w, 3, True); });
         }},
        {"select: the text change", kValueChanged, kEditable, true,
         [](CallOuts &t, Widget w) {
             // Without notification the text still changes, so this destroys the box in the value
             // change of a plain selection.
             static_cast<CallOutsTable &>(t).FromTimer(
                 [w] { VokComboBoxSelectPos(w, 2, False); });
         }},
        {"select item with notify, read-only", kValueChanged, kReadOnly, false,
         [](CallOuts &t, Widget w) {
             static_cast<CallOutsTable &>(t).FromTimer([w] {
                 XmString item = XmStringCreateLocalized(const_cast<char *>("cherry"));
                 VokComboBoxSelectItem(w, item, True);
                 // The string is the caller's own and not part of the combo box, so it is freed
                 // here even though the box went during the call above.
                 XmStringFree(item);
             });
         }},
        {"clear the item selection", kUnselection, kReadOnlySingle, false,
         [](CallOuts &t, Widget w) {
             VokComboBoxSelectPos(w, 1, False);
             t.FromTimer([w] { VokComboBoxClearItemSelection(w); });
         }},
        {"clear the item selection: the text change", kValueChanged, kReadOnlySingle, false,
         [](CallOuts &t, Widget w) {
             // This selection changes the text too and is value change 1, made outside the timer
             // with the box surviving it. Clearing the selection then makes number 2, which
             // destroys.
             VokComboBoxSelectPos(w, 1, False);
             t.FromTimer([w] { VokComboBoxClearItemSelection(w); });
         },
         2},
        {"delete the selected item, read-only", kValueChanged, kReadOnly, false,
         [](CallOuts &t, Widget w) {
             VokComboBoxSelectPos(w, 2, False);
             t.FromTimer([w] { VokComboBoxDeleteItemsPos(w, 2, 2); });
         },
         2},
        {"list's default action", kDefaultAction, kEditable, true,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] {
                 // The list's callbacks are called directly, because a real double click would run
                 // inside dispatch. Only the reason is filled in: the event and item are null and
                 // the position is 0.
                 XmListCallbackStruct record{};
                 record.reason = XmCR_DEFAULT_ACTION;
                 XtCallCallbacks(List(w), XmNdefaultActionCallback, &record);
             });
         }},
        {"list's default action: its commit", kSelection, kEditable, true,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] {
                 XmListCallbackStruct record{};
                 record.reason = XmCR_DEFAULT_ACTION;
                 XtCallCallbacks(List(w), XmNdefaultActionCallback, &record);
             });
         }},
        {"show the list", kDropDown, kEditable, false,
         [](CallOuts &t, Widget w) {
             static_cast<CallOutsTable &>(t).FromTimer([w] { VokComboBoxHideList(w); });
         }},
        // The delayed hide runs as a work procedure, outside dispatch.
        {"the delayed hide after a focus loss", kDropDown, kEditable, true,
         [](CallOuts &t, Widget) {
             auto &table = static_cast<CallOutsTable &>(t);
             // Only moves the focus. The hide follows in the Pump that starts
             // ExpectDestroyedAndSilent, and is drop-down call 2 after ShowList's showing.
             XmProcessTraversal(table.Other(), XmTRAVERSE_CURRENT);
         },
         2},
        {"set the string", kValueChanged, kEditable, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] { VokComboBoxSetString(w, const_cast<char *>("banana")); });
         }},
        {"insert into a read-only box", kValueChanged, kReadOnly, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] { VokComboBoxInsert(w, 0, const_cast<char *>("damson")); });
         }},
        {"sorted insertion, first comparison", kSorting,
         {{XmNeditable, True}, {XmNsorted, True}}, false,
         [](CallOuts &t, Widget w) {
             // Added after the destroyer, so it comes later in the same list. The count of 2 lets
             // one sorting call pass before the comparison that destroys.
             XtAddCallback(w, XmNsortingCallback, SortByText, nullptr);
             t.FromTimer([w] {
                 XmString item = XmStringCreateLocalized(const_cast<char *>("blueberry"));
                 VokComboBoxAddItem(w, item, 0);
                 XmStringFree(item);
             });
         },
         2},
        {"sorted insertion, the end", kSorting, {{XmNeditable, True}, {XmNsorted, True}}, false,
         [](CallOuts &t, Widget w) {
             // No comparison callback is added here, so results stay as the combo box set them.
             // The destroyer lets three sorting calls pass and acts on the fourth.
             t.FromTimer([w] {
                 XmString item = XmStringCreateLocalized(const_cast<char *>("blueberry"));
                 VokComboBoxAddItem(w, item, 0);
                 XmStringFree(item);
             });
         },
         4},
        // Motif's functions on a box written for them.
        {"Motif's sorted insertion, first comparison", kSorting,
         {{XmNeditable, True}, {XmNsorted, True}}, false,
         [](CallOuts &t, Widget w) {
             XtAddCallback(w, XmNsortingCallback, SortByText, nullptr);
             t.FromTimer([w] {
                 XmString item = XmStringCreateLocalized(const_cast<char *>("blueberry"));
                 XmComboBoxAddItem(w, item, 0, False);
                 XmStringFree(item);
             });
         },
         2},
    };
    Run(cases);
}

TEST_F(CallOutsTable, InsideDispatch) {
    MotifLosesMemory excused; // typed text that a verification refused
    (void)excused;
    // The helpers send the input and pump it, so the box may be gone when they return and no
    // trigger touches it afterwards. In the type-ahead rows "c" and then "ch" both fit "cherry" of
    // the four items; the first letter makes call 1 and the second call 2, which destroys.
    std::vector<Case> cases = {
        {"Down key", kSelection, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Down); }},
        {"Down key: the text change", kValueChanged, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Down); }},
        {"click on an item", kSelection, kEditable, true,
         [](CallOuts &t, Widget w) { static_cast<CallOutsTable &>(t).ClickItem(w, 2); }},
        {"click on an item: the text change", kValueChanged, kEditable, true,
         [](CallOuts &t, Widget w) { static_cast<CallOutsTable &>(t).ClickItem(w, 2); }},
        {"click on an item, static list", kSelection,
         {{XmNeditable, True}, {XmNstaticList, True}}, false,
         [](CallOuts &t, Widget w) { static_cast<CallOutsTable &>(t).ClickItem(w, 3); }},
        {"double click on an item", kDefaultAction,
         {{XmNeditable, True}, {XmNstaticList, True}}, false,
         [](CallOuts &t, Widget w) { static_cast<CallOutsTable &>(t).ClickItem(w, 2, true); }},
        {"Return in the list's box", kSelection, kEditable, true,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Return); }},
        {"Return in a box written for Motif's", kSelection,
         {{XmNcomboBoxType, XmDROP_DOWN_COMBO_BOX}}, true,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Return); }},
        {"Return: activate", kActivate, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Return); }},
        {"Delete wipes out", kUnselection, kReadOnlySingle, false,
         [](CallOuts &t, Widget w) {
             // Gives Delete an item to wipe out. Passing False asks for no notification, so the
             // unselection that destroys comes from the key.
             VokComboBoxSelectPos(w, 1, False);
             static_cast<CallOutsTable &>(t).Key(XK_Delete);
         }},
        {"a letter in a read-only box", kSelection, kReadOnly, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Type("c"); }},
        {"a letter in a read-only box: the text change", kValueChanged, kReadOnly, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Type("c"); }},
        {"type-ahead's second letter", kSelection,
         {{XmNeditable, False}, {XmNtypeAheadInterval, 600000}}, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Type("ch"); }, 2},
        {"type-ahead's second letter: the text change", kValueChanged,
         {{XmNeditable, False}, {XmNtypeAheadInterval, 600000}}, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Type("ch"); }, 2},
        {"typing: verification", kModifyVerify, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Type("b"); }},
        {"typing: the text change", kValueChanged, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Type("b"); }},
        {"typing: the cursor moves", kMotionVerify, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Type("b"); }},
        {"arrow click shows", kDropDown, kEditable, false,
         [](CallOuts &t, Widget w) { static_cast<CallOutsTable &>(t).Arrow(w); }},
        {"Escape hides", kDropDown, kEditable, true,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Escape); },
         2},
        {"Alt+Down shows", kDropDown, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Down, Mod1Mask); }},
        {"F1 asks for help", kHelp, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_F1); }},
    };
    Run(cases);
}

} // namespace
