// Motif's combo box resources on combo boxes of Vok's own interface, made
// without comboBoxType and positionMode: every one reads back a defined
// value, the selection resources work in Vok's 1-based numbering, and the
// behaviour stays Vok's (no callback for a program's selection, none for
// Return, Vok's callback reasons).

#include "ComboTest.h"

#include <Xm/ComboBox.h>
#include <Xm/TextF.h>
#include <X11/keysym.h>

#include <string>

namespace {

using combotest::AddItems;
using combotest::kSelection;
using combotest::TextOf;

// The text of a compound string read back, which is the caller's: freed.
std::string ItemText(XmString item) {
    // A null item gives "(null)" rather than an empty string, so a check against "" passes only
    // when a real, empty compound string came back.
    if (item == nullptr)
        return "(null)";
    char *s = static_cast<char *>(XmStringUnparse(item, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT,
                                                  nullptr, 0, XmOUTPUT_ALL));
    std::string text = s ? s : "";
    XtFree(s);
    XmStringFree(item);
    return text;
}

// The caller owns the string returned here and must free it; the tests do so by passing it
// straight to ItemText, which can therefore be used only once per string. Starting from null makes
// a value that was never written show up as "(null)".
XmString SelectedItem(Widget w) {
    XmString item = nullptr;
    XtVaGetValues(w, XmNselectedItem, &item, nullptr);
    return item;
}

class ComboBoxMotifResources : public voktest::XTestCase {
protected:
    // A combo box in the board holding three fruits, its selections
    // recorded.
    Widget Fruit(const combotest::Resources &resources = {}) {
        Widget w = combotest::Create(board, resources);
        AddItems(w, {"apple", "banana", "cherry"});
        combotest::RecordLists(log, w, {kSelection});
        return w;
    }
};

// The first two fields are set at creation; the last two are what comboBoxType and matchBehavior
// must then read back.
struct TypeCase {
    Boolean editable, static_list;
    unsigned char type, match;
};

TEST_F(ComboBoxMotifResources, EveryOneReadsBackADefinedValue) {
    const TypeCase cases[] = {
        {False, False, XmDROP_DOWN_LIST, XmQUICK_NAVIGATE},
        {True, False, XmDROP_DOWN_COMBO_BOX, XmNONE},
        {True, True, XmCOMBO_BOX, XmNONE},
        {False, True, XmCOMBO_BOX, XmQUICK_NAVIGATE}, // Motif has no read-only static list
    };
    for (const TypeCase &t : cases) {
        SCOPED_TRACE(std::to_string(t.editable) + std::to_string(t.static_list));
        Widget w = Fruit({{XmNeditable, t.editable}, {(char *)XmNstaticList, t.static_list}});
        // Garbage in every variable first: each must be written.
        unsigned char type = 77, mode = 77, match = 77;
        int position = -77;
        Widget text = reinterpret_cast<Widget>(7), list = reinterpret_cast<Widget>(7);
        XmString item = reinterpret_cast<XmString>(7);
        XmRenderTable render = reinterpret_cast<XmRenderTable>(7);
        XmFontList fonts = nullptr;
        Dimension arrow_size = 7777, arrow_spacing = 7777, highlight = 7777;
        XtVaGetValues(w, XmNcomboBoxType, &type, XmNpositionMode, &mode, XmNmatchBehavior,
                      &match, XmNselectedPosition, &position, XmNtextField, &text, XmNlist,
                      &list, XmNselectedItem, &item, XmNrenderTable, &render, XmNfontList,
                      &fonts, XmNarrowSize, &arrow_size, XmNarrowSpacing, &arrow_spacing,
                      XmNhighlightThickness, &highlight, nullptr);
        EXPECT_EQ(type, t.type);
        EXPECT_EQ(mode, XmONE_BASED); // Vok's own numbering
        EXPECT_EQ(match, t.match);
        EXPECT_EQ(position, 0);
        EXPECT_EQ(text, VokComboBoxGetEditWidget(w));
        EXPECT_EQ(list, VokComboBoxGetListWidget(w));
        ASSERT_NE(item, reinterpret_cast<XmString>(7));
        EXPECT_EQ(ItemText(item), ""); // the empty text field's
        EXPECT_EQ(render, fonts);
        EXPECT_NE(render, nullptr);
        const Dimension arrow_width = VokComboBoxGetArrowWidget(w)->core.width;
        EXPECT_EQ(arrow_size, t.static_list ? XmINVALID_DIMENSION : arrow_width);
        EXPECT_EQ(arrow_spacing, 2);
        EXPECT_EQ(highlight, 2);
        XtDestroyWidget(w);
    }
}

TEST_F(ComboBoxMotifResources, SelectionResourcesCountFromOneAndCallNothing) {
    Widget w = Fruit({{XmNeditable, True}});
    ShowShell();
    XtVaSetValues(w, XmNselectedPosition, 2, nullptr);
    EXPECT_EQ(TextOf(w), "banana");
    EXPECT_EQ(VokComboBoxGetSelectedPos(w), 2);
    EXPECT_EQ(combotest::Get(w, XmNselectedPosition), 2);

    XmString cherry = XmStringCreateLocalized(const_cast<char *>("cherry"));
    XtVaSetValues(w, XmNselectedItem, cherry, nullptr);
    XmStringFree(cherry);
    EXPECT_EQ(TextOf(w), "cherry");
    EXPECT_EQ(VokComboBoxGetSelectedPos(w), 3);
    EXPECT_EQ(ItemText(SelectedItem(w)), "cherry");

    XmString fig = XmStringCreateLocalized(const_cast<char *>("fig"));
    XtVaSetValues(w, XmNselectedItem, fig, nullptr);
    XmStringFree(fig);
    EXPECT_EQ(TextOf(w), "fig");
    EXPECT_EQ(VokComboBoxGetSelectedPos(w), 0);
    EXPECT_EQ(ItemText(SelectedItem(w)), "fig");
    EXPECT_EQ(log.Of(kSelection).size(), 0u) << "a program's selection reports nothing";

    // The user's choice keeps Vok's record: its reason, 1-based.
    FocusShell();
    XmProcessTraversal(VokComboBoxGetEditWidget(w), XmTRAVERSE_CURRENT);
    Pump();
    XtVaSetValues(w, XmNselectedPosition, 1, nullptr);
    PressKey(XK_Down);
    auto calls = log.Of(kSelection);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, XmCR_BROWSE_SELECT);
    EXPECT_EQ(calls[0].index, 2);

    // Return with typed text reports nothing either.
    log.Clear();
    XmTextFieldSetString(VokComboBoxGetEditWidget(w), const_cast<char *>(""));
    TypeText("kiwi");
    PressKey(XK_Return);
    EXPECT_EQ(log.Of(kSelection).size(), 0u);
}

TEST_F(ComboBoxMotifResources, SetValuesOfTheRest) {
    Widget w = Fruit();
    XtVaSetValues(w, XmNarrowSize, 30, XmNarrowSpacing, 4, XmNhighlightThickness, 1,
                  XmNmatchBehavior, XmNONE, nullptr);
    EXPECT_EQ(combotest::Get(w, XmNarrowSize), 30);
    EXPECT_EQ(combotest::Get(w, XmNarrowSpacing), 4);
    EXPECT_EQ(combotest::Get(w, XmNhighlightThickness), 1);
    EXPECT_EQ(combotest::Get(w, XmNmatchBehavior), XmNONE);
    EXPECT_EQ(TakeWarnings().size(), 0u);
    XtVaSetValues(w, XmNcomboBoxType, XmCOMBO_BOX, nullptr);
    EXPECT_EQ(TakeWarnings().size(), 1u);
    EXPECT_EQ(combotest::Get(w, XmNcomboBoxType), XmDROP_DOWN_LIST);
}

// Motif's widths and rows are for boxes written for Motif's box, and only
// where the program gave none: what it gives, and every box of Vok's own
// interface, keeps Vok's drop-down layout.
TEST_F(ComboBoxMotifResources, GivenLayoutResourcesAndVokBoxesKeepVokLayout) {
    struct Case {
        const char *name;
        combotest::Resources resources;
        int rows;    // the list's visible item count
        int left;    // the list's shell right of the box's left edge; -1: the arrow's width
        int spacing; // the list's scrolled window's spacing
    };
    const Case cases[] = {
        {"Vok's own", {}, 8, -1, 4},
        {"Vok's own, given rows", {{XmNvisibleItemCount, 4}}, 4, -1, 4},
        {"written for Motif's, given rows",
         {{XmNcomboBoxType, XmDROP_DOWN_LIST}, {XmNvisibleItemCount, 4}},
         4,
         3,
         0},
        {"written for Motif's, given an offset",
         {{XmNcomboBoxType, XmDROP_DOWN_LIST}, {XmNdropDownOffset, 30}},
         10,
         30,
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Widget w = Fruit(c.resources);
        ShowShell();
        ASSERT_TRUE(combotest::PopUp(w));
        Widget arrow = VokComboBoxGetArrowWidget(w);
        const int left = c.left >= 0 ? c.left : arrow->core.width;
        EXPECT_EQ(voktest::RootPosition(combotest::Popup(w)).x - voktest::RootPosition(w).x,
                  left + 1); // inside the shell's border
        EXPECT_EQ(combotest::Get(combotest::List(w), XmNvisibleItemCount), c.rows);
        EXPECT_EQ(combotest::Get(combotest::Scrolled(w), XmNspacing), c.spacing);
        VokComboBoxShowList(w);
        XtDestroyWidget(w);
    }
}

} // namespace
