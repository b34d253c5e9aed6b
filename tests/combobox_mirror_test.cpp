// The children's resources set on and read from the combo box: which child
// takes which name, the combo box's own settings that the children follow,
// the set-values result, shared colours read back as pixels, and the
// settings that only creation can make.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <Xm/List.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using combotest::Arrow;
using combotest::FontName;
using combotest::Get;
using combotest::Label;
using combotest::List;
using combotest::Part;
using combotest::Popup;
using combotest::Scrolled;
using combotest::StringText;
using combotest::Text;
using voktest::PixelAt;

using Resources = std::vector<std::pair<std::string, XtArgVal>>;

// Argument lists whose names are copies: the combo box must match names as
// strings, never as the toolkit's pointers.
struct Args {
    // The name vector gets its full size before any address is taken, so no string moves
    // afterwards. This matters because each Arg keeps a pointer to the characters, and a short
    // string may hold these inside the string object itself. Growing the vector in the loop, or
    // copying an Args, could leave such pointers at the wrong place.
    explicit Args(const Resources &resources) : names(resources.size()) {
        for (size_t i = 0; i < resources.size(); ++i) {
            names[i] = resources[i].first;
            Arg a;
            XtSetArg(a, names[i].data(), resources[i].second);
            list.push_back(a);
        }
    }
    // The list and the names it points to last only as long as this object, so it must outlive the
    // toolkit call it is passed to. Values that are pointers, such as item tables, are passed on
    // as they are and belong to the caller.
    ArgList data() { return list.data(); }
    Cardinal size() const { return static_cast<Cardinal>(list.size()); }
    std::vector<std::string> names;
    std::vector<Arg> list;
};

// The set-values method's results, recorded while the test runs.
std::vector<Boolean> g_results;
// The class's own method, saved by SetUp for RecordingSetValues to call and for TearDown to put
// back.
XtSetValuesFunc g_set_values = nullptr;
// Placed in the class record in front of the real method, with the arguments passed on unchanged.
// Xt combines the results of all classes in the chain into one redisplay decision, so the caller
// of XtSetValues can't tell what this class returned; recording it here keeps it apart from the
// superclasses' results.
Boolean RecordingSetValues(Widget current, Widget request, Widget new_w, ArgList args,
                           Cardinal *num_args) {
    Boolean result = g_set_values(current, request, new_w, args, num_args);
    g_results.push_back(result);
    return result;
}

// Owns a row of compound strings and frees them when it goes out of scope. A copy would free the
// same strings a second time, so the tests hand on the table's address or a pointer to the object,
// never the object by value.
struct XmStrings {
    explicit XmStrings(std::initializer_list<const char *> texts) {
        for (const char *t : texts)
            items.push_back(XmStringCreateLocalized(const_cast<char *>(t)));
    }
    ~XmStrings() {
        for (XmString s : items)
            XmStringFree(s);
    }
    // The address of the string array in the form a Resources entry takes. It carries no length,
    // so the count has to travel as a separate XmNitemCount entry.
    XtArgVal table() { return reinterpret_cast<XtArgVal>(items.data()); }
    std::vector<XmString> items;
};

// Fixture that listens in on the combo box class while a test runs. The change is made to the
// class record, which all combo boxes in the process share, so it has to be undone after each
// test.
class ComboBoxMirror : public voktest::XTestCase {
protected:
    void SetUp() override {
        XTestCase::SetUp();
        // Save first, then replace. If this ran twice without TearDown in between, the saved
        // pointer would be RecordingSetValues itself and the first XtSetValues would call itself
        // without end.
        g_set_values = vokComboBoxClassRec.core_class.set_values;
        vokComboBoxClassRec.core_class.set_values = RecordingSetValues;
        g_results.clear();
    }
    void TearDown() override {
        vokComboBoxClassRec.core_class.set_values = g_set_values;
        XTestCase::TearDown();
    }

    // A combo box in the board made from copies of the resource names,
    // the set-values results of its making cleared.
    Widget CreateWithCopies(const Resources &resources = {}, const char *name = "combo") {
        // The copied names die when this function returns, so the combo box also fails here if it
        // keeps a pointer to an argument name beyond its creation.
        Args args(resources);
        Widget w = combotest::CreateFromArgs(board, args.data(), args.size(), name);
        g_results.clear();
        return w;
    }
    // XtSetValues with the given arguments; returns the set-values result.
    static Boolean Set(Widget w, const Resources &resources) {
        Args args(resources);
        g_results.clear();
        XtSetValues(w, args.data(), args.size());
        // One XtSetValues must enter the combo box's method exactly once. A second entry would
        // mean that the combo box sets values on itself while it handles the call, and the
        // returned result would then be only the last of several. The fallback below keeps an
        // empty vector from being read.
        EXPECT_EQ(g_results.size(), 1u);
        return g_results.empty() ? False : g_results.back();
    }

    static Widget VerticalBar(Widget w) {
        Widget bar = nullptr;
        XtVaGetValues(Scrolled(w), XmNverticalScrollBar, &bar, nullptr);
        return bar;
    }
};

// ---------------------------------------------------------------------------
// XtSetValues on the combo box: what reaches which child.

enum class Child { Edit, List, Label, Self };

// One row of the forwarding table: make a combo box, change it once, then compare one resource of
// one widget. An empty set list checks creation alone, and an empty expected value compares with
// what was read before the change, so no default has to be written down. Without a warning text,
// the row must draw no warning at all.
struct ForwardCase {
    const char *what;
    Resources create;       // creation arguments
    Resources set;          // one XtSetValues
    Child child;            // where to look
    const char *resource;   // the child's resource
    std::optional<XtArgVal> expected; // empty: unchanged by the XtSetValues
    const char *warning = nullptr;    // a warning the XtSetValues draws
};

// Lets table rows name the items while the table is being built. It points to a local of the
// running test, so it must be set before Items() is called and reset when the test ends.
XmStrings *g_items = nullptr; // three items, for the cases below
XtArgVal Items() { return g_items->table(); }

class ForwardTable : public ComboBoxMirror {};

TEST_F(ForwardTable, EachSettingReachesItsChildOrNone) {
    XmStrings items{"one", "two", "three"};
    // Has to come before the table below, whose initialisers call Items() right away.
    g_items = &items;
    // Items and count reach the list only as a pair, in either order; one without the other
    // changes nothing. With the counts 2 and 3 around the items, the first one wins and the list
    // gets 2. The top item row shows one of three items, so that position 3 would be a possible
    // top and an unchanged value really means a refusal. The rows that spare a child set a name
    // which both the label and the text field have, and look at the one that must not follow.
    const std::vector<ForwardCase> cases = {
        {"items then count", {}, {{XmNitems, Items()}, {XmNitemCount, 3}}, Child::List,
         XmNitemCount, 3},
        {"count then items", {}, {{XmNitemCount, 3}, {XmNitems, Items()}}, Child::List,
         XmNitemCount, 3},
        {"items alone", {}, {{XmNitems, Items()}}, Child::List, XmNitemCount, {}},
        {"count alone", {}, {{XmNitemCount, 3}}, Child::List, XmNitemCount, {}},
        {"the first of two counts", {},
         {{XmNitemCount, 2}, {XmNitems, Items()}, {XmNitemCount, 3}}, Child::List,
         XmNitemCount, 2},
        {"list spacing", {}, {{XmNlistSpacing, 4}}, Child::List, XmNlistSpacing, 4},
        {"list margin width", {}, {{XmNlistMarginWidth, 5}}, Child::List,
         XmNlistMarginWidth, 5},
        {"list margin height", {}, {{XmNlistMarginHeight, 6}}, Child::List,
         XmNlistMarginHeight, 6},
        // XmManager itself refuses the change on the combo box.
        {"string direction is read only", {}, {{XmNstringDirection, XmSTRING_DIRECTION_R_TO_L}},
         Child::List, XmNstringDirection, {},
         "Cannot change XmNlayoutDirection or XmNstringDirection after initialization."},
        {"top item position is read only",
         {{XmNitems, Items()}, {XmNitemCount, 3}, {XmNvisibleItemCount, 1}},
         {{XmNtopItemPosition, 3}}, Child::List, XmNtopItemPosition, {}},
        {"columns", {}, {{XmNcolumns, 13}}, Child::Edit, XmNcolumns, 13},
        {"max length", {}, {{XmNmaxLength, 9}}, Child::Edit, XmNmaxLength, 9},
        {"select threshold", {}, {{XmNselectThreshold, 7}}, Child::Edit,
         XmNselectThreshold, 7},
        {"cursor position", {{XtNvalue, reinterpret_cast<XtArgVal>("abcdef")},
                             {XmNeditable, True}},
         {{XmNcursorPosition, 4}}, Child::Edit, XmNcursorPosition, 4},
        {"cursor position visible (not in the resource list)", {{XmNeditable, True}},
         {{XmNcursorPositionVisible, False}}, Child::Edit, XmNcursorPositionVisible, False},
        {"text margin width", {}, {{XmNmarginWidth, 4}}, Child::Edit, XmNmarginWidth, 4},
        {"text margin width spares the label", {}, {{XmNmarginWidth, 4}}, Child::Label,
         XmNmarginWidth, {}},
        {"text margin height", {}, {{XmNmarginHeight, 8}}, Child::Edit, XmNmarginHeight, 8},
        {"label margin top", {}, {{XmNlabelMarginTop, 5}}, Child::Label, XmNmarginTop, 5},
        {"label margin bottom", {}, {{XmNlabelMarginBottom, 3}}, Child::Label,
         XmNmarginBottom, 3},
        {"label margin left", {}, {{XmNlabelMarginLeft, 6}}, Child::Label, XmNmarginLeft, 6},
        {"label margin right", {}, {{XmNlabelMarginRight, 7}}, Child::Label,
         XmNmarginRight, 7},
        {"label margin width", {}, {{XmNlabelMarginWidth, 9}}, Child::Label, XmNmarginWidth,
         9},
        {"label margin width spares the text field", {}, {{XmNlabelMarginWidth, 9}},
         Child::Edit, XmNmarginWidth, {}},
        {"label margin height", {}, {{XmNlabelMarginHeight, 1}}, Child::Label,
         XmNmarginHeight, 1},
        {"alignment", {}, {{XmNalignment, XmALIGNMENT_END}}, Child::Label, XmNalignment,
         XmALIGNMENT_END},
        {"mnemonic, a KeySym (not in the resource list)", {}, {{XmNmnemonic, 'N'}},
         Child::Label, XmNmnemonic, 'N'},
        {"label type", {}, {{XmNlabelType, XmPIXMAP}}, Child::Label, XmNlabelType, XmPIXMAP},
        {"editable is kept from creation", {}, {{XmNeditable, True}}, Child::Self,
         XmNeditable, {}},
        {"static list is kept from creation", {}, {{XmNstaticList, True}}, Child::Self,
         XmNstaticList, {}},
        {"selection policy is kept from creation", {}, {{XmNselectionPolicy, XmSINGLE_SELECT}},
         Child::Self, XmNselectionPolicy, {}},
        {"list size policy is kept from creation", {}, {{XmNlistSizePolicy, XmCONSTANT}},
         Child::Self, XmNlistSizePolicy, {}},
        {"visible item count", {}, {{XmNvisibleItemCount, 3}}, Child::List,
         XmNvisibleItemCount, 3},
        {"automatic selection", {}, {{XmNautomaticSelection, True}}, Child::List,
         XmNautomaticSelection, True},
        {"creation arguments are forwarded", {{XmNcolumns, 11}}, {}, Child::Edit, XmNcolumns,
         11},
        {"creation items with their count", {{XmNitemCount, 3}, {XmNitems, Items()}}, {},
         Child::List, XmNitemCount, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new combo box for each row, so that no earlier row's setting can pass for this one's.
        Widget w = CreateWithCopies(c.create);
        Widget child = c.child == Child::Edit    ? Text(w)
                       : c.child == Child::List  ? List(w)
                       : c.child == Child::Label ? Label(w)
                                                 : w;
        XtArgVal before = Get(child, c.resource);
        // Rows with nothing to set check what creation passed on, such as 11 columns in the text
        // field; for them both readings are the same.
        if (!c.set.empty())
            Set(w, c.set);
        XtArgVal after = Get(child, c.resource);
        if (c.expected) {
            EXPECT_EQ(after, *c.expected);
        } else {
            EXPECT_EQ(after, before);
        }
        // Taken once per row, after creation and change, so a warning from either counts. A row
        // that expects one must get exactly one.
        std::vector<std::string> warnings = TakeWarnings();
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        }
        EXPECT_TRUE(c.warning || warnings.empty());
        XtDestroyWidget(w);
    }
    // The items are freed when the test returns, so the pointer must not outlast them.
    g_items = nullptr;
}

TEST_F(ComboBoxMirror, ItemsAndTheirCountGoToTheListInOneCall) {
    XmStrings items{"one", "two", "three"};
    Widget w = CreateWithCopies();
    // The count comes first and is smaller than the table: two of the three strings must arrive. A
    // combo box that passed each argument on as it met it would give the list a count without
    // items, or items without their count.
    Set(w, {{XmNitemCount, 2}, {XmNitems, items.table()}});
    XmStringTable list_items = nullptr;
    int count = 0;
    XtVaGetValues(List(w), XmNitems, &list_items, XmNitemCount, &count, nullptr);
    ASSERT_EQ(count, 2);
    // This table is the list's own storage, not a copy, so it is read here and not freed.
    EXPECT_EQ(StringText(list_items[0]), "one");
    EXPECT_EQ(StringText(list_items[1]), "two");
}

// New items while an item is selected: the list's selection state stays
// consistent, in every combo box, whether the selected text is among the
// new items or not, also through the list's later changes (a deletion
// rebuilds its selected positions from its count of selected items).
TEST_F(ComboBoxMirror, ItemsReplacedUnderASelectionLeaveTheListConsistent) {
    // The row with the kept selection shows the arithmetic: position 2 of a to e is "b", which is
    // also position 2 of the new items x and b. Deleting position 1 takes "x" away and moves "b"
    // up, so the list must report position 1. In the other rows the selected item, "d", "e" or
    // "c", is missing from the new items and nothing may stay selected.
    struct Case {
        const char *name;
        Resources resources;
        int select;
        std::vector<int> selected; // in the list after the new items and a deletion
    } cases[] = {
        {"read-only, selection gone", {}, 4, {}},
        {"read-only, selection kept", {}, 2, {1}},
        {"editable, selection gone", {{XmNeditable, True}}, 4, {}},
        {"static list", {{XmNstaticList, True}}, 5, {}},
        {"browse", {{XmNselectionPolicy, XmBROWSE_SELECT}}, 3, {}},
    };
    ShowShell();
    // The rows are changed in place because the item table exists only inside the loop; the row's
    // own settings stay in front of it.
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        XmStrings before{"a", "b", "c", "d", "e"};
        c.resources.push_back({XmNitems, before.table()});
        c.resources.push_back({XmNitemCount, 5});
        Widget w = CreateWithCopies(c.resources);
        Pump();
        VokComboBoxSelectPos(w, c.select, False);
        ASSERT_EQ(VokComboBoxGetSelectedPos(w), c.select);
        XmStrings after{"x", "b"};
        Set(w, {{XmNitems, after.table()}, {XmNitemCount, 2}});
        Pump();
        // The deletion is the real check. It makes the list work out its selected positions again,
        // so a count of selected items left over from the old items would show up as a wrong
        // position or a wrong count.
        XmListDeletePos(List(w), 1);
        // Null and zero stand for no selection: the vector made from them is empty and XtFree
        // accepts null. When there is a selection, the list allocates the array and the caller
        // frees it.
        int *positions = nullptr, count = 0;
        const Boolean any = XmListGetSelectedPos(List(w), &positions, &count);
        EXPECT_EQ(std::vector<int>(positions, positions + count), c.selected);
        EXPECT_EQ(any, !c.selected.empty());
        XtFree(reinterpret_cast<char *>(positions));
        // The combo box must give the same answer as its list, with 0 for no selection. It is
        // asked after a change made directly on the list, which did not go through the combo box.
        EXPECT_EQ(VokComboBoxGetSelectedPos(w), c.selected.empty() ? 0 : c.selected[0]);
        int selected_count = -1;
        XtVaGetValues(List(w), XmNselectedItemCount, &selected_count, nullptr);
        EXPECT_EQ(selected_count, static_cast<int>(c.selected.size()));
        XmListDeselectAllItems(List(w));
        EXPECT_EQ(VokComboBoxGetSelectedPos(w), 0);
        Pump();
        XtDestroyWidget(w);
        Pump();
    }
}

// An empty item table while an item is selected: nothing stays selected,
// also when items come again and one is deleted.
TEST_F(ComboBoxMirror, NoItemsUnderASelectionLeaveNothingSelected) {
    ShowShell();
    for (Boolean editable : {False, True}) {
        SCOPED_TRACE(editable ? "editable" : "read-only");
        XmStrings before{"a", "b", "c"};
        Widget w = CreateWithCopies(
            {{XmNeditable, editable}, {XmNitems, before.table()}, {XmNitemCount, 3}});
        Pump();
        VokComboBoxSelectPos(w, 2, False);
        ASSERT_EQ(VokComboBoxGetSelectedPos(w), 2);
        // A null table with a count of zero is still a pair, and must empty the list and its
        // selection together.
        Set(w, {{XmNitems, 0}, {XmNitemCount, 0}});
        int selected_count = -1;
        XtVaGetValues(List(w), XmNselectedItemCount, &selected_count, nullptr);
        EXPECT_EQ(selected_count, 0);
        XmStrings again{"x", "y"};
        // Position 0 appends at the end. Adding and deleting through the list's own functions
        // would bring back a selected position if the list still counted one selected item from
        // before.
        XmListAddItemsUnselected(List(w), again.items.data(), 2, 0);
        XmListDeletePos(List(w), 1);
        EXPECT_EQ(VokComboBoxGetSelectedPos(w), 0);
        XtDestroyWidget(w);
        Pump();
    }
}

TEST_F(ComboBoxMirror, ValueReachesOnlyAnEditableTextField) {
    for (Boolean editable : {True, False}) {
        SCOPED_TRACE(editable ? "editable" : "read-only");
        Widget w = CreateWithCopies(
            {{XmNeditable, editable}, {XtNvalue, reinterpret_cast<XtArgVal>("made")}});
        // The read-only combo box ignores both values, the one from creation and this one, so its
        // text field stays empty, while the editable one shows the later value.
        Set(w, {{XtNvalue, reinterpret_cast<XtArgVal>("changed")}});
        char *text = XmTextFieldGetString(Text(w));
        EXPECT_STREQ(text, editable ? "changed" : "");
        XtFree(text);
        // Read back from the text field in both.
        char *value = nullptr;
        // The combo box returns an allocated copy, as XmTextFieldGetString does, so the caller
        // frees both.
        XtVaGetValues(w, XtNvalue, &value, nullptr);
        char *direct = XmTextFieldGetString(Text(w));
        EXPECT_STREQ(value, direct);
        XtFree(value);
        XtFree(direct);
        XtDestroyWidget(w);
    }
}

// A read-only combo box showing its selected item: a value set on it
// changes neither the text nor the selection, and calls no callback.
TEST_F(ComboBoxMirror, ValueOnAReadOnlyBoxWithItemsChangesNothing) {
    XmStrings items{"one", "two", "three"};
    Widget w = CreateWithCopies({{XmNitems, items.table()}, {XmNitemCount, 3}});
    VokComboBoxSelectPos(w, 2, False);
    // Recorded only after the selection has been made, so that its own callbacks don't count and
    // the log must stay empty to the end.
    for (const char *name : {XmNvalueChangedCallback, XmNselectionCallback,
                             XmNunselectionCallback, XmNmodifyVerifyCallback})
        log.Record(w, name);
    // The first value is the text of another item, so a combo box that looked it up would move the
    // selection to position 3. The empty value that follows would clear the text if it were passed
    // on. Position 2 and "two" must survive both.
    Set(w, {{XtNvalue, reinterpret_cast<XtArgVal>("three")}});
    Set(w, {{XtNvalue, reinterpret_cast<XtArgVal>("")}});
    char *text = XmTextFieldGetString(Text(w));
    EXPECT_STREQ(text, "two");
    XtFree(text);
    EXPECT_EQ(VokComboBoxGetSelectedPos(w), 2);
    EXPECT_TRUE(log.calls().empty());
}

// ---------------------------------------------------------------------------
// XtGetValues on the combo box: the children's values, never the dummy word.

TEST_F(ComboBoxMirror, ReadBackFromTheChildren) {
    XmStrings items{"alpha", "beta", "gamma", "delta"};
    Widget w = CreateWithCopies({{XmNeditable, True},
                                 {XmNitems, items.table()},
                                 {XmNitemCount, 4},
                                 {XmNvisibleItemCount, 2},
                                 {XmNshowLabel, True}});
    // With four items and two visible, 3 is the last position that can be on top (4 - 2 + 1), so
    // the list takes it without moving it. This and the next two changes are made on the children
    // directly; a combo box that answered from values of its own would give the old ones.
    XmListSetPos(List(w), 3);
    XtVaSetValues(Label(w), XmNmarginTop, 6, XmNmarginWidth, 3, nullptr);
    XtVaSetValues(Text(w), XmNcolumns, 17, XmNmarginWidth, 8, nullptr);

    // Each variable has the type of its resource, because Xt writes just that many bytes through
    // the pointer. The two directions start with different values, so the comparison can't succeed
    // when neither has been written.
    int count = 0, top = 0;
    XmStringTable table = nullptr;
    unsigned char direction = 0xff;
    Dimension margin_top = 0, label_margin_width = 0, margin_width = 0;
    short columns = 0;
    XmFontList label_fonts = nullptr;
    Boolean cursor_visible = False;
    XtVaGetValues(w, XmNitemCount, &count, XmNitems, &table, XmNtopItemPosition, &top,
                  XmNstringDirection, &direction, XmNlabelMarginTop, &margin_top,
                  XmNlabelMarginWidth, &label_margin_width, XmNmarginWidth, &margin_width,
                  XmNcolumns, &columns, XmNlabelFontList, &label_fonts,
                  XmNcursorPositionVisible, &cursor_visible, nullptr);

    XmStringTable list_table = nullptr;
    unsigned char list_direction = 0;
    XmFontList label_own = nullptr;
    XtVaGetValues(List(w), XmNitems, &list_table, XmNstringDirection, &list_direction,
                  nullptr);
    XtVaGetValues(Label(w), XmNfontList, &label_own, nullptr);
    EXPECT_EQ(count, 4);
    // The same pointer, not just equal strings: the combo box hands out the list's table, which
    // therefore must not be freed here. The label string further down is a copy and is freed.
    EXPECT_EQ(table, list_table);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(direction, list_direction);
    EXPECT_EQ(margin_top, 6);
    EXPECT_EQ(label_margin_width, 3);
    EXPECT_EQ(margin_width, 8); // the text field's
    EXPECT_EQ(columns, 17);
    EXPECT_EQ(label_fonts, label_own);
    EXPECT_EQ(cursor_visible, static_cast<Boolean>(Get(Text(w), XmNcursorPositionVisible)));

    // The label string comes back as the label's own copy.
    XmString s = XmStringCreateLocalized(const_cast<char *>("Name:"));
    XtVaSetValues(Label(w), XmNlabelString, s, nullptr);
    XmStringFree(s);
    XmString back = nullptr;
    XtVaGetValues(w, XmNlabelString, &back, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(StringText(back), "Name:");
    XmStringFree(back);
}

TEST_F(ComboBoxMirror, TypedArgumentsAreConvertedFirst) {
    Widget w = CreateWithCopies({{XmNshowLabel, True}});
    // The size of a typed argument includes the terminating null, so "Name:" is 6 and the item
    // text below is 14 + 1 = 15. Xt converts the string before the set-values method runs, so what
    // is passed on to the label must already be a compound string.
    XtVaSetValues(w, XtVaTypedArg, XmNlabelString, XmRString, "Name:", 6, nullptr);
    XmString label = nullptr;
    XtVaGetValues(Label(w), XmNlabelString, &label, nullptr);
    EXPECT_EQ(StringText(label), "Name:");
    XmStringFree(label);

    // Only the items are typed; the count is a plain argument after them. The pair must still be
    // found together once the conversion has replaced the text with a table of three strings.
    XtVaSetValues(w, XtVaTypedArg, XmNitems, XmRString, "red,green,blue", 15, XmNitemCount,
                  3, nullptr);
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(List(w), XmNitems, &items, XmNitemCount, &count, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(StringText(items[0]), "red");
    EXPECT_EQ(StringText(items[2]), "blue");
}

// ---------------------------------------------------------------------------
// The set-values result and what the combo box's own settings change.

TEST_F(ComboBoxMirror, SetValuesResultForEachKindOfChange) {
    // A server font that is not the default, so that setting it is a real change. The test stops
    // without it, since the font list is made from it next.
    XFontStruct *font = XLoadQueryFont(dpy(), "10x20");
    ASSERT_NE(font, nullptr) << "font 10x20 missing (xfonts-base)";
    XmFontList fonts = XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    struct Case {
        const char *what;
        Resources set;
        Boolean result;
    };
    // Colours, fonts and the visible item count ask for a redisplay. The arrow settings don't, and
    // they also override the others: background alone gives True, background with a square arrow
    // gives False. Resources that are merely passed on to a child, and unknown names, give False.
    const std::vector<Case> cases = {
        {"visible item count", {{XmNvisibleItemCount, 3}}, True},
        {"font list", {{XmNfontList, reinterpret_cast<XtArgVal>(fonts)}}, True},
        {"automatic selection", {{XmNautomaticSelection, True}}, False},
        {"background", {{XtNbackground, 0x204060}}, True},
        {"foreground", {{XtNforeground, 0x806040}}, True},
        {"top shadow", {{XmNtopShadowColor, 0x102030}}, True},
        {"bottom shadow", {{XmNbottomShadowColor, 0x302010}}, True},
        {"square arrow", {{XmNsquareArrow, True}}, False},
        {"arrow spacing", {{XmNarrowSpacingOn, False}}, False},
        {"background with square arrow", {{XtNbackground, 0x204060}, {XmNsquareArrow, True}},
         False},
        {"visible items with arrow spacing",
         {{XmNvisibleItemCount, 2}, {XmNarrowSpacingOn, False}}, False},
        {"a forwarded resource only", {{XmNcolumns, 5}}, False},
        {"nothing the combo box knows", {{"noSuchResource", 1}}, False},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // New for each row, since setting a value that is already there would be no change: the
        // same background colour is used in two rows.
        Widget w = CreateWithCopies({{XmNeditable, True}});
        EXPECT_EQ(Set(w, c.set), c.result);
        XtDestroyWidget(w);
    }
    // Released only after the last widget that was given the font list is gone. The list refers to
    // the font, so it goes first.
    XmFontListFree(fonts);
    XFreeFont(dpy(), font);
}

TEST_F(ComboBoxMirror, FontListGoesToListAndTextFieldNotTheLabel) {
    XFontStruct *font = XLoadQueryFont(dpy(), "10x20");
    ASSERT_NE(font, nullptr);
    XmFontList fonts = XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    Widget w = CreateWithCopies({{XmNshowLabel, True}});
    XmFontList label_before = nullptr;
    XtVaGetValues(Label(w), XmNfontList, &label_before, nullptr);
    // Fonts are compared by name, since a widget keeps its own copy of a font list and the
    // pointers would differ even for the same font. The name is taken now, before the change can
    // replace the label's list.
    std::string label_font = FontName(dpy(), label_before);
    Set(w, {{XmNfontList, reinterpret_cast<XtArgVal>(fonts)}});
    XmFontList text = nullptr, list = nullptr, label = nullptr;
    XtVaGetValues(Text(w), XmNfontList, &text, nullptr);
    XtVaGetValues(List(w), XmNfontList, &list, nullptr);
    XtVaGetValues(Label(w), XmNfontList, &label, nullptr);
    EXPECT_EQ(FontName(dpy(), text), FontName(dpy(), fonts));
    EXPECT_EQ(FontName(dpy(), list), FontName(dpy(), fonts));
    EXPECT_EQ(FontName(dpy(), label), label_font);
    // Without this difference, a label that had wrongly received the new font would pass the check
    // before it.
    EXPECT_NE(label_font, FontName(dpy(), fonts));
    XtDestroyWidget(w);

    // The label's own font goes by labelFontList, and only to the label.
    Widget other = CreateWithCopies({{XmNshowLabel, True}}, "other");
    XmFontList text_before = nullptr;
    XtVaGetValues(Text(other), XmNfontList, &text_before, nullptr);
    std::string text_font = FontName(dpy(), text_before);
    EXPECT_FALSE(Set(other, {{XmNlabelFontList, reinterpret_cast<XtArgVal>(fonts)}}));
    XtVaGetValues(Label(other), XmNfontList, &label, nullptr);
    XtVaGetValues(Text(other), XmNfontList, &text, nullptr);
    EXPECT_EQ(FontName(dpy(), label), FontName(dpy(), fonts));
    EXPECT_EQ(FontName(dpy(), text), text_font);
    XtDestroyWidget(other);
    XmFontListFree(fonts);
    XFreeFont(dpy(), font);
}

TEST_F(ComboBoxMirror, ArrowSettingsLayTheChildrenOutAgain) {
    Widget w = CreateWithCopies({{XmNeditable, True}});
    ShowShell();
    voktest::Rect arrow = voktest::WindowGeometry(Arrow(w));
    // The arrow must not be square to begin with, or the comparison after the change would prove
    // nothing. Window sizes are read only after the shell is shown, when the windows exist.
    ASSERT_NE(arrow.width, arrow.height);
    Set(w, {{XmNsquareArrow, True}});
    Pump();
    arrow = voktest::WindowGeometry(Arrow(w));
    EXPECT_EQ(arrow.width, arrow.height);

    // Without the spacing the text field reaches the arrow.
    voktest::Rect text = voktest::WindowGeometry(Text(w));
    // The distance from the right edge of the text field to the left edge of the arrow: a field at
    // x 2 that is 100 wide and an arrow at x 106 give 4. It is measured with the arrow already
    // square, so only the spacing differs between the two readings.
    int gap_before = arrow.x - (text.x + text.width);
    Set(w, {{XmNarrowSpacingOn, False}});
    Pump();
    text = voktest::WindowGeometry(Text(w));
    arrow = voktest::WindowGeometry(Arrow(w));
    int gap_after = arrow.x - (text.x + text.width);
    EXPECT_LT(gap_after, gap_before);
}

TEST_F(ComboBoxMirror, ScrollBarPolicyChangesOnlyWithAStaticList) {
    Widget fixed = CreateWithCopies({{XmNstaticList, True}}, "fixed");
    Set(fixed, {{XmNscrollBarDisplayPolicy, XmSTATIC}});
    EXPECT_EQ(Get(List(fixed), XmNscrollBarDisplayPolicy), XmSTATIC);
    EXPECT_EQ(Get(fixed, XmNscrollBarDisplayPolicy), XmSTATIC);
    // Also empties the record of warnings, so the one expected below can only come from the second
    // combo box.
    EXPECT_EQ(TakeWarnings(), std::vector<std::string>{});

    Widget dropping = CreateWithCopies({}, "dropping");
    Set(dropping, {{XmNscrollBarDisplayPolicy, XmSTATIC}});
    EXPECT_EQ(TakeWarnings(),
              std::vector<std::string>{"VokComboBox: ScrollBarDisplayPolicy can not be "
                                       "changed when StaticList == False."});
    // The refusal must hold in both places: the list keeps its policy and the combo box must not
    // remember the rejected value as its own.
    EXPECT_EQ(Get(List(dropping), XmNscrollBarDisplayPolicy), XmAS_NEEDED);
    // The combo box reports the policy the list has.
    EXPECT_EQ(Get(dropping, XmNscrollBarDisplayPolicy), XmAS_NEEDED);
}

TEST_F(ComboBoxMirror, SensitivityReachesEveryChild) {
    Widget w = CreateWithCopies({{XmNshowLabel, True}});
    log.Record(w, XmNdropDownCallback);
    XtVaSetValues(w, XtNsensitive, False, nullptr);
    for (Widget child : {Text(w), List(w), Arrow(w), Label(w)}) {
        SCOPED_TRACE(XtName(child));
        // XtIsSensitive also takes the ancestors into account, so this checks what the user meets
        // and not just the child's own flag.
        EXPECT_FALSE(XtIsSensitive(child));
    }
    XtVaSetValues(w, XtNsensitive, True, nullptr);
    for (Widget child : {Text(w), List(w), Arrow(w), Label(w)}) {
        SCOPED_TRACE(XtName(child));
        EXPECT_TRUE(XtIsSensitive(child));
    }
    // A hidden list stays hidden and nothing is reported.
    EXPECT_TRUE(log.Of(XmNdropDownCallback).empty());
    EXPECT_FALSE(Part(w).list_visible);
}

TEST_F(ComboBoxMirror, InsensitivityTakesAShownListDown) {
    XmStrings items{"one", "two"};
    Widget w = CreateWithCopies({{XmNitems, items.table()}, {XmNitemCount, 2}});
    ShowShell();
    FocusShell();
    ClickArrow(w);
    ASSERT_TRUE(Part(w).list_visible);
    ASSERT_TRUE(voktest::Mapped(Popup(w)));
    // Recorded after the click has shown the list, so the one call expected below is the one for
    // hiding it.
    log.Record(w, XmNdropDownCallback);

    XtVaSetValues(w, XtNsensitive, False, nullptr);
    Pump();
    auto calls = log.Of(XmNdropDownCallback);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, XmCR_HIDE_LIST);
    // The list is taken down by a program call and not by something the user did, so the callback
    // has no event to report.
    EXPECT_FALSE(calls[0].has_event);
    EXPECT_FALSE(voktest::Mapped(Popup(w)));
    EXPECT_FALSE(Part(w).list_visible);
    for (Widget child : {Text(w), List(w), Arrow(w), Label(w)}) {
        SCOPED_TRACE(XtName(child));
        EXPECT_FALSE(XtIsSensitive(child));
    }

    // Sensitive again, the list stays down.
    log.Clear();
    XtVaSetValues(w, XtNsensitive, True, nullptr);
    Pump();
    EXPECT_TRUE(log.Of(XmNdropDownCallback).empty());
    EXPECT_FALSE(voktest::Mapped(Popup(w)));
}

// A cursor drawn from a 16 x 16 bitmap of one row pattern. A cursor theme may
// animate a font cursor (the watch, say), and the X server reports another
// cursor serial for each frame: a bitmap cursor keeps one serial.
Cursor BitmapCursor(Display *dpy, unsigned char row) {
    // A row of 16 pixels takes 2 bytes, so 16 rows take 32. The mask is all ones, which makes
    // every pixel of the square part of the cursor.
    std::string bits(2 * 16, static_cast<char>(row)), mask(2 * 16, '\xff');
    Window root = DefaultRootWindow(dpy);
    Pixmap source = XCreateBitmapFromData(dpy, root, bits.data(), 16, 16);
    Pixmap shape = XCreateBitmapFromData(dpy, root, mask.data(), 16, 16);
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xffff;
    Cursor cursor = XCreatePixmapCursor(dpy, source, shape, &black, &white, 8, 8);
    // The server keeps what it needs once the cursor exists, so both bitmaps can go. The cursor
    // itself belongs to the caller, who frees it.
    XFreePixmap(dpy, source);
    XFreePixmap(dpy, shape);
    return cursor;
}

TEST_F(ComboBoxMirror, CursorChangeWhileShownAndHidden) {
    int event_base = 0, error_base = 0;
    ASSERT_TRUE(XFixesQueryExtension(dpy(), &event_base, &error_base));
    Cursor first = BitmapCursor(dpy(), 0xf0);
    Cursor second = BitmapCursor(dpy(), 0x18);
    // A window of the test's own tells the cursors apart by their serials.
    voktest::CursorProbe probe(900, 900);
    unsigned long first_serial = probe.SerialOf(first), second_serial = probe.SerialOf(second);
    // If both cursors had the same serial, the checks below could not tell which one is shown.
    ASSERT_NE(first_serial, second_serial);

    XmStrings items{"one", "two", "three"};
    Widget w = CreateWithCopies({{XmNitems, items.table()}, {XmNitemCount, 3}});
    ShowShell();
    FocusShell();
    // Looks up the popup's place on the screen each time it is called, and asks for the cursor at
    // its centre.
    auto serial_over_list = [&] {
        voktest::Rect popup = voktest::RootPosition(Popup(w));
        return probe.SerialAt(popup.x + popup.width / 2, popup.y + popup.height / 2);
    };

    // Hidden: the new cursor waits for the next popup.
    EXPECT_FALSE(Set(w, {{XmNdropDownCursor, static_cast<XtArgVal>(first)}}));
    ClickArrow(w);
    ASSERT_TRUE(Part(w).list_visible);
    EXPECT_EQ(serial_over_list(), first_serial);

    // Shown: at once.
    Set(w, {{XmNdropDownCursor, static_cast<XtArgVal>(second)}});
    EXPECT_EQ(serial_over_list(), second_serial);

    // The second click puts the list away before the combo box is destroyed, and the cursors are
    // freed only when nothing uses them any more.
    ClickArrow(w);
    XtDestroyWidget(w);
    XFreeCursor(dpy(), first);
    XFreeCursor(dpy(), second);
}

// ---------------------------------------------------------------------------
// Colours shared with the children, read back from the X server.

// A pixel of a widget's background: just inside its highlight and shadow,
// near the top right corner, where no text or arrow is drawn.
unsigned long Inner(Widget w) {
    Dimension highlight = 0, shadow = 0;
    XtVaGetValues(w, XmNhighlightThickness, &highlight, XmNshadowThickness, &shadow, nullptr);
    int inset = highlight + shadow + 1;
    return PixelAt(XtWindow(w), w->core.width - inset - 1, inset);
}

// The middle of a scroll bar: its slider, or its trough.
unsigned long Middle(Widget w) {
    return PixelAt(XtWindow(w), w->core.width / 2, w->core.height / 2);
}

TEST_F(ComboBoxMirror, CreationColoursSpareTheTextFieldLaterOnesReachIt) {
    constexpr Pixel kMade = 0x2060a0, kLater = 0xa06020, kFore = 0x10f010;
    // The settings make sure that there is something to look at: a static list needs no popup, the
    // static policy keeps the vertical bar in place, and the constant size policy gives the
    // scrolled list a horizontal bar too.
    Widget w = CreateWithCopies({{XmNstaticList, True},
                                 {XmNshowLabel, True},
                                 {XmNscrollBarDisplayPolicy, XmSTATIC},
                                 {XmNlistSizePolicy, XmCONSTANT},
                                 {XtNbackground, kMade}});
    ShowShell();
    // The text field keeps its own background at creation, and it must differ from the new one for
    // that to be seen. The resource and the pixel are then checked against each other.
    Pixel text_made = Get(Text(w), XtNbackground);
    ASSERT_NE(text_made, kMade);
    EXPECT_EQ(Inner(List(w)), kMade);
    EXPECT_EQ(Middle(VerticalBar(w)), kMade);
    EXPECT_EQ(Inner(Label(w)), kMade);
    EXPECT_EQ(Inner(Text(w)), text_made);
    EXPECT_EQ(Get(Scrolled(w), XtNbackground), kMade);
    EXPECT_EQ(Get(VerticalBar(w), XmNtroughColor), kMade);
    EXPECT_EQ(Get(Arrow(w), XtNbackground), kMade);

    Widget horizontal = nullptr;
    XtVaGetValues(Scrolled(w), XmNhorizontalScrollBar, &horizontal, nullptr);
    ASSERT_NE(horizontal, nullptr);
    // The horizontal bar is left out of the later colour change. Its colour is noted first and
    // must differ from the new one, or the last check would hold even if the bar had followed.
    Pixel horizontal_before = Get(horizontal, XtNbackground);
    ASSERT_NE(horizontal_before, kLater);

    // The colours go out in one call, and unlike at creation they must now reach the text field as
    // well. The pixels are read after the events have been handled, so that the children have
    // redrawn themselves.
    EXPECT_TRUE(Set(w, {{XtNbackground, kLater}, {XtNforeground, kFore}}));
    Pump();
    EXPECT_EQ(Middle(VerticalBar(w)), kLater);
    for (Widget child : {List(w), Label(w), Text(w)}) {
        SCOPED_TRACE(XtName(child));
        EXPECT_EQ(Inner(child), kLater);
    }
    for (Widget child : {List(w), Scrolled(w), VerticalBar(w), Text(w), Label(w), Arrow(w)}) {
        SCOPED_TRACE(XtName(child));
        EXPECT_EQ(Get(child, XtNbackground), kLater);
        EXPECT_EQ(Get(child, XtNforeground), kFore);
    }
    EXPECT_EQ(Get(VerticalBar(w), XmNtroughColor), kLater);
    EXPECT_EQ(Get(horizontal, XtNbackground), horizontal_before);
}

TEST_F(ComboBoxMirror, ShadowColoursReachTheChildrenNotThePopupShell) {
    constexpr Pixel kTop = 0xe0e0a0, kBottom = 0x202060;
    Widget w = CreateWithCopies();
    // The shell around the scrolled list is no child that follows the colours. Its background is
    // noted before the change, since only a comparison can show that it was spared.
    Pixel shell_before = Get(XtParent(Scrolled(w)), XtNbackground);
    // The background is set in the same call, so the shadow colours given here must also hold
    // against whatever the change of background does to the children.
    Set(w, {{XmNtopShadowColor, kTop}, {XmNbottomShadowColor, kBottom}, {XtNbackground, 0x405060}});
    for (Widget child : {List(w), Scrolled(w), VerticalBar(w), Text(w), Label(w), Arrow(w)}) {
        SCOPED_TRACE(XtName(child));
        EXPECT_EQ(Get(child, XmNtopShadowColor), kTop);
        EXPECT_EQ(Get(child, XmNbottomShadowColor), kBottom);
    }
    EXPECT_EQ(Get(XtParent(Scrolled(w)), XtNbackground), shell_before);
}

} // namespace
