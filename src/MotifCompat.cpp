// Vok combo box: programs written for Motif's own combo box.
//
// A program linked with -lVok before -lXm creates a Vok combo box at every
// XmCreateComboBox, also where the code was written for Motif's XmComboBox.
// This unit gives such code what it relies on: Motif's resources translated
// into the combo box's own at creation, set-values and get-values (through
// one entry each), Motif's behaviour and widths for boxes created with
// comboBoxType or positionMode, and the five XmComboBox functions, which
// hand any widget that is not a Vok combo box on to the next definition of
// their name (libXm's).
//
// Motif's resources are no rows of the class's resource list, whose
// defaults they would change: creation fetches them with
// XtGetApplicationResources on the widget (resource files and creation
// arguments alike), set-values scans its arguments, and the get-values hook
// writes them to the callers' addresses.

#include "MotifCompatI.h"
#include "ObserverI.h"

#include <Xm/ComboBox.h>
#include <Xm/ListP.h>
#include <Xm/ScrollBarP.h>
#include <Xm/TextF.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <string>

namespace vok {
namespace {

constexpr unsigned char kUnset = 0xFF;
// Motif's values, of two different enumerations in its headers.
constexpr unsigned char kNone = XmNONE;
constexpr unsigned char kQuickNavigate = XmQUICK_NAVIGATE;
constexpr int kNoPosition = INT_MIN;
constexpr int kNoCount = INT_MIN;
char kNoItem; // its address marks a selectedItem nobody gave

// What creation reads; the defaults mark what nobody gave.
struct Fetched {
    unsigned char type;
    unsigned char mode;
    unsigned char match;
    Dimension arrow_size;
    Dimension arrow_spacing;
    Dimension highlight;
    int position;
    XmString item;
    XmRenderTable render_table;
    int visible_item_count;
    Dimension margin_width;
    Dimension shadow_thickness;
};

#define fetched(field) XtOffsetOf(Fetched, field)
// Xt compiles this table in place on first use: it stays mutable.
XtResource MotifResources[] = {
    {XmNcomboBoxType, XmCComboBoxType, XmRComboBoxType, sizeof(unsigned char), fetched(type),
     XtRImmediate, (XtPointer)kUnset},
    {XmNpositionMode, XmCPositionMode, XmRPositionMode, sizeof(unsigned char), fetched(mode),
     XtRImmediate, (XtPointer)kUnset},
    {XmNmatchBehavior, XmCMatchBehavior, XmRMatchBehavior, sizeof(unsigned char), fetched(match),
     XtRImmediate, (XtPointer)kUnset},
    {XmNarrowSize, XmCArrowSize, XtRDimension, sizeof(Dimension), fetched(arrow_size), XtRImmediate,
     (XtPointer)XmINVALID_DIMENSION},
    {XmNarrowSpacing, XmCArrowSpacing, XtRDimension, sizeof(Dimension), fetched(arrow_spacing),
     XtRImmediate, (XtPointer)XmINVALID_DIMENSION},
    {XmNhighlightThickness, XmCHighlightThickness, XtRDimension, sizeof(Dimension),
     fetched(highlight), XtRImmediate, (XtPointer)XmINVALID_DIMENSION},
    {XmNselectedPosition, XmCSelectedPosition, XtRInt, sizeof(int), fetched(position), XtRImmediate,
     (XtPointer)(long)kNoPosition},
    {XmNselectedItem, XmCSelectedItem, XmRXmString, sizeof(XmString), fetched(item), XtRImmediate,
     (XtPointer)&kNoItem},
    {XmNrenderTable, XmCRenderTable, XmRRenderTable, sizeof(XmRenderTable), fetched(render_table),
     XtRImmediate, nullptr},
    // The combo box's own resources too, to tell whether they were given.
    {XmNvisibleItemCount, XmCVisibleItemCount, XtRInt, sizeof(int), fetched(visible_item_count),
     XtRImmediate, (XtPointer)(long)kNoCount},
    {XmNmarginWidth, XmCMarginWidth, XtRDimension, sizeof(Dimension), fetched(margin_width),
     XtRImmediate, (XtPointer)XmINVALID_DIMENSION},
    {XmNshadowThickness, XmCShadowThickness, XtRDimension, sizeof(Dimension),
     fetched(shadow_thickness), XtRImmediate, (XtPointer)XmINVALID_DIMENSION},
};
#undef fetched

// Motif's defaults where the combo box has no counterpart.
constexpr Dimension kMotifMargin = 2; // also the arrow's spacing
constexpr Dimension kMotifHighlight = 2;
constexpr Dimension kMotifShadow = 2;
constexpr int kMotifVisibleItems = 10;
// Motif's read-only box gives its drop-down list a highlight of 2, which the
// list draws a pixel wider.
constexpr int kMotifReadOnlyListHighlight = 3;
// The shadow of the shell of Motif's drop-down list.
constexpr int kMotifShellShadow = 2;

bool Named(const Arg &arg, const char *name) {
    return arg.name != nullptr && std::strcmp(arg.name, name) == 0;
}

void Warn(Widget w, const char *type, const char *message) {
    XtAppWarningMsg(XtWidgetToApplicationContext(w), XtName(w), const_cast<String>(type),
                    const_cast<String>("VokComboBox"), const_cast<String>(message), nullptr,
                    nullptr);
}

bool ValidType(unsigned char type) {
    return type == XmCOMBO_BOX || type == XmDROP_DOWN_COMBO_BOX || type == XmDROP_DOWN_LIST;
}

// The type the box is, whatever made it so.
unsigned char TypeOf(const VokComboBoxPart &cb) {
    if (cb.static_list)
        return XmCOMBO_BOX;
    return cb.editable ? XmDROP_DOWN_COMBO_BOX : XmDROP_DOWN_LIST;
}

// Motif allows the first-letter jump on read-only boxes only.
unsigned char CheckedMatch(Widget w, unsigned char match) {
    if (match == XmQUICK_NAVIGATE && Part(w).editable) {
        Warn(w, "matchBehavior",
             "XmQUICK_NAVIGATE is only valid for read-only combo boxes (XmDROP_DOWN_LIST)");
        return kNone;
    }
    return match == kQuickNavigate ? kQuickNavigate : kNone;
}

// List positions (1-based, 0 for none) to the box's numbering and back.
int ToCaller(const VokComboBoxPart &cb, int list_pos) {
    if (cb.position_mode == XmZERO_BASED)
        return list_pos > 0 ? list_pos - 1 : 0;
    return list_pos;
}
int FromCaller(const VokComboBoxPart &cb, int pos) {
    return cb.position_mode == XmZERO_BASED ? pos + 1 : pos;
}

// Reports the item a program selected at list_pos to the selection
// callback with a NULL event, as Motif's box does when a program changes its
// selection.  Only boxes written for Motif's box, and never during creation.
// The text change that showed the item called the application, which may
// have changed the list since: the list is read again, and the item at
// list_pos is reported only while the list still has it selected, otherwise
// the first one selected, and nothing with none.
void NotifyProgramSelection(Widget w, int list_pos) {
    VokComboBoxPart &cb = Part(w);
    if (!cb.motif_mode || cb.in_init)
        return;
    const ListContents list = Contents(cb.list_ctrl);
    if (list_pos < 1 || list_pos > list.count || !XmListPosSelected(cb.list_ctrl, list_pos))
        list_pos = FirstSelectedPos(cb.list_ctrl);
    if (list_pos <= 0)
        return;
    VokComboBoxSelectionCallbackStruct record{};
    record.reason = XmCR_SELECT;
    record.event = nullptr;
    record.value = list.items[list_pos - 1];
    record.index = ToCaller(cb, list_pos);
    cb.motif_text_changed = False;
    CallOut(w, XmNselectionCallback, &record);
}

// Selects the item at list_pos and shows it; outside the list nothing is
// selected and the text stays, as in Motif.  True when an item was selected.
bool SelectListPos(Widget w, int list_pos) {
    VokComboBoxPart &cb = Part(w);
    if (list_pos < 1 || list_pos > ItemCount(cb.list_ctrl)) {
        XmListDeselectAllItems(cb.list_ctrl);
        cb.last_selection = 0;
        ObserveSelection(w);
        return false;
    }
    TransferToEditCtrl(w, list_pos, False);
    return true;
}

void SetSelectedPosition(Widget w, int list_pos) {
    // Showing the item calls the application's valueChangedCallback.
    Liveness life(w);
    if (SelectListPos(w, list_pos) && life.Alive())
        NotifyProgramSelection(w, list_pos);
}

// An item of the list is selected; any other becomes the text with nothing
// selected, and NULL empties the text.
void SetSelectedItem(Widget w, XmString item) {
    VokComboBoxPart &cb = Part(w);
    const int pos = item ? XmListItemPos(cb.list_ctrl, item) : 0;
    if (pos > 0) {
        SetSelectedPosition(w, pos);
        return;
    }
    XmListDeselectAllItems(cb.list_ctrl);
    cb.last_selection = 0;
    XtPtr<char> text = ItemText(item);
    VokComboBoxSetString(w, text ? text.get() : const_cast<char *>(""));
}

// Selects and shows the item at list_pos as Motif's box does for a
// program's call: the list stays scrolled where it was.  False when the
// text change's call-outs destroyed the combo box.
bool ShowInPlace(Widget w, int list_pos) {
    int top = 0;
    XtVaGetValues(Part(w).list_ctrl, XmNtopItemPosition, &top, nullptr);
    if (!TransferToEditCtrl(w, list_pos, False))
        return false;
    // The text change's call-outs may have changed the list.
    Widget list = Part(w).list_ctrl;
    int now = 0;
    XtVaGetValues(list, XmNtopItemPosition, &now, nullptr);
    if (now != top && top >= 1 && top <= ItemCount(list))
        XmListSetPos(list, top);
    return true;
}

// The box's update after a program changed the list: shows the list's
// selection unless the text changed since the box last reported.
void MotifUpdate(Widget w) {
    if (Part(w).motif_text_changed)
        return;
    if (int pos = VokComboBoxGetSelectedPos(w); pos > 0)
        ShowInPlace(w, pos);
}

void SetFontList(Widget w, XmFontList fonts) {
    VokComboBoxPart &cb = Part(w);
    cb.font_list = fonts;
    if (cb.list_ctrl)
        XtVaSetValues(cb.list_ctrl, XmNfontList, fonts, nullptr);
    if (cb.edit_ctrl)
        XtVaSetValues(cb.edit_ctrl, XmNfontList, fonts, nullptr);
}

// The text field's content as a compound string of the caller's own.
XmString SelectedItemCopy(Widget w) {
    VokComboBoxPart &cb = Part(w);
    XtPtr<char> text(XmTextFieldGetString(cb.edit_ctrl));
    const char *shown = text ? text.get() : "";
    if (int pos = VokComboBoxGetSelectedPos(w); pos > 0) {
        XmStringTable items = Contents(cb.list_ctrl).items;
        XtPtr<char> item = ItemText(items[pos - 1]);
        if (item && std::strcmp(item.get(), shown) == 0)
            return XmStringCopy(items[pos - 1]);
    }
    return XmStringCreateLocalized(const_cast<char *>(shown));
}

// Whether focus is w or one of its descendants (its drop-down list too).
bool Inside(Widget w, Widget focus) {
    for (; focus; focus = XtParent(focus))
        if (focus == w)
            return true;
    return false;
}

} // namespace

void MotifInitialize(Widget w, ArgList args, Cardinal num_args) {
    VokComboBoxPart &cb = Part(w);
    // Motif registers the converters of its combo box's types there.
    XtInitializeWidgetClass(xmComboBoxWidgetClass);
    Fetched f{};
    {
        // Xt compiles the table in place at its first use, under the
        // application lock alone.
        ProcessLock process;
        XtGetApplicationResources(w, &f, MotifResources, XtNumber(MotifResources), args, num_args);
    }

    cb.motif_mode = f.type != kUnset || f.mode != kUnset;
    if (f.type != kUnset && !ValidType(f.type)) {
        Warn(w, "comboBoxType", "invalid XmNcomboBoxType: XmCOMBO_BOX used");
        f.type = XmCOMBO_BOX;
    }
    if (f.mode != kUnset && f.mode != XmZERO_BASED && f.mode != XmONE_BASED) {
        Warn(w, "positionMode", "invalid XmNpositionMode: XmZERO_BASED used");
        f.mode = XmZERO_BASED;
    }
    if (f.type != kUnset) {
        // The type decides over editable and staticList.
        cb.editable = f.type != XmDROP_DOWN_LIST;
        cb.static_list = f.type == XmCOMBO_BOX;
    }
    cb.combo_box_type = TypeOf(cb);
    // Boxes of Vok's own interface count from 1; Motif's from 0 by default.
    if (f.mode != kUnset)
        cb.position_mode = f.mode;
    else
        cb.position_mode = cb.motif_mode ? XmZERO_BASED : XmONE_BASED;
    cb.match_behavior = f.match != kUnset ? CheckedMatch(w, f.match)
                        : cb.editable     ? kNone
                                          : kQuickNavigate;
    cb.motif_margin_width = f.margin_width != XmINVALID_DIMENSION ? f.margin_width : kMotifMargin;
    cb.motif_shadow_thickness =
        f.shadow_thickness != XmINVALID_DIMENSION ? f.shadow_thickness : kMotifShadow;
    cb.arrow_size = f.arrow_size;
    // Motif spaces the arrow by the margin width.
    cb.arrow_spacing =
        f.arrow_spacing != XmINVALID_DIMENSION ? f.arrow_spacing : cb.motif_margin_width;
    cb.highlight_thickness = f.highlight != XmINVALID_DIMENSION ? f.highlight : kMotifHighlight;
    // Motif's widths and rows where the program gives none: a drop-down
    // list placed by a dropDownOffset is laid out as Vok's.
    cb.motif_layout = cb.motif_mode && cb.drop_down_offset < 0;
    if (cb.motif_mode && f.visible_item_count == kNoCount)
        cb.visible_item_count = kMotifVisibleItems;
    cb.motif_text_changed = False;
    // A render table wins over a font list, as in Motif.
    if (f.render_table)
        cb.font_list = f.render_table;
    cb.motif_position = f.position != kNoPosition ? FromCaller(cb, f.position) : -1;
    cb.motif_item_given = f.item != reinterpret_cast<XmString>(&kNoItem);
    cb.motif_item = cb.motif_item_given ? f.item : nullptr;
}

void MotifSetValues(Widget w, ArgList args, Cardinal num_args) {
    VokComboBoxPart &cb = Part(w);
    if (cb.in_init) {
        // Creation sets values more than once, the last time with the
        // creation arguments and so the items: each time the selection read
        // at creation goes on the items there are.  An item wins over a
        // position, as the text it names is shown; a box written for
        // Motif's shows its first item when given neither, as Motif's does.
        if (cb.motif_item_given)
            SetSelectedItem(w, cb.motif_item);
        else if (cb.motif_position >= 0)
            SelectListPos(w, cb.motif_position);
        else if (cb.motif_mode && ItemCount(cb.list_ctrl) > 0)
            SelectListPos(w, 1);
        // Motif's box counts the text its creation shows as changed since
        // its last report, unless the text is the selectedItem given.
        if (cb.motif_item_given)
            cb.motif_text_changed = False;
        return;
    }
    Liveness life(w);
    for (Cardinal i = 0; i < num_args && life.Alive(); ++i) {
        const Arg &arg = args[i];
        if (Named(arg, XmNcomboBoxType))
            Warn(w, "comboBoxType", "XmNcomboBoxType cannot be changed by XtSetValues");
        else if (Named(arg, XmNpositionMode))
            Warn(w, "positionMode", "XmNpositionMode cannot be changed after creation");
        else if (Named(arg, XmNmatchBehavior))
            cb.match_behavior = CheckedMatch(w, static_cast<unsigned char>(arg.value));
        else if (Named(arg, XmNarrowSize))
            cb.arrow_size = static_cast<Dimension>(arg.value);
        else if (Named(arg, XmNarrowSpacing))
            cb.arrow_spacing = static_cast<Dimension>(arg.value);
        else if (Named(arg, XmNhighlightThickness))
            cb.highlight_thickness = static_cast<Dimension>(arg.value);
        else if (Named(arg, XmNrenderTable))
            SetFontList(w, reinterpret_cast<XmFontList>(arg.value));
        else if (Named(arg, XmNselectedPosition))
            SetSelectedPosition(w, FromCaller(cb, static_cast<int>(arg.value)));
        else if (Named(arg, XmNselectedItem))
            SetSelectedItem(w, reinterpret_cast<XmString>(arg.value));
    }
}

void MotifGetValues(Widget w, ArgList args, Cardinal num_args) {
    VokComboBoxPart &cb = Part(w);
    for (Cardinal i = 0; i < num_args; ++i) {
        const Arg &arg = args[i];
        auto *to = reinterpret_cast<void *>(arg.value);
        if (to == nullptr)
            continue;
        if (Named(arg, XmNcomboBoxType)) {
            *static_cast<unsigned char *>(to) = cb.combo_box_type;
        } else if (Named(arg, XmNpositionMode)) {
            *static_cast<unsigned char *>(to) = cb.position_mode;
        } else if (Named(arg, XmNmatchBehavior)) {
            *static_cast<unsigned char *>(to) = cb.match_behavior;
        } else if (Named(arg, XmNarrowSize)) {
            // Unset: the arrow's width, and none beside a static list.
            Dimension size = cb.arrow_size;
            if (size == XmINVALID_DIMENSION && !cb.static_list)
                size = cb.arrow_ctrl->core.width;
            *static_cast<Dimension *>(to) = size;
        } else if (Named(arg, XmNarrowSpacing)) {
            *static_cast<Dimension *>(to) = cb.arrow_spacing;
        } else if (Named(arg, XmNhighlightThickness)) {
            *static_cast<Dimension *>(to) = cb.highlight_thickness;
        } else if (Named(arg, XmNrenderTable)) {
            *static_cast<XmRenderTable *>(to) = cb.font_list;
        } else if (Named(arg, XmNtextField)) {
            *static_cast<Widget *>(to) = cb.edit_ctrl;
        } else if (Named(arg, XmNlist)) {
            *static_cast<Widget *>(to) = cb.list_ctrl;
        } else if (Named(arg, XmNselectedPosition)) {
            *static_cast<int *>(to) = ToCaller(cb, VokComboBoxGetSelectedPos(w));
        } else if (Named(arg, XmNselectedItem)) {
            // A copy, the caller's to free, as Motif's box gives it.
            *static_cast<XmString *>(to) = SelectedItemCopy(w);
        }
    }
}

void MotifSelectionRecord(Widget w, VokComboBoxSelectionCallbackStruct &record) {
    VokComboBoxPart &cb = Part(w);
    if (!cb.motif_mode)
        return;
    record.reason = XmCR_SELECT;
    record.index = ToCaller(cb, record.index);
    cb.motif_text_changed = False;
}

XEvent *MotifBrowseEvent(Widget w, XEvent *event) { return Part(w).motif_mode ? nullptr : event; }

bool MotifActivate(Widget w, XEvent *event) {
    VokComboBoxPart &cb = Part(w);
    if (!cb.motif_mode)
        return false;
    if (!ShowHideDropDownList(w, event, False))
        return true;
    // The text shown is the choice: the item of that text is selected, and
    // a text of no item leaves none selected.
    XtPtr<char> text(XmTextFieldGetString(cb.edit_ctrl));
    const char *shown = text ? text.get() : "";
    const auto [items, count] = Contents(cb.list_ctrl);
    const int pos = PlainMatchPos(items, count, shown);

    VokComboBoxSelectionCallbackStruct record{};
    record.reason = XmCR_SELECT;
    record.event = event;
    XmString own = nullptr;
    if (pos > 0) {
        SelectOnly(w, cb.list_ctrl, pos);
        record.value = items[pos - 1];
        record.index = ToCaller(cb, pos);
    } else {
        XmListDeselectAllItems(cb.list_ctrl);
        own = XmStringCreateLocalized(const_cast<char *>(shown));
        record.value = own;
        record.index = 0;
    }
    ObserveSelection(w, event);
    cb.last_selection = pos;
    cb.motif_text_changed = False;
    CallOut(w, XmNselectionCallback, &record);
    if (own)
        XmStringFree(own);
    return true;
}

bool MotifTextChange(Widget w, bool own) {
    VokComboBoxPart &cb = Part(w);
    if (!cb.motif_mode)
        return true;
    cb.motif_text_changed = True;
    return own;
}

bool MotifProgramText(Widget w, const XmTextVerifyCallbackStruct *record) {
    return Part(w).motif_mode && record != nullptr && record->event == nullptr;
}

bool MotifQuickNavigate(Widget w) {
    const VokComboBoxPart &cb = Part(w);
    if (cb.match_behavior != XmQUICK_NAVIGATE)
        return false;
    // Motif's box navigates in its list, so only while the list is shown.
    return !cb.motif_mode || cb.static_list || cb.list_visible;
}

int MotifPreferredWidth(Widget w, const XtWidgetGeometry &text) {
    VokComboBoxPart &cb = Part(w);
    // Motif's text field has no highlight, nor a shadow in a read-only box.
    Dimension text_highlight = 0, text_shadow = 0;
    XtVaGetValues(cb.edit_ctrl, XmNhighlightThickness, &text_highlight, XmNshadowThickness,
                  &text_shadow, nullptr);
    const int inset = 2 * text_highlight + (cb.editable ? 0 : 2 * text_shadow);
    const int text_width = text.width - inset;
    const int text_height = text.height - inset;

    // Motif's list has no shadow, and in a read-only box a highlight.
    auto *lw = reinterpret_cast<XmListWidget>(cb.list_ctrl);
    XtWidgetGeometry list{};
    XtQueryGeometry(cb.list_ctrl, nullptr, &list);
    const int frame_of_list = lw->primitive.shadow_thickness + lw->list.HighlightThickness;
    int list_width = list.width - 2 * frame_of_list;
    if (!cb.editable)
        list_width += 2 * kMotifReadOnlyListHighlight;
    // With the vertical scroll bar beside it, without the scrolled window's
    // spacing (Motif's is 0).
    XmScrollBarWidget bar = lw->list.vScrollBar;
    if (bar && XtIsManaged(reinterpret_cast<Widget>(bar))) {
        const int around = bar->core.border_width + bar->primitive.highlight_thickness;
        list_width += bar->core.width + 2 * around;
    }

    const int frame = cb.motif_margin_width + cb.highlight_thickness + cb.motif_shadow_thickness;
    const int width = std::max(text_width, list_width) + 2 * frame;
    if (cb.static_list)
        return width;
    // Motif's arrow is three quarters of the text field's height.
    const int arrow = cb.arrow_size != XmINVALID_DIMENSION
                          ? cb.arrow_size
                          : static_cast<int>(static_cast<float>(text_height) * 0.75f);
    return width + arrow + cb.arrow_spacing;
}

bool MotifDropDownSpan(Widget w, int *x, int *width) {
    const VokComboBoxPart &cb = Part(w);
    if (!cb.motif_layout)
        return false;
    // Where Motif's list is, inside its shell's shadow: from the box's left
    // edge and to its right edge less the box's highlight and that shadow,
    // with the shell's border around; wide enough for the widest item.
    const int inset = cb.highlight_thickness + kMotifShellShadow;
    XtWidgetGeometry list{};
    XtQueryGeometry(XtParent(cb.list_ctrl), nullptr, &list);
    *x = inset - 1;
    *width = std::max(static_cast<int>(w->core.width) - 2 * inset, static_cast<int>(list.width));
    return true;
}

bool MotifMayRefocus(Widget w, Widget focus_before) {
    if (!Part(w).motif_mode)
        return true;
    Widget focus = XmGetFocusWidget(w);
    return focus == focus_before || Inside(w, focus);
}

} // namespace vok

// --- The five functions of Motif's combo box

namespace {

bool IsVokComboBox(Widget w) { return w != nullptr && XtIsSubclass(w, vokComboBoxWidgetClass); }

// The next definition of a function of this name in the lookup order
// (libXm's), looked up once; null when there is none or it is this one.
template <typename Fn>
Fn NextDefinition(const char *name, Fn self) {
    void *found = dlsym(RTLD_NEXT, name);
    Fn next = reinterpret_cast<Fn>(found);
    return next == self ? nullptr : next;
}

void WarnNoNext(std::atomic<bool> &warned, const char *name) {
    if (warned.exchange(true))
        return;
    std::string message = std::string(name) +
                          ": the widget is no Vok combo box, and no other library defines "
                          "this function (libXm missing?): the call is ignored";
    XtWarning(const_cast<String>(message.c_str()));
}

// Calls the next definition of the function, or warns once.
#define VOK_HAND_ON(fn, ...)                                                                       \
    do {                                                                                           \
        static const auto next = NextDefinition<decltype(&fn)>(#fn, &fn);                          \
        static std::atomic<bool> warned{false};                                                    \
        if (next)                                                                                  \
            next(__VA_ARGS__);                                                                     \
        else                                                                                       \
            WarnNoNext(warned, #fn);                                                               \
    } while (0)

// Returns from the function unless w is a Vok combo box that is not being
// destroyed: NULL is refused with a warning (libXm's function would read
// it), any other widget goes to libXm's function, and a dying Vok box
// (called from its destroyCallback, or after a callback destroyed it during
// the event) is refused quietly, as it takes no more work.
#define VOK_OWN_BOXES_ONLY(fn, w, ...)                                                             \
    do {                                                                                           \
        if ((w) == nullptr) {                                                                      \
            vok::IsComboBox(w, #fn); /* warns */                                                   \
            return;                                                                                \
        }                                                                                          \
        if (!IsVokComboBox(w)) {                                                                   \
            VOK_HAND_ON(fn, w __VA_OPT__(, ) __VA_ARGS__);                                         \
            return;                                                                                \
        }                                                                                          \
        if ((w)->core.being_destroyed)                                                             \
            return;                                                                                \
    } while (0)

void NotFound(Widget w, const char *function) {
    vok::Warn(w, function,
              (std::string(function) + " called with an item not in the list").c_str());
}

} // namespace

using vok::Part;

extern "C" {

void XmComboBoxAddItem(Widget w, XmString item, int pos, Boolean unique) {
    vok::AppLock lock(w);
    VOK_OWN_BOXES_ONLY(XmComboBoxAddItem, w, item, pos, unique);
    vok::Guard("XmComboBoxAddItem", [&] {
        Widget list = Part(w).list_ctrl;
        if (item == nullptr || (unique && XmListItemExists(list, item)))
            return;
        // A sorted box keeps its order; the selection stays with its item.
        if (Part(w).sorted) {
            pos = vok::FindSortedItemPos(w, item);
            if (pos == 0)
                return; // the sortingCallback destroyed the combo box
        }
        XmListAddItemUnselected(list, item, pos);
        vok::ObserveAdded(w, pos, 1);
        // Motif's box updates its text after every addition.
        if (Part(w).motif_mode)
            vok::MotifUpdate(w);
    });
}

void XmComboBoxDeletePos(Widget w, int pos) {
    vok::AppLock lock(w);
    VOK_OWN_BOXES_ONLY(XmComboBoxDeletePos, w, pos);
    vok::Guard("XmComboBoxDeletePos", [&] {
        Widget list = Part(w).list_ctrl;
        const int count = vok::ItemCount(list);
        // 1-based whatever the position mode, and 0 for the last item, as
        // Motif's box takes it.
        const int deleted = pos == 0 ? count : pos;
        if (deleted < 1 || deleted > count) {
            vok::Warn(w, "XmComboBoxDeletePos",
                      "XmComboBoxDeletePos called with an invalid position");
            return;
        }
        const int selected = VokComboBoxGetSelectedPos(w);
        vok::DeleteListPos(list, deleted); // also beside a NULL item the program added
        vok::ObserveItems(w, VokObservedItemsDeleted, deleted, 1);
        if (deleted != selected)
            return;
        const int left = count - 1;
        VokComboBoxPart &cb = Part(w);
        if (cb.motif_mode && deleted > left) {
            // Motif's box selects nothing in place of its last item, and
            // keeps the text; the next update shows the list's selection.
            XmListDeselectAllItems(list);
            cb.last_selection = 0;
            cb.motif_text_changed = False;
            return;
        }
        // The item taking the deleted one's place is selected and shown.
        if (left == 0) {
            vok::TransferToEditCtrl(w, 0, False);
            return;
        }
        const int now = deleted > left ? left : deleted;
        vok::Liveness life(w);
        vok::TransferToEditCtrl(w, now, False);
        if (life.Alive())
            vok::NotifyProgramSelection(w, now);
    });
}

void XmComboBoxSelectItem(Widget w, XmString item) {
    vok::AppLock lock(w);
    VOK_OWN_BOXES_ONLY(XmComboBoxSelectItem, w, item);
    vok::Guard("XmComboBoxSelectItem", [&] {
        const int pos = item ? XmListItemPos(Part(w).list_ctrl, item) : 0;
        if (pos == 0) {
            NotFound(w, "XmComboBoxSelectItem");
            return;
        }
        if (!Part(w).motif_mode) {
            vok::TransferToEditCtrl(w, pos, False);
            return;
        }
        // Motif's box leaves its list scrolled where it was, and the text
        // is no change to report.
        vok::Liveness life(w);
        if (vok::ShowInPlace(w, pos) && life.Alive())
            Part(w).motif_text_changed = False;
    });
}

void XmComboBoxSetItem(Widget w, XmString item) {
    vok::AppLock lock(w);
    VOK_OWN_BOXES_ONLY(XmComboBoxSetItem, w, item);
    vok::Guard("XmComboBoxSetItem", [&] {
        Widget list = Part(w).list_ctrl;
        const int pos = item ? XmListItemPos(list, item) : 0;
        if (pos == 0) {
            NotFound(w, "XmComboBoxSetItem");
            return;
        }
        const XmString found = vok::Contents(list).items[pos - 1];
        if (!vok::TransferToEditCtrl(w, pos, False))
            return;
        // The item becomes the first visible one where the text change's
        // call-out left its string, if the list still holds it.
        if (const int shown = vok::PositionNow(list, found, pos); shown != 0)
            XmListSetPos(list, shown);
        Part(w).motif_text_changed = False; // the text is no change to report
    });
}

void XmComboBoxUpdate(Widget w) {
    vok::AppLock lock(w);
    VOK_OWN_BOXES_ONLY(XmComboBoxUpdate, w);
    vok::Guard("XmComboBoxUpdate", [&] {
        // The text field follows a selection made in the list behind the
        // combo box's back; without one it keeps its text.  Motif's box
        // keeps it also while it holds a change not yet reported.
        if (Part(w).motif_mode)
            vok::MotifUpdate(w);
        else if (int pos = VokComboBoxGetSelectedPos(w); pos > 0)
            vok::TransferToEditCtrl(w, pos, False);
    });
}

} // extern "C"
