// The Vok widgets from UIL: example.uil, compiled by the UIL compiler at
// build time with Vok.uil, fetched with Mrm after VokMrmInitialize().  The
// widgets must be of the classes the file names and carry the resources it
// gives, and the callbacks it names must sit on the lists it names and be
// called by real input.

#include "ComboTest.h"

#include <Vok/Canvus.h>
#include <Vok/ComboBoxP.h>
#include <Vok/VokMrm.h>

#include <Mrm/MrmPublic.h>
#include <Xm/BulletinB.h>
#include <Xm/DrawingA.h>
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <X11/Xatom.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One call of the UIL procedure "Recorded".
struct Call {
    Widget widget;
    int tag; // the integer the UIL file gives the procedure
    int reason;
    int event_type; // 0 without an event
};
std::vector<Call> g_calls;

void Recorded(Widget w, XtPointer client, XtPointer call) {
    // Mrm hands an integer callback tag over by address.
    const int tag = client ? *static_cast<int *>(client) : -1;
    const auto *any = static_cast<XmAnyCallbackStruct *>(call);
    g_calls.push_back({w, tag, any ? any->reason : 0, any && any->event ? any->event->type : 0});
}

Cardinal g_register_status = MrmFAILURE;

class MrmFetch : public voktest::XTestCase {
protected:
    static void SetUpTestSuite() {
        MrmInitialize();
        g_register_status = VokMrmInitialize();
        static MrmRegisterArg names[] = {{(String) "Recorded", (XtPointer)Recorded}};
        MrmRegisterNames(names, XtNumber(names));
    }

    void SetUp() override {
        XTestCase::SetUp();
        g_calls.clear();
        String files[] = {(String)VOK_EXAMPLE_UID};
        ASSERT_EQ(MrmOpenHierarchyPerDisplay(dpy(), 1, files, nullptr, &hierarchy), MrmSUCCESS)
            << "cannot open " << VOK_EXAMPLE_UID;
        // The file's identifier handCursor: a Cursor only known at run time.
        hand = Convert("hand2");
        ASSERT_NE(hand, None);
        static MrmRegisterArg identifiers[] = {{(String) "handCursor", nullptr}};
        identifiers[0].value = reinterpret_cast<XtPointer>(hand);
        ASSERT_EQ(MrmRegisterNamesInHierarchy(hierarchy, identifiers, XtNumber(identifiers)),
                  MrmSUCCESS);
        MrmType cls = 0;
        ASSERT_EQ(MrmFetchWidget(hierarchy, (String) "panel", board, &panel, &cls), MrmSUCCESS);
        XtManageChild(panel);
        fruit = XtNameToWidget(panel, "fruit");
        colour = XtNameToWidget(panel, "colour");
        area = XtNameToWidget(panel, "area");
        ASSERT_NE(fruit, nullptr);
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(area, nullptr);
    }

    void TearDown() override {
        if (hierarchy)
            MrmCloseHierarchy(hierarchy);
        XTestCase::TearDown();
    }

    // The toolkit's cursor for a glyph name (cached by Xt, so the same
    // cursor each time).
    Cursor Convert(const char *glyph) {
        XrmValue from{static_cast<unsigned>(std::strlen(glyph) + 1), const_cast<XPointer>(glyph)};
        Cursor cursor = None;
        XrmValue to{sizeof cursor, reinterpret_cast<XPointer>(&cursor)};
        return XtConvertAndStore(board, XtRString, &from, XtRCursor, &to) ? cursor : None;
    }

    static VokComboBoxPart &Part(Widget w) {
        return reinterpret_cast<VokComboBoxWidget>(w)->combobox;
    }

    MrmHierarchy hierarchy = nullptr;
    Cursor hand = None;
    Widget panel = nullptr, fruit = nullptr, colour = nullptr, area = nullptr;
};

TEST_F(MrmFetch, RegistrationSucceedsAndMayBeRepeated) {
    EXPECT_EQ(g_register_status, Cardinal{MrmSUCCESS});
    EXPECT_EQ(VokMrmInitialize(), Cardinal{MrmSUCCESS});
    Widget again = nullptr;
    MrmType cls = 0;
    ASSERT_EQ(MrmFetchWidget(hierarchy, (String) "area", board, &again, &cls), MrmSUCCESS);
    EXPECT_EQ(XtClass(again), canvusWidgetClass);
    EXPECT_NE(again, area);
}

TEST_F(MrmFetch, TheTreeIsTheFilesOwn) {
    EXPECT_EQ(XtClass(panel), xmBulletinBoardWidgetClass);
    EXPECT_EQ(XtParent(panel), board);
    EXPECT_EQ(XtClass(fruit), vokComboBoxWidgetClass);
    EXPECT_EQ(XtClass(colour), vokComboBoxWidgetClass);
    EXPECT_EQ(XtClass(area), canvusWidgetClass);
    for (Widget w : {fruit, colour, area}) {
        EXPECT_EQ(XtParent(w), panel) << XtName(w);
        EXPECT_TRUE(XtIsManaged(w)) << XtName(w);
    }
}

TEST_F(MrmFetch, ComboBoxBooleansAreTheFilesOwn) {
    struct Case {
        const char *widget;
        const char *resource;
        Boolean expected;
    };
    const Case cases[] = {
        {"fruit", XmNstaticList, True},
        {"fruit", XmNeditable, True},
        {"fruit", XmNsorted, True},
        {"fruit", XmNsquareArrow, True},
        {"fruit", XmNarrowSpacingOn, False},
        {"fruit", XmNshowLabel, True},
        {"fruit", XmNautomaticSelection, True},
        {"fruit", XmNpersistentDropDown, False},
        {"colour", XmNstaticList, False},
        {"colour", XmNeditable, False},
        {"colour", XmNpersistentDropDown, True},
        {"colour", XmNtwmHandlingOn, True},
        {"colour", XmNsorted, False},
        {"colour", XmNarrowSpacingOn, True},
    };
    for (const Case &c : cases) {
        Widget w = XtNameToWidget(panel, c.widget);
        Boolean value = !c.expected;
        XtVaGetValues(w, c.resource, &value, nullptr);
        EXPECT_EQ(value, c.expected) << c.widget << "." << c.resource;
    }
}

TEST_F(MrmFetch, ComboBoxNumbersAndPoliciesAreTheFilesOwn) {
    int visible = 0;
    unsigned char selection = 0, scrollbars = 0, list_size = 0;
    XtVaGetValues(fruit, XmNvisibleItemCount, &visible, XmNselectionPolicy, &selection,
                  XmNscrollBarDisplayPolicy, &scrollbars, XmNlistSizePolicy, &list_size, nullptr);
    EXPECT_EQ(visible, 4);
    EXPECT_EQ(selection, XmSINGLE_SELECT);
    EXPECT_EQ(scrollbars, XmSTATIC);
    EXPECT_EQ(list_size, XmCONSTANT);

    Position offset = 0;
    Dimension border = 0;
    XtVaGetValues(colour, XmNdropDownOffset, &offset, XtNborderWidth, &border, nullptr);
    EXPECT_EQ(offset, 9);
    EXPECT_EQ(border, 2);
    // What the file leaves out keeps its default.
    XtVaGetValues(colour, XmNvisibleItemCount, &visible, XmNselectionPolicy, &selection,
                  XtNborderWidth, &border, nullptr);
    EXPECT_EQ(visible, 8);
    EXPECT_EQ(selection, XmBROWSE_SELECT);
    XtVaGetValues(fruit, XtNborderWidth, &border, nullptr);
    EXPECT_EQ(border, 0);
}

TEST_F(MrmFetch, TheCursorIdentifierOfTheFileIsTheCombosCursor) {
    Cursor cursor = None;
    XtVaGetValues(colour, XmNdropDownCursor, &cursor, nullptr);
    EXPECT_EQ(cursor, hand);
    // Without one, the default glyph.
    XtVaGetValues(fruit, XmNdropDownCursor, &cursor, nullptr);
    EXPECT_EQ(cursor, Convert("center_ptr"));
    EXPECT_NE(cursor, hand);
}

TEST_F(MrmFetch, CreationOnlyResourcesShapedTheChildren) {
    // A static list stands in the combo box; a drop-down one in its shell.
    EXPECT_EQ(Part(fruit).popup_shell, fruit);
    EXPECT_EQ(XtParent(XtParent(Part(fruit).list_ctrl)), fruit);
    ASSERT_NE(Part(colour).popup_shell, colour);
    EXPECT_STREQ(XtName(Part(colour).popup_shell), "combobox_shell");
    // showLabel manages the label; without it the label stays unmanaged.
    EXPECT_TRUE(XtIsManaged(Part(fruit).label_ctrl));
    EXPECT_FALSE(XtIsManaged(Part(colour).label_ctrl));
    // A read-only combo box hides the insertion cursor.
    Boolean visible_cursor = False;
    XtVaGetValues(Part(fruit).edit_ctrl, XmNcursorPositionVisible, &visible_cursor, nullptr);
    EXPECT_TRUE(visible_cursor);
    XtVaGetValues(Part(colour).edit_ctrl, XmNcursorPositionVisible, &visible_cursor, nullptr);
    EXPECT_FALSE(visible_cursor);
    // The list was made with the file's selection policy.
    unsigned char selection = 0;
    XtVaGetValues(Part(fruit).list_ctrl, XmNselectionPolicy, &selection, nullptr);
    EXPECT_EQ(selection, XmSINGLE_SELECT);
}

TEST_F(MrmFetch, TheFontTableOfTheFileReachesTextFieldAndList) {
    XFontStruct *fixed = XLoadQueryFont(dpy(), "fixed");
    ASSERT_NE(fixed, nullptr);
    unsigned long atom = 0;
    ASSERT_TRUE(XGetFontProperty(fixed, XA_FONT, &atom));
    char *text = XGetAtomName(dpy(), atom);
    const std::string expected = text;
    XFree(text);
    XFreeFont(dpy(), fixed);

    XmFontList own = nullptr, edit = nullptr, list = nullptr;
    XtVaGetValues(fruit, XmNfontList, &own, nullptr);
    XtVaGetValues(Part(fruit).edit_ctrl, XmNfontList, &edit, nullptr);
    XtVaGetValues(Part(fruit).list_ctrl, XmNfontList, &list, nullptr);
    EXPECT_EQ(combotest::FontName(dpy(), own), expected);
    EXPECT_EQ(combotest::FontName(dpy(), edit), expected);
    EXPECT_EQ(combotest::FontName(dpy(), list), expected);
}

TEST_F(MrmFetch, CallbacksSitOnTheListsTheFileNames) {
    struct Case {
        const char *widget;
        const char *list;
        int tag; // 0: the file puts nothing on this list
    };
    const Case cases[] = {
        {"fruit", XmNselectionCallback, 1},         {"fruit", XmNunselectionCallback, 2},
        {"fruit", XmNdefaultActionCallback, 3},     {"fruit", XmNsortingCallback, 4},
        {"fruit", XmNvalueChangedCallback, 5},      {"fruit", XmNactivateCallback, 6},
        {"fruit", XmNdropDownCallback, 0},          {"fruit", XmNmodifyVerifyCallback, 0},
        {"colour", XmNdropDownCallback, 7},         {"colour", XmNselectionCallback, 8},
        {"colour", XmNactivateCallback, 0},         {"area", XmNinputCallback, 20},
        {"area", XmNchangeSensitivityCallback, 21}, {"area", XmNexposeCallback, 0},
    };
    for (const Case &c : cases) {
        Widget w = XtNameToWidget(panel, c.widget);
        SCOPED_TRACE(std::string(c.widget) + "." + c.list);
        if (c.tag == 0) {
            EXPECT_EQ(XtHasCallbacks(w, c.list), XtCallbackHasNone);
            continue;
        }
        ASSERT_EQ(XtHasCallbacks(w, c.list), XtCallbackHasSome);
        g_calls.clear();
        XmAnyCallbackStruct cb{XmCR_NONE, nullptr};
        XtCallCallbacks(w, c.list, &cb);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].widget, w);
        EXPECT_EQ(g_calls[0].tag, c.tag);
    }
}

// The children's resources the file gives the combo box itself, forwarded
// to the list, the label and the text field, and read back through the
// combo box as well as from the children.
TEST_F(MrmFetch, ForwardedResourcesReachTheChildren) {
    for (Widget w : {fruit, colour}) {
        int count = 0, list_count = 0;
        XtVaGetValues(w, XmNitemCount, &count, nullptr);
        XtVaGetValues(Part(w).list_ctrl, XmNitemCount, &list_count, nullptr);
        EXPECT_EQ(count, 3) << XtName(w);
        EXPECT_EQ(list_count, 3) << XtName(w);
    }

    XmString label = nullptr;
    XtVaGetValues(Part(fruit).label_ctrl, XmNlabelString, &label, nullptr);
    ASSERT_NE(label, nullptr);
    char *text = nullptr;
    ASSERT_TRUE(XmStringGetLtoR(label, XmFONTLIST_DEFAULT_TAG, &text));
    EXPECT_STREQ(text, "Fruit:");
    XtFree(text);
    XmStringFree(label);

    short columns = 0, own_columns = 0;
    XtVaGetValues(Part(fruit).edit_ctrl, XmNcolumns, &columns, nullptr);
    XtVaGetValues(fruit, XmNcolumns, &own_columns, nullptr);
    EXPECT_EQ(columns, 12);
    EXPECT_EQ(own_columns, 12);

    char *value = XmTextFieldGetString(Part(fruit).edit_ctrl);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "cherry");
    XtFree(value);
    // The text is that of an item: the sorted list selects it.
    EXPECT_EQ(VokComboBoxGetSelectedPos(fruit), 2);

    Dimension margin = 0, own_margin = 0;
    XtVaGetValues(Part(fruit).label_ctrl, XmNmarginLeft, &margin, nullptr);
    XtVaGetValues(fruit, XmNlabelMarginLeft, &own_margin, nullptr);
    EXPECT_EQ(margin, 3);
    EXPECT_EQ(own_margin, 3);
}

// A click on an item of fruit's static list reaches the procedure the file
// puts on its selectionCallback.
TEST_F(MrmFetch, AClickOnAStaticListItemCallsTheProcedureOfTheFile) {
    ShowShell();
    Widget list = Part(fruit).list_ctrl;
    ASSERT_TRUE(voktest::Viewable(list));
    // The sorted items: apple, cherry, pear.  Click the first row.
    Dimension margin_height = 0, highlight = 0, shadow = 0;
    XtVaGetValues(list, XmNlistMarginHeight, &margin_height, XmNhighlightThickness, &highlight,
                  XmNshadowThickness, &shadow, nullptr);
    g_calls.clear();
    Click(list, 10, margin_height + highlight + shadow + 4);
    bool selected = false;
    for (const Call &c : g_calls)
        if (c.widget == fruit && c.tag == 1) {
            selected = true;
            EXPECT_EQ(c.reason, XmCR_SINGLE_SELECT);
            EXPECT_NE(c.event_type, 0);
        }
    EXPECT_TRUE(selected);
    EXPECT_EQ(VokComboBoxGetSelectedPos(fruit), 1);
    char *value = XmTextFieldGetString(Part(fruit).edit_ctrl);
    EXPECT_STREQ(value, "apple");
    XtFree(value);
}

// A click on colour's arrow drops its list down: the file's procedure on
// dropDownCallback hears it.
TEST_F(MrmFetch, AClickOnTheArrowCallsTheDropDownProcedureOfTheFile) {
    ShowShell();
    Widget arrow = Part(colour).arrow_ctrl;
    ASSERT_TRUE(voktest::Viewable(arrow));
    g_calls.clear();
    Click(arrow, 3, 3);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[0].widget, colour);
    EXPECT_EQ(g_calls[0].tag, 7);
    EXPECT_EQ(g_calls[0].reason, XmCR_SHOW_LIST);
    EXPECT_TRUE(Part(colour).list_visible);
    EXPECT_TRUE(voktest::Viewable(Part(colour).popup_shell));
}

TEST_F(MrmFetch, CanvusResourcesAreTheFilesOwn) {
    Dimension width = 0, height = 0, thickness = 0, margin_width = 0, margin_height = 0;
    Boolean highlight = False, debug = True;
    unsigned char resize = 0;
    XtVaGetValues(area, XtNwidth, &width, XtNheight, &height, XmNhighlightThickness, &thickness,
                  XmNmarginWidth, &margin_width, XmNmarginHeight, &margin_height,
                  XmNhighlightOnEnter, &highlight, XmNdebug, &debug, XmNresizePolicy, &resize,
                  nullptr);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 90);
    EXPECT_EQ(thickness, 3);
    EXPECT_EQ(margin_width, 4);
    EXPECT_EQ(margin_height, 5);
    EXPECT_TRUE(highlight);
    EXPECT_FALSE(debug);
    EXPECT_EQ(resize, XmRESIZE_GROW);
}

// The accessible resources, strings and a label of the module.
TEST_F(MrmFetch, AccessibleResourcesAreTheFilesOwn) {
    String description = nullptr, name = nullptr;
    Widget label = nullptr;
    XtVaGetValues(colour, XmNaccessibleDescription, &description, XmNaccessibleLabel, &label,
                  nullptr);
    XtVaGetValues(area, XmNaccessibleName, &name, nullptr);
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description, "The colour of the car");
    EXPECT_EQ(label, XtNameToWidget(panel, "colourLabel"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Map");
}

TEST_F(MrmFetch, AClickOnTheCanvusCallsTheProcedureOfTheFile) {
    ShowShell();
    ASSERT_TRUE(voktest::Viewable(area));
    g_calls.clear();
    Click(area, 40, 30);
    ASSERT_GE(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].widget, area);
    EXPECT_EQ(g_calls[0].tag, 20);
    EXPECT_EQ(g_calls[0].reason, XmCR_INPUT);
    EXPECT_EQ(g_calls[0].event_type, ButtonPress);
    // The release follows on the same list.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].tag, 20);
    EXPECT_EQ(g_calls[1].event_type, ButtonRelease);
}

TEST_F(MrmFetch, AChangeOfSensitivityCallsTheProcedureOfTheFile) {
    g_calls.clear();
    XtSetSensitive(area, False);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].widget, area);
    EXPECT_EQ(g_calls[0].tag, 21);
    EXPECT_EQ(g_calls[0].reason, XmCR_CHANGE_SENSITIVITY);
}

// The creation function outside Mrm: an unmanaged Canvus with the arguments.
TEST_F(MrmFetch, VokCreateCanvusMakesAnUnmanagedCanvus) {
    Arg args[2];
    XtSetArg(args[0], XmNhighlightThickness, 6);
    XtSetArg(args[1], XtNwidth, 50);
    Widget w = VokCreateCanvus(board, (String) "made", args, XtNumber(args));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(XtClass(w), canvusWidgetClass);
    EXPECT_STREQ(XtName(w), "made");
    EXPECT_EQ(XtParent(w), board);
    EXPECT_FALSE(XtIsManaged(w));
    Dimension thickness = 0, width = 0;
    XtVaGetValues(w, XmNhighlightThickness, &thickness, XtNwidth, &width, nullptr);
    EXPECT_EQ(thickness, 6);
    EXPECT_EQ(width, 50);
}

} // namespace
