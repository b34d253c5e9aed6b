// Vok combo box: class record, class initialization, creation of the
// children, realize and destroy.

#include "AbiLayout.h"
#include "ComboBoxI.h"
#include "MotifCompatI.h"
#include "ObserverI.h"

#include <Xm/ArrowB.h>
#include <Xm/LabelP.h>
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <X11/Shell.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

static_assert(std::is_standard_layout_v<VokComboBoxRec>);
static_assert(std::is_standard_layout_v<VokComboBoxClassRec>);
static_assert(sizeof(VokComboBoxPart::dummy) == sizeof(XtArgVal));

// The records of the installed headers keep the sizes that subclasses and
// applications were compiled with (src/AbiLayout.h, from scripts/abi).
#ifdef VOK_ABI_SIZE_VokComboBoxRec
static_assert(sizeof(VokComboBoxRec) == VOK_ABI_SIZE_VokComboBoxRec,
              "VokComboBoxRec changed size, which moves every subclass's part: give a new "
              "field the place of reserved slots (ComboBoxP.h says how), then run "
              "scripts/abi --update");
static_assert(sizeof(VokComboBoxClassRec) == VOK_ABI_SIZE_VokComboBoxClassRec,
              "VokComboBoxClassRec changed size: the class part grows through its "
              "extension record; a new layout takes a new SONAME and scripts/abi --update");
static_assert(sizeof(VokComboBoxSelectionCallbackStruct) ==
                  VOK_ABI_SIZE_VokComboBoxSelectionCallbackStruct,
              "a callback record changed size: applications read it as compiled; "
              "run scripts/abi to see what changed, scripts/abi --update to record it");
static_assert(sizeof(VokComboBoxSortingCallbackStruct) ==
                  VOK_ABI_SIZE_VokComboBoxSortingCallbackStruct,
              "a callback record changed size: applications read it as compiled; "
              "run scripts/abi to see what changed, scripts/abi --update to record it");
#endif

namespace vok {

// Shared by the widget and every Liveness taken on it; freed by the last one
// to let go.
struct LifeToken {
    int refs;             // the widget's own reference and one for each Liveness
    bool alive;           // false once the destroy method ran
    std::uintptr_t handle; // the combo box's handle, never used again
};

namespace {

LifeToken *TokenOf(Widget w) { return static_cast<LifeToken *>(Part(w).life); }

// The combo boxes not yet destroyed, by handle; under the process lock,
// with the last handle given.
std::unordered_map<std::uintptr_t, Widget> &LiveBoxes() {
    static auto *boxes = new std::unordered_map<std::uintptr_t, Widget>;
    return *boxes;
}
std::uintptr_t last_handle = 0;

void Release(LifeToken *token) noexcept {
    if (token && --token->refs == 0)
        delete token;
}

} // namespace

Liveness::Liveness(Widget w) : w_(w), token_(TokenOf(w)) {
    if (token_)
        ++token_->refs;
}

Liveness::~Liveness() { Release(token_); }

bool Liveness::Alive() const {
    return token_ && token_->alive && !w_->core.being_destroyed;
}

bool Liveness::Readable() const { return token_ && token_->alive; }

bool CallOut(Widget w, const char *name, XtPointer call_data) {
    Liveness life(w);
    XtCallCallbacks(w, const_cast<String>(name), call_data);
    return life.Alive();
}

XtPointer Handle(Widget w) { return reinterpret_cast<XtPointer>(TokenOf(w)->handle); }

Widget LiveComboBox(XtPointer handle) {
    ProcessLock process;
    auto &boxes = LiveBoxes();
    auto found = boxes.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == boxes.end() || found->second->core.being_destroyed)
        return nullptr;
    return found->second;
}

Widget ComboBoxRecord(XtPointer handle) {
    ProcessLock process;
    auto &boxes = LiveBoxes();
    auto found = boxes.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == boxes.end() ? nullptr : found->second;
}

void WarnArgument(Widget w, const char *function, const char *what) {
    // Formatted here: Xt formats no parameters in a program run as root.
    std::string text = std::string(function) + ": " + what;
    String name = const_cast<String>(function);
    String type = const_cast<String>("badArgument");
    String res_class = const_cast<String>("VokComboBox");
    // A NULL widget has no application context: Xt's default one reports.
    if (w == nullptr)
        XtWarningMsg(name, type, res_class, text.data(), nullptr, nullptr);
    else
        XtAppWarningMsg(XtWidgetToApplicationContext(w), name, type, res_class, text.data(),
                        nullptr, nullptr);
}

namespace {

// What each application context was given once, by OncePerContext bits.
// Xt keeps every action table it is given, the same one again too, so
// registering at every creation would grow the context by a table per
// combo box ever made.  Under the process lock.
std::unordered_map<XtAppContext, unsigned> &ContextsGiven() {
    static auto *contexts = new std::unordered_map<XtAppContext, unsigned>;
    return *contexts;
}

void ForgetContext(Widget, XtPointer client_data, XtPointer) {
    Guard("ForgetContext", [&] {
        ProcessLock process;
        ContextsGiven().erase(static_cast<XtAppContext>(client_data));
    });
}

} // namespace

bool FirstInContext(Widget w, OncePerContext what) {
    const XtAppContext app = XtWidgetToApplicationContext(w);
    const auto bit = static_cast<unsigned>(what);
    ProcessLock process;
    auto &contexts = ContextsGiven();
    auto entry = contexts.find(app);
    if (entry == contexts.end()) {
        // (emplace, not try_emplace: that one would export the standard
        // library's std::piecewise_construct from libVok.)
        entry = contexts.emplace(app, 0u).first;
        // Forgotten when the display closes (its hook object goes), before
        // the context itself can go and its address be given to a new one.
        XtAddCallback(XtHooksOfDisplay(XtDisplay(w)), XtNdestroyCallback, ForgetContext, app);
    }
    if ((entry->second & bit) != 0)
        return false;
    entry->second |= bit;
    return true;
}

bool IsComboBox(Widget w, const char *function) {
    if (w == nullptr) {
        WarnArgument(w, function, "the widget is NULL");
        return false;
    }
    if (!XtIsSubclass(w, vokComboBoxWidgetClass)) {
        WarnArgument(w, function, "the widget is not a VokComboBox");
        return false;
    }
    return true;
}

void ReportException(const char *where, const char *what) noexcept {
    std::fprintf(stderr, "VokComboBox: %s: %s\n", where, what);
}

namespace {

// Key bindings of the text field (every combo box), of a read-only text
// field (on top of the first) and of an editable combo box's static list.
// The action they call is registered by the first creation in each application
// context (RegisterActions below).
char newEditTranslations[] =
    "Alt<Key>osfDown:\t    ComboBox-Manager(show-hide-list)\t\n"
    "     Meta<Key>osfDown:\t    ComboBox-Manager(show-hide-list)\t\n"
    "     Alt<Key>osfUp:\t    ComboBox-Manager(hide-list)\t\t\n"
    "     Meta<Key>osfUp:\t    ComboBox-Manager(hide-list)\t\t\n"
    "     <Key>osfUp:\t    ComboBox-Manager(up)\t\t\n"
    "     <Key>osfDown:\t    ComboBox-Manager(down)\t\t\n"
    "     <Key>osfPageUp:\t    ComboBox-Manager(page-up)\t\t\n"
    "     <Key>osfPageDown:\t    ComboBox-Manager(page-down)\t\t\n"
    "     <Key>osfCancel:\t    ComboBox-Manager(cancel)\t\t\n"
    "     <Key>Return:\t    ComboBox-Manager(activate) activate()";

char newEditTranslationsNE[] =
    "<Key>osfDelete:\t    ComboBox-Manager(wipe-out)\t\t\n"
    "     <Key>osfBeginLine:\t    ComboBox-Manager(top)\t\t\n"
    "     <Key>osfEndLine:\t    ComboBox-Manager(bottom)\t\t  ";

char newListTranslationsE[] =
    "<Key>osfPageUp:\t    ComboBox-Manager(page-up)\t\t\n"
    "     <Key>osfPageDown:\t    ComboBox-Manager(page-down)\t\t";

static_assert(sizeof newEditTranslations - 1 == 538);
static_assert(sizeof newEditTranslationsNE - 1 == 155);
static_assert(sizeof newListTranslationsE - 1 == 104);

XtTranslations NewEditTranslations;
XtTranslations NewEditTranslationsNE;
XtTranslations NewListTranslationsE;

char ActionName[] = "ComboBox-Manager";
XtActionsRec actions[] = {
    {ActionName, CBoxManager},
};

void RegisterActions(Widget w) {
    if (FirstInContext(w, OncePerContext::Actions))
        XtAppAddActions(XtWidgetToApplicationContext(w), actions, XtNumber(actions));
}

#define offset(field) XtOffsetOf(VokComboBoxRec, combobox.field)
#define dummy_offset offset(dummy)

// Xt compiles this table in place at class initialization: it must stay a
// mutable C array.  Rows from alignment on are the children's resources;
// they all point at the one dummy word and live in the children.
XtResource resources[] = {
    {XmNeditable, XmCEditable, XtRBoolean, sizeof(Boolean), offset(editable),
     XtRString, (XtPointer) "False"},
    {(String)XmNsorted, (String)XmCSorted, XtRBoolean, sizeof(Boolean),
     offset(sorted), XtRString, (XtPointer) "False"},
    {(String)XmNsortingCallback, (String)XmCSortingCallback, XtRCallback,
     sizeof(XtCallbackList), offset(sorting_callback), XtRCallback, nullptr},
    {XmNvisibleItemCount, XmCVisibleItemCount, XtRInt, sizeof(int),
     offset(visible_item_count), XtRImmediate, (XtPointer)8},
    {XmNfontList, XmCFontList, XmRFontList, sizeof(XmFontList), offset(font_list),
     XtRImmediate, nullptr},
    {(String)XmNselectionCallback, (String)XmCSelectionCallback, XtRCallback,
     sizeof(XtCallbackList), offset(selection_callback), XtRCallback, nullptr},
    {(String)XmNunselectionCallback, (String)XmCUnselectionCallback, XtRCallback,
     sizeof(XtCallbackList), offset(unselection_callback), XtRCallback, nullptr},
    {XmNdefaultActionCallback, XtCCallback, XtRCallback, sizeof(XtCallbackList),
     offset(default_action_callback), XtRCallback, nullptr},
    {(String)XmNdropDownCallback, (String)XmCDropDownCallback, XtRCallback,
     sizeof(XtCallbackList), offset(drop_down_callback), XtRCallback, nullptr},
    {XmNmodifyVerifyCallback, XtCCallback, XtRCallback, sizeof(XtCallbackList),
     offset(modify_verify_callback), XtRCallback, nullptr},
    {XmNvalueChangedCallback, XtCCallback, XtRCallback, sizeof(XtCallbackList),
     offset(value_changed_callback), XtRCallback, nullptr},
    {XmNactivateCallback, XtCCallback, XtRCallback, sizeof(XtCallbackList),
     offset(activate_callback), XtRCallback, nullptr},
    {XmNmotionVerifyCallback, XtCCallback, XtRCallback, sizeof(XtCallbackList),
     offset(motion_verify_callback), XtRCallback, nullptr},
    {(String)XmNpersistentDropDown, (String)XmCPersistentDropDown, XtRBoolean,
     sizeof(Boolean), offset(persistent_drop_down), XtRString, (XtPointer) "False"},
    {(String)XmNtwmHandlingOn, (String)XmCTwmHandlingOn, XtRBoolean, sizeof(Boolean),
     offset(twm_handling_on), XtRString, (XtPointer) "False"},
    {(String)XmNshowLabel, (String)XmCShowLabel, XtRBoolean, sizeof(Boolean),
     offset(show_label), XtRString, (XtPointer) "False"},
    {(String)XmNdropDownOffset, (String)XmCDropDownOffset, XtRPosition,
     sizeof(Position), offset(drop_down_offset), XtRImmediate, (XtPointer)-1},
    {(String)XmNtypeAheadInterval, (String)XmCTypeAheadInterval, XtRInt, sizeof(int),
     offset(type_ahead_interval), XtRImmediate, (XtPointer)0},
    // The core border width again, so that a combo box has no border unless
    // one is asked for.
    {XtNborderWidth, XtCBorderWidth, XtRDimension, sizeof(Dimension),
     XtOffsetOf(VokComboBoxRec, core.border_width), XtRImmediate, (XtPointer)0},
    {(String)XmNdropDownCursor, (String)XmCDropDownCursor, XtRCursor, sizeof(Cursor),
     offset(drop_down_cursor), XtRString, (XtPointer) "center_ptr"},
    {XmNselectionPolicy, XmCSelectionPolicy, XmRSelectionPolicy,
     sizeof(unsigned char), offset(selection_policy), XtRImmediate,
     (XtPointer)XmBROWSE_SELECT},
    {XmNautomaticSelection, XmCAutomaticSelection, XtRBoolean, sizeof(Boolean),
     offset(automatic_selection), XtRString, (XtPointer) "False"},
    {(String)XmNstaticList, (String)XmCStaticList, XtRBoolean, sizeof(Boolean),
     offset(static_list), XtRString, (XtPointer) "False"},
    {XmNscrollBarDisplayPolicy, XmCScrollBarDisplayPolicy, XmRScrollBarDisplayPolicy,
     sizeof(unsigned char), offset(scroll_bar_display_policy), XtRImmediate,
     (XtPointer)XmAS_NEEDED},
    {XmNlistSizePolicy, XmCListSizePolicy, XmRListSizePolicy, sizeof(unsigned char),
     offset(list_size_policy), XtRImmediate, (XtPointer)XmVARIABLE},
    {(String)XmNsquareArrow, (String)XmCSquareArrow, XtRBoolean, sizeof(Boolean),
     offset(square_arrow), XtRString, (XtPointer) "False"},
    {(String)XmNarrowSpacingOn, (String)XmCArrowSpacingOn, XtRBoolean,
     sizeof(Boolean), offset(arrow_spacing_on), XtRString, (XtPointer) "True"},
    {(String)XmNaccessibleName, (String)XmCAccessibleName, XtRString, sizeof(String),
     offset(accessible_name), XtRImmediate, nullptr},
    {(String)XmNaccessibleDescription, (String)XmCAccessibleDescription, XtRString,
     sizeof(String), offset(accessible_description), XtRImmediate, nullptr},
    {(String)XmNaccessibleLabel, (String)XmCAccessibleLabel, XtRWidget, sizeof(Widget),
     offset(accessible_label), XtRImmediate, nullptr},

    {XmNalignment, XmCAlignment, XmRAlignment, sizeof(unsigned char), dummy_offset,
     XtRImmediate, nullptr},
    {XmNblinkRate, XmCBlinkRate, XtRInt, sizeof(int), dummy_offset, XtRImmediate,
     nullptr},
    {XmNcolumns, XmCColumns, XtRShort, sizeof(short), dummy_offset, XtRImmediate,
     nullptr},
    {XmNcursorPosition, XmCCursorPosition, XmRTextPosition, sizeof(XmTextPosition),
     dummy_offset, XtRImmediate, nullptr},
    {XmNitemCount, XmCItemCount, XtRInt, sizeof(int), dummy_offset, XtRImmediate,
     nullptr},
    {XmNitems, XmCItems, XmRXmStringTable, sizeof(XmStringTable), dummy_offset,
     XtRImmediate, nullptr},
    {XmNlabelFontList, XmCLabelFontList, XmRFontList, sizeof(XmFontList),
     dummy_offset, XtRImmediate, nullptr},
    {XmNlabelInsensitivePixmap, XmCLabelInsensitivePixmap, XtRPixmap, sizeof(Pixmap),
     dummy_offset, XtRImmediate, nullptr},
    {(String)XmNlabelMarginBottom, (String)XmCLabelMarginBottom, XtRDimension,
     sizeof(Dimension), dummy_offset, XtRImmediate, nullptr},
    {(String)XmNlabelMarginHeight, (String)XmCLabelMarginHeight, XtRDimension,
     sizeof(Dimension), dummy_offset, XtRImmediate, nullptr},
    {(String)XmNlabelMarginLeft, (String)XmCLabelMarginLeft, XtRDimension,
     sizeof(Dimension), dummy_offset, XtRImmediate, nullptr},
    {(String)XmNlabelMarginRight, (String)XmCLabelMarginRight, XtRDimension,
     sizeof(Dimension), dummy_offset, XtRImmediate, nullptr},
    {(String)XmNlabelMarginTop, (String)XmCLabelMarginTop, XtRDimension,
     sizeof(Dimension), dummy_offset, XtRImmediate, nullptr},
    {(String)XmNlabelMarginWidth, (String)XmCLabelMarginWidth, XtRDimension,
     sizeof(Dimension), dummy_offset, XtRImmediate, nullptr},
    {XmNlabelPixmap, XmCLabelPixmap, XtRPixmap, sizeof(Pixmap), dummy_offset,
     XtRImmediate, nullptr},
    // A compound string, so that a typed String argument is converted into
    // one before the label sees it.
    {XmNlabelString, XmCLabelString, XmRXmString, sizeof(XmString), dummy_offset,
     XtRImmediate, nullptr},
    {XmNlabelType, XmCLabelType, XmRLabelType, sizeof(unsigned char), dummy_offset,
     XtRImmediate, nullptr},
    {XmNlistMarginHeight, XmCListMarginHeight, XtRDimension, sizeof(Dimension),
     dummy_offset, XtRImmediate, nullptr},
    {XmNlistMarginWidth, XmCListMarginWidth, XtRDimension, sizeof(Dimension),
     dummy_offset, XtRImmediate, nullptr},
    {XmNlistSpacing, XmCListSpacing, XtRDimension, sizeof(Dimension), dummy_offset,
     XtRImmediate, nullptr},
    {XmNmarginHeight, XmCMarginHeight, XtRDimension, sizeof(Dimension), dummy_offset,
     XtRImmediate, nullptr},
    {XmNmarginWidth, XmCMarginWidth, XtRDimension, sizeof(Dimension), dummy_offset,
     XtRImmediate, nullptr},
    {XmNmaxLength, XmCMaxLength, XtRInt, sizeof(int), dummy_offset, XtRImmediate,
     nullptr},
    {XmNselectThreshold, XmCSelectThreshold, XtRInt, sizeof(int), dummy_offset,
     XtRImmediate, nullptr},
    // XmManager declares a string direction of its own; this row shadows it
    // so that the name reaches the list.
    {XmNstringDirection, XmCStringDirection, XmRStringDirection,
     sizeof(unsigned char), dummy_offset, XtRImmediate, nullptr},
    {XmNtopItemPosition, XmCTopItemPosition, XtRInt, sizeof(int), dummy_offset,
     XtRImmediate, nullptr},
    // "value" twice: as the text field's string and as an integer.
    {XtNvalue, XtCValue, XtRString, sizeof(String), dummy_offset, XtRImmediate,
     nullptr},
    {XtNvalue, XtCValue, XtRInt, sizeof(int), dummy_offset, XtRImmediate, nullptr},
};

#undef dummy_offset
#undef offset

// A resource added to this table is documented and used in several places
// more, which the test resource_docs_test compares with this table: its
// name and class in <Vok/ComboBox.h> (macros and the comment at the top),
// VokComboBox(3) (the table of new resources, or of the children's, and a
// paragraph), doc/VokComboBox.md, include/uil/Vok.uil and the fuzz target's
// names (tests/fuzz/combobox_resources_fuzz.cpp, resources.dict).  A
// field for it goes into VokComboBoxPart in place of reserved slots
// (ComboBoxP.h says how); a child's resource needs a row in Mirror.cpp's
// MirroredResources, and in Prefetch.cpp's table when resource files may
// give it.  Then count it here.
static_assert(XtNumber(resources) == 58,
              "the combo box's resource table changed: update its documentation and the "
              "places listed above this assertion, then the count");

void ClassInit() {
    NewEditTranslations = XtParseTranslationTable(newEditTranslations);
    NewEditTranslationsNE = XtParseTranslationTable(newEditTranslationsNE);
    NewListTranslationsE = XtParseTranslationTable(newListTranslationsE);
}

Widget NearestShell(Widget w) {
    while (w && !XtIsSubclass(w, shellWidgetClass))
        w = XtParent(w);
    return w;
}

void CreateTextField(Widget w) {
    VokComboBoxPart &cb = Part(w);
    cb.edit_ctrl = XtVaCreateManagedWidget("text-input-pane", xmTextFieldWidgetClass,
                                           w, XmNverifyBell, False, nullptr);
    Widget edit = cb.edit_ctrl;
    XtPointer handle = Handle(w);
    XtAddCallback(edit, XtNdestroyCallback, EditDestroyCallback, nullptr); // the first one
    XtAddCallback(edit, XmNfocusCallback, EditFocusCallback, handle);
    XtAddCallback(edit, XmNlosingFocusCallback, EditFocusCallback, handle);
    XtAddCallback(edit, XmNmodifyVerifyCallback, EditVerifyCallback, handle);
    XtAddCallback(edit, XmNvalueChangedCallback, EditChangedCallback, handle);
    XtAddCallback(edit, XmNhelpCallback, HelpCallback, handle);
    XtAddCallback(edit, XmNactivateCallback, ActivateCallback, handle);
    if (cb.editable)
        XtAddCallback(edit, XmNmotionVerifyCallback, MotionVerifyCallback, handle);

    XtOverrideTranslations(edit, NewEditTranslations);
    if (!cb.editable) {
        XtOverrideTranslations(edit, NewEditTranslationsNE);
        XtVaSetValues(edit, XmNcursorPositionVisible, False, nullptr);
    }
}

void CreateArrow(Widget w) {
    VokComboBoxPart &cb = Part(w);
    cb.arrow_ctrl = XtVaCreateManagedWidget(
        "arrow", xmArrowButtonWidgetClass, w, XmNarrowDirection, XmARROW_DOWN,
        XmNtraversalOn, False, XmNnavigationType, XmNONE, XtNborderWidth, 0,
        XmNhighlightThickness, 0, nullptr);
    XmRemoveTabGroup(cb.arrow_ctrl);

    if (cb.static_list) {
        // Laid out like the drop-down arrow, but never shown.
        XtVaSetValues(cb.arrow_ctrl, XtNmappedWhenManaged, False, nullptr);
        return;
    }
    XtPointer handle = Handle(w);
    XtAddEventHandler(cb.arrow_ctrl, EnterWindowMask | LeaveWindowMask, False,
                      ArrowCrossingCallback, handle);
    XtAddCallback(cb.arrow_ctrl, XmNactivateCallback, ArrowCallback, handle);
    XtAddCallback(cb.arrow_ctrl, XmNarmCallback, ArrowCallback, handle);
    XtAddCallback(cb.arrow_ctrl, XmNhelpCallback, HelpCallback, handle);
}

void CreateLabel(Widget w) {
    VokComboBoxPart &cb = Part(w);
    auto *self = reinterpret_cast<VokComboBoxWidget>(w);
    cb.label_ctrl = XtVaCreateWidget("label", xmLabelWidgetClass, w,
                                     XmNstringDirection,
                                     self->manager.string_direction, nullptr);
    if (cb.show_label) {
        XtManageChild(cb.label_ctrl);
        XtAddCallback(cb.label_ctrl, XmNhelpCallback, HelpCallback, Handle(w));
    }
}

void CreatePopupShell(Widget w) {
    VokComboBoxPart &cb = Part(w);
    if (cb.static_list) {
        cb.popup_shell = w;
        return;
    }
    // The list's window is a child of the root, like the combo box's shell:
    // it takes that shell's visual, which need not be the root's (a window
    // of the root's visual with the box's depth and colormap would be
    // refused), and the box's depth and colormap, in which the list's
    // colours are allocated.
    Visual *visual = nullptr;
    XtVaGetValues(NearestShell(w), XtNvisual, &visual, nullptr);
    // No geometry: the shell is the combo box's to size and place, and a
    // loose geometry entry in the resource database reaches every shell (one
    // of no size would end the application when the shell is realized).
    cb.popup_shell = XtVaCreatePopupShell("combobox_shell", overrideShellWidgetClass,
                                          w, XtNvisual, visual, XtNdepth, w->core.depth,
                                          XtNcolormap, w->core.colormap, XtNwidth, 1,
                                          XtNheight, 1, XtNborderWidth, 0,
                                          XtNallowShellResize, True, XtNgeometry,
                                          static_cast<String>(nullptr), nullptr);
    XtRealizeWidget(cb.popup_shell);
    SetComboPopupWindowType(cb.popup_shell); // before the first map, which compositors watch
    XtAddEventHandler(cb.popup_shell, EnterWindowMask | LeaveWindowMask, False,
                      OverrideShellCallback, Handle(w));
}

void CreateList(Widget w) {
    VokComboBoxPart &cb = Part(w);
    Arg args[6];
    Cardinal n = 0;
    XtSetArg(args[n], XmNselectionPolicy, cb.selection_policy); ++n;
    if (!cb.static_list) {
        XtSetArg(args[n], XmNhighlightThickness, 0); ++n;
    }
    XtSetArg(args[n], XmNlistSizePolicy, cb.list_size_policy); ++n;
    XtSetArg(args[n], XmNscrollBarDisplayPolicy, cb.scroll_bar_display_policy); ++n;
    XtSetArg(args[n], XmNautomaticSelection, cb.automatic_selection); ++n;
    XtSetArg(args[n], XmNvisibleItemCount, cb.visible_item_count); ++n;
    cb.list_ctrl = CreateComboBoxList(cb.popup_shell, args, n);

    Widget list = cb.list_ctrl;
    Widget scrolled = XtParent(list);
    // Motif's list has its scroll bar right beside it.
    if (cb.motif_layout)
        XtVaSetValues(scrolled, XmNspacing, 0, nullptr);
    if (!cb.static_list) {
        XtVaSetValues(list, XmNtraversalOn, False, nullptr);
        XtVaSetValues(scrolled, XmNtraversalOn, False, nullptr);
    } else if (!cb.editable) {
        // A read-only combo box is driven from its text field alone.
        XtVaSetValues(scrolled, XmNtraversalOn, False, nullptr);
        XmRemoveTabGroup(list);
    }
    XtManageChild(list);

    XtPointer handle = Handle(w);
    XtAddCallback(list, XmNsingleSelectionCallback, ListSelectionCallback, handle);
    XtAddCallback(list, XmNbrowseSelectionCallback, ListSelectionCallback, handle);
    XtAddCallback(list, XmNdefaultActionCallback, ListDefaultActionCallback, handle);
    XtAddCallback(list, XmNhelpCallback, HelpCallback, handle);
    XtAddEventHandler(list, ButtonReleaseMask, False, Button1UpInList, handle);

    if (cb.static_list && cb.editable)
        XtOverrideTranslations(list, NewListTranslationsE);
}

// The label's own drawing GCs, which carry the colours the label was given.
GC LabelNormalGC(Widget label) {
    return reinterpret_cast<XmLabelWidget>(label)->label.normal_GC;
}
GC LabelInsensitiveGC(Widget label) {
    return reinterpret_cast<XmLabelWidget>(label)->label.insensitive_GC;
}

// The font list is shared, not copied: taken from the text field when the
// application gave none, otherwise given to both list and text field.
void ShareFontList(Widget w) {
    VokComboBoxPart &cb = Part(w);
    if (cb.font_list == nullptr) {
        XtVaGetValues(cb.edit_ctrl, XmNfontList, &cb.font_list, nullptr);
        XtVaSetValues(cb.list_ctrl, XmNfontList, cb.font_list, nullptr);
    } else {
        XtVaSetValues(cb.list_ctrl, XmNfontList, cb.font_list, nullptr);
        XtVaSetValues(cb.edit_ctrl, XmNfontList, cb.font_list, nullptr);
    }
}

void Initialize(Widget, Widget w, ArgList args, Cardinal *num_args) {
    Guard("Initialize", [&] {
        VokComboBoxPart &cb = Part(w);
        {
            ProcessLock process;
            cb.life = new LifeToken{1, true, ++last_handle};
            LiveBoxes().emplace(last_handle, w);
        }
        cb.own_change = nullptr;
        ObservableMade(w);
        InitAccessible(w);
        cb.type_ahead = nullptr;
        // The action must be found from the translations of the text field
        // and the list, which belong to other classes: an application action.
        RegisterActions(w);

        cb.convert_label_pixmap = False;
        cb.convert_insensitive_pixmap = False;
        cb.last_selection = 0;
        cb.in_init = True;
        // Motif's combo box type decides over editable and staticList.
        MotifInitialize(w, args, num_args ? *num_args : 0);

        if (!cb.static_list) {
            cb.ancestor_shell = NearestShell(w);
            XtAddEventHandler(cb.ancestor_shell, StructureNotifyMask | FocusChangeMask,
                              False, ShellCallback, Handle(w));
        }

        CreateTextField(w);
        CreateArrow(w);
        CreateLabel(w);
        CreatePopupShell(w);
        CreateList(w);
        DropMotifDrawWithWidget(cb.edit_ctrl);
        DropMotifDrawWithWidget(cb.label_ctrl);
        DropMotifDrawWithWidget(cb.list_ctrl);

        UpdateColors(reinterpret_cast<VokComboBoxWidget>(w), -1);
        InitMirrorResources(reinterpret_cast<VokComboBoxWidget>(w));
        // Creation arguments of the children's resources go out last, so
        // that they win over the resource database.
        SetValues(w, w, w, args, num_args);
        KeepApplicationPixmaps(reinterpret_cast<VokComboBoxWidget>(w), args,
                               num_args ? *num_args : 0);

        // Bitmaps from the database become pixmaps of the label's depth in
        // its colours.  The flags then mark the pixmaps the combo box made.
        if (cb.convert_label_pixmap) {
            cb.label_pixmap = BitmapToPixmap(reinterpret_cast<VokComboBoxWidget>(w),
                                             (String)XmNlabelPixmap,
                                             LabelNormalGC(cb.label_ctrl));
            cb.convert_label_pixmap = cb.label_pixmap != None;
        }
        if (cb.convert_insensitive_pixmap) {
            cb.label_insensitive_pixmap = BitmapToPixmap(
                reinterpret_cast<VokComboBoxWidget>(w), (String)XmNlabelInsensitivePixmap,
                LabelInsensitiveGC(cb.label_ctrl));
            cb.convert_insensitive_pixmap = cb.label_insensitive_pixmap != None;
        }

        // A box written for Motif's is measured with its fonts.
        if (cb.motif_mode)
            ShareFontList(w);
        Dimension width = 0, height = 0, text_width = 0, label_width = 0;
        DefaultGeometry(w, &width, &height, &text_width, &label_width);
        if (w->core.width == 0)
            w->core.width = width;
        if (w->core.height == 0)
            w->core.height = height;

        if (!cb.motif_mode)
            ShareFontList(w);

        cb.list_visible = False;
        cb.ignore_focus_out = False;
        cb.pending_focus_out = False;
        cb.skip_focus_out = False;
        cb.pass_verification = False;
        // An event type of 0: no losing-focus event kept yet.
        std::memset(&cb.focus_event, 0, sizeof cb.focus_event);

        DoLayout(w);
        cb.in_init = False;
    });
}

void Realize(Widget w, XtValueMask *value_mask, XSetWindowAttributes *attributes) {
    Guard("Realize", [&] {
        if (Part(w).static_list)
            DoLayout(w);
        xmManagerClassRec.core_class.realize(w, value_mask, attributes);
        ObserveRealize(w);
    });
}

void Destroy(Widget w) {
    Guard("Destroy", [&] {
        VokComboBoxPart &cb = Part(w);
        XtPointer handle = Handle(w);
        ObserveDestroy(w); // unless the text field's destroy callback did
        ObservableGone(w);
        DestroyAccessible(w);
        if (LifeToken *token = TokenOf(w)) {
            ProcessLock process;
            LiveBoxes().erase(token->handle);
            token->alive = false;
            cb.life = nullptr;
            Release(token);
        }
        FreeTypeAhead(w);
        // The label entered the pixmaps it measured into Motif's pixmap
        // cache (XmeGetPixmapData); their records go with them, or the cache
        // would keep one per combo box ever made.  XmDestroyPixmap drops such
        // a record without freeing the pixmap, and ignores one it never had.
        Display *dpy = XtDisplay(w);
        if (cb.convert_label_pixmap) {
            XmDestroyPixmap(XtScreen(w), cb.label_pixmap);
            XFreePixmap(dpy, cb.label_pixmap);
        }
        if (cb.convert_insensitive_pixmap) {
            XmDestroyPixmap(XtScreen(w), cb.label_insensitive_pixmap);
            XFreePixmap(dpy, cb.label_insensitive_pixmap);
        }
        if (cb.static_list)
            return;
        if (cb.pending_focus_out) {
            XtRemoveWorkProc(cb.work_proc_id);
            cb.pending_focus_out = False;
        }
        XtRemoveEventHandler(cb.ancestor_shell, StructureNotifyMask | FocusChangeMask,
                             True, ShellCallback, handle);
    });
}

} // namespace

} // namespace vok

extern "C" {

VokComboBoxClassRec vokComboBoxClassRec = {
    {
        /* superclass            */ (WidgetClass)&xmManagerClassRec,
        /* class_name            */ (String) "VokComboBox",
        /* widget_size           */ sizeof(VokComboBoxRec),
        /* class_initialize      */ vok::ClassInit,
        /* class_part_initialize */ nullptr,
        /* class_inited          */ False,
        /* initialize            */ vok::Initialize,
        /* initialize_hook       */ nullptr,
        /* realize               */ vok::Realize,
        /* actions               */ nullptr,
        /* num_actions           */ 0,
        /* resources             */ vok::resources,
        /* num_resources         */ XtNumber(vok::resources),
        /* xrm_class             */ NULLQUARK,
        /* compress_motion       */ True,
        /* compress_exposure     */ XtExposeCompressMultiple,
        /* compress_enterleave   */ True,
        /* visible_interest      */ False,
        /* destroy               */ vok::Destroy,
        /* resize                */ vok::Resize,
        /* expose                */ nullptr,
        /* set_values            */ vok::SetValues,
        /* set_values_hook       */ nullptr,
        /* set_values_almost     */ XtInheritSetValuesAlmost,
        /* get_values_hook       */ vok::GetValuesAlmost,
        /* accept_focus          */ nullptr,
        /* version               */ XtVersion,
        /* callback_private      */ nullptr,
        /* tm_table              */ nullptr,
        /* query_geometry        */ vok::QueryGeometry,
        /* display_accelerator   */ XtInheritDisplayAccelerator,
        /* extension             */ nullptr,
    },
    {
        /* geometry_manager      */ vok::GeometryManager,
        /* change_managed        */ XtInheritChangeManaged,
        /* insert_child          */ XtInheritInsertChild,
        /* delete_child          */ XtInheritDeleteChild,
        /* extension             */ nullptr,
    },
    {
        /* resources             */ nullptr,
        /* num_resources         */ 0,
        /* constraint_size       */ sizeof(XmManagerConstraintRec),
        /* initialize            */ nullptr,
        /* destroy               */ nullptr,
        /* set_values            */ nullptr,
        /* extension             */ nullptr,
    },
    {
        /* translations          */ XtInheritTranslations,
        /* syn_resources         */ nullptr,
        /* num_syn_resources     */ 0,
        /* syn_constraint_resources */ nullptr,
        /* num_syn_constraint_resources */ 0,
        /* parent_process        */ XmInheritParentProcess,
        /* extension             */ nullptr,
    },
    {
        /* extension             */ nullptr,
    },
};

WidgetClass vokComboBoxWidgetClass = (WidgetClass)&vokComboBoxClassRec;

Widget VokCreateComboBox(Widget parent, String name, ArgList args, Cardinal num_args) {
    vok::AppLock lock(parent);
    return XtCreateWidget(name, vokComboBoxWidgetClass, parent, args, num_args);
}

Widget XmCreateComboBox(Widget parent, String name, ArgList args, Cardinal num_args) {
    vok::AppLock lock(parent);
    return VokCreateComboBox(parent, name, args, num_args);
}

} // extern "C"
