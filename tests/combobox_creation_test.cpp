// Creating and destroying combo boxes: defaults, the children and their
// names, what a static list and a read-only combo box change, the font
// list rule and explicit sizes.

#include "ComboTest.h"

#include <Vok/ComboBoxP.h>

#include <Xm/ArrowB.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <X11/Shell.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <string>

namespace {

using combotest::Arrow;
using combotest::Create;
using combotest::FontName;
using combotest::Label;
using combotest::List;
using combotest::Part;
using combotest::Text;
using voktest::Viewable;

class ComboBoxCreation : public voktest::XTestCase {
protected:
    static Widget Child(Widget w, const char *name) { return XtNameToWidget(w, name); }
};

TEST_F(ComboBoxCreation, DefaultsOfAnArgumentlessComboBox) {
    Widget w = Create(board);
    Dimension border = 99;
    int visible = 0;
    unsigned char selection = 0, scrollbars = 0, list_size = 9;
    Boolean editable = True, static_list = True, show_label = True, square = True,
            spacing = False, sorted = True, persistent = True, twm = True, automatic = True;
    Cursor cursor = None;
    Position offset = 0;
    XtVaGetValues(w, XtNborderWidth, &border, XmNvisibleItemCount, &visible,
                  XmNselectionPolicy, &selection, XmNscrollBarDisplayPolicy, &scrollbars,
                  XmNlistSizePolicy, &list_size, XmNeditable, &editable, XmNstaticList,
                  &static_list, XmNshowLabel, &show_label, XmNsquareArrow, &square,
                  XmNarrowSpacingOn, &spacing, XmNsorted, &sorted, XmNpersistentDropDown,
                  &persistent, XmNtwmHandlingOn, &twm, XmNautomaticSelection, &automatic,
                  XmNdropDownCursor, &cursor, XmNdropDownOffset, &offset, nullptr);
    EXPECT_EQ(border, 0);
    EXPECT_EQ(visible, 8);
    EXPECT_EQ(selection, XmBROWSE_SELECT);
    EXPECT_EQ(scrollbars, XmAS_NEEDED);
    EXPECT_EQ(list_size, XmVARIABLE);
    EXPECT_FALSE(editable);
    EXPECT_FALSE(static_list);
    EXPECT_FALSE(show_label);
    EXPECT_FALSE(square);
    EXPECT_TRUE(spacing);
    EXPECT_FALSE(sorted);
    EXPECT_FALSE(persistent);
    EXPECT_FALSE(twm);
    EXPECT_FALSE(automatic);
    // Nothing has needed the list's offset yet in drop-down mode.
    EXPECT_EQ(offset, -1);

    // The cursor is the toolkit's conversion of "center_ptr".
    XrmValue from{sizeof "center_ptr", (XPointer) "center_ptr"};
    Cursor center_ptr = None;
    XrmValue to{sizeof(Cursor), reinterpret_cast<XPointer>(&center_ptr)};
    ASSERT_TRUE(XtConvertAndStore(w, XtRString, &from, XtRCursor, &to));
    EXPECT_NE(cursor, None);
    EXPECT_EQ(cursor, center_ptr);

    // The list gets the combo box's list settings.
    unsigned char list_selection = 0;
    int list_visible = 0;
    Dimension list_highlight = 9;
    XtVaGetValues(List(w), XmNselectionPolicy, &list_selection, XmNvisibleItemCount,
                  &list_visible, XmNhighlightThickness, &list_highlight, nullptr);
    EXPECT_EQ(list_selection, XmBROWSE_SELECT);
    EXPECT_EQ(list_visible, 8);
    EXPECT_EQ(list_highlight, 0);
}

TEST_F(ComboBoxCreation, ListSettingsGoToTheList) {
    Widget w = Create(board, {{XmNselectionPolicy, XmSINGLE_SELECT},
                              {XmNvisibleItemCount, 3},
                              {XmNscrollBarDisplayPolicy, XmSTATIC},
                              {XmNlistSizePolicy, XmRESIZE_IF_POSSIBLE},
                              {XmNautomaticSelection, True}});
    unsigned char selection = 0, scrollbars = 0, size = 0;
    Boolean automatic = False;
    int visible = 0;
    XtVaGetValues(List(w), XmNselectionPolicy, &selection, XmNvisibleItemCount, &visible,
                  XmNscrollBarDisplayPolicy, &scrollbars, XmNlistSizePolicy, &size,
                  XmNautomaticSelection, &automatic, nullptr);
    EXPECT_EQ(selection, XmSINGLE_SELECT);
    EXPECT_EQ(visible, 3);
    EXPECT_EQ(scrollbars, XmSTATIC);
    EXPECT_EQ(size, XmRESIZE_IF_POSSIBLE);
    EXPECT_TRUE(automatic);
}

TEST_F(ComboBoxCreation, DropDownChildrenAndTheirNames) {
    Widget w = Create(board);
    ASSERT_TRUE(XtIsSubclass(w, vokComboBoxWidgetClass));

    Widget text = Text(w), arrow = Arrow(w), label = Label(w);
    Widget popup = Child(w, "combobox_shell");
    ASSERT_TRUE(text && arrow && label && popup);
    EXPECT_TRUE(XtIsSubclass(text, xmTextFieldWidgetClass));
    EXPECT_TRUE(XtIsSubclass(arrow, xmArrowButtonWidgetClass));
    EXPECT_EQ(XtClass(label), xmLabelWidgetClass);
    EXPECT_TRUE(XtIsSubclass(popup, overrideShellWidgetClass));

    // The list sits in its scrolled window in the override shell.
    Widget list = XtNameToWidget(popup, "*list");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(XtIsSubclass(list, xmListWidgetClass));
    EXPECT_EQ(list, Part(w).list_ctrl);
    EXPECT_TRUE(XtIsSubclass(XtParent(list), xmScrolledWindowWidgetClass));
    EXPECT_EQ(XtParent(XtParent(list)), popup);

    EXPECT_TRUE(XtIsManaged(text));
    EXPECT_TRUE(XtIsManaged(arrow));
    EXPECT_TRUE(XtIsManaged(list));
    EXPECT_FALSE(XtIsManaged(label));
    // The popup shell is realized before the combo box, and stays unmapped.
    EXPECT_TRUE(XtIsRealized(popup));
    EXPECT_FALSE(XtIsRealized(w));
    EXPECT_FALSE(voktest::Mapped(popup));

    Boolean arrow_traversal = True, list_traversal = True, sw_traversal = True, bell = True;
    XtVaGetValues(arrow, XmNtraversalOn, &arrow_traversal, nullptr);
    XtVaGetValues(list, XmNtraversalOn, &list_traversal, nullptr);
    XtVaGetValues(XtParent(list), XmNtraversalOn, &sw_traversal, nullptr);
    XtVaGetValues(text, XmNverifyBell, &bell, nullptr);
    EXPECT_FALSE(arrow_traversal);
    EXPECT_FALSE(list_traversal);
    EXPECT_FALSE(sw_traversal);
    EXPECT_FALSE(bell);

    unsigned char direction = 0;
    XtVaGetValues(arrow, XmNarrowDirection, &direction, nullptr);
    EXPECT_EQ(direction, XmARROW_DOWN);
    EXPECT_EQ(XtHasCallbacks(arrow, XmNactivateCallback), XtCallbackHasSome);
    EXPECT_EQ(XtHasCallbacks(arrow, XmNarmCallback), XtCallbackHasSome);
    EXPECT_EQ(XtHasCallbacks(arrow, XmNhelpCallback), XtCallbackHasSome);
    // No label shown: no help forwarding from it.
    EXPECT_EQ(XtHasCallbacks(label, XmNhelpCallback), XtCallbackHasNone);

    ShowShell();
    EXPECT_TRUE(Viewable(text));
    EXPECT_TRUE(Viewable(arrow));
    EXPECT_FALSE(XtIsRealized(label) && Viewable(label));
    EXPECT_FALSE(voktest::Mapped(popup));
}

// The list's scrolled window "listSW" is the one XmCreateScrolledList makes
// for a list of the same resources: the same resources of its own, the same
// children, and it goes when the list goes.
TEST_F(ComboBoxCreation, TheListsScrolledWindowIsXmCreateScrolledLists) {
    for (Boolean static_list : {False, True}) {
        SCOPED_TRACE(static_list ? "static list" : "drop-down list");
        Widget w = Create(board, {{XmNstaticList, static_list}, {XmNvisibleItemCount, 5}});
        Widget list = List(w), scrolled = XtParent(list);
        EXPECT_STREQ(XtName(scrolled), "listSW");
        EXPECT_TRUE(XtIsManaged(scrolled));

        unsigned char selection = 0, size = 0, bars = 0;
        Boolean automatic = False;
        int visible = 0;
        Dimension highlight = 0;
        XtVaGetValues(list, XmNselectionPolicy, &selection, XmNlistSizePolicy, &size,
                      XmNscrollBarDisplayPolicy, &bars, XmNautomaticSelection, &automatic,
                      XmNvisibleItemCount, &visible, XmNhighlightThickness, &highlight, nullptr);
        Arg args[6];
        Cardinal n = 0;
        XtSetArg(args[n], XmNselectionPolicy, selection); ++n;
        XtSetArg(args[n], XmNhighlightThickness, highlight); ++n;
        XtSetArg(args[n], XmNlistSizePolicy, size); ++n;
        XtSetArg(args[n], XmNscrollBarDisplayPolicy, bars); ++n;
        XtSetArg(args[n], XmNautomaticSelection, automatic); ++n;
        XtSetArg(args[n], XmNvisibleItemCount, visible); ++n;
        Widget reference_list = XmCreateScrolledList(board, const_cast<char *>("list"), args, n);
        Widget reference = XtParent(reference_list);

        const char *resources[] = {XmNscrollingPolicy, XmNvisualPolicy, XmNscrollBarDisplayPolicy,
                                   XmNshadowThickness, XmNspacing, XmNscrollBarPlacement};
        for (const char *resource : resources)
            EXPECT_EQ(combotest::Get(scrolled, resource), combotest::Get(reference, resource)) << resource;
        auto children = [](Widget sw) {
            WidgetList kids = nullptr;
            Cardinal count = 0;
            XtVaGetValues(sw, XmNchildren, &kids, XmNnumChildren, &count, nullptr);
            std::vector<std::string> names;
            for (Cardinal i = 0; i < count; ++i)
                names.push_back(std::string(XtName(kids[i])) + " " +
                                (XtIsManaged(kids[i]) ? "managed" : "unmanaged"));
            return names;
        };
        XtManageChild(reference_list);
        EXPECT_EQ(children(scrolled), children(reference));

        // The list takes its scrolled window along.
        bool scrolled_gone = false, reference_gone = false;
        auto gone = [](Widget, XtPointer flag, XtPointer) { *static_cast<bool *>(flag) = true; };
        XtAddCallback(scrolled, XmNdestroyCallback, gone, &scrolled_gone);
        XtAddCallback(reference, XmNdestroyCallback, gone, &reference_gone);
        XtDestroyWidget(reference_list);
        XtDestroyWidget(list);
        Pump();
        EXPECT_TRUE(reference_gone);
        EXPECT_TRUE(scrolled_gone);
        XtDestroyWidget(w);
        Pump();
    }
}

TEST_F(ComboBoxCreation, ShownLabelIsManagedWithHelp) {
    XmString s = XmStringCreateLocalized(const_cast<char *>("Name:"));
    Widget w = Create(board, {{XmNshowLabel, True}});
    XtVaSetValues(Label(w), XmNlabelString, s, nullptr);
    XmStringFree(s);
    EXPECT_TRUE(XtIsManaged(Label(w)));
    EXPECT_EQ(XtHasCallbacks(Label(w), XmNhelpCallback), XtCallbackHasSome);
    ShowShell();
    EXPECT_TRUE(Viewable(Label(w)));
}

TEST_F(ComboBoxCreation, StaticListIsAChildWithAHiddenArrow) {
    Widget w = Create(board, {{XmNstaticList, True}});
    EXPECT_EQ(Child(w, "combobox_shell"), nullptr);
    EXPECT_EQ(reinterpret_cast<VokComboBoxWidget>(w)->combobox.popup_shell, w);
    Widget list = Part(w).list_ctrl;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(XtParent(XtParent(list)), w);
    EXPECT_EQ(Child(w, "*list"), list);

    Widget arrow = Arrow(w);
    EXPECT_TRUE(XtIsManaged(arrow));
    Boolean mapped = True;
    XtVaGetValues(arrow, XtNmappedWhenManaged, &mapped, nullptr);
    EXPECT_FALSE(mapped);
    EXPECT_EQ(XtHasCallbacks(arrow, XmNactivateCallback), XtCallbackHasNone);
    EXPECT_EQ(XtHasCallbacks(arrow, XmNarmCallback), XtCallbackHasNone);
    EXPECT_EQ(XtHasCallbacks(arrow, XmNhelpCallback), XtCallbackHasNone);

    // A static list keeps its highlight; the offset is resolved at creation.
    Dimension highlight = 0;
    XtVaGetValues(list, XmNhighlightThickness, &highlight, nullptr);
    EXPECT_GT(highlight, 0);
    // The offset is the preferred width of a fresh arrow like the combo box's.
    Widget fresh = XtVaCreateWidget("fresh", xmArrowButtonWidgetClass, board,
                                    XmNarrowDirection, XmARROW_DOWN, XmNtraversalOn, False,
                                    XmNnavigationType, XmNONE, XtNborderWidth, 0,
                                    XmNhighlightThickness, 0, nullptr);
    XtWidgetGeometry arrow_pref{};
    XtQueryGeometry(fresh, nullptr, &arrow_pref);
    XtDestroyWidget(fresh);
    Position offset = -1;
    XtVaGetValues(w, XmNdropDownOffset, &offset, nullptr);
    EXPECT_EQ(offset, arrow_pref.width);

    ShowShell();
    EXPECT_TRUE(Viewable(list));
    EXPECT_TRUE(XtIsRealized(arrow));
    EXPECT_FALSE(voktest::Mapped(arrow));
}

// Traversal of a static list depends on whether the combo box is editable.
TEST_F(ComboBoxCreation, StaticListTraversal) {
    struct Case {
        Boolean editable;
        Boolean list_traversal;
    } cases[] = {{False, False}, {True, True}};
    for (const Case &c : cases) {
        Widget w = Create(board, {{XmNstaticList, True}, {XmNeditable, c.editable}});
        Boolean sw = !c.list_traversal;
        XtVaGetValues(XtParent(List(w)), XmNtraversalOn, &sw, nullptr);
        EXPECT_EQ(sw, c.list_traversal) << "editable " << int(c.editable);
        XtDestroyWidget(w);
    }
}

TEST_F(ComboBoxCreation, ReadOnlyTextFieldHidesItsCursorAndForwardsNoMotion) {
    struct Case {
        Boolean editable;
        Boolean cursor_visible;
        XtCallbackStatus motion;
    } cases[] = {{False, False, XtCallbackHasNone}, {True, True, XtCallbackHasSome}};
    for (const Case &c : cases) {
        Widget w = Create(board, {{XmNeditable, c.editable}});
        Boolean visible = !c.cursor_visible;
        XtVaGetValues(Text(w), XmNcursorPositionVisible, &visible, nullptr);
        EXPECT_EQ(visible, c.cursor_visible) << "editable " << int(c.editable);
        EXPECT_EQ(XtHasCallbacks(Text(w), XmNmotionVerifyCallback), c.motion);
        for (const char *list : {XmNlosingFocusCallback, XmNmodifyVerifyCallback,
                                 XmNvalueChangedCallback, XmNhelpCallback,
                                 XmNactivateCallback})
            EXPECT_EQ(XtHasCallbacks(Text(w), list), XtCallbackHasSome) << list;
        XtDestroyWidget(w);
    }
}

// The Delete key of a read-only combo box is bound to the combo box's action
// instead of the text field's deletion; an editable one deletes.
TEST_F(ComboBoxCreation, ReadOnlyTranslationsReplaceDelete) {
    struct Case {
        Boolean editable;
        const char *after;
    } cases[] = {{True, "bc"}, {False, "abc"}};
    for (const Case &c : cases) {
        Widget w = Create(board, {{XmNeditable, c.editable}});
        ShowShell();
        FocusShell();
        Widget text = Text(w);
        // A read-only text field takes text only from the combo box itself,
        // which announces its own change first.
        reinterpret_cast<VokComboBoxWidget>(w)->combobox.pass_verification = True;
        XmTextFieldSetString(text, const_cast<char *>("abc"));
        XmTextFieldSetInsertionPosition(text, 0);
        ASSERT_TRUE(XmProcessTraversal(text, XmTRAVERSE_CURRENT));
        Pump();
        PressKey(XK_Delete);
        char *value = XmTextFieldGetString(text);
        EXPECT_STREQ(value, c.after) << "editable " << int(c.editable);
        XtFree(value);
        XtDestroyWidget(w);
        Pump();
    }
}

TEST_F(ComboBoxCreation, ActionIsRegisteredForTheChildren) {
    Widget w = Create(board);
    // An unknown action would draw an Xt warning, which the fixture fails on.
    XtCallActionProc(Text(w), const_cast<char *>("ComboBox-Manager"), nullptr, nullptr, 0);
    XtCallActionProc(List(w), const_cast<char *>("ComboBox-Manager"), nullptr, nullptr, 0);
}

TEST_F(ComboBoxCreation, FontListTakenFromTheTextField) {
    Widget w = Create(board);
    XmFontList combo = nullptr, text = nullptr, list = nullptr;
    XtVaGetValues(w, XmNfontList, &combo, nullptr);
    XtVaGetValues(Text(w), XmNfontList, &text, nullptr);
    XtVaGetValues(List(w), XmNfontList, &list, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo, text); // the text field's own, not a copy
    EXPECT_EQ(FontName(dpy(), list), FontName(dpy(), text));
}

TEST_F(ComboBoxCreation, FontListGivenGoesToTextFieldAndList) {
    XFontStruct *font = XLoadQueryFont(dpy(), "10x20");
    ASSERT_NE(font, nullptr) << "font 10x20 missing (xfonts-base)";
    XmFontList fonts = XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    std::string wanted = FontName(dpy(), fonts);
    ASSERT_FALSE(wanted.empty());

    Widget w = Create(board, {{XmNfontList, reinterpret_cast<XtArgVal>(fonts)}});
    XmFontList text = nullptr, list = nullptr;
    XtVaGetValues(Text(w), XmNfontList, &text, nullptr);
    XtVaGetValues(List(w), XmNfontList, &list, nullptr);
    EXPECT_EQ(FontName(dpy(), text), wanted);
    EXPECT_EQ(FontName(dpy(), list), wanted);
    XtDestroyWidget(w);
    XmFontListFree(fonts);
    XFreeFont(dpy(), font);
}

// The preferred size is computed with the children's fonts as they were
// before the font list went to them.
TEST_F(ComboBoxCreation, PreferredSizeUsesTheFontsBeforeTheExchange) {
    Widget plain = Create(board, {}, "plain");
    XFontStruct *font = XLoadQueryFont(dpy(), "10x20");
    ASSERT_NE(font, nullptr);
    XmFontList fonts = XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    Widget big = Create(board, {{XmNfontList, reinterpret_cast<XtArgVal>(fonts)}}, "big");
    EXPECT_EQ(voktest::CoreGeometry(big).width, voktest::CoreGeometry(plain).width);
    EXPECT_EQ(voktest::CoreGeometry(big).height, voktest::CoreGeometry(plain).height);
    XtDestroyWidget(big);
    XmFontListFree(fonts);
    XFreeFont(dpy(), font);
}

TEST_F(ComboBoxCreation, ExplicitSizesAreKept) {
    Widget reference = Create(board, {}, "reference");
    voktest::Rect preferred = voktest::CoreGeometry(reference);
    struct Case {
        Dimension width, height;
        int want_width, want_height;
    } cases[] = {
        {300, 40, 300, 40},
        {300, 0, 300, preferred.height},
        {0, 40, preferred.width, 40},
        {0, 0, preferred.width, preferred.height},
    };
    for (const Case &c : cases) {
        Widget w = Create(board, {{XtNwidth, c.width}, {XtNheight, c.height}});
        voktest::Rect g = voktest::CoreGeometry(w);
        EXPECT_EQ(g.width, c.want_width) << c.width << " x " << c.height;
        EXPECT_EQ(g.height, c.want_height) << c.width << " x " << c.height;
        XtDestroyWidget(w);
    }
}

// Destroying either kind of combo box, realized or not, leaves nothing
// behind that later events of the shell could reach.
TEST_F(ComboBoxCreation, DestructionInBothModes) {
    for (Boolean static_list : {False, True}) {
        for (bool realize : {false, true}) {
            Widget keep = Create(board, {{XmNstaticList, static_list}}, "keep");
            Widget gone = Create(board, {{XmNstaticList, static_list}}, "gone");
            if (realize)
                ShowShell();
            Widget popup = Child(gone, "combobox_shell");
            EXPECT_EQ(popup != nullptr, !static_list);
            XtDestroyWidget(gone);
            Pump();
            // The shell moves and gets the focus: its structure and focus
            // events still reach the surviving combo box's handlers only.
            if (realize) {
                XtVaSetValues(shell, XtNwidth, 400, XtNheight, 200, nullptr);
                FocusShell();
                XSetInputFocus(dpy(), PointerRoot, RevertToPointerRoot, CurrentTime);
                Pump();
                EXPECT_TRUE(Viewable(Text(keep)));
            }
            XtDestroyWidget(keep);
            Pump();
        }
    }
}

} // namespace

namespace {

// A visible item count below 1 goes to the list as it stands; what the list
// makes of it (and says about it) is the list's affair.
TEST_F(ComboBoxCreation, VisibleItemCountBelowOneGoesToTheList) {
    for (int count : {0, -3}) {
        Widget w = Create(board, {{XmNvisibleItemCount, count}});
        std::vector<std::string> combo_warnings = TakeWarnings();
        int combo = 99;
        XtVaGetValues(w, XmNvisibleItemCount, &combo, nullptr);
        EXPECT_EQ(combo, count);

        // A list made directly with the same count says and keeps the same.
        Arg arg;
        XtSetArg(arg, XmNvisibleItemCount, count);
        Widget reference = XmCreateScrolledList(board, const_cast<char *>("list"), &arg, 1);
        EXPECT_EQ(combo_warnings, TakeWarnings()) << "count " << count;
        int want = 0, got = 0;
        XtVaGetValues(reference, XmNvisibleItemCount, &want, nullptr);
        XtVaGetValues(List(w), XmNvisibleItemCount, &got, nullptr);
        EXPECT_EQ(got, want) << "count " << count;
        ShowShell();
        XtDestroyWidget(w);
        XtDestroyWidget(XtParent(reference));
        Pump();
    }
}

} // namespace

// Motif built with Xft keeps the Xft drawing state of every window its text
// field, list and label drew in, in one table searched at every drawing, and
// never takes a window out of it.  A destroyed combo box's windows leave it.
// Xft's two functions the probe needs, and Motif's table's own two.
extern "C" {
typedef struct _XftDraw XftDraw;
XftDraw *XftDrawCreate(Display *, Drawable, Visual *, Colormap);
void XftDrawDestroy(XftDraw *);
XftDraw *_XmXftDrawCreate(Display *, Window);
void _XmXftDrawDestroy(Display *, Window, XftDraw *);
}

namespace {

class MotifDrawTable : public ComboBoxCreation {
protected:
    // True when Motif's table has an entry for window.  The probe hands
    // Motif a draw of its own to destroy in place of the entry's: Motif
    // warns when it finds no entry, and the probe then destroys it itself.
    // A found entry is emptied, and its own draw is the caller's to destroy.
    bool HasEntry(Window window) {
        XftDraw *probe = XftDrawCreate(dpy(), DefaultRootWindow(dpy()),
                                       DefaultVisual(dpy(), DefaultScreen(dpy())),
                                       DefaultColormap(dpy(), DefaultScreen(dpy())));
        TakeWarnings();
        _XmXftDrawDestroy(dpy(), window, probe);
        bool found = true;
        for (const std::string &warning : TakeWarnings())
            if (warning.find("_XmXftDrawDestroy") != std::string::npos)
                found = false;
        if (!found)
            XftDrawDestroy(probe);
        return found;
    }
};

TEST_F(MotifDrawTable, DestroyedComboBoxLeavesNoEntries) {
    for (Boolean static_list : {False, True}) {
        SCOPED_TRACE(static_list ? "static list" : "drop-down list");
        Widget plain = XtVaCreateManagedWidget("plain", xmTextFieldWidgetClass, board, XmNy,
                                               150, nullptr);
        Widget w = Create(board, {{XmNstaticList, static_list}, {XmNshowLabel, True}});
        combotest::AddItems(w, {"apple", "banana", "cherry"});
        ShowShell();
        if (!static_list) {
            ClickArrow(w);
            ASSERT_TRUE(Viewable(List(w)));
        }
        VokComboBoxSelectPos(w, 2, False);
        XmTextFieldSetString(plain, const_cast<char *>("drawn"));
        Pump();

        const std::vector<Window> windows = {XtWindow(Text(w)), XtWindow(List(w)),
                                             XtWindow(Label(w))};
        const Window plain_window = XtWindow(plain);
        XftDraw *plain_draw = _XmXftDrawCreate(dpy(), plain_window);

        XtDestroyWidget(w);
        XtDestroyWidget(plain);
        Pump();
        for (Window window : windows)
            EXPECT_FALSE(HasEntry(window)) << "window 0x" << std::hex << window;
        // The plain text field's entry outlives its window: Motif's way.
        // Its draw, given back here, may ask the server to free what went
        // with the window.
        EXPECT_TRUE(HasEntry(plain_window));
        XftDrawDestroy(plain_draw);
        XSync(dpy(), False);
        TakeXErrors();
    }
}

} // namespace
