// The combo box as a text field: the accessors of its children, the
// wrappers of the XmTextField functions (results as the text field gives
// them, changes verified like typed input), setting the text as the combo
// box's own change, taking the item choice back, and the two functions that
// pop the drop-down list down and up.

#include "ComboTest.h"

#include <Vok/ComboBox.h>
#include <Vok/ComboBoxP.h>

#include <Xm/ArrowB.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace combotest;

// Each wrapper has exactly the signature of the text field function it
// applies, so that an application can swap one for the other.
template <typename Ours, typename Motifs>
constexpr bool kSameSignature = std::is_same_v<Ours, Motifs>;
static_assert(
    kSameSignature<decltype(&VokComboBoxClearSelection), decltype(&XmTextFieldClearSelection)>);
static_assert(kSameSignature<decltype(&VokComboBoxCopy), decltype(&XmTextFieldCopy)>);
static_assert(kSameSignature<decltype(&VokComboBoxCut), decltype(&XmTextFieldCut)>);
static_assert(kSameSignature<decltype(&VokComboBoxGetInsertionPosition),
                             decltype(&XmTextFieldGetInsertionPosition)>);
static_assert(
    kSameSignature<decltype(&VokComboBoxGetLastPosition), decltype(&XmTextFieldGetLastPosition)>);
static_assert(
    kSameSignature<decltype(&VokComboBoxGetMaxLength), decltype(&XmTextFieldGetMaxLength)>);
static_assert(
    kSameSignature<decltype(&VokComboBoxGetSelection), decltype(&XmTextFieldGetSelection)>);
static_assert(kSameSignature<decltype(&VokComboBoxGetSelectionPosition),
                             decltype(&XmTextFieldGetSelectionPosition)>);
static_assert(kSameSignature<decltype(&VokComboBoxGetString), decltype(&XmTextFieldGetString)>);
static_assert(kSameSignature<decltype(&VokComboBoxInsert), decltype(&XmTextFieldInsert)>);
static_assert(kSameSignature<decltype(&VokComboBoxPaste), decltype(&XmTextFieldPaste)>);
static_assert(kSameSignature<decltype(&VokComboBoxRemove), decltype(&XmTextFieldRemove)>);
static_assert(kSameSignature<decltype(&VokComboBoxReplace), decltype(&XmTextFieldReplace)>);
static_assert(kSameSignature<decltype(&VokComboBoxSetAddMode), decltype(&XmTextFieldSetAddMode)>);
static_assert(
    kSameSignature<decltype(&VokComboBoxSetHighlight), decltype(&XmTextFieldSetHighlight)>);
static_assert(kSameSignature<decltype(&VokComboBoxSetInsertionPosition),
                             decltype(&XmTextFieldSetInsertionPosition)>);
static_assert(
    kSameSignature<decltype(&VokComboBoxSetMaxLength), decltype(&XmTextFieldSetMaxLength)>);
static_assert(
    kSameSignature<decltype(&VokComboBoxSetSelection), decltype(&XmTextFieldSetSelection)>);
static_assert(
    kSameSignature<decltype(&VokComboBoxShowPosition), decltype(&XmTextFieldShowPosition)>);

using voktest::CallbackCall;
using voktest::Viewable;
using Names = std::vector<std::string>;
using Positions = std::vector<int>;

// What the application's modifyVerifyCallback saw of one verification.
struct Verified {
    long start = 0, end = 0;
    std::string text;
};

class TextField : public voktest::XTestCase {
protected:
    void SetUp() override {
        XTestCase::SetUp();
        verified.clear();
        refuse = false;
    }

    // A combo box in the board, with the lists the tests read recorded and
    // the application's verification below.
    Widget Recorded(const Resources &resources = {}) {
        Widget w = Create(board, resources);
        RecordLists(log, w, {kSelection, kUnselection, kValueChanged, kModifyVerify, kDropDown});
        XtAddCallback(w, XmNmodifyVerifyCallback, Verify, nullptr);
        return w;
    }
    // The application's verification: notes what it is asked and, while
    // refuse is set, refuses it.
    static void Verify(Widget, XtPointer, XtPointer call) {
        auto *record = static_cast<XmTextVerifyCallbackStruct *>(call);
        Verified v;
        v.start = record->startPos;
        v.end = record->endPos;
        if (record->text && record->text->ptr)
            v.text.assign(record->text->ptr, static_cast<size_t>(record->text->length));
        verified.push_back(v);
        if (refuse)
            record->doit = False;
    }
    // A plain text field with the same verification, to hold the combo
    // box's results against.
    Widget Twin(const char *text) {
        Widget t = XtVaCreateManagedWidget("twin", xmTextFieldWidgetClass, board, XmNy, 200,
                                           XmNvalue, text, nullptr);
        XtAddCallback(t, XmNmodifyVerifyCallback, Verify, nullptr);
        return t;
    }

    static std::string Taken(char *text) {
        std::string s = text ? text : "";
        XtFree(text);
        return s;
    }
    // A quiet start: the text shown (as the combo box itself would put it
    // there) and the item at pos selected, or none; nothing recorded.
    void Start(Widget w, const char *text, int pos) {
        SetText(w, text);
        XmListDeselectAllItems(List(w));
        if (pos != 0)
            XmListSelectPos(List(w), pos, False);
        ClearAll();
    }
    void ClearAll() {
        log.Clear();
        verified.clear();
    }
    Names Order() const { return CalledLists(log); }
    Time Now() { return XtLastTimestampProcessed(dpy()); }

    // Puts text on the clipboard from a text field of its own, before the
    // field under test takes the primary selection.
    void OnClipboard(const char *text) {
        Widget source = XtVaCreateManagedWidget("source", xmTextFieldWidgetClass, board, XmNy, 300,
                                                XmNvalue, text, nullptr);
        Pump();
        XmTextFieldSetSelection(source, 0, XmTextFieldGetLastPosition(source), Now());
        ASSERT_TRUE(XmTextFieldCopy(source, Now()));
        Pump();
        XtDestroyWidget(source);
        Pump();
    }

    static std::vector<Verified> verified;
    static bool refuse;
};

std::vector<Verified> TextField::verified;
bool TextField::refuse = false;

const std::vector<std::string> kFruit = {"apple", "berry", "cherry"};

// --- The children --------------------------------------------------------

// The accessors hand out the very children the combo box made, the list as
// the XmList itself inside its scrolled window "listSW", in a drop-down
// shell or in the combo box.
TEST_F(TextField, AccessorsHandOutTheChildren) {
    for (Boolean static_list : {False, True}) {
        SCOPED_TRACE(static_list ? "static list" : "drop-down list");
        Widget w = Recorded({{XmNstaticList, static_list}, {XmNshowLabel, True}});

        Widget text = VokComboBoxGetEditWidget(w);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text, Text(w));
        EXPECT_EQ(XtClass(text), xmTextFieldWidgetClass);

        Widget list = VokComboBoxGetListWidget(w);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list, List(w));
        // An XmList to Motif and to resource files, of a class of the
        // combo box's own below XmList's.
        EXPECT_TRUE(XmIsList(list));
        EXPECT_STREQ(XtClass(list)->core_class.class_name, "XmList");
        EXPECT_NE(XtClass(list), xmListWidgetClass);
        Widget scrolled = XtParent(list);
        EXPECT_TRUE(XtIsSubclass(scrolled, xmScrolledWindowWidgetClass));
        EXPECT_STREQ(XtName(scrolled), "listSW");
        EXPECT_EQ(XtParent(scrolled), static_list ? w : Popup(w));

        Widget label = VokComboBoxGetLabelWidget(w);
        EXPECT_EQ(label, XtNameToWidget(w, "label"));
        EXPECT_EQ(XtClass(label), xmLabelWidgetClass);

        Widget arrow = VokComboBoxGetArrowWidget(w);
        EXPECT_EQ(arrow, XtNameToWidget(w, "arrow"));
        EXPECT_EQ(XtClass(arrow), xmArrowButtonWidgetClass);

        // Configured through the accessor, the list is the combo box's.
        XmString s = XmStringCreateLocalized(const_cast<char *>("plum"));
        XmListAddItem(list, s, 0);
        EXPECT_EQ(VokComboBoxItemPos(w, s), 1);
        XmStringFree(s);
        XtDestroyWidget(w);
        Pump();
    }
}

// --- Wrappers: queries and settings --------------------------------------

// What the text field reports comes back unchanged, failures included.
TEST_F(TextField, QueriesAndSettingsReachTheTextField) {
    Widget w = Recorded({{XmNeditable, True}});
    ShowShell();
    Widget text = Text(w);
    Start(w, "hello world", 0);

    EXPECT_EQ(Taken(VokComboBoxGetString(w)), "hello world");
    EXPECT_EQ(VokComboBoxGetLastPosition(w), 11);

    VokComboBoxSetInsertionPosition(w, 4);
    EXPECT_EQ(XmTextFieldGetInsertionPosition(text), 4);
    EXPECT_EQ(VokComboBoxGetInsertionPosition(w), 4);

    VokComboBoxSetMaxLength(w, 7);
    int max_length = 0;
    XtVaGetValues(text, XmNmaxLength, &max_length, nullptr);
    EXPECT_EQ(max_length, 7);
    EXPECT_EQ(VokComboBoxGetMaxLength(w), 7);
    VokComboBoxSetMaxLength(w, 100);

    VokComboBoxSetAddMode(w, True);
    EXPECT_TRUE(XmTextFieldGetAddMode(text));
    VokComboBoxSetAddMode(w, False);
    EXPECT_FALSE(XmTextFieldGetAddMode(text));

    // Nothing selected: no selected text, and the clipboard functions fail.
    XmTextPosition left = -1, right = -1;
    EXPECT_EQ(VokComboBoxGetSelection(w), nullptr);
    EXPECT_FALSE(VokComboBoxGetSelectionPosition(w, &left, &right));
    EXPECT_FALSE(VokComboBoxCopy(w, Now()));
    EXPECT_FALSE(VokComboBoxCut(w, Now()));
    EXPECT_FALSE(VokComboBoxRemove(w));
    EXPECT_EQ(TextOf(w), "hello world");

    VokComboBoxSetSelection(w, 6, 11, Now());
    EXPECT_EQ(Taken(XmTextFieldGetSelection(text)), "world");
    EXPECT_EQ(Taken(VokComboBoxGetSelection(w)), "world");
    EXPECT_TRUE(VokComboBoxGetSelectionPosition(w, &left, &right));
    EXPECT_EQ(left, 6);
    EXPECT_EQ(right, 11);
    EXPECT_TRUE(VokComboBoxCopy(w, Now()));
    Pump();
    VokComboBoxClearSelection(w, Now());
    EXPECT_EQ(XmTextFieldGetSelection(text), nullptr);
    EXPECT_FALSE(VokComboBoxGetSelectionPosition(w, &left, &right));
    EXPECT_EQ(Order(), Names{}) << "none of these changes the text";

    // The copy went to the clipboard: a plain text field pastes it.
    Widget twin = Twin("");
    {
        MotifLosesMemory same_program_paste;
        EXPECT_TRUE(XmTextFieldPaste(twin));
        Pump();
    }
    EXPECT_EQ(Taken(XmTextFieldGetString(twin)), "world");
}

// The highlight and the scrolling, read back from the window and from the
// text field's own placement of positions.
TEST_F(TextField, HighlightAndShowPositionReachTheWindow) {
    Widget w = Recorded({{XmNeditable, True}});
    ShowShell();
    Widget text = Text(w);
    // Far longer than the field is wide.
    Start(w, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 0);
    VokComboBoxSetInsertionPosition(w, 0);
    Pump();

    Dimension width = 0, height = 0;
    XtVaGetValues(text, XmNwidth, &width, XmNheight, &height, nullptr);
    auto image = [&] {
        XImage *img = XGetImage(dpy(), XtWindow(text), 0, 0, width, height, AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(XGetPixel(img, x, y));
        XDestroyImage(img);
        return pixels;
    };
    const auto plain = image();
    VokComboBoxSetHighlight(w, 0, 3, XmHIGHLIGHT_SELECTED);
    Pump();
    EXPECT_NE(image(), plain) << "the highlighted characters are drawn otherwise";
    VokComboBoxSetHighlight(w, 0, 3, XmHIGHLIGHT_NORMAL);
    Pump();
    EXPECT_EQ(image(), plain);

    auto visible = [&](XmTextPosition pos) {
        Position x = 0, y = 0;
        return XmTextFieldPosToXY(text, pos, &x, &y) && x >= 0 && x < static_cast<int>(width);
    };
    ASSERT_TRUE(visible(0));
    ASSERT_FALSE(visible(52));
    VokComboBoxShowPosition(w, 52);
    EXPECT_TRUE(visible(52));
    EXPECT_FALSE(visible(0));
}

// --- Wrappers: text changes ----------------------------------------------

// One text change through a wrapper, and the same change through the text
// field's own function.
struct Change {
    const char *name;
    int sel_first, sel_last; // selected before the change; -1: none
    XmTextPosition insertion;
    Boolean (*ours)(Widget w, Time time);
    Boolean (*motifs)(Widget text, Time time);
    bool inserts_text; // refused, it costs Motif the text's copy
    bool pastes;       // from the same program: Motif loses the value
};

const Change kChanges[] = {
    {"insert", -1, -1, 0,
     [](Widget w, Time) {
         VokComboBoxInsert(w, 5, const_cast<char *>("XY"));
         return Boolean(True);
     },
     [](Widget t, Time) {
         XmTextFieldInsert(t, 5, const_cast<char *>("XY"));
         return Boolean(True);
     },
     true, false},
    {"replace", -1, -1, 0,
     [](Widget w, Time) {
         VokComboBoxReplace(w, 0, 5, const_cast<char *>("howdy"));
         return Boolean(True);
     },
     [](Widget t, Time) {
         XmTextFieldReplace(t, 0, 5, const_cast<char *>("howdy"));
         return Boolean(True);
     },
     true, false},
    {"cut", 0, 6, 6, VokComboBoxCut, XmTextFieldCut, false, false},
    {"remove", 0, 6, 6, [](Widget w, Time) { return VokComboBoxRemove(w); },
     [](Widget t, Time) { return XmTextFieldRemove(t); }, false, false},
    {"paste", -1, -1, 11, [](Widget w, Time) { return VokComboBoxPaste(w); },
     [](Widget t, Time) { return XmTextFieldPaste(t); }, true, true},
};

// In an editable combo box each change goes to the application's
// modifyVerifyCallback exactly as typed input does: accepted, it happens
// and is reported; refused, the text stays, and the wrapper's result is the
// one the text field gives for a refused change.
TEST_F(TextField, EditableChangesAreVerifiedByTheApplication) {
    struct Expect {
        const char *name;
        Verified asked;
        const char *accepted;
    } expects[] = {
        {"insert", {5, 5, "XY"}, "helloXY world"},
        {"replace", {0, 5, "howdy"}, "howdy world"},
        {"cut", {0, 6, ""}, "world"},
        {"remove", {0, 6, ""}, "world"},
        {"paste", {11, 11, "clip"}, "hello worldclip"},
    };
    Widget w = Recorded({{XmNeditable, True}});
    ShowShell();
    for (const Change &c : kChanges) {
        const Expect &e = *std::find_if(std::begin(expects), std::end(expects),
                                        [&](const Expect &x) { return !strcmp(x.name, c.name); });
        for (bool refused : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (refused ? " refused" : " accepted"));
            // The same start on the combo box and on a plain text field.
            Widget twin = Twin("hello world");
            OnClipboard("clip");
            auto prepare = [&](Widget t) {
                if (c.sel_first >= 0)
                    XmTextFieldSetSelection(t, c.sel_first, c.sel_last, Now());
                XmTextFieldSetInsertionPosition(t, c.insertion);
            };
            refuse = refused;
            prepare(twin);
            Boolean motifs;
            {
                MotifLosesMemory excused((c.inserts_text && refused) || c.pastes);
                motifs = c.motifs(twin, Now());
                Pump();
            }
            const std::string twin_text = Taken(XmTextFieldGetString(twin));
            XtDestroyWidget(twin);
            Pump();

            Start(w, "hello world", 0);
            prepare(Text(w));
            ClearAll();
            Boolean ours;
            {
                MotifLosesMemory excused((c.inserts_text && refused) || c.pastes);
                ours = c.ours(w, Now());
                Pump();
            }
            refuse = false;
            EXPECT_EQ(ours, motifs) << "the text field's result, unchanged";
            ASSERT_EQ(verified.size(), 1u);
            EXPECT_EQ(verified[0].start, e.asked.start);
            EXPECT_EQ(verified[0].end, e.asked.end);
            EXPECT_EQ(verified[0].text, e.asked.text);
            EXPECT_EQ(TextOf(w), refused ? "hello world" : e.accepted);
            EXPECT_EQ(TextOf(w), twin_text);
            EXPECT_EQ(Order(),
                      refused ? Names{kModifyVerify} : (Names{kModifyVerify, kValueChanged}));
            EXPECT_FALSE(Part(w).pass_verification);
        }
    }
}

// A read-only combo box refuses every change through the wrappers, asking
// no application: deletions do nothing, inserted text is the choice of the
// item of that text (a single letter: the next item starting with it).
// The results are those of a text field that refuses the change.
TEST_F(TextField, ReadOnlyChangesAreChoices) {
    struct Case {
        Change change;
        const char *inserted; // "" for the deletions
        int selected;         // afterwards; the text is that item's
        bool reported;        // selectionCallback for the choice
    } cases[] = {
        {{"insert item", -1, -1, 0,
          [](Widget w, Time) {
              VokComboBoxInsert(w, 2, const_cast<char *>("cherry"));
              return Boolean(True);
          },
          [](Widget t, Time) {
              XmTextFieldInsert(t, 2, const_cast<char *>("cherry"));
              return Boolean(True);
          },
          true, false},
         "cherry",
         3,
         false},
        {{"insert letter", -1, -1, 0,
          [](Widget w, Time) {
              VokComboBoxInsert(w, 5, const_cast<char *>("a"));
              return Boolean(True);
          },
          [](Widget t, Time) {
              XmTextFieldInsert(t, 5, const_cast<char *>("a"));
              return Boolean(True);
          },
          true, false},
         "a",
         1,
         true},
        {{"insert unknown", -1, -1, 0,
          [](Widget w, Time) {
              VokComboBoxInsert(w, 0, const_cast<char *>("zebra"));
              return Boolean(True);
          },
          [](Widget t, Time) {
              XmTextFieldInsert(t, 0, const_cast<char *>("zebra"));
              return Boolean(True);
          },
          true, false},
         "zebra",
         2,
         false},
        {{"replace with item", -1, -1, 0,
          [](Widget w, Time) {
              VokComboBoxReplace(w, 0, 5, const_cast<char *>("apple"));
              return Boolean(True);
          },
          [](Widget t, Time) {
              XmTextFieldReplace(t, 0, 5, const_cast<char *>("apple"));
              return Boolean(True);
          },
          true, false},
         "apple",
         1,
         false},
        {{"replace with nothing", -1, -1, 0,
          [](Widget w, Time) {
              VokComboBoxReplace(w, 0, 5, const_cast<char *>(""));
              return Boolean(True);
          },
          [](Widget t, Time) {
              XmTextFieldReplace(t, 0, 5, const_cast<char *>(""));
              return Boolean(True);
          },
          false, false},
         "",
         2,
         false},
        {kChanges[2], "", 2, false}, // cut
        {kChanges[3], "", 2, false}, // remove
        {{"paste item", -1, -1, 5, [](Widget w, Time) { return VokComboBoxPaste(w); },
          [](Widget t, Time) { return XmTextFieldPaste(t); }, true, true},
         "cherry",
         3,
         false},
    };
    Widget w = Recorded();
    ShowShell();
    AddItems(w, kFruit);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change.name);
        // The result a text field gives when its verification refuses.
        Widget twin = Twin("berry");
        OnClipboard("cherry");
        if (c.change.sel_first >= 0)
            XmTextFieldSetSelection(twin, c.change.sel_first, c.change.sel_last, Now());
        refuse = true;
        Boolean motifs;
        {
            MotifLosesMemory excused(c.change.inserts_text || c.change.pastes);
            motifs = c.change.motifs(twin, Now());
            Pump();
        }
        refuse = false;
        XtDestroyWidget(twin);
        Pump();

        Start(w, "berry", 2);
        if (c.change.sel_first >= 0)
            XmTextFieldSetSelection(Text(w), c.change.sel_first, c.change.sel_last, Now());
        XmTextFieldSetInsertionPosition(Text(w), c.change.insertion);
        ClearAll();
        Boolean ours;
        {
            MotifLosesMemory excused(c.change.inserts_text || c.change.pastes);
            ours = c.change.ours(w, Now());
            Pump();
        }
        EXPECT_EQ(ours, motifs) << "the text field's result, unchanged";
        EXPECT_EQ(verified.size(), 0u) << "the application is not asked";
        EXPECT_EQ(Selected(w), Positions{c.selected});
        EXPECT_EQ(TextOf(w), kFruit[c.selected - 1]) << "never the inserted text itself";
        auto sel = log.Of(kSelection);
        if (c.reported) {
            ASSERT_EQ(sel.size(), 1u);
            EXPECT_EQ(sel[0].index, c.selected);
        } else {
            EXPECT_EQ(sel.size(), 0u);
        }
        if (*c.inserted == '\0') {
            EXPECT_EQ(Order(), Names{}) << "a deletion is refused and nothing else";
        }
        EXPECT_FALSE(Part(w).pass_verification);
    }
}

// --- Setting the text ----------------------------------------------------

// The combo box's own change, in editable and read-only boxes alike: never
// offered to modifyVerifyCallback, reported to valueChangedCallback, and
// followed by the selection of the first item of exactly that text.
TEST_F(TextField, SetStringIsTheComboBoxsOwnChange) {
    struct Case {
        Boolean editable;
        const char *before;
        int selected_before;
        const char *string; // nullptr: NULL
        const char *after;
        Positions selected;
    } cases[] = {
        {True, "berry", 2, nullptr, "", {}},
        {True, "berry", 2, "", "", {}},
        {True, "", 0, nullptr, "", {}},
        {True, "typed", 0, "cherry", "cherry", {3}},
        {True, "berry", 2, "zebra", "zebra", {}},
        {False, "berry", 2, nullptr, "", {}},
        {False, "berry", 2, "", "", {}},
        {False, "", 0, "", "", {}},
        {False, "", 0, "cherry", "cherry", {3}},
        {False, "berry", 2, "zebra", "zebra", {}},
        {False, "berry", 2, "apple", "apple", {1}}, // the first of two
        {False, "berry", 2, "Apple", "Apple", {}},  // case matters
        {False, "berry", 2, "berry", "berry", {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.editable ? "editable, " : "read-only, ") + c.before + " -> " +
                     (c.string ? c.string : "NULL"));
        Widget w = Recorded({{XmNeditable, c.editable}});
        AddItems(w, {"apple", "berry", "cherry", "apple"});
        Start(w, c.before, c.selected_before);
        // The string stays the caller's, and may be a literal.
        std::vector<char> copy;
        if (c.string)
            copy.assign(c.string, c.string + std::strlen(c.string) + 1);
        VokComboBoxSetString(w, c.string ? copy.data() : nullptr);
        EXPECT_EQ(TextOf(w), c.after);
        EXPECT_EQ(Selected(w), c.selected);
        EXPECT_EQ(Order(), Names{kValueChanged});
        EXPECT_EQ(verified.size(), 0u);
        EXPECT_FALSE(Part(w).pass_verification) << "the permit was for this change only";
        XtDestroyWidget(w);
        Pump();
    }
}

// The permit is spent on the one change: the user's next keystroke in a
// read-only box is refused again, in an editable one offered to the
// application again.
TEST_F(TextField, SetStringLetsOnlyItsOwnChangePass) {
    for (Boolean editable : {False, True}) {
        SCOPED_TRACE(editable ? "editable" : "read-only");
        Widget w = Recorded({{XmNeditable, editable}});
        AddItems(w, kFruit);
        ShowShell();
        FocusShell();
        ASSERT_TRUE(XmProcessTraversal(Text(w), XmTRAVERSE_CURRENT));
        Pump();
        for (const char *string : {static_cast<const char *>(nullptr), "", "zebra"}) {
            SCOPED_TRACE(string ? string : "NULL");
            VokComboBoxSetString(w, const_cast<char *>(string));
            const std::string set = TextOf(w);
            XmTextFieldSetInsertionPosition(Text(w), XmTextFieldGetLastPosition(Text(w)));
            ClearAll();
            refuse = editable;
            {
                MotifLosesMemory refused_letter;
                TypeText("q");
            }
            refuse = false;
            EXPECT_EQ(TextOf(w), set);
            EXPECT_EQ(verified.size(), editable ? 1u : 0u);
        }
        XtDestroyWidget(w);
        Pump();
    }
}

// --- Taking the choice back ------------------------------------------------

TEST_F(TextField, ClearItemSelection) {
    struct Case {
        const char *what;
        unsigned char policy;
        Boolean editable;
        int selected_before;
        const char *text_before;
        Positions selected;
        const char *text;
        Names calls;
        int reason; // of the selection or unselection record
    } cases[] = {
        {"single, selected",
         XmSINGLE_SELECT,
         False,
         2,
         "berry",
         {},
         "",
         {kValueChanged, kUnselection},
         XmCR_UNSELECT},
        {"single, selected, editable",
         XmSINGLE_SELECT,
         True,
         2,
         "berry",
         {},
         "",
         {kValueChanged, kUnselection},
         XmCR_UNSELECT},
        {"browse, selected",
         XmBROWSE_SELECT,
         False,
         2,
         "berry",
         {2},
         "berry",
         {kSelection},
         XmCR_BROWSE_SELECT},
        {"browse, selected, editable",
         XmBROWSE_SELECT,
         True,
         3,
         "cherry",
         {3},
         "cherry",
         {kSelection},
         XmCR_BROWSE_SELECT},
        {"multiple, selected",
         XmMULTIPLE_SELECT,
         False,
         1,
         "apple",
         {1},
         "apple",
         {kSelection},
         XmCR_BROWSE_SELECT},
        {"extended, selected",
         XmEXTENDED_SELECT,
         False,
         1,
         "apple",
         {1},
         "apple",
         {kSelection},
         XmCR_BROWSE_SELECT},
        {"single, nothing selected",
         XmSINGLE_SELECT,
         False,
         0,
         "zebra",
         {},
         "",
         {kValueChanged},
         0},
        {"browse, nothing selected",
         XmBROWSE_SELECT,
         False,
         0,
         "zebra",
         {},
         "",
         {kValueChanged},
         0},
        {"browse, nothing selected, editable",
         XmBROWSE_SELECT,
         True,
         0,
         "typed",
         {},
         "",
         {kValueChanged},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Widget w = Recorded({{XmNselectionPolicy, c.policy}, {XmNeditable, c.editable}});
        AddItems(w, kFruit);
        Start(w, c.text_before, c.selected_before);
        VokComboBoxClearItemSelection(w);
        EXPECT_EQ(Selected(w), c.selected);
        EXPECT_EQ(TextOf(w), c.text);
        EXPECT_EQ(Order(), c.calls);
        EXPECT_EQ(verified.size(), 0u);
        for (const CallbackCall &call : log.calls()) {
            if (call.list == kValueChanged)
                continue;
            EXPECT_EQ(call.reason, c.reason);
            EXPECT_FALSE(call.has_event);
            if (call.list == kSelection) {
                EXPECT_EQ(call.index, c.selected_before);
                XmStringTable items = nullptr;
                XtVaGetValues(List(w), XmNitems, &items, nullptr);
                EXPECT_EQ(call.value, items[c.selected_before - 1]) << "the list's own item";
            }
        }
        if (c.selected_before != 0) {
            EXPECT_EQ(Part(w).last_selection, 0);
        }
        XtDestroyWidget(w);
        Pump();
    }
}

// An empty list has nothing to take back: the text goes, nobody is told.
TEST_F(TextField, ClearItemSelectionOnAnEmptyList) {
    for (unsigned char policy : {XmSINGLE_SELECT, XmBROWSE_SELECT}) {
        SCOPED_TRACE(static_cast<int>(policy));
        Widget w = Recorded({{XmNselectionPolicy, policy}});
        Start(w, "left over", 0);
        VokComboBoxClearItemSelection(w);
        EXPECT_EQ(TextOf(w), "");
        EXPECT_EQ(Order(), Names{kValueChanged});
        XtDestroyWidget(w);
        Pump();
    }
}

// --- Popping the list: the names say the reverse --------------------------

// VokComboBoxHideList pops the drop-down list up and VokComboBoxShowList
// pops it down, each once: called again in the same state, nothing happens.
TEST_F(TextField, HideListPopsUpAndShowListPopsDown) {
    Widget w = Recorded();
    AddItems(w, kFruit);
    ShowShell();
    Widget popup = Popup(w);
    Widget arrow = VokComboBoxGetArrowWidget(w);
    auto direction = [&] {
        unsigned char d = 0;
        XtVaGetValues(arrow, XmNarrowDirection, &d, nullptr);
        return d;
    };
    ASSERT_FALSE(Viewable(popup));

    struct Step {
        const char *call;
        void (*fn)(Widget);
        bool shown;
        std::vector<int> reasons;
    } steps[] = {
        {"ShowList while hidden", VokComboBoxShowList, false, {}},
        {"HideList", VokComboBoxHideList, true, {XmCR_SHOW_LIST}},
        {"HideList again", VokComboBoxHideList, true, {}},
        {"ShowList", VokComboBoxShowList, false, {XmCR_HIDE_LIST}},
        {"ShowList again", VokComboBoxShowList, false, {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.call);
        ClearAll();
        s.fn(w);
        Pump();
        EXPECT_EQ(Viewable(popup), s.shown);
        EXPECT_EQ(static_cast<bool>(Part(w).list_visible), s.shown);
        EXPECT_EQ(direction(), s.shown ? XmARROW_UP : XmARROW_DOWN);
        std::vector<int> reasons;
        for (const CallbackCall &call : log.calls()) {
            EXPECT_EQ(call.list, kDropDown);
            EXPECT_FALSE(call.has_event);
            reasons.push_back(call.reason);
        }
        EXPECT_EQ(reasons, s.reasons);
    }
}

// A static list stands in the combo box: neither function moves it or
// calls anything.
TEST_F(TextField, StaticListIgnoresShowAndHide) {
    Widget w = Recorded({{XmNstaticList, True}});
    AddItems(w, kFruit);
    ShowShell();
    Widget scrolled = XtParent(VokComboBoxGetListWidget(w));
    ASSERT_TRUE(Viewable(scrolled));
    const voktest::Rect where = voktest::WindowGeometry(scrolled);
    for (void (*fn)(Widget) : {VokComboBoxHideList, VokComboBoxShowList, VokComboBoxHideList}) {
        ClearAll();
        fn(w);
        Pump();
        EXPECT_TRUE(Viewable(scrolled));
        EXPECT_EQ(voktest::WindowGeometry(scrolled), where);
        EXPECT_FALSE(Part(w).list_visible);
        EXPECT_EQ(Order(), Names{});
    }
}

} // namespace
