// The observer of the Vok widgets (<Vok/Observer.h>): what it hears as real
// keys, clicks and the programs' calls change a combo box or a Canvus, in
// which order beside the application's callbacks, and nothing after a
// widget's destruction.  A recording observer writes each observation into
// one journal with the callbacks of the application, and checks as it is
// called that the widget already shows what it reports.

#include "ComboTest.h"

#include <Vok/Canvus.h>
#include <Vok/Observer.h>

#include <X11/keysym.h>
#include <Xm/ComboBox.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace combotest;

const char *ChangeName(VokObservedChange change) {
    switch (change) {
    case VokObservedRealize: return "Realize";
    case VokObservedDestroy: return "Destroy";
    case VokObservedFocusIn: return "FocusIn";
    case VokObservedFocusOut: return "FocusOut";
    case VokObservedText: return "Text";
    case VokObservedCaret: return "Caret";
    case VokObservedSelection: return "Selection";
    case VokObservedListShown: return "Shown";
    case VokObservedListHidden: return "Hidden";
    case VokObservedItemsAdded: return "Added";
    case VokObservedItemsDeleted: return "Deleted";
    case VokObservedItemsChanged: return "Changed";
    case VokObservedName: return "Name";
    case VokObservedSensitivity: return "Sensitivity";
    }
    return "?";
}

XmString Make(const char *text) { return XmStringCreateLocalized(const_cast<char *>(text)); }

class Observing : public voktest::XTestCase {
public:
    using XTestCase::ClickArrow;
    using XTestCase::Pump;
    std::vector<std::string> Warnings() { return TakeWarnings(); }
    Widget Board() const { return board; }
    // The journal: observations ("Selection 2", "Text cherry", "Added 1+2",
    // prefixed with the widget's name for a widget other than the combo box
    // under test) and the application's callbacks (their lists' names).
    std::vector<std::string> journal;
    Widget combo = nullptr;
    // Widgets whose destruction was reported: nothing may follow.
    std::set<Widget> destroyed;
    // What the observer read of a combo box as its destruction was reported.
    std::string text_at_destroy;
    int items_at_destroy = -1;

    static void Record(const VokObservation *o, XtPointer client) {
        static_cast<Observing *>(client)->Seen(*o);
    }

    void Seen(const VokObservation &o) {
        Widget w = o.widget;
        std::string entry = ChangeName(o.change);
        if (destroyed.count(w))
            ADD_FAILURE() << entry << " reported of " << w << " after its destruction";
        EXPECT_EQ(o.change == VokObservedDestroy, static_cast<bool>(w->core.being_destroyed))
            << entry;
        const bool box = XtIsSubclass(w, vokComboBoxWidgetClass);
        switch (o.change) {
        case VokObservedText:
            // The new text is in the text field already.
            entry += " " + TextOf(w);
            break;
        case VokObservedCaret:
            entry += " " + std::to_string(o.position);
            break;
        case VokObservedSelection:
            entry += " " + std::to_string(o.position);
            EXPECT_EQ(VokComboBoxGetSelectedPos(w), o.position) << "the list shows another";
            break;
        case VokObservedItemsAdded:
        case VokObservedItemsDeleted:
        case VokObservedItemsChanged:
            entry += " " + std::to_string(o.position) + "+" + std::to_string(o.count);
            break;
        case VokObservedListShown:
            EXPECT_TRUE(Part(w).list_visible);
            break;
        case VokObservedListHidden:
            EXPECT_FALSE(Part(w).list_visible);
            break;
        case VokObservedDestroy:
            destroyed.insert(w);
            if (box) {
                // The children are still there to read (the sanitizer build
                // would catch a read of a freed one).
                char *text = VokComboBoxGetString(w);
                text_at_destroy = text ? text : "";
                XtFree(text);
                items_at_destroy = static_cast<int>(Get(VokComboBoxGetListWidget(w), XmNitemCount));
            }
            break;
        case VokObservedRealize:
            EXPECT_TRUE(XtIsRealized(w));
            break;
        default:
            break;
        }
        if (w != combo)
            entry = std::string(XtName(w)) + "/" + entry;
        journal.push_back(entry);
    }

    static void Called(Widget, XtPointer client, XtPointer) {
        auto *hook = static_cast<std::pair<Observing *, const char *> *>(client);
        hook->first->journal.push_back(hook->second);
    }
    // The application's callback lists of w, written into the journal.
    void Hear(Widget w, const std::vector<const char *> &lists) {
        for (const char *list : lists) {
            hooks_.push_back(std::make_unique<std::pair<Observing *, const char *>>(this, list));
            XtAddCallback(w, const_cast<String>(list), Called, hooks_.back().get());
        }
    }

    void SetUp() override {
        XTestCase::SetUp();
        VokSetObserver(Record, this);
    }
    void TearDown() override {
        XTestCase::TearDown();
        VokSetObserver(nullptr, nullptr);
    }

    // A realized combo box of four items with the keyboard focus in its text
    // field, the application's callbacks heard, and a text field beside it.
    Widget MakeBox(const Resources &resources, const char *name = "combo") {
        combo = Create(board, resources, name);
        XmString items[] = {Make("apple"), Make("banana"), Make("cherry"), Make("damson")};
        VokComboBoxAddItems(combo, items, 4, 0);
        for (XmString item : items)
            XmStringFree(item);
        Hear(combo, {kSelection, kValueChanged, kModifyVerify, kMotionVerify, kDropDown});
        other = XtVaCreateManagedWidget("other", xmTextFieldWidgetClass, board, XmNy, 200, nullptr);
        ShowShell();
        FocusShell();
        XmProcessTraversal(Text(combo), XmTRAVERSE_CURRENT);
        Pump();
        return combo;
    }

    void Key(KeySym sym, unsigned int modifiers = 0) {
        PressKey(sym, modifiers);
        Pump();
    }
    void ClickItem(int pos) {
        Position x = 0, y = 0;
        Dimension width = 0, height = 0;
        ASSERT_TRUE(XmListPosToBounds(List(combo), pos, &x, &y, &width, &height));
        PacedClick(List(combo), x + 5, y + height / 2);
    }
    // Runs a call from a timer, outside event dispatch.
    void FromTimer(std::function<void()> call) {
        timer_call_ = std::move(call);
        XtAppAddTimeOut(session().app(), 0, RunTimer, this);
        Pump();
    }

    Widget other = nullptr;

    struct DestroyCase {
        const char *what;
        const char *list; // the application's callback list that destroys the box
        std::function<void(Observing &, Widget)> act;
        std::vector<std::string> expected;
        // The callback goes on to change the box it destroyed (which Xt
        // frees at the end of the event).
        bool changes_after = false;
    };
    void RunDestroyCases(const std::vector<DestroyCase> &cases);

private:
    static void RunTimer(XtPointer client, XtIntervalId *) {
        static_cast<Observing *>(client)->timer_call_();
    }
    std::vector<std::unique_ptr<std::pair<Observing *, const char *>>> hooks_;
    std::function<void()> timer_call_;
};

const Resources kEditable = {{XmNeditable, True}};
const Resources kReadOnly = {{XmNeditable, False}};

struct Case {
    const char *what;
    Resources resources;
    int start; // the selected item to start from (1-based), 0: none and an empty text
    std::function<void(Observing &, Widget)> act;
    std::vector<std::string> expected;
};

// Each case starts from a combo box whose state the observer was told; the
// journal then holds the observations and callbacks of the action alone.
void RunCases(Observing &t, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Widget w = t.MakeBox(c.resources);
        if (c.start > 0)
            VokComboBoxSelectPos(w, c.start, False);
        else
            VokComboBoxSetString(w, const_cast<char *>(""));
        t.Pump();
        t.journal.clear();
        c.act(t, w);
        t.Pump();
        EXPECT_EQ(t.journal, c.expected);
        XtDestroyWidget(w);
        XtDestroyWidget(t.other);
        t.Pump();
        t.destroyed.clear();
        t.combo = nullptr;
    }
}

XmString *Items(std::vector<XmString> &keep, std::initializer_list<const char *> texts) {
    keep.clear();
    for (const char *text : texts)
        keep.push_back(Make(text));
    return keep.data();
}
void Free(std::vector<XmString> &items) {
    for (XmString item : items)
        XmStringFree(item);
    items.clear();
}

// The keys and clicks of a user.
TEST_F(Observing, RealInput) {
    MotifLosesMemory excused; // the text field's copies of refused insertions
    (void)excused;
    RunCases(*this, {
        {"Down selects the next item and shows it", kEditable, 2,
         [](Observing &t, Widget) { t.Key(XK_Down); },
         {"Selection 3", "Text cherry", kValueChanged, kSelection}},
        {"Up selects the item before", kEditable, 2, [](Observing &t, Widget) { t.Key(XK_Up); },
         {"Selection 1", "Text apple", kValueChanged, kSelection}},
        {"Down at the last item selects it again, text and all", kEditable, 4,
         [](Observing &t, Widget) { t.Key(XK_Down); },
         {"Text damson", kValueChanged, kSelection}},
        {"a typed letter: the text, then the caret and the selection it ends", kEditable, 2,
         [](Observing &t, Widget) {
             t.Key(XK_x);
         },
         {kModifyVerify, kMotionVerify, "Text xbanana", "Caret 1", "Selection 0", kValueChanged}},
        {"End, then a letter that completes an item's text", kEditable, 0,
         [](Observing &t, Widget w) {
             VokComboBoxSetString(w, const_cast<char *>("banan"));
             t.Pump();
             t.journal.clear();
             t.Key(XK_End);
             t.Key(XK_a);
         },
         {kMotionVerify, "Caret 5", kModifyVerify, kMotionVerify, "Text banana", "Caret 6",
          "Selection 2", kValueChanged}},
        {"End, BackSpace, Left", kEditable, 2,
         [](Observing &t, Widget) {
             t.Key(XK_End);
             t.Key(XK_BackSpace);
             t.Key(XK_Left);
         },
         {kMotionVerify, "Caret 6", kModifyVerify, kMotionVerify, "Text banan", "Caret 5",
          "Selection 0", kValueChanged, kMotionVerify, "Caret 4"}},
        {"a caret move the application refuses is none", kEditable, 2,
         [](Observing &t, Widget w) {
             XtAddCallback(
                 w, XmNmotionVerifyCallback,
                 [](Widget, XtPointer, XtPointer call) {
                     static_cast<XmTextVerifyCallbackStruct *>(call)->doit = False;
                 },
                 nullptr);
             t.Key(XK_End);
         },
         {kMotionVerify}},
        {"Alt+Down shows the list, after the application heard it would", kEditable, 2,
         [](Observing &t, Widget) { t.Key(XK_Down, Mod1Mask); },
         {kDropDown, "Shown"}},
        {"Alt+Down twice: shown, then hidden before the application hears it", kEditable, 2,
         [](Observing &t, Widget) {
             t.Key(XK_Down, Mod1Mask);
             t.Key(XK_Down, Mod1Mask);
         },
         {kDropDown, "Shown", "Hidden", kDropDown}},
        {"the arrow shows the list", kEditable, 2,
         [](Observing &t, Widget w) { t.ClickArrow(w); }, {kDropDown, "Shown"}},
        {"a click on an item of the shown list", kEditable, 2,
         [](Observing &t, Widget w) {
             VokComboBoxHideList(w); // shows it
             t.Pump();
             t.ClickItem(3);
         },
         {kDropDown, "Shown", "Selection 3", "Text cherry", kValueChanged, kSelection, "Hidden",
          kDropDown}},
        {"Down in the shown list, then Return", kEditable, 2,
         [](Observing &t, Widget w) {
             VokComboBoxHideList(w);
             t.Pump();
             t.Key(XK_Down);
             t.Key(XK_Return);
         },
         {kDropDown, "Shown", "Selection 3", "Text cherry", kValueChanged, kSelection,
          "Text cherry", kValueChanged, kSelection, "Hidden", kDropDown}},
        {"a read-only box jumps to the item of a typed letter", kReadOnly, 1,
         [](Observing &t, Widget) { t.Key(XK_c); },
         {"Selection 3", "Text cherry", kValueChanged, kSelection}},
        {"Tab takes the focus away, Shift+Tab brings it back", kEditable, 2,
         [](Observing &t, Widget) {
             t.Key(XK_Tab);
             t.Key(XK_Tab, ShiftMask);
         },
         {"FocusOut", "FocusIn"}},
    });
}

// The programs' calls, through the combo box's functions and resources and
// straight to its text field.
TEST_F(Observing, ProgramCalls) {
    static std::vector<XmString> items;
    RunCases(*this, {
        {"the application's own XmTextFieldSetString", kEditable, 2,
         [](Observing &, Widget w) {
             XmTextFieldSetString(Text(w), const_cast<char *>("cherry"));
         },
         {kModifyVerify, "Text cherry", "Selection 3", kValueChanged}},
        {"VokComboBoxSetString", kEditable, 2,
         [](Observing &, Widget w) { VokComboBoxSetString(w, const_cast<char *>("damson")); },
         {"Text damson", "Selection 4", kValueChanged}},
        {"VokComboBoxSelectPos", kEditable, 2,
         [](Observing &, Widget w) { VokComboBoxSelectPos(w, 4, False); },
         {"Selection 4", "Text damson", kValueChanged}},
        {"VokComboBoxSelectPos with notification", kEditable, 2,
         [](Observing &, Widget w) { VokComboBoxSelectPos(w, 1, True); },
         {"Selection 1", "Text apple", kValueChanged}},
        {"the value resource", kEditable, 2,
         [](Observing &, Widget w) { XtVaSetValues(w, XmNvalue, "apple", nullptr); },
         {kModifyVerify, "Text apple", "Selection 1", kValueChanged}},
        {"an item added in front of the selected one, which keeps its number", kEditable, 2,
         [](Observing &, Widget w) {
             XmString item = Make("fig");
             VokComboBoxAddItem(w, item, 1);
             XmStringFree(item);
         },
         {"Added 1+1"}},
        {"items added at the end (position 0)", kEditable, 2,
         [](Observing &, Widget w) {
             VokComboBoxAddItems(w, Items(items, {"fig", "grape"}), 2, 0);
             Free(items);
         },
         {"Added 5+2"}},
        {"an unselected item in front moves the selection", kEditable, 2,
         [](Observing &, Widget w) {
             XmString item = Make("fig");
             VokComboBoxAddItemUnselected(w, item, 1);
             XmStringFree(item);
         },
         {"Added 1+1", "Selection 3"}},
        {"a sorted box adds where the item belongs", {{XmNeditable, True}, {XmNsorted, True}}, 0,
         [](Observing &, Widget w) {
             XmString item = Make("blackberry");
             VokComboBoxAddItem(w, item, 1);
             XmStringFree(item);
         },
         {"Added 3+1"}},
        {"Motif's XmComboBoxAddItem", kEditable, 2,
         [](Observing &, Widget w) {
             XmString item = Make("fig");
             XmComboBoxAddItem(w, item, 0, False);
             XmStringFree(item);
         },
         {"Added 5+1"}},
        {"the item before the selected one deleted", kEditable, 2,
         [](Observing &, Widget w) { VokComboBoxDeletePos(w, 1); },
         {"Deleted 1+1", "Selection 1"}},
        {"the selected item deleted, editable", kEditable, 2,
         [](Observing &, Widget w) { VokComboBoxDeletePos(w, 2); },
         {"Deleted 2+1", "Selection 0"}},
        {"the selected item deleted, read-only: the next one takes its place", kReadOnly, 2,
         [](Observing &, Widget w) { VokComboBoxDeletePos(w, 2); },
         {"Deleted 2+1", "Selection 0", "Selection 2", "Text cherry", kValueChanged}},
        {"two deletions of one position", kEditable, 4,
         [](Observing &, Widget w) { VokComboBoxDeleteItemsPos(w, 2, 1); },
         {"Deleted 1+1", "Selection 3", "Deleted 1+1", "Selection 2"}},
        {"items deleted by value", kEditable, 4,
         [](Observing &, Widget w) {
             VokComboBoxDeleteItems(w, Items(items, {"apple", "cherry"}), 2);
             Free(items);
         },
         {"Changed 0+0", "Selection 2"}},
        {"items by value that the list does not hold", kEditable, 4,
         [](Observing &t, Widget w) {
             VokComboBoxDeleteItems(w, Items(items, {"fig"}), 1);
             Free(items);
             EXPECT_EQ(t.Warnings().size(), 1u); // XmList's own
         },
         {}},
        {"Motif's XmComboBoxDeletePos of the selected item", kEditable, 3,
         [](Observing &, Widget w) { XmComboBoxDeletePos(w, 3); },
         {"Deleted 3+1", "Selection 0", "Selection 3", "Text damson", kValueChanged}},
        {"every item deleted, editable", kEditable, 2,
         [](Observing &, Widget w) { VokComboBoxDeleteAllItems(w); },
         {"Deleted 1+4", "Selection 0"}},
        {"every item deleted, read-only: the text goes too", kReadOnly, 2,
         [](Observing &, Widget w) { VokComboBoxDeleteAllItems(w); },
         {"Deleted 1+4", "Selection 0", "Text ", kValueChanged}},
        {"items replaced by position", kEditable, 2,
         [](Observing &, Widget w) {
             WithMotifReplaceLosses(List(w), [&] {
                 VokComboBoxReplaceItemsPos(w, Items(items, {"fig", "grape"}), 2, 3);
             });
             Free(items);
         },
         {"Changed 3+2"}},
        {"a replacement stops at the end of the list", kEditable, 2,
         [](Observing &, Widget w) {
             WithMotifReplaceLosses(List(w), [&] {
                 VokComboBoxReplaceItemsPosUnselected(w, Items(items, {"fig", "grape"}), 2, 4);
             });
             Free(items);
         },
         {"Changed 4+1"}},
        {"a replacement from before the list replaces nothing", kEditable, 2,
         [](Observing &t, Widget w) {
             WithMotifReplaceLosses(List(w), [&] {
                 VokComboBoxReplaceItemsPos(w, Items(items, {"fig", "grape"}), 2, 0);
                 VokComboBoxReplaceItemsPosUnselected(w, items.data(), 2, -1);
             });
             Free(items);
             ASSERT_EQ(Get(List(w), XmNitemCount), 4);
             EXPECT_EQ(StringText(Item(w, 1)), "apple");
             EXPECT_EQ(StringText(Item(w, 4)), "damson");
             t.Warnings(); // XmList's own, if it warns
         },
         {}},
        {"the selected item replaced in a read-only box", kReadOnly, 2,
         [](Observing &, Widget w) {
             WithMotifReplaceLosses(List(w), [&] {
                 VokComboBoxReplaceItemsPos(w, Items(items, {"blueberry"}), 1, 2);
             });
             Free(items);
         },
         {"Changed 2+1", "Text blueberry", kValueChanged}},
        {"items replaced by value", kEditable, 1,
         [](Observing &, Widget w) {
             std::vector<XmString> old_items;
             Items(old_items, {"damson"});
             WithMotifReplaceLosses(List(w), [&] {
                 VokComboBoxReplaceItems(w, old_items.data(), 1, Items(items, {"date"}));
             });
             Free(old_items);
             Free(items);
         },
         {"Changed 0+0"}},
        {"the items resource: the list set anew, its selection by value", kEditable, 2,
         [](Observing &, Widget w) {
             XtVaSetValues(w, XmNitems, Items(items, {"banana", "kiwi"}), XmNitemCount, 2, nullptr);
             Free(items);
         },
         {"Changed 0+0", "Selection 1"}},
        {"the label's string", kEditable, 2,
         [](Observing &, Widget w) {
             XmString label = Make("Fruit:");
             XtVaSetValues(w, XmNlabelString, label, nullptr);
             XmStringFree(label);
         },
         {"Name"}},
        {"accessibleName, then accessibleDescription, then the same name again", kEditable, 2,
         [](Observing &, Widget w) {
             XtVaSetValues(w, XmNaccessibleName, "Fruit", nullptr);
             XtVaSetValues(w, XmNaccessibleDescription, "What to eat", nullptr);
             std::string same = "Fruit"; // another pointer, the same text
             XtVaSetValues(w, XmNaccessibleName, same.c_str(), nullptr);
         },
         {"Name", "Name"}},
        {"the name and the label's string in one call: one report", kEditable, 2,
         [](Observing &, Widget w) {
             XmString label = Make("Fruit:");
             XtVaSetValues(w, XmNlabelString, label, XmNaccessibleName, "Fruit", nullptr);
             XmStringFree(label);
         },
         {"Name"}},
        {"insensitive: the focus leaves the text field", kEditable, 2,
         [](Observing &, Widget w) { XtSetSensitive(w, False); },
         {"Sensitivity", "FocusOut"}},
        {"the parent insensitive, then sensitive", kEditable, 2,
         [](Observing &t, Widget) {
             XtSetSensitive(t.Board(), False);
             t.Pump();
             XtSetSensitive(t.Board(), True);
         },
         {"Sensitivity", "FocusOut", "Sensitivity", "FocusIn"}},
        {"insensitive while the list is up: hidden after the reports", kEditable, 2,
         [](Observing &t, Widget w) {
             VokComboBoxHideList(w);
             t.Pump();
             XtSetSensitive(w, False);
         },
         {kDropDown, "Shown", "Sensitivity", "FocusOut", "Hidden", kDropDown}},
        {"VokComboBoxHideList shows the list, VokComboBoxShowList hides it", kEditable, 2,
         [](Observing &t, Widget w) {
             VokComboBoxShowList(w); // hidden already: nothing
             VokComboBoxHideList(w);
             t.Pump();
             VokComboBoxShowList(w);
         },
         {kDropDown, "Shown", "Hidden", kDropDown}},
    });
}

// Realize, and nothing reported of a widget before it: its state is read
// then.
TEST_F(Observing, NothingBeforeTheRealize) {
    ShowShell();
    Pump();
    journal.clear();
    Arg args[1];
    XtSetArg(args[0], XmNeditable, True);
    combo = VokCreateComboBox(board, const_cast<char *>("combo"), args, 1); // unmanaged
    XmString item = Make("apple");
    VokComboBoxAddItem(combo, item, 0);
    XmStringFree(item);
    VokComboBoxSelectPos(combo, 1, False);
    XtVaSetValues(combo, XmNaccessibleName, "Fruit", nullptr);
    VokComboBoxHideList(combo);
    VokComboBoxShowList(combo);
    Pump();
    EXPECT_EQ(journal, std::vector<std::string>{});
    XtManageChild(combo); // realized in the realized board
    Pump();
    EXPECT_EQ(journal, std::vector<std::string>{"Realize"});

    Widget canvus = XtVaCreateManagedWidget("canvus", canvusWidgetClass, board, XmNy, 100,
                                            XmNaccessibleName, "Drawing", nullptr);
    Pump();
    EXPECT_EQ(journal, (std::vector<std::string>{"Realize", "canvus/Realize"}));
    (void)canvus;
}

// The Canvus: focus, name, sensitivity (before the application's
// changeSensitivityCallback), destruction.
TEST_F(Observing, Canvus) {
    Widget text = XtVaCreateManagedWidget("text", xmTextFieldWidgetClass, board, nullptr);
    Widget canvus = XtVaCreateManagedWidget("canvus", canvusWidgetClass, board, XmNy, 50,
                                            XmNwidth, 60, XmNheight, 40, nullptr);
    Hear(canvus, {XmNchangeSensitivityCallback});
    ShowShell();
    FocusShell();
    XmProcessTraversal(text, XmTRAVERSE_CURRENT);
    Pump();
    journal.clear();
    PressKey(XK_Tab);
    Pump();
    XmProcessTraversal(text, XmTRAVERSE_CURRENT); // the Canvus binds no traversal keys
    Pump();
    XtVaSetValues(canvus, XmNaccessibleName, "Drawing", nullptr);
    XtVaSetValues(canvus, XmNaccessibleDescription, "Where the plot goes", nullptr);
    XtVaSetValues(canvus, XmNaccessibleDescription, "Where the plot goes", nullptr);
    XtSetSensitive(canvus, False);
    XtDestroyWidget(canvus);
    Pump();
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "canvus/FocusIn", "canvus/FocusOut", "canvus/Name", "canvus/Name",
                           "canvus/Sensitivity", XmNchangeSensitivityCallback, "canvus/Destroy"}));

    // Destroyed with the focus, from a key's dispatch: the focus moves on
    // as it goes, and the Canvus reports nothing more.
    // The first Canvus is gone, with nothing after its destruction (the
    // journal above); the new one may be given its address (as
    // ThreadSanitizer's allocator does).
    destroyed.clear();
    canvus = XtVaCreateManagedWidget("canvus", canvusWidgetClass, board, XmNy, 50, XmNwidth, 60,
                                     XmNheight, 40, nullptr);
    XtAddEventHandler(canvus, KeyPressMask, False,
                      [](Widget w, XtPointer, XEvent *, Boolean *) { XtDestroyWidget(w); },
                      nullptr);
    Pump();
    XmProcessTraversal(canvus, XmTRAVERSE_CURRENT);
    Pump();
    journal.clear();
    PressKey(XK_a);
    Pump();
    EXPECT_EQ(journal, (std::vector<std::string>{"canvus/Destroy"}));
}

// Destruction: reported once, before the children go (the observer reads
// them), and nothing after it, whether the program destroys the box itself,
// its shell, or an application's callback does inside or outside event
// dispatch.
TEST_F(Observing, Destruction) {
    MakeBox(kEditable);
    VokComboBoxSelectPos(combo, 2, False);
    Widget canvus = XtVaCreateManagedWidget("canvus", canvusWidgetClass, board, XmNy, 100, nullptr);
    (void)canvus;
    Pump();
    journal.clear();
    XtDestroyWidget(shell);
    shell = nullptr;
    Pump();
    EXPECT_EQ(journal, (std::vector<std::string>{"Destroy", "canvus/Destroy"}));
    EXPECT_EQ(text_at_destroy, "banana");
    EXPECT_EQ(items_at_destroy, 4);
    SetUp(); // a new shell for the cases below (the observer stays)
    destroyed.clear();

    RunDestroyCases({
        {"by the program", nullptr, [](Observing &, Widget w) { XtDestroyWidget(w); },
         {"Destroy"}},
        {"by valueChangedCallback, inside dispatch (Down)", kValueChanged,
         [](Observing &t, Widget) { t.Key(XK_Down); },
         {"Selection 3", "Text cherry", kValueChanged, "Destroy"}},
        {"by valueChangedCallback, which then changes the box it destroyed", kValueChanged,
         [](Observing &t, Widget) { t.Key(XK_Down); },
         {"Selection 3", "Text cherry", kValueChanged, kDropDown, "Destroy"},
         true},
        {"by selectionCallback, after a click in the list", kSelection,
         [](Observing &t, Widget w) {
             VokComboBoxHideList(w);
             t.Pump();
             t.ClickItem(4);
         },
         {kDropDown, "Shown", "Selection 4", "Text damson", kValueChanged, kSelection,
          "Destroy"}},
    });
}

// Outside dispatch Xt destroys at once, inside the callback, and then goes
// on to write into the freed callback list: only the sanitizer build, whose
// quarantine keeps freed memory aside, runs this case (as the call-out
// tests do).
TEST_F(Observing, DestructionOutsideDispatch) {
#ifndef VOK_TEST_LSAN
    GTEST_SKIP() << "Xt's own writes into the freed callback list need the sanitizer's quarantine";
#endif
    RunDestroyCases({
        {"by dropDownCallback, outside dispatch: before the list goes up", kDropDown,
         [](Observing &t, Widget w) { t.FromTimer([w] { VokComboBoxHideList(w); }); },
         {kDropDown, "Destroy"}},
    });
}

void Observing::RunDestroyCases(const std::vector<DestroyCase> &cases) {
    for (const DestroyCase &c : cases) {
        SCOPED_TRACE(c.what);
        Widget w = MakeBox(kEditable);
        VokComboBoxSelectPos(w, 2, False);
        int gone = 0;
        XtAddCallback(w, XmNdestroyCallback, [](Widget, XtPointer n, XtPointer) {
            ++*static_cast<int *>(n);
        }, &gone);
        if (c.list)
            XtAddCallback(
                w, const_cast<String>(c.list),
                [](Widget box, XtPointer changes_after, XtPointer) {
                    XtDestroyWidget(box);
                    if (!changes_after)
                        return;
                    XmString item = Make("fig");
                    VokComboBoxAddItem(box, item, 0);
                    XmStringFree(item);
                    XtVaSetValues(box, XmNaccessibleName, "Gone", nullptr);
                    VokComboBoxHideList(box);
                },
                reinterpret_cast<XtPointer>(c.changes_after));
        Pump();
        journal.clear();
        c.act(*this, w);
        Pump();
        // The application goes on: more keys and calls reach what is left.
        XmProcessTraversal(other, XmTRAVERSE_CURRENT);
        Key(XK_a);
        EXPECT_EQ(gone, 1);
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(items_at_destroy, c.changes_after ? 5 : 4);
        XtDestroyWidget(other);
        Pump();
        destroyed.clear();
        combo = nullptr;
    }
}

// A box never realized reports its destruction alone.
TEST_F(Observing, UnrealizedDestruction) {
    combo = VokCreateComboBox(board, const_cast<char *>("combo"), nullptr, 0);
    XmString item = Make("apple");
    VokComboBoxAddItem(combo, item, 0);
    XmStringFree(item);
    XtDestroyWidget(combo);
    Pump();
    EXPECT_EQ(journal, std::vector<std::string>{"Destroy"});
    EXPECT_EQ(items_at_destroy, 1);
}

// An observer installed, removed and replaced while the widgets live: the
// one installed hears every change from then on, against the state the box
// has then, and nobody else does.
TEST_F(Observing, InstalledAndRemovedMidway) {
    MakeBox(kEditable);
    VokComboBoxSelectPos(combo, 2, False);
    Pump();
    journal.clear();

    VokSetObserver(nullptr, nullptr);
    Key(XK_Down); // banana -> cherry, unheard
    Key(XK_End);
    EXPECT_EQ(journal, (std::vector<std::string>{kValueChanged, kSelection, kMotionVerify}));
    journal.clear();

    VokSetObserver(Record, this);
    EXPECT_EQ(journal, std::vector<std::string>{"Realize"}); // told of the box at once
    journal.clear();
    VokSetObserver(Record, this); // the same again: nothing
    EXPECT_EQ(journal, std::vector<std::string>{});
    // The selection stays where it was when the observer came: the text is
    // reported, and the caret that the new text moves from the end.
    VokComboBoxSetString(combo, const_cast<char *>("cherry"));
    Pump();
    EXPECT_EQ(journal,
              (std::vector<std::string>{kMotionVerify, "Text cherry", "Caret 0", kValueChanged}));
    journal.clear();
    Key(XK_Down);
    EXPECT_EQ(journal, (std::vector<std::string>{"Selection 4", "Text damson", kValueChanged,
                                                 kSelection}));
    journal.clear();

    // Another observer replaces this one.
    struct Other {
        std::vector<VokObservedChange> seen;
    } replacement;
    VokSetObserver([](const VokObservation *o,
                      XtPointer client) { static_cast<Other *>(client)->seen.push_back(o->change); },
                   &replacement);
    Key(XK_Up);
    EXPECT_EQ(journal, (std::vector<std::string>{kValueChanged, kSelection}));
    EXPECT_EQ(replacement.seen, (std::vector<VokObservedChange>{
                                    VokObservedRealize, VokObservedSelection, VokObservedText}));
    VokSetObserver(Record, this);
}

// A new observer is told of the widgets on the screen, in the order they
// were made: not of those without a window, nor of those destroyed.
TEST_F(Observing, ANewObserverHearsOfTheRealizedWidgets) {
    VokSetObserver(nullptr, nullptr);
    Widget first = Create(board, {}, "first");
    XtVaCreateManagedWidget("drawing", canvusWidgetClass, board, XmNy, 60, nullptr);
    Widget gone = Create(board, {}, "gone");
    Create(board, {}, "last");
    ShowShell();
    // Not managed in a realized parent: no window.
    Widget later = VokCreateComboBox(board, const_cast<char *>("later"), nullptr, 0);
    XtDestroyWidget(gone);
    Pump();
    VokSetObserver(Record, this);
    EXPECT_EQ(journal, (std::vector<std::string>{"first/Realize", "drawing/Realize",
                                                 "last/Realize"}));
    journal.clear();
    XtManageChild(later);
    Pump();
    EXPECT_EQ(journal, std::vector<std::string>{"later/Realize"});
    (void)first;
}

} // namespace
