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

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace combotest;
using voktest::CallbackLog;
using voktest::Rect;

constexpr const char *kHelp = "helpCallback";
constexpr const char *kSorting = "sortingCallback";

class CallOuts : public voktest::XTestCase {
public:
    // Destroys the combo box on the nth call (1 for the first, counted from
    // the end of Doomed) of one of its callback lists, or of one of the text
    // field's lists, and then runs `after` on the dying box.
    struct Destroyer {
        CallOuts *test = nullptr;
        Widget box = nullptr;
        int fire_at = 1;
        int calls = 0;
        std::function<void(Widget)> after;
        bool armed = false; // counting, from the end of Doomed
        static void Called(Widget, XtPointer client, XtPointer) {
            auto *self = static_cast<Destroyer *>(client);
            if (!self->armed || ++self->calls != self->fire_at)
                return;
            self->test->destroying_call_ = self->test->log.calls().size();
            XtDestroyWidget(self->box);
            if (self->after)
                self->after(self->box);
        }
    };
    // Counts rather than sets a flag, so that a destroy callback run twice shows as 2 and fails
    // the check for 1.
    static void Destroyed(Widget, XtPointer client, XtPointer) {
        ++*static_cast<int *>(client);
    }

    // A combo box with four items, the focus in its text field, every
    // callback list recorded, and list `destroy_in` destroying it: one of
    // the combo box's, or with `on` one of the child's that `on` finds (the
    // text field, the drop-down list's shell), where an application
    // registers its own callbacks on the child.
    Widget Doomed(const Resources &resources, const char *destroy_in, int fire_at = 1,
                  Widget (*on)(Widget) = nullptr, std::function<void(Widget)> after = {}) {
        Widget w = MakeBox(resources);
        Widget in = on ? on(w) : w;
        if (on)
            log.Record(in, destroy_in,
                       XtIsShell(in) ? CallbackLog::Kind::Plain : CallbackLog::Kind::Any);
        destroyer_ = {this, w, fire_at, 0, std::move(after)};
        destroying_widget_ = in;
        XtAddCallback(in, const_cast<String>(destroy_in), Destroyer::Called, &destroyer_);
        XtAddCallback(w, XmNdestroyCallback, Destroyed, &destroyed_);
        Focus(w);
        destroyer_.armed = true;
        return w;
    }
    // The box of Doomed, every list of its own recorded, and the other text
    // field beside it.
    Widget MakeBox(const Resources &resources) {
        Widget w = Create(board, resources);
        AddItems(w, {"apple", "banana", "cherry", "damson"});
        other_ = XtVaCreateManagedWidget("other", xmTextFieldWidgetClass, board, XmNy, 260,
                                         nullptr);
        RecordLists(log, w,
                    {kSelection, kUnselection, kDefaultAction, kValueChanged, kModifyVerify,
                     kMotionVerify, kActivate, kDropDown, kHelp, kSorting});
        return w;
    }
    void Focus(Widget w) {
        ShowShell();
        FocusShell();
        XmProcessTraversal(Text(w), XmTRAVERSE_CURRENT);
        Pump();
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
        Pump();
        EXPECT_EQ(destroyed_, 1) << what;
        ASSERT_GE(destroyer_.calls, destroyer_.fire_at) << what;
        const auto &calls = log.calls();
        ASSERT_GE(calls.size(), destroying_call_) << what;
        ASSERT_GT(destroying_call_, 0u) << what;
        EXPECT_EQ(calls[destroying_call_ - 1].list, destroy_in) << what;
        EXPECT_EQ(calls[destroying_call_ - 1].widget, destroying_widget_) << what;
        for (std::size_t i = destroying_call_; i < calls.size(); ++i)
            ADD_FAILURE() << what << ": " << calls[i].list << " called after the destroy";
        EXPECT_EQ(TakeWarnings(), std::vector<std::string>{}) << what;
        // The application goes on: the other text field takes keys.
        XmProcessTraversal(other_, XmTRAVERSE_CURRENT);
        Pump();
    }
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
    Widget destroying_widget_ = nullptr;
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

struct Case {
    const char *what;
    const char *destroy_in;
    Resources resources;
    bool shown;
    // Runs the trigger; inside dispatch through real input, outside from a
    // timer.
    std::function<void(CallOuts &, Widget)> trigger;
    int fire_at = 1;
    // The child whose list destroy_in is (Text, Popup); null: the box's.
    Widget (*on)(Widget) = nullptr;
    // Runs on the dying box inside the destroying callback, right after
    // the destroy.
    std::function<void(Widget)> after = {};
    // The toolkit's requests after its own callback destroyed the widget
    // outside dispatch: errors that start with this are taken.  Motif's
    // XmTextFieldSetString draws on (BadDrawable); XtPopup configures and
    // maps the shell (BadWindow).
    const char *toolkit_errors_after = nullptr;
};

// Exposes the fixture's helpers to the table's triggers.
class CallOutsTable : public CallOuts {
public:
    using CallOuts::ClickItem;
    using CallOuts::FromTimer;
    using XTestCase::Pump;
    const CallbackLog &Log() const { return log; }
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
            if (only && !std::strstr(c.what, only))
                continue;
            Widget w = Doomed(c.resources, c.destroy_in, c.fire_at, c.on, c.after);
            if (c.shown) {
                EXPECT_TRUE(PopUp(w));
            }
            log.Clear();
            c.trigger(*this, w);
            ExpectDestroyedAndSilent(c.what, c.destroy_in);
            if (c.toolkit_errors_after) {
                for (const std::string &error : TakeXErrors())
                    EXPECT_EQ(error.rfind(c.toolkit_errors_after, 0), 0u) << error;
            }
            Reset();
        }
    }
    Widget Other() { return other_; }

    // Runs a call inside event dispatch: from the activate callback of the
    // other text field, on a real Return there.
    void FromEvent(std::function<void()> call) {
        event_call_ = std::move(call);
        XtAddCallback(other_, XmNactivateCallback, RunEvent, this);
        XmProcessTraversal(other_, XmTRAVERSE_CURRENT);
        Pump();
        Key(XK_Return);
    }
    static void RunEvent(Widget other, XtPointer client, XtPointer) {
        auto *self = static_cast<CallOutsTable *>(client);
        XtRemoveCallback(other, XmNactivateCallback, RunEvent, client);
        self->event_call_();
    }
    std::function<void()> event_call_;
};

// The texts of the list's items, in order.
std::vector<std::string> ItemTexts(Widget w) {
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(List(w), XmNitems, &items, XmNitemCount, &count, nullptr);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        char *text = nullptr;
        XmStringGetLtoR(items[i], const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &text);
        out.push_back(text ? text : "");
        XtFree(text);
    }
    return out;
}

// An `after` for the dying box: the combo box changes its text no more.
// (Typed text is another matter: the text field itself goes on applying a
// key that a callback destroyed the box in.)
void WatchText(Widget w) {
    XtAddCallback(
        Text(w), XmNvalueChangedCallback,
        [](Widget, XtPointer, XtPointer) { ADD_FAILURE() << "the dying box changed its text"; },
        nullptr);
}

// A compound string of text for the length of one call.
template <typename Call>
void WithString(const char *text, Call &&call) {
    XmString item = XmStringCreateLocalized(const_cast<char *>(text));
    std::forward<Call>(call)(item);
    XmStringFree(item);
}

// The arrow's arm or activate callbacks as the arrow calls them, without
// an event.
void CallArrow(Widget w, const char *list, int reason) {
    XmArrowButtonCallbackStruct record{};
    record.reason = reason;
    record.click_count = 1;
    XtCallCallbacks(VokComboBoxGetArrowWidget(w), const_cast<String>(list), &record);
}

const Resources kEditable = {{XmNeditable, True}};
// A box written for Motif's combo box.
const Resources kMotifEditable = {{XmNcomboBoxType, XmDROP_DOWN_COMBO_BOX}};
const Resources kSorted = {{XmNeditable, True}, {XmNsorted, True}};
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
             static_cast<CallOutsTable &>(t).FromTimer(
                 [w] { VokComboBoxSelectPos(w, 2, False); });
         }},
        {"select item with notify, read-only", kValueChanged, kReadOnly, false,
         [](CallOuts &t, Widget w) {
             static_cast<CallOutsTable &>(t).FromTimer([w] {
                 XmString item = XmStringCreateLocalized(const_cast<char *>("cherry"));
                 VokComboBoxSelectItem(w, item, True);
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
        {"made insensitive: the text field's losing-focus callback", XmNlosingFocusCallback,
         kEditable, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] { XtVaSetValues(w, XmNsensitive, False, nullptr); });
         },
         1, Text},
        // The application's own callbacks on the drop-down list's shell run
        // inside its popping up and down.
        {"show the list: the shell's popup callback", XtNpopupCallback, kEditable, false,
         [](CallOuts &t, Widget w) { t.FromTimer([w] { VokComboBoxHideList(w); }); }, 1, Popup,
         {}, "BadWindow"},
        {"hide the list: the shell's popdown callback", XtNpopdownCallback, kEditable, true,
         [](CallOuts &t, Widget w) { t.FromTimer([w] { VokComboBoxShowList(w); }); }, 1, Popup},
        // The delayed hide runs as a work procedure, outside dispatch.
        {"the delayed hide after a focus loss", kDropDown, kEditable, true,
         [](CallOuts &t, Widget) {
             auto &table = static_cast<CallOutsTable &>(t);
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
             XtAddCallback(w, XmNsortingCallback, SortByText, nullptr);
             t.FromTimer([w] {
                 XmString item = XmStringCreateLocalized(const_cast<char *>("blueberry"));
                 VokComboBoxAddItem(w, item, 0);
                 XmStringFree(item);
             });
         },
         2},
        // Four items: INIT, three comparisons, DONE.
        {"sorted insertion, the start", kSorting, kSorted, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer(
                 [w] { WithString("blueberry", [w](XmString s) { VokComboBoxAddItem(w, s, 0); }); });
         },
         1},
        {"sorted insertion, the last comparison", kSorting, kSorted, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] {
                 XmString item = XmStringCreateLocalized(const_cast<char *>("blueberry"));
                 VokComboBoxAddItem(w, item, 0);
                 XmStringFree(item);
             });
         },
         4},
        {"sorted insertion, the end", kSorting, kSorted, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer(
                 [w] { WithString("blueberry", [w](XmString s) { VokComboBoxAddItem(w, s, 0); }); });
         },
         5},
        {"Motif's sorted insertion, the end", kSorting, kSorted, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] {
                 WithString("blueberry", [w](XmString s) { XmComboBoxAddItem(w, s, 0, False); });
             });
         },
         5},
        // Boxes written for Motif's: the text changes of the program's
        // selections, and a second argument after the first one's.
        {"selected position: the text change", kValueChanged, kMotifEditable, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] { XtVaSetValues(w, XmNselectedPosition, 2, nullptr); });
         }},
        {"Motif's delete of the selected item: the text change", kValueChanged, kMotifEditable,
         false,
         [](CallOuts &t, Widget w) {
             XtVaSetValues(w, XmNselectedPosition, 1, nullptr); // the first text change
             t.FromTimer([w] { XmComboBoxDeletePos(w, 2); });
         },
         2},
        {"Motif's select item: the text change", kValueChanged, kMotifEditable, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer(
                 [w] { WithString("cherry", [w](XmString s) { XmComboBoxSelectItem(w, s); }); });
         }},
        {"Motif's set item: the text change", kValueChanged, kMotifEditable, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer(
                 [w] { WithString("cherry", [w](XmString s) { XmComboBoxSetItem(w, s); }); });
         }},
        {"two Motif arguments, the first one's text change", kValueChanged, kMotifEditable, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] {
                 WithString("cherry", [w](XmString s) {
                     XtVaSetValues(w, XmNselectedPosition, 1, XmNselectedItem, s, nullptr);
                 });
             });
         }},
        // The application's own callbacks on the text field run inside the
        // combo box's text changes.
        {"set the string: the text field's callback", kValueChanged, kEditable, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer([w] { VokComboBoxSetString(w, const_cast<char *>("banana")); });
         },
         1, Text, {}, "BadDrawable"},
        {"select: the text field's callback", kValueChanged, kReadOnly, false,
         [](CallOuts &t, Widget w) { t.FromTimer([w] { VokComboBoxSelectPos(w, 2, False); }); },
         1, Text},
        {"Motif's select item: the text field's callback", kValueChanged, kMotifEditable, false,
         [](CallOuts &t, Widget w) {
             t.FromTimer(
                 [w] { WithString("cherry", [w](XmString s) { XmComboBoxSelectItem(w, s); }); });
         },
         1, Text, {}, "BadDrawable"},
        // The arrow takes the focus into the text field, whose focus
        // callbacks are the application's.
        {"arrow armed: a focus callback", XmNfocusCallback, kEditable, false,
         [](CallOuts &t, Widget w) {
             auto &table = static_cast<CallOutsTable &>(t);
             XmProcessTraversal(table.Other(), XmTRAVERSE_CURRENT);
             table.Pump();
             t.FromTimer([w] { CallArrow(w, XmNarmCallback, XmCR_ARM); });
         },
         1, Text},
        {"arrow activated: a focus callback", XmNfocusCallback, kEditable, false,
         [](CallOuts &t, Widget w) {
             auto &table = static_cast<CallOutsTable &>(t);
             XmProcessTraversal(table.Other(), XmTRAVERSE_CURRENT);
             table.Pump();
             t.FromTimer([w] { CallArrow(w, XmNactivateCallback, XmCR_ACTIVATE); });
         },
         1, Text},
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
        {"Escape hides: the shell's popdown callback", XtNpopdownCallback, kEditable, true,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Escape); }, 1, Popup},
        {"Alt+Down shows", kDropDown, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Down, Mod1Mask); }},
        {"F1 asks for help", kHelp, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_F1); }},
        // The text field that has the focus loses it as the box is made
        // insensitive.
        {"made insensitive by a callback: the text field's losing-focus callback",
         XmNlosingFocusCallback, kEditable, true,
         [](CallOuts &t, Widget w) {
             XtAddCallback(
                 w, XmNhelpCallback,
                 [](Widget box, XtPointer, XtPointer) { XtSetSensitive(box, False); }, nullptr);
             static_cast<CallOutsTable &>(t).Key(XK_F1);
         },
         1, Text},
        {"Return in a box written for Motif's: the hide", kDropDown, kMotifEditable, true,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Return); }, 2},
        {"arrow click: a focus callback", XmNfocusCallback, kEditable, false,
         [](CallOuts &t, Widget w) {
             auto &table = static_cast<CallOutsTable &>(t);
             XmProcessTraversal(table.Other(), XmTRAVERSE_CURRENT);
             table.Pump();
             table.Arrow(w);
         },
         1, Text},
        // The application's own callback on the text field runs inside the
        // combo box's text change.
        {"Down key: the text field's callback", kValueChanged, kEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Down); }, 1, Text},
        {"a letter in a read-only box: the text field's callback", kValueChanged, kReadOnly,
         false, [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Type("c"); }, 1, Text},
        {"click on an item: the text field's callback", kValueChanged, kEditable, true,
         [](CallOuts &t, Widget w) { static_cast<CallOutsTable &>(t).ClickItem(w, 2); }, 1,
         Text},
        {"two Motif arguments, the first one's text change", kValueChanged, kMotifEditable, false,
         [](CallOuts &t, Widget w) {
             static_cast<CallOutsTable &>(t).FromEvent([w] {
                 WithString("cherry", [w](XmString s) {
                     XtVaSetValues(w, XmNselectedPosition, 1, XmNselectedItem, s, nullptr);
                 });
             });
         },
         1, nullptr, WatchText},
        {"selected position: the text change", kValueChanged, kMotifEditable, false,
         [](CallOuts &t, Widget w) {
             static_cast<CallOutsTable &>(t).FromEvent(
                 [w] { XtVaSetValues(w, XmNselectedPosition, 2, nullptr); });
         }},
        // A second action of the same key on the dying box.
        {"a second action after the destroy", kSelection, kEditable, false,
         [](CallOuts &t, Widget w) {
             XtOverrideTranslations(
                 Text(w), XtParseTranslationTable(
                              "<Key>F5: ComboBox-Manager(down) ComboBox-Manager(down)"));
             static_cast<CallOutsTable &>(t).Key(XK_F5);
         },
         1, nullptr, WatchText},
        // Motif's five functions on the dying box are refused quietly:
        // neither libXm's nor the combo box's code runs.
        {"Motif's functions on the dying box", kSelection, kMotifEditable, false,
         [](CallOuts &t, Widget) { static_cast<CallOutsTable &>(t).Key(XK_Down); }, 1, nullptr,
         [](Widget w) {
             const std::vector<std::string> items = ItemTexts(w);
             const std::string text = TextOf(w);
             WithString("damson", [w](XmString s) {
                 XmComboBoxAddItem(w, s, 0, False);
                 XmComboBoxSelectItem(w, s);
                 XmComboBoxSetItem(w, s);
             });
             XmComboBoxDeletePos(w, 1);
             XmListSelectPos(List(w), 2, False);
             XmComboBoxUpdate(w);
             EXPECT_EQ(ItemTexts(w), items);
             EXPECT_EQ(TextOf(w), text);
         }},
    };
    Run(cases);
}

// Whether the list holds the string itself (not an equal one).
bool Holds(Widget w, XmString item) {
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(List(w), XmNitems, &items, XmNitemCount, &count, nullptr);
    return std::find(items, items + count, item) != items + count;
}

// Application callbacks that change the list: afterwards the combo box
// reads the list again, so that every selection it reports is the item
// selected then, at its position, and every item it hands to a sorting
// callback is one the list holds at that moment.
struct EditCase {
    const char *what;
    Resources resources;
    const char *edit_in; // the callback list whose call edits the list
    int fire_at;         // that call, 1 for the first
    bool on_text;        // edit_in is a list of the text field
    std::function<void(Widget)> edit;
    std::function<void(CallOutsTable &, Widget)> trigger;
    std::function<void(CallOutsTable &, Widget)> check;
};

class ListEdits : public CallOutsTable {
public:
    struct Editor {
        Widget box = nullptr;
        int fire_at = 1;
        int calls = 0;
        std::function<void(Widget)> edit;
        bool armed = false;
        static void Called(Widget, XtPointer client, XtPointer) {
            auto *self = static_cast<Editor *>(client);
            if (self->armed && ++self->calls == self->fire_at)
                self->edit(self->box);
        }
    };

    // selectionCallback: the item reported is the one selected, at the
    // position the box gives for it.
    static void Reported(Widget w, XtPointer client, XtPointer call) {
        auto *self = static_cast<ListEdits *>(client);
        auto *record = static_cast<VokComboBoxSelectionCallbackStruct *>(call);
        const int pos = VokComboBoxGetSelectedPos(w);
        int position = -99;
        XtVaGetValues(w, XmNselectedPosition, &position, nullptr);
        if (pos == 0 || record->value != Item(w, pos) || record->index != position) {
            ADD_FAILURE() << "selectionCallback reports position " << record->index << " with "
                          << pos << " selected";
            self->reports.push_back("(not the selection)");
            return;
        }
        self->reports.push_back(ItemTexts(w)[static_cast<std::size_t>(pos - 1)]);
    }
    static void Unselected(Widget w, XtPointer, XtPointer) {
        EXPECT_EQ(VokComboBoxGetSelectedPos(w), 0) << "unselectionCallback with a selection";
    }
    // sortingCallback, before the editor: compares texts, and checks that
    // each item it is given is the new one or a string the list holds.
    static void Sort(Widget w, XtPointer client, XtPointer call) {
        auto *self = static_cast<ListEdits *>(client);
        auto *record = static_cast<VokComboBoxSortingCallbackStruct *>(call);
        self->sort_ops.push_back(record->operation);
        if (record->operation == XmOP_INIT) {
            self->inserted = record->item;
            return;
        }
        if (record->item != self->inserted && !Holds(w, record->item)) {
            ADD_FAILURE() << "sortingCallback (operation " << record->operation
                          << ") given a string the list does not hold";
            return;
        }
        if (record->operation != XmOP_COMPARE)
            return;
        char *a = nullptr, *b = nullptr;
        XmStringGetLtoR(self->inserted, const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &a);
        XmStringGetLtoR(record->item, const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &b);
        record->result = std::strcmp(a ? a : "", b ? b : "");
        XtFree(a);
        XtFree(b);
    }

    void Run(const std::vector<EditCase> &cases) {
        for (const EditCase &c : cases) {
            SCOPED_TRACE(c.what);
            const char *only = std::getenv("VOK_CALLOUT_CASE");
            if (only && !std::strstr(c.what, only))
                continue;
            Widget w = MakeBox(c.resources);
            XtAddCallback(w, XmNselectionCallback, Reported, this);
            XtAddCallback(w, XmNunselectionCallback, Unselected, this);
            XtAddCallback(w, XmNsortingCallback, Sort, this);
            editor_ = {w, c.fire_at, 0, c.edit};
            XtAddCallback(c.on_text ? Text(w) : w, const_cast<String>(c.edit_in), Editor::Called,
                          &editor_);
            Focus(w);
            editor_.armed = true;
            log.Clear();
            reports.clear();
            sort_ops.clear();
            c.trigger(*this, w);
            Pump();
            EXPECT_EQ(editor_.calls >= c.fire_at, true) << "the list was never edited";
            c.check(*this, w);
            EXPECT_EQ(TakeWarnings(), std::vector<std::string>{});
            XtDestroyWidget(w);
            Reset();
        }
    }

    std::vector<std::string> reports; // the items selectionCallback reported
    std::vector<int> sort_ops;
    XmString inserted = nullptr;

private:
    Editor editor_;
};

using Texts = std::vector<std::string>;
using Ops = std::vector<int>;

void DeleteAll(Widget w) { VokComboBoxDeleteAllItems(w); }

TEST_F(ListEdits, CallbacksThatEditTheList) {
    MotifLosesMemory excused; // typed text that a verification refused
    (void)excused;
    std::vector<EditCase> cases = {
        // A program's selection in a box written for Motif's is reported
        // after the text change.
        {"selected position: the text change empties the list", kMotifEditable, kValueChanged, 1,
         false, DeleteAll,
         [](CallOutsTable &, Widget w) { XtVaSetValues(w, XmNselectedPosition, 2, nullptr); },
         [](CallOutsTable &t, Widget w) {
             EXPECT_EQ(ItemTexts(w), Texts{});
             EXPECT_EQ(static_cast<ListEdits &>(t).reports, Texts{});
             EXPECT_EQ(TextOf(w), "cherry");
         }},
        {"selected position: the text change deletes an item before it", kMotifEditable,
         kValueChanged, 1, false, [](Widget w) { VokComboBoxDeletePos(w, 1); },
         [](CallOutsTable &, Widget w) { XtVaSetValues(w, XmNselectedPosition, 2, nullptr); },
         [](CallOutsTable &t, Widget w) {
             EXPECT_EQ(ItemTexts(w), (Texts{"banana", "cherry", "damson"}));
             EXPECT_EQ(static_cast<ListEdits &>(t).reports, Texts{"cherry"});
         }},
        {"Motif's delete of the selected item: the text change empties the list",
         kMotifEditable, kValueChanged, 2, false, DeleteAll,
         [](CallOutsTable &, Widget w) {
             XtVaSetValues(w, XmNselectedPosition, 1, nullptr); // banana, the first change
             XmComboBoxDeletePos(w, 2);
         },
         [](CallOutsTable &t, Widget w) {
             EXPECT_EQ(ItemTexts(w), Texts{});
             EXPECT_EQ(static_cast<ListEdits &>(t).reports, Texts{"banana"});
         }},
        {"Motif's set item: the text change empties the list", kMotifEditable, kValueChanged, 1,
         false, DeleteAll,
         [](CallOutsTable &, Widget w) {
             WithString("damson", [w](XmString s) { XmComboBoxSetItem(w, s); });
         },
         [](CallOutsTable &, Widget w) {
             EXPECT_EQ(ItemTexts(w), Texts{});
             EXPECT_EQ(TextOf(w), "damson");
         }},
        {"Motif's set item: the text change deletes an item before it",
         {{XmNcomboBoxType, XmDROP_DOWN_COMBO_BOX}, {XmNvisibleItemCount, 1}}, kValueChanged, 1,
         false, [](Widget w) { VokComboBoxDeletePos(w, 1); },
         [](CallOutsTable &, Widget w) {
             WithString("cherry", [w](XmString s) { XmComboBoxSetItem(w, s); });
         },
         [](CallOutsTable &, Widget w) {
             EXPECT_EQ(ItemTexts(w), (Texts{"banana", "cherry", "damson"}));
             EXPECT_EQ(TextOf(w), "cherry");
             EXPECT_EQ(Top(w), 2) << "cherry, the item set, first visible";
         }},
        // Sorted insertion asks the application between its readings of
        // the list.
        {"sorted insertion: INIT empties the list", kSorted, kSorting, 1, false, DeleteAll,
         [](CallOutsTable &, Widget w) {
             WithString("blueberry", [w](XmString s) { VokComboBoxAddItem(w, s, 0); });
         },
         [](CallOutsTable &t, Widget w) {
             EXPECT_EQ(ItemTexts(w), Texts{"blueberry"});
             EXPECT_EQ(static_cast<ListEdits &>(t).sort_ops, (Ops{XmOP_INIT, XmOP_DONE}));
         }},
        {"Motif's sorted insertion: INIT empties the list", kSorted, kSorting, 1, false,
         DeleteAll,
         [](CallOutsTable &, Widget w) {
             WithString("blueberry", [w](XmString s) { XmComboBoxAddItem(w, s, 0, False); });
         },
         [](CallOutsTable &t, Widget w) {
             EXPECT_EQ(ItemTexts(w), Texts{"blueberry"});
             EXPECT_EQ(static_cast<ListEdits &>(t).sort_ops, (Ops{XmOP_INIT, XmOP_DONE}));
         }},
        {"sorted insertion: INIT fills the list anew", kSorted, kSorting, 1, false,
         [](Widget w) {
             VokComboBoxDeleteAllItems(w);
             AddItems(w, {"apricot", "cherry", "fig"});
         },
         [](CallOutsTable &, Widget w) {
             WithString("blueberry", [w](XmString s) { VokComboBoxAddItem(w, s, 0); });
         },
         [](CallOutsTable &, Widget w) {
             EXPECT_EQ(ItemTexts(w), (Texts{"apricot", "blueberry", "cherry", "fig"}));
         }},
        {"sorted insertion: a comparison deletes items", kSorted, kSorting, 2, false,
         [](Widget w) { XmListDeleteItemsPos(List(w), 3, 1); },
         [](CallOutsTable &, Widget w) {
             WithString("blueberry", [w](XmString s) { VokComboBoxAddItem(w, s, 0); });
         },
         [](CallOutsTable &t, Widget w) {
             // Where the search had got to: after banana, so behind damson.
             EXPECT_EQ(ItemTexts(w), (Texts{"damson", "blueberry"}));
             const Ops &ops = static_cast<ListEdits &>(t).sort_ops;
             ASSERT_GE(ops.size(), 2u);
             EXPECT_EQ(ops.front(), XmOP_INIT);
             EXPECT_EQ(ops.back(), XmOP_DONE);
         }},
        // A program's selection with notification is shown after the
        // callbacks, where the list has the item then.
        {"select with notify: the selection callback deletes an item before it",
         {{XmNeditable, True}, {XmNstaticList, True}}, kSelection, 1, false,
         [](Widget w) { VokComboBoxDeletePos(w, 1); },
         [](CallOutsTable &, Widget w) { VokComboBoxSelectPos(w, 3, True); },
         [](CallOutsTable &t, Widget w) {
             EXPECT_EQ(ItemTexts(w), (Texts{"banana", "cherry", "damson"}));
             EXPECT_EQ(static_cast<ListEdits &>(t).reports, Texts{"cherry"});
             EXPECT_EQ(TextOf(w), "cherry");
             EXPECT_EQ(Selected(w), std::vector<int>{2});
         }},
        // The application's own callback on the text field.
        {"Down key: the text field's callback empties the list", kEditable, kValueChanged, 1,
         true, DeleteAll,
         [](CallOutsTable &t, Widget) { t.Key(XK_Down); },
         [](CallOutsTable &t, Widget w) {
             EXPECT_EQ(ItemTexts(w), Texts{});
             EXPECT_EQ(static_cast<ListEdits &>(t).reports, Texts{});
             EXPECT_EQ(t.Log().Of(kUnselection).size(), 1u);
         }},
        {"a letter in a read-only box: the text change deletes an item before it", kReadOnly,
         kValueChanged, 1, false, [](Widget w) { VokComboBoxDeletePos(w, 1); },
         [](CallOutsTable &t, Widget) { t.Type("c"); },
         [](CallOutsTable &t, Widget w) {
             EXPECT_EQ(ItemTexts(w), (Texts{"banana", "cherry", "damson"}));
             EXPECT_EQ(static_cast<ListEdits &>(t).reports, Texts{"cherry"});
             EXPECT_EQ(TextOf(w), "cherry");
         }},
    };
    Run(cases);
}

// Creation shows the item a box written for Motif's was given, and reports
// nothing: its selectionCallback, given at creation, is first called for a
// later selection.
TEST_F(CallOutsTable, CreationCallsNoSelectionCallback) {
    struct Count {
        static void Called(Widget, XtPointer client, XtPointer) { ++*static_cast<int *>(client); }
    };
    XmString items[4];
    const char *texts[] = {"apple", "banana", "cherry", "damson"};
    for (int i = 0; i < 4; ++i)
        items[i] = XmStringCreateLocalized(const_cast<char *>(texts[i]));
    ShowShell();
    for (bool by_item : {true, false}) {
        SCOPED_TRACE(by_item ? "selectedItem" : "selectedPosition");
        int calls = 0;
        XtCallbackRec callbacks[] = {{Count::Called, &calls}, {nullptr, nullptr}};
        Arg args[5];
        XtSetArg(args[0], XmNcomboBoxType, XmDROP_DOWN_COMBO_BOX);
        XtSetArg(args[1], XmNitems, items);
        XtSetArg(args[2], XmNitemCount, 4);
        XtSetArg(args[3], XmNselectionCallback, callbacks);
        if (by_item)
            XtSetArg(args[4], XmNselectedItem, items[2]);
        else
            XtSetArg(args[4], XmNselectedPosition, 2);
        Widget w = XmCreateComboBox(board, const_cast<char *>("combo"), args, 5);
        XtManageChild(w);
        Pump();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(TextOf(w), "cherry");
        EXPECT_EQ(Selected(w), std::vector<int>{3});
        XtVaSetValues(w, XmNselectedItem, items[3], nullptr);
        EXPECT_EQ(calls, 1);
        XtDestroyWidget(w);
        Pump();
    }
    for (XmString s : items)
        XmStringFree(s);
}

} // namespace
