// A program written for Motif 2's own combo box, as a Motif programmer
// writes it: <Xm/ComboBox.h>, XmCreateComboBox, Motif's resources and the
// five XmComboBox functions.  The one source is built twice: linked with
// libXm alone (motif_combobox_reference: Motif's box, the reference) and
// with libVok in front of libXm (motif_combobox_subject: Vok's box).  Both
// run on one server with the same real input and must see the same
// results; where the two boxes must differ, the test says why in a line.
#include "VokTest.h"

#include <X11/IntrinsicP.h>
#include <Xm/ComboBox.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#ifndef VOK_SUBJECT
#define VOK_SUBJECT 0
#endif

namespace {

// Whether XmCreateComboBox makes Motif's combo box in this build.
constexpr bool kMadeByMotif = !VOK_SUBJECT;

const char *const kFruit[] = {"apple", "banana", "cherry", "date"};

std::string Text(XmString s) {
    if (s == nullptr)
        return "(null)";
    char *t = static_cast<char *>(
        XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string out = t ? t : "";
    XtFree(t);
    return out;
}

// One call of the selection callback.
struct Chosen {
    int reason;
    bool has_event;
    std::string text;
    int position;
    bool operator==(const Chosen &o) const {
        return reason == o.reason && has_event == o.has_event && text == o.text &&
               position == o.position;
    }
};
std::ostream &operator<<(std::ostream &os, const Chosen &c) {
    return os << "{" << c.reason << (c.has_event ? " event " : " no event ") << c.text << " "
              << c.position << "}";
}

class MotifComboBox : public voktest::XTestCase {
protected:
    void SetUp() override {
        XTestCase::SetUp();
        for (const char *f : kFruit)
            items_.push_back(XmStringCreateLocalized(const_cast<char *>(f)));
    }
    void TearDown() override {
        XTestCase::TearDown();
        for (XmString s : items_)
            XmStringFree(s);
    }

    // A managed combo box of the given type and position mode holding the
    // four fruit, plus whatever else is given, recording its selections.
    Widget Make(unsigned char type, unsigned char mode, std::vector<Arg> extra = {},
                Position y = 10) {
        std::vector<Arg> args(4);
        XtSetArg(args[0], XmNcomboBoxType, type);
        XtSetArg(args[1], XmNpositionMode, mode);
        XtSetArg(args[2], XmNitems, items_.data());
        XtSetArg(args[3], XmNitemCount, static_cast<int>(items_.size()));
        args.insert(args.end(), extra.begin(), extra.end());
        Widget c = XmCreateComboBox(board, const_cast<char *>("combo"), args.data(),
                                    static_cast<Cardinal>(args.size()));
        XtVaSetValues(c, XmNx, 10, XmNy, y, nullptr);
        Record(c);
        XtManageChild(c);
        EXPECT_EQ(static_cast<bool>(XmIsComboBox(c)), kMadeByMotif);
        return c;
    }

    void Record(Widget c) { XtAddCallback(c, XmNselectionCallback, Called, this); }
    static void Called(Widget, XtPointer client, XtPointer call) {
        auto *self = static_cast<MotifComboBox *>(client);
        auto *cb = static_cast<XmComboBoxCallbackStruct *>(call);
        self->chosen.push_back(
            {cb->reason, cb->event != nullptr, Text(cb->item_or_text), cb->item_position});
        if (self->move_focus_to)
            XmProcessTraversal(self->move_focus_to, XmTRAVERSE_CURRENT);
    }
    std::vector<Chosen> TakeChosen() {
        std::vector<Chosen> out;
        out.swap(chosen);
        return out;
    }

    static Widget TextField(Widget c) {
        Widget t = nullptr;
        XtVaGetValues(c, XmNtextField, &t, nullptr);
        return t;
    }
    static Widget ListOf(Widget c) {
        Widget l = nullptr;
        XtVaGetValues(c, XmNlist, &l, nullptr);
        return l;
    }
    static std::string Shown(Widget c) {
        char *s = XmTextFieldGetString(TextField(c));
        std::string out = s ? s : "";
        XtFree(s);
        return out;
    }
    static int SelectedPosition(Widget c) {
        int pos = -99;
        XtVaGetValues(c, XmNselectedPosition, &pos, nullptr);
        return pos;
    }
    static std::string SelectedItem(Widget c) {
        XmString item = nullptr;
        XtVaGetValues(c, XmNselectedItem, &item, nullptr);
        std::string out = Text(item);
        XmStringFree(item); // a copy, the caller's
        return out;
    }
    static int ListSelected(Widget c) {
        int *pos = nullptr, n = 0;
        if (!XmListGetSelectedPos(ListOf(c), &pos, &n))
            return 0;
        int first = pos[0];
        XtFree(reinterpret_cast<char *>(pos));
        return first;
    }
    static int ItemCount(Widget c) {
        int n = -1;
        XtVaGetValues(ListOf(c), XmNitemCount, &n, nullptr);
        return n;
    }
    XmString Item(const char *text) {
        owned_.push_back(XmStringCreateLocalized(const_cast<char *>(text)));
        return owned_.back();
    }

    // Clicks a list item of a drop-down box: the arrow first, at the right
    // end of the box, where both boxes draw it.
    void ChooseFromDropDown(Widget c, int list_pos) {
        Dimension w = 0, h = 0;
        XtVaGetValues(c, XtNwidth, &w, XtNheight, &h, nullptr);
        PacedClick(c, w - 6, h / 2);
        Widget list = ListOf(c);
        ASSERT_TRUE(voktest::Viewable(list)) << "the list did not drop down";
        ChooseInList(list, list_pos);
    }
    void ChooseInList(Widget list, int list_pos) {
        Position x = 0, y = 0;
        Dimension iw = 0, ih = 0;
        ASSERT_TRUE(XmListPosToBounds(list, list_pos, &x, &y, &iw, &ih));
        PacedClick(list, x + 5, y + ih / 2);
    }
    void ClickText(Widget c) { PacedClick(TextField(c), 5, 5); }
    // Drops the list down (or takes it up) with a click on the arrow.
    void ClickArrowOf(Widget c) {
        Dimension w = 0, h = 0;
        XtVaGetValues(c, XtNwidth, &w, XtNheight, &h, nullptr);
        PacedClick(c, w - 6, h / 2);
    }
    // The keyboard focus into the box's text field, without a click (a
    // click into a read-only box drops Motif's list down).
    void FocusText(Widget c) {
        XmProcessTraversal(TextField(c), XmTRAVERSE_CURRENT);
        Pump();
    }

    std::vector<Chosen> chosen;
    Widget move_focus_to = nullptr;

    ~MotifComboBox() override {
        for (XmString s : owned_)
            XmStringFree(s);
    }

private:
    std::vector<XmString> items_;
    std::vector<XmString> owned_;
};

// --- Motif's resources at creation, by XtSetValues and by XtGetValues

struct TypeCase {
    unsigned char type;
    bool editable;       // typing reaches the text field
    bool static_list;    // the list shows without being dropped down
    unsigned char match; // matchBehavior's default
};

TEST_F(MotifComboBox, TypesMakeTheBoxTheyName) {
    const TypeCase cases[] = {
        {XmCOMBO_BOX, true, true, XmNONE},
        {XmDROP_DOWN_COMBO_BOX, true, false, XmNONE},
        {XmDROP_DOWN_LIST, false, false, XmQUICK_NAVIGATE},
    };
    for (const TypeCase &t : cases) {
        SCOPED_TRACE(static_cast<int>(t.type));
        Widget c = Make(t.type, XmONE_BASED);
        EXPECT_EQ(TakeChosen(), std::vector<Chosen>{}) << "creation reports nothing";
        ShowShell();
        FocusShell();
        unsigned char type = 77, match = 77, mode = 77;
        XtVaGetValues(c, XmNcomboBoxType, &type, XmNmatchBehavior, &match, XmNpositionMode, &mode,
                      nullptr);
        EXPECT_EQ(type, t.type);
        EXPECT_EQ(match, t.match);
        EXPECT_EQ(mode, XmONE_BASED);
        EXPECT_EQ(XtClass(TextField(c)), xmTextFieldWidgetClass);
        EXPECT_TRUE(XmIsList(ListOf(c)));
        EXPECT_STREQ(XtClass(ListOf(c))->core_class.class_name, "XmList");
        EXPECT_EQ(voktest::Viewable(ListOf(c)), t.static_list);

        // The first item is selected and shown when nothing else is.
        EXPECT_EQ(Shown(c), "apple");
        EXPECT_EQ(SelectedPosition(c), 1);
        // Motif's static-list box reports its text as the focus moves on;
        // Vok's reports choices only.
        TakeChosen();

        ClickText(c);
        if (t.editable)
            XmTextFieldSetString(TextField(c), const_cast<char *>(""));
        {
            // A read-only box refuses every key, and Motif's text field
            // loses its copy of a refused text.
            voktest::MotifLosesMemory excused(!t.editable);
            TypeText("kiwi"); // no item starts with k
        }
        EXPECT_EQ(Shown(c), t.editable ? "kiwi" : "apple");
        XtDestroyWidget(c);
        TakeChosen();
    }
}

TEST_F(MotifComboBox, SelectedPositionFollowsThePositionMode) {
    for (unsigned char mode : {XmZERO_BASED, XmONE_BASED}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const int base = mode == XmZERO_BASED ? 0 : 1;
        std::vector<Arg> extra(1);
        XtSetArg(extra[0], XmNselectedPosition, 1 + base); // banana
        Widget c = Make(XmDROP_DOWN_COMBO_BOX, mode, extra);
        ShowShell();
        EXPECT_EQ(Shown(c), "banana");
        EXPECT_EQ(SelectedPosition(c), 1 + base);
        EXPECT_EQ(SelectedItem(c), "banana");
        EXPECT_EQ(ListSelected(c), 2);
        EXPECT_EQ(TakeChosen(), std::vector<Chosen>{}) << "creation reports nothing";

        // A program's selection is reported with a NULL event.
        XtVaSetValues(c, XmNselectedPosition, 3 + base, nullptr);
        EXPECT_EQ(Shown(c), "date");
        EXPECT_EQ(SelectedPosition(c), 3 + base);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, false, "date", 3 + base}}));

        XtVaSetValues(c, XmNselectedItem, Item("cherry"), nullptr);
        EXPECT_EQ(Shown(c), "cherry");
        EXPECT_EQ(SelectedPosition(c), 2 + base);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, false, "cherry", 2 + base}}));

        // An item not in the list becomes the text, with nothing selected.
        XtVaSetValues(c, XmNselectedItem, Item("zucchini"), nullptr);
        EXPECT_EQ(Shown(c), "zucchini");
        EXPECT_EQ(SelectedPosition(c), 0);
        EXPECT_EQ(SelectedItem(c), "zucchini");
        EXPECT_EQ(ListSelected(c), 0);
        EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});

        XtVaSetValues(c, XmNselectedItem, nullptr, nullptr);
        EXPECT_EQ(Shown(c), "");
        XtDestroyWidget(c);
    }
}

TEST_F(MotifComboBox, ResourcesOnlyMotifHasReadBackDefinedValues) {
    Widget c = Make(XmDROP_DOWN_COMBO_BOX, XmONE_BASED);
    ShowShell();
    Dimension arrow_size = 7777, arrow_spacing = 7777, highlight = 7777;
    XmRenderTable render = reinterpret_cast<XmRenderTable>(1);
    XmFontList fonts = reinterpret_cast<XmFontList>(1);
    XtVaGetValues(c, XmNarrowSize, &arrow_size, XmNarrowSpacing, &arrow_spacing,
                  XmNhighlightThickness, &highlight, XmNrenderTable, &render, XmNfontList, &fonts,
                  nullptr);
    EXPECT_NE(arrow_size, 7777); // dynamic in both: the arrow's width
    EXPECT_GT(arrow_size, 0);
    EXPECT_EQ(arrow_spacing, 2);
    EXPECT_EQ(highlight, 2);
    EXPECT_NE(render, nullptr);
    EXPECT_EQ(render, fonts);

    XtVaSetValues(c, XmNarrowSize, 33, XmNarrowSpacing, 7, XmNhighlightThickness, 5, nullptr);
    XtVaGetValues(c, XmNarrowSize, &arrow_size, XmNarrowSpacing, &arrow_spacing,
                  XmNhighlightThickness, &highlight, nullptr);
    EXPECT_EQ(arrow_size, 33);
    EXPECT_EQ(arrow_spacing, 7);
    EXPECT_EQ(highlight, 5);

    // What only creation may choose stays, with a warning each.
    XtVaSetValues(c, XmNcomboBoxType, XmCOMBO_BOX, nullptr);
    XtVaSetValues(c, XmNpositionMode, XmZERO_BASED, nullptr);
    XtVaSetValues(c, XmNmatchBehavior, XmQUICK_NAVIGATE, nullptr);
    EXPECT_EQ(TakeWarnings().size(), 3u);
    unsigned char type = 77, mode = 77, match = 77;
    XtVaGetValues(c, XmNcomboBoxType, &type, XmNpositionMode, &mode, XmNmatchBehavior, &match,
                  nullptr);
    EXPECT_EQ(type, XmDROP_DOWN_COMBO_BOX);
    EXPECT_EQ(mode, XmONE_BASED);
    EXPECT_EQ(match, XmNONE); // quick navigation is for read-only boxes only
}

// The widest glyph of the first font of a widget's render table.
int FontWidth(Widget w) {
    XmRenderTable table = nullptr;
    XtVaGetValues(w, XmNrenderTable, &table, nullptr);
    XmStringTag *tags = nullptr;
    int n = table ? XmRenderTableGetTags(table, &tags) : 0;
    int width = -1;
    if (n > 0) {
        XmRendition r = XmRenderTableGetRendition(table, tags[0]);
        XtPointer font = nullptr;
        XmFontType type = XmFONT_IS_FONT;
        Arg args[2];
        XtSetArg(args[0], XmNfont, &font);
        XtSetArg(args[1], XmNfontType, &type);
        XmRenditionRetrieve(r, args, 2);
        if (font && type == XmFONT_IS_FONT)
            width = static_cast<XFontStruct *>(font)->max_bounds.width;
        XmRenditionFree(r);
    }
    for (int i = 0; i < n; ++i)
        XtFree(tags[i]);
    XtFree(reinterpret_cast<char *>(tags));
    return width;
}

TEST_F(MotifComboBox, RenderTableReachesTextFieldAndList) {
    Arg rargs[2];
    XtSetArg(rargs[0], XmNfontName, "10x20");
    XtSetArg(rargs[1], XmNfontType, XmFONT_IS_FONT);
    XmRendition rendition =
        XmRenditionCreate(board, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), rargs, 2);
    XmRenderTable table = XmRenderTableAddRenditions(nullptr, &rendition, 1, XmMERGE_REPLACE);
    XmRenditionFree(rendition);

    std::vector<Arg> extra(1);
    XtSetArg(extra[0], XmNrenderTable, table);
    Widget c = Make(XmDROP_DOWN_COMBO_BOX, XmONE_BASED, extra);
    ShowShell();
    EXPECT_EQ(FontWidth(TextField(c)), 10);
    EXPECT_EQ(FontWidth(ListOf(c)), 10);
    XtDestroyWidget(c);
    XmRenderTableFree(table);
}

// --- The five functions

TEST_F(MotifComboBox, FiveFunctions) {
    for (unsigned char mode : {XmZERO_BASED, XmONE_BASED}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const int base = mode == XmZERO_BASED ? 0 : 1;
        Widget c = Make(XmDROP_DOWN_COMBO_BOX, mode);
        ShowShell();
        XtVaSetValues(c, XmNselectedPosition, 1 + base, nullptr); // banana
        TakeChosen();

        // AddItem: positions 1-based in either mode; the selection stays
        // with its item.
        XmComboBoxAddItem(c, Item("cherry"), 0, True);
        EXPECT_EQ(ItemCount(c), 4) << "unique: cherry is there already";
        XmComboBoxAddItem(c, Item("cherry"), 0, False);
        EXPECT_EQ(ItemCount(c), 5);
        XmComboBoxAddItem(c, Item("avocado"), 1, False);
        EXPECT_EQ(ItemCount(c), 6);
        EXPECT_EQ(ListSelected(c), 3);
        EXPECT_EQ(Shown(c), "banana");
        EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});
        // avocado apple banana cherry date cherry

        // DeletePos: 1-based too; the selected item's deletion selects and
        // reports the one taking its place.
        XmComboBoxDeletePos(c, 2);
        EXPECT_EQ(ItemCount(c), 5);
        EXPECT_EQ(ListSelected(c), 2);
        XmComboBoxDeletePos(c, 2);
        EXPECT_EQ(ListSelected(c), 2);
        EXPECT_EQ(Shown(c), "cherry");
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, false, "cherry", 1 + base}}));
        XmComboBoxDeletePos(c, 0); // the last: avocado cherry date
        EXPECT_EQ(ItemCount(c), 3);
        XmComboBoxDeletePos(c, 9);
        EXPECT_EQ(TakeWarnings().size(), 1u);
        EXPECT_EQ(ItemCount(c), 3);

        // SelectItem shows the item and reports nothing.
        XmComboBoxSelectItem(c, Item("date"));
        EXPECT_EQ(Shown(c), "date");
        EXPECT_EQ(SelectedPosition(c), 2 + base);
        XmComboBoxSelectItem(c, Item("fig"));
        EXPECT_EQ(TakeWarnings().size(), 1u);
        EXPECT_EQ(Shown(c), "date");
        EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});

        // Update: the text follows a selection made in the list itself.
        XmListSelectPos(ListOf(c), 1, False);
        EXPECT_EQ(Shown(c), "date");
        XmComboBoxUpdate(c);
        EXPECT_EQ(Shown(c), "avocado");
        XtDestroyWidget(c);
    }
}

TEST_F(MotifComboBox, SetItemMakesTheItemTheFirstVisible) {
    // One-based only: Motif 2.3's XmComboBoxSetItem finds no item of a
    // zero-based box, and warns.
    std::vector<Arg> extra(1);
    XtSetArg(extra[0], XmNvisibleItemCount, 2);
    Widget c = Make(XmDROP_DOWN_LIST, XmONE_BASED, extra);
    ShowShell();
    XmComboBoxSetItem(c, Item("cherry"));
    EXPECT_EQ(Shown(c), "cherry");
    EXPECT_EQ(SelectedPosition(c), 3);
    int top = 0;
    XtVaGetValues(ListOf(c), XmNtopItemPosition, &top, nullptr);
    EXPECT_EQ(top, 3);
    XmComboBoxSetItem(c, Item("fig"));
    EXPECT_EQ(TakeWarnings().size(), 1u);
    EXPECT_EQ(Shown(c), "cherry");
    EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});
}

// --- Real input

TEST_F(MotifComboBox, ChoosingFromTheDropDownList) {
    for (unsigned char mode : {XmZERO_BASED, XmONE_BASED}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const int base = mode == XmZERO_BASED ? 0 : 1;
        Widget c = Make(XmDROP_DOWN_LIST, mode);
        ShowShell();
        FocusShell();
        ChooseFromDropDown(c, 3);
        EXPECT_EQ(Shown(c), "cherry");
        EXPECT_EQ(SelectedPosition(c), 2 + base);
        EXPECT_FALSE(voktest::Viewable(ListOf(c)));
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "cherry", 2 + base}}));
        XtDestroyWidget(c);
    }
}

TEST_F(MotifComboBox, ReturnReportsTheTypedText) {
    for (unsigned char type : {XmDROP_DOWN_COMBO_BOX, XmCOMBO_BOX}) {
        SCOPED_TRACE(static_cast<int>(type));
        Widget c = Make(type, XmONE_BASED);
        ShowShell();
        FocusShell();
        ClickText(c);
        // Motif's editable box may report the text its creation showed as
        // the focus arrives; Vok's reports choices only.
        TakeChosen();
        XmTextFieldSetString(TextField(c), const_cast<char *>(""));
        TypeText("kiwi");
        PressKey(XK_Return);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "kiwi", 0}}));
        EXPECT_EQ(Shown(c), "kiwi");

        // The text of an item reports the item's position.
        XmTextFieldSetString(TextField(c), const_cast<char *>(""));
        TypeText("cherry");
        PressKey(XK_Return);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "cherry", 3}}));
        EXPECT_EQ(Shown(c), "cherry");
        XtDestroyWidget(c);
    }
}

TEST_F(MotifComboBox, TheFocusStaysWhereTheCallbackPutIt) {
    Widget page = XtVaCreateManagedWidget("page", xmPushButtonWidgetClass, board, XmNx, 10, XmNy,
                                          120, nullptr);
    Widget c = Make(XmDROP_DOWN_LIST, XmONE_BASED);
    ShowShell();
    FocusShell();
    ClickText(c);
    ASSERT_NE(XmGetFocusWidget(page), page);
    move_focus_to = page;
    ChooseFromDropDown(c, 2);
    EXPECT_EQ(Shown(c), "banana");
    EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "banana", 2}}));
    EXPECT_EQ(XmGetFocusWidget(page), page);
}

TEST_F(MotifComboBox, TypedFirstLettersFollowTheMatchBehavior) {
    for (unsigned char match :
         {static_cast<unsigned char>(XmQUICK_NAVIGATE), static_cast<unsigned char>(XmNONE)}) {
        SCOPED_TRACE(static_cast<int>(match));
        std::vector<Arg> extra(1);
        XtSetArg(extra[0], XmNmatchBehavior, match);
        Widget c = Make(XmDROP_DOWN_LIST, XmONE_BASED, extra);
        ShowShell();
        FocusShell();
        // With the list dropped down: Motif's box navigates in its list.
        Dimension w = 0, h = 0;
        XtVaGetValues(c, XtNwidth, &w, XtNheight, &h, nullptr);
        PacedClick(c, w - 6, h / 2);
        ASSERT_TRUE(voktest::Viewable(ListOf(c)));
        TakeChosen();
        {
            voktest::MotifLosesMemory excused;
            TypeText("c");
        }
        PressKey(XK_Return);
        EXPECT_EQ(Shown(c), match == XmQUICK_NAVIGATE ? "cherry" : "apple");
        EXPECT_EQ(SelectedPosition(c), match == XmQUICK_NAVIGATE ? 3 : 1);
        TakeChosen();
        XtDestroyWidget(c);
    }
}

TEST_F(MotifComboBox, MotifResourcesFromAResourceFile) {
    session().PutResource("*fromFile.comboBoxType: drop_down_list");
    session().PutResource("*fromFile.positionMode: one_based");
    session().PutResource("*fromFile.selectedPosition: 4");
    session().PutResource("*fromFile.highlightThickness: 6");
    Widget c = XmCreateComboBox(board, const_cast<char *>("fromFile"), nullptr, 0);
    XtManageChild(c);
    for (const char *f : kFruit)
        XmComboBoxAddItem(c, Item(f), 0, False);
    ShowShell();
    unsigned char type = 77, mode = 77;
    Dimension highlight = 0;
    XtVaGetValues(c, XmNcomboBoxType, &type, XmNpositionMode, &mode, XmNhighlightThickness,
                  &highlight, nullptr);
    EXPECT_EQ(type, XmDROP_DOWN_LIST);
    EXPECT_EQ(mode, XmONE_BASED);
    EXPECT_EQ(highlight, 6);
    // The position counts from 1, as the file says.
    XtVaSetValues(c, XmNselectedPosition, 4, nullptr);
    EXPECT_EQ(Shown(c), "date");
}

// --- The selection callback's event: none for browsing, the event for a choice

TEST_F(MotifComboBox, TheCallbackTellsBrowsingFromChoosing) {
    for (unsigned char type : {XmDROP_DOWN_COMBO_BOX, XmDROP_DOWN_LIST}) {
        SCOPED_TRACE(static_cast<int>(type));
        std::vector<Arg> extra(1);
        XtSetArg(extra[0], XmNselectedPosition, 2); // banana
        Widget c = Make(type, XmONE_BASED, extra);
        ShowShell();
        FocusShell();
        FocusText(c);
        TakeChosen();

        // Up and Down in the text field browse.
        PressKey(XK_Up);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, false, "apple", 1}}));
        PressKey(XK_Down);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, false, "banana", 2}}));
        EXPECT_EQ(Shown(c), "banana");

        // Down in the open list browses; Return there chooses.
        ClickArrowOf(c);
        ASSERT_TRUE(voktest::Viewable(ListOf(c)));
        EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});
        PressKey(XK_Down);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, false, "cherry", 3}}));
        EXPECT_TRUE(voktest::Viewable(ListOf(c)));
        PressKey(XK_Return);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "cherry", 3}}));
        EXPECT_FALSE(voktest::Viewable(ListOf(c)));
        EXPECT_EQ(SelectedPosition(c), 3);

        // A click on a row chooses.
        ChooseFromDropDown(c, 4);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "date", 4}}));
        EXPECT_EQ(Shown(c), "date");

        // Return in the text field chooses what it shows.
        FocusText(c);
        PressKey(XK_Return);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "date", 4}}));
        XtDestroyWidget(c);
    }
}

// --- Typing leaves the list's selection alone until Return

TEST_F(MotifComboBox, TypedTextIsChosenByReturn) {
    std::vector<Arg> extra(1);
    XtSetArg(extra[0], XmNselectedPosition, 4); // date
    Widget c = Make(XmDROP_DOWN_COMBO_BOX, XmONE_BASED, extra);
    ShowShell();
    FocusShell();
    ClickText(c);
    // Motif's editable box may report the text its creation showed as the
    // focus arrives; Vok's reports choices only.
    TakeChosen();
    XmTextFieldSetString(TextField(c), const_cast<char *>(""));
    TypeText("ch");
    EXPECT_EQ(SelectedPosition(c), 4);
    EXPECT_EQ(ListSelected(c), 4);

    // An update while text is being typed keeps the text and the selection.
    XmComboBoxUpdate(c);
    XmComboBoxAddItem(c, Item("fig"), 0, False);
    EXPECT_EQ(Shown(c), "ch");
    EXPECT_EQ(SelectedPosition(c), 4);

    // The text of an item, typed: still nothing chosen until Return.
    TypeText("erry");
    EXPECT_EQ(SelectedPosition(c), 4);
    EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});
    // With the pointer elsewhere, as it is once the user moves on.
    MovePointer(board, 200, 200);
    PressKey(XK_Return);
    EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "cherry", 3}}));
    EXPECT_EQ(SelectedPosition(c), 3);
    EXPECT_EQ(ListSelected(c), 3);

    // A text of no item selects nothing.
    XmTextFieldSetString(TextField(c), const_cast<char *>(""));
    TypeText("kiwi");
    PressKey(XK_Return);
    EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "kiwi", 0}}));
    EXPECT_EQ(SelectedPosition(c), 0);
    EXPECT_EQ(ListSelected(c), 0);
}

// --- Updates and deletions keep the selected position

TEST_F(MotifComboBox, UpdatesKeepTheSelectedPosition) {
    for (unsigned char type : {XmDROP_DOWN_COMBO_BOX, XmDROP_DOWN_LIST}) {
        SCOPED_TRACE(static_cast<int>(type));
        std::vector<Arg> extra(1);
        XtSetArg(extra[0], XmNselectedPosition, 4); // date
        Widget c = Make(type, XmONE_BASED, extra);
        ShowShell();
        TakeChosen();

        // The text creation showed counts as a change not yet reported: the
        // update keeps it.
        XmListSelectPos(ListOf(c), 3, False);
        XmComboBoxUpdate(c);
        EXPECT_EQ(Shown(c), "date");
        EXPECT_EQ(SelectedPosition(c), 3);

        // Once a choice was reported, the update follows a selection made in
        // the list.
        XtVaSetValues(c, XmNselectedPosition, 4, nullptr);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, false, "date", 4}}));
        XmListSelectPos(ListOf(c), 2, False);
        XmComboBoxUpdate(c);
        EXPECT_EQ(Shown(c), "banana");
        EXPECT_EQ(SelectedPosition(c), 2);
        // An added item moves the selected one along.
        XmComboBoxAddItem(c, Item("avocado"), 1, False);
        EXPECT_EQ(Shown(c), "banana");
        EXPECT_EQ(SelectedPosition(c), 3);
        EXPECT_EQ(ListSelected(c), 3);
        EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});
        // avocado apple banana cherry date

        // Deleting the selected item selects and reports the one taking its
        // place.
        XmComboBoxDeletePos(c, 3);
        EXPECT_EQ(Shown(c), "cherry");
        EXPECT_EQ(SelectedPosition(c), 3);
        EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, false, "cherry", 3}}));
        // ... and of the last one leaves nothing selected and the text.
        XmComboBoxSelectItem(c, Item("date"));
        EXPECT_EQ(SelectedPosition(c), 4);
        XmComboBoxDeletePos(c, 0);
        EXPECT_EQ(ItemCount(c), 3);
        EXPECT_EQ(SelectedPosition(c), 0);
        EXPECT_EQ(ListSelected(c), 0);
        EXPECT_EQ(Shown(c), "date");
        XmComboBoxDeletePos(c, 1); // nothing selected: nothing to follow
        EXPECT_EQ(Shown(c), "date");
        EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});
        XtDestroyWidget(c);
    }
}

TEST_F(MotifComboBox, SelectItemLeavesTheListWhereItWas) {
    const char *const more[] = {"elder", "fig", "grape", "kiwi", "lemon", "mango"};
    std::vector<Arg> extra(1);
    XtSetArg(extra[0], XmNvisibleItemCount, 3);
    Widget c = Make(XmDROP_DOWN_LIST, XmONE_BASED, extra);
    for (const char *m : more)
        XmComboBoxAddItem(c, Item(m), 0, False);
    ShowShell();
    TakeChosen();
    auto top = [&] {
        int t = 0;
        XtVaGetValues(ListOf(c), XmNtopItemPosition, &t, nullptr);
        return t;
    };
    ASSERT_EQ(top(), 1);
    XmComboBoxSelectItem(c, Item("kiwi")); // item 8
    EXPECT_EQ(Shown(c), "kiwi");
    EXPECT_EQ(SelectedPosition(c), 8);
    EXPECT_EQ(top(), 1);
    XmComboBoxSetItem(c, Item("fig"));
    EXPECT_EQ(top(), 6);
    EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});
}

// --- The program's own text in a read-only box

TEST_F(MotifComboBox, AProgramSetsTheTextOfAReadOnlyBox) {
    Widget c = Make(XmDROP_DOWN_LIST, XmONE_BASED);
    ShowShell();
    FocusShell();
    FocusText(c);
    TakeChosen();
    XmTextFieldSetString(TextField(c), const_cast<char *>("several"));
    EXPECT_EQ(Shown(c), "several");
    EXPECT_EQ(SelectedPosition(c), 1);
    // Text changed since the last choice: the update leaves it.
    XmComboBoxUpdate(c);
    EXPECT_EQ(Shown(c), "several");
    {
        voktest::MotifLosesMemory excused;
        TypeText("x"); // typed text does not reach a read-only box
    }
    EXPECT_EQ(Shown(c), "several");
    EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});
    // A choice replaces it.
    ChooseFromDropDown(c, 3);
    EXPECT_EQ(Shown(c), "cherry");
    EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "cherry", 3}}));
}

// --- First letters: only while the list is open

TEST_F(MotifComboBox, FirstLettersOnlyWhileTheListIsOpen) {
    Widget c = Make(XmDROP_DOWN_LIST, XmONE_BASED);
    ShowShell();
    FocusShell();
    FocusText(c);
    TakeChosen();
    {
        voktest::MotifLosesMemory excused;
        TypeText("c");
    }
    EXPECT_EQ(Shown(c), "apple");
    EXPECT_EQ(SelectedPosition(c), 1);
    EXPECT_EQ(TakeChosen(), std::vector<Chosen>{});

    ClickArrowOf(c);
    ASSERT_TRUE(voktest::Viewable(ListOf(c)));
    {
        voktest::MotifLosesMemory excused;
        TypeText("c");
    }
    EXPECT_EQ(Shown(c), "cherry");
    EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, false, "cherry", 3}}));
    PressKey(XK_Return);
    EXPECT_EQ(TakeChosen(), (std::vector<Chosen>{{XmCR_SELECT, true, "cherry", 3}}));
}

// --- Widths and rows where the program gives none

const char *const kZoom[] = {"1600%", "1200%", "800%",     "600%",      "400%",
                             "200%",  "150%",  "125%",     "100%",      "50%",
                             "25%",   "12.5%", "fit page", "fit width", "fit height"};
const char *const kShort[] = {"a", "bb", "c"};
const char *const kLong[] = {"one", "an item as long as a sentence", "two"};

struct LayoutCase {
    const char *name;
    unsigned char type;
    short columns;    // 0: not given
    const char *font; // nullptr: the default
    const char *const *items;
    int count;
    bool no_margins;     // marginWidth and marginHeight 0, as xpdf gives its zoom box
    Dimension width = 0; // given by the program; 0: not given
};

// What a box's layout gives, measured from X and the widgets.
struct Layout {
    int box = 0, text = 0, list = 0;           // widths
    int list_left = 0;                         // the list's window, right of the box's left edge
    int list_right = 0;                        // the right edge of its scrolled window, likewise
    int rows = 0;                              // the list's visible item count
    bool fits_text = false, fits_list = false; // the widest item, without clipping
};
std::ostream &operator<<(std::ostream &os, const Layout &l) {
    return os << "{box " << l.box << " text " << l.text << " list " << l.list << " left "
              << l.list_left << " right " << l.list_right << " rows " << l.rows << " fits "
              << l.fits_text << l.fits_list << "}";
}

int RootX(Widget w) {
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), RootWindowOfScreen(XtScreen(w)), 0, 0, &x, &y,
                          &child);
    return x;
}

// The room a text field or list leaves its text: its width less its frame.
int TextRoom(Widget text) {
    Dimension width = 0, shadow = 0, highlight = 0, margin = 0;
    XtVaGetValues(text, XtNwidth, &width, XmNshadowThickness, &shadow, XmNhighlightThickness,
                  &highlight, XmNmarginWidth, &margin, nullptr);
    return width - 2 * (shadow + highlight + margin);
}
int ListRoom(Widget list) {
    Dimension width = 0, shadow = 0, highlight = 0, margin = 0;
    XtVaGetValues(list, XtNwidth, &width, XmNshadowThickness, &shadow, XmNhighlightThickness,
                  &highlight, XmNlistMarginWidth, &margin, nullptr);
    return width - 2 * (shadow + highlight + margin);
}

TEST_F(MotifComboBox, WidthsAndRowsAsMotifLaysThemOut) {
    const LayoutCase cases[] = {
        {"xpdf's zoom box", XmDROP_DOWN_COMBO_BOX, 7, nullptr, kZoom, 15, true},
        {"zoom box, 18-pixel font", XmDROP_DOWN_COMBO_BOX, 7,
         "-misc-fixed-medium-r-normal--18-120-100-100-c-90-iso8859-1", kZoom, 15, true},
        {"fruit, default columns", XmDROP_DOWN_COMBO_BOX, 0, nullptr, kFruit, 4, false},
        {"fruit, read-only", XmDROP_DOWN_LIST, 0, nullptr, kFruit, 4, false},
        {"short items, 3 columns", XmDROP_DOWN_LIST, 3, nullptr, kShort, 3, false},
        {"a long item, 5 columns", XmDROP_DOWN_COMBO_BOX, 5, nullptr, kLong, 3, false},
        {"a long item, read-only, 20-pixel font", XmDROP_DOWN_LIST, 5, "10x20", kLong, 3, false},
        {"zoom box, read-only, 12 columns", XmDROP_DOWN_LIST, 12, nullptr, kZoom, 15, false},
        {"a long item in a box the program made narrow", XmDROP_DOWN_COMBO_BOX, 0, nullptr, kLong,
         3, false, 90},
        {"fruit, static list", XmCOMBO_BOX, 0, nullptr, kFruit, 4, false},
        {"zoom box, static list, 18-pixel font", XmCOMBO_BOX, 7,
         "-misc-fixed-medium-r-normal--18-120-100-100-c-90-iso8859-1", kZoom, 15, true},
    };
    // Room for the widest box: the shell, once realized, does not grow.
    XtVaSetValues(shell, XtNwidth, 700, XtNheight, 700, nullptr);
    for (const LayoutCase &t : cases) {
        SCOPED_TRACE(t.name);
        XmRenderTable table = nullptr;
        if (t.font) {
            Arg rargs[2];
            XtSetArg(rargs[0], XmNfontName, t.font);
            XtSetArg(rargs[1], XmNfontType, XmFONT_IS_FONT);
            XmRendition r =
                XmRenditionCreate(board, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), rargs, 2);
            table = XmRenderTableAddRenditions(nullptr, &r, 1, XmMERGE_REPLACE);
            XmRenditionFree(r);
        }
        std::vector<XmString> items;
        for (int i = 0; i < t.count; ++i)
            items.push_back(XmStringCreateLocalized(const_cast<char *>(t.items[i])));
        std::vector<Arg> args(5);
        XtSetArg(args[0], XmNcomboBoxType, t.type);
        XtSetArg(args[1], XmNpositionMode, XmONE_BASED);
        XtSetArg(args[2], XmNitems, items.data());
        XtSetArg(args[3], XmNitemCount, t.count);
        XtSetArg(args[4], XmNrenderTable, table);
        if (t.columns) {
            args.emplace_back();
            XtSetArg(args.back(), XmNcolumns, t.columns);
        }
        if (t.no_margins) {
            args.emplace_back();
            XtSetArg(args.back(), XmNmarginWidth, 0);
            args.emplace_back();
            XtSetArg(args.back(), XmNmarginHeight, 0);
        }
        if (t.width) {
            args.emplace_back();
            XtSetArg(args.back(), XmNwidth, t.width);
        }
        // The box XmCreateComboBox makes, and Motif's own beside it.
        Widget made = XmCreateComboBox(board, const_cast<char *>("made"), args.data(),
                                       static_cast<Cardinal>(args.size()));
        Widget peer = XtCreateWidget("peer", xmComboBoxWidgetClass, board, args.data(),
                                     static_cast<Cardinal>(args.size()));
        XtVaSetValues(made, XmNx, 10, XmNy, 10, nullptr);
        XtVaSetValues(peer, XmNx, 10, XmNy, 300, nullptr);
        XtManageChild(made);
        XtManageChild(peer);
        ShowShell();
        FocusShell();

        XmRenderTable fonts = table;
        if (!fonts)
            XtVaGetValues(ListOf(peer), XmNrenderTable, &fonts, nullptr);
        int widest = 0;
        for (XmString s : items)
            widest = std::max<int>(widest, XmStringWidth(fonts, s));

        auto measure = [&](Widget c) {
            Layout l;
            Dimension width = 0;
            XtVaGetValues(c, XtNwidth, &width, nullptr);
            l.box = width;
            XtVaGetValues(TextField(c), XtNwidth, &width, nullptr);
            l.text = width;
            l.fits_text = widest <= TextRoom(TextField(c));
            const bool drops = t.type != XmCOMBO_BOX;
            if (drops)
                ClickArrowOf(c);
            Widget list = ListOf(c);
            EXPECT_TRUE(voktest::Viewable(list)) << XtName(c) << ": the list is not shown";
            XtVaGetValues(list, XtNwidth, &width, nullptr);
            l.list = width;
            l.list_left = RootX(list) - RootX(c);
            XtVaGetValues(XtParent(list), XtNwidth, &width, nullptr);
            l.list_right = RootX(XtParent(list)) + width - RootX(c);
            XtVaGetValues(list, XmNvisibleItemCount, &l.rows, nullptr);
            l.fits_list = widest <= ListRoom(list);
            if (drops) {
                ClickArrowOf(c);
                EXPECT_FALSE(voktest::Viewable(list)) << XtName(c) << ": the list stayed";
            }
            return l;
        };
        const Layout m = measure(made), p = measure(peer);
        SCOPED_TRACE(testing::Message() << "made " << m << ", Motif's " << p);
        EXPECT_NEAR(m.box, p.box, 2);
        EXPECT_EQ(m.rows, p.rows);
        EXPECT_EQ(m.fits_text, p.fits_text);
        if (t.type == XmCOMBO_BOX) {
            // Vok's static box has no frame of its own around its text field
            // and list: they span the box, where Motif's sit inside a frame.
            const int frame = kMadeByMotif ? (p.box - p.text) / 2 : 0;
            EXPECT_EQ(m.text, m.box - 2 * frame);
            EXPECT_EQ(m.list_left, frame);
            EXPECT_EQ(m.list_right, m.box - frame);
            EXPECT_EQ(p.list_left, (p.box - p.text) / 2);
            EXPECT_EQ(m.fits_list, p.fits_list);
        } else {
            // Vok's arrow and its gap take less room than Motif's arrow and
            // frame: the text field has the rest, up to a dozen pixels more.
            EXPECT_GE(m.text, p.text - 2);
            EXPECT_LE(m.text, p.text + 12);
            EXPECT_NEAR(m.list_left, p.list_left, 2);
            if (t.width == 0 || kMadeByMotif) {
                EXPECT_NEAR(m.list, p.list, 2);
                EXPECT_NEAR(m.list_right, p.list_right, 2);
                EXPECT_EQ(m.fits_list, p.fits_list);
            } else {
                // Where the program made the box too narrow, Motif's list
                // clips the widest item; Vok's is as wide as that item needs.
                EXPECT_FALSE(p.fits_list);
                EXPECT_TRUE(m.fits_list);
                EXPECT_GT(m.list, p.list);
            }
        }

        XtDestroyWidget(made);
        XtDestroyWidget(peer);
        for (XmString s : items)
            XmStringFree(s);
        if (table)
            XmRenderTableFree(table);
    }
}

TEST_F(MotifComboBox, AWideListStaysOnTheScreen) {
    // A narrow box near the screen's right edge, with an item wider than it.
    XtVaSetValues(shell, XtNgeometry, "+1150+50", nullptr);
    std::vector<XmString> items;
    for (const char *t : kLong)
        items.push_back(XmStringCreateLocalized(const_cast<char *>(t)));
    Arg args[5];
    XtSetArg(args[0], XmNcomboBoxType, XmDROP_DOWN_LIST);
    XtSetArg(args[1], XmNitems, items.data());
    XtSetArg(args[2], XmNitemCount, static_cast<int>(items.size()));
    XtSetArg(args[3], XmNwidth, 90);
    XtSetArg(args[4], XmNselectedPosition, 1);
    Widget c = XmCreateComboBox(board, const_cast<char *>("edge"), args, 5);
    XtVaSetValues(c, XmNx, 10, XmNy, 10, nullptr);
    XtManageChild(c);
    ShowShell();
    FocusShell();
    ClickArrowOf(c);
    Widget list = ListOf(c);
    ASSERT_TRUE(voktest::Viewable(list));
    const voktest::Rect at = voktest::RootPosition(list);
    Dimension width = 0;
    XtVaGetValues(list, XtNwidth, &width, nullptr);
    EXPECT_LE(at.x + width, WidthOfScreen(XtScreen(c)));
    EXPECT_GE(at.x, 0);
    // Motif's list is as narrow as the box; Vok's is as wide as the item.
    XmRenderTable fonts = nullptr;
    XtVaGetValues(list, XmNrenderTable, &fonts, nullptr);
    EXPECT_EQ(XmStringWidth(fonts, items[1]) <= ListRoom(list), !kMadeByMotif);
    ClickArrowOf(c);
    for (XmString s : items)
        XmStringFree(s);
}

// --- A Motif box and the box XmCreateComboBox makes, side by side

TEST_F(MotifComboBox, SideBySide) {
    Widget made = Make(XmDROP_DOWN_COMBO_BOX, XmONE_BASED);
    Arg args[2];
    XtSetArg(args[0], XmNcomboBoxType, XmDROP_DOWN_COMBO_BOX);
    XtSetArg(args[1], XmNpositionMode, XmONE_BASED);
    Widget peer = XtCreateManagedWidget("peer", xmComboBoxWidgetClass, board, args, 2);
    XtVaSetValues(peer, XmNx, 10, XmNy, 80, nullptr);
    EXPECT_TRUE(XmIsComboBox(peer));
    XmComboBoxAddItem(peer, Item("apple"), 0, False);
    XmComboBoxAddItem(peer, Item("banana"), 0, False);
    XmComboBoxAddItem(peer, Item("cherry"), 0, False);
    XmComboBoxAddItem(peer, Item("date"), 0, False);
    ShowShell();

    for (Widget c : {made, peer}) {
        SCOPED_TRACE(XtName(c));
        XmComboBoxAddItem(c, Item("banana"), 0, True);
        XmComboBoxAddItem(c, Item("fig"), 0, True);
        EXPECT_EQ(ItemCount(c), 5);
        XmComboBoxDeletePos(c, 1);
        EXPECT_EQ(ItemCount(c), 4);
        XmComboBoxSelectItem(c, Item("date"));
        EXPECT_EQ(Shown(c), "date");
        XmComboBoxSetItem(c, Item("fig"));
        EXPECT_EQ(Shown(c), "fig");
        XmListSelectPos(ListOf(c), 1, False);
        XmComboBoxUpdate(c);
        EXPECT_EQ(Shown(c), "banana");
    }
}

} // namespace
