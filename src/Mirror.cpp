// Vok combo box: the set-values method, the get-values hook and the colours
// shared with the children.
//
// The resources of the text field, the list and the label in
// MirroredResources are offered as the combo box's own.  The combo box keeps
// none of their values: every such row of its resource list points at the
// one dummy word (a few have no row: set-values and the get-values hook see
// every argument), set-values passes the arguments on to the child that owns
// them and the get-values hook reads them back from it.

// The toolkit's resource names as string literals, so that the tables below
// can be constant expressions.  Names are compared as strings anyway.
#define XMSTRINGDEFINES
#define XTSTRINGDEFINES

#include "ComboBoxI.h"
#include "MotifCompatI.h"
#include "ObserverI.h"

#include <Xm/List.h>
#include <Xm/ScrolledW.h>

#include <cstring>
#include <iterator>

namespace vok {
namespace {

// Which child owns a forwarded resource.  Any other value means the label.
constexpr int MIRROR_EDIT = 0;
constexpr int MIRROR_LIST = 1;
constexpr int MIRROR_LABEL = 2;

// How a forwarded resource travels.
constexpr int FORWARD_GET_ONLY = 0;   // read back only
constexpr int FORWARD_BOTH = 1;       // set and read back unchanged
constexpr int FORWARD_VALUE = 2;      // set only while editable
constexpr int FORWARD_RENAMED = 3;    // the label knows it by another name
constexpr int FORWARD_ITEMS = 4;      // set together with the itemCount
constexpr int FORWARD_ITEM_COUNT = 5; // travels with the items only

struct MirroredResourceRec {
    const char *name; // as the application passes it to the combo box
    int target;       // MIRROR_EDIT, MIRROR_LIST or the label
    int kind;         // FORWARD_...
};

constexpr MirroredResourceRec MirroredResources[] = {
    {XmNitems, MIRROR_LIST, FORWARD_ITEMS},
    {XmNitemCount, MIRROR_LIST, FORWARD_ITEM_COUNT},
    {XmNlistMarginHeight, MIRROR_LIST, FORWARD_BOTH},
    {XmNlistMarginWidth, MIRROR_LIST, FORWARD_BOTH},
    {XmNlistSpacing, MIRROR_LIST, FORWARD_BOTH},
    {XmNstringDirection, MIRROR_LIST, FORWARD_GET_ONLY},
    {XmNtopItemPosition, MIRROR_LIST, FORWARD_GET_ONLY},
    {XmNblinkRate, MIRROR_EDIT, FORWARD_BOTH},
    {XmNcolumns, MIRROR_EDIT, FORWARD_BOTH},
    {XmNcursorPosition, MIRROR_EDIT, FORWARD_BOTH},
    {XmNcursorPositionVisible, MIRROR_EDIT, FORWARD_BOTH},
    {XmNmarginHeight, MIRROR_EDIT, FORWARD_BOTH},
    {XmNmarginWidth, MIRROR_EDIT, FORWARD_BOTH},
    {XmNmaxLength, MIRROR_EDIT, FORWARD_BOTH},
    {XmNselectThreshold, MIRROR_EDIT, FORWARD_BOTH},
    {XtNvalue, MIRROR_EDIT, FORWARD_VALUE},
    {XmNalignment, MIRROR_LABEL, FORWARD_BOTH},
    {XmNmnemonic, MIRROR_LABEL, FORWARD_BOTH},
    {XmNmnemonicCharSet, MIRROR_LABEL, FORWARD_BOTH},
    {XmNlabelPixmap, MIRROR_LABEL, FORWARD_BOTH},
    {XmNlabelInsensitivePixmap, MIRROR_LABEL, FORWARD_BOTH},
    {XmNlabelString, MIRROR_LABEL, FORWARD_BOTH},
    {XmNlabelType, MIRROR_LABEL, FORWARD_BOTH},
    {"labelMarginBottom", MIRROR_LABEL, FORWARD_RENAMED},
    {"labelMarginHeight", MIRROR_LABEL, FORWARD_RENAMED},
    {"labelMarginLeft", MIRROR_LABEL, FORWARD_RENAMED},
    {"labelMarginRight", MIRROR_LABEL, FORWARD_RENAMED},
    {"labelMarginTop", MIRROR_LABEL, FORWARD_RENAMED},
    {"labelMarginWidth", MIRROR_LABEL, FORWARD_RENAMED},
    {XmNlabelFontList, MIRROR_LABEL, FORWARD_RENAMED},
};
static_assert(std::size(MirroredResources) == 30);

// The label's own names for the resources that the combo box renames.
struct TransformationRec {
    const char *name;       // the combo box's resource name
    const char *label_name; // the label's
};

constexpr TransformationRec Transformations[] = {
    {"labelMarginBottom", XmNmarginBottom},
    {"labelMarginHeight", XmNmarginHeight},
    {"labelMarginLeft", XmNmarginLeft},
    {"labelMarginRight", XmNmarginRight},
    {"labelMarginTop", XmNmarginTop},
    {"labelMarginWidth", XmNmarginWidth},
    {XmNlabelFontList, XmNfontList},
};
static_assert(std::size(Transformations) == 7);

// The colours that the children share with the combo box.
struct ColorResourceRec {
    const char *name; // a colour resource of the combo box
    int bit;          // its bit in the mask of UpdateColors
};

constexpr ColorResourceRec ColorResources[] = {
    {XmNbottomShadowColor, COLOR_BOTTOM_SHADOW},
    {XmNtopShadowColor, COLOR_TOP_SHADOW},
    {XtNforeground, COLOR_FOREGROUND},
    {XtNbackground, COLOR_BACKGROUND},
};
static_assert(std::size(ColorResources) == 4);

const MirroredResourceRec *FindMirrored(const char *name) {
    if (name == nullptr)
        return nullptr;
    for (const auto &row : MirroredResources)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

const char *LabelName(const char *name) {
    for (const auto &row : Transformations)
        if (std::strcmp(row.name, name) == 0)
            return row.label_name;
    return name;
}

Widget Target(const VokComboBoxPart &cb, const MirroredResourceRec &row) {
    switch (row.target) {
    case MIRROR_EDIT:
        return cb.edit_ctrl;
    case MIRROR_LIST:
        return cb.list_ctrl;
    default:
        return cb.label_ctrl;
    }
}

// New items for the list.  XmList keeps its selected items by value across
// new items and selects the new ones equal to them; a selected item that
// none equals stays counted as selected, with no position.  The list's later
// changes (insertions, deletions, deselections) rebuild the selected
// positions from that count and leave positions unset in the array:
// XmListGetSelectedPos then returns garbage and XmListDeselectAllItems
// writes through it.  So the selection is made again from its positions.
void SetListItems(Widget list, XtArgVal items, XtArgVal count) {
    // No items: nothing can stay selected, and an empty list has no
    // positions to make the selection again from (XmList then ignores
    // deselections), so the selection goes before the items.
    if (count == 0)
        XmListDeselectAllItems(list);
    Arg pair[2];
    XtSetArg(pair[0], const_cast<String>(XmNitems), items);
    XtSetArg(pair[1], const_cast<String>(XmNitemCount), count);
    XtSetValues(list, pair, 2);

    int selected_items = 0;
    XtVaGetValues(list, XmNselectedItemCount, &selected_items, nullptr);
    int *positions = nullptr, selected_count = 0;
    XtPtr<int> owned(XmListGetSelectedPos(list, &positions, &selected_count) ? positions
                                                                             : nullptr);
    if (selected_items == selected_count)
        return;
    XmListDeselectAllItems(list);
    for (int i = 0; i < selected_count; ++i)
        XmListSelectPos(list, positions[i], False);
}

// Passes one argument of a set-values call on to the child that owns it.
void ForwardArgument(const VokComboBoxPart &cb, const MirroredResourceRec &row,
                     ArgList args, Cardinal num_args, Cardinal i) {
    switch (row.kind) {
    case FORWARD_BOTH:
        XtSetValues(Target(cb, row), &args[i], 1);
        break;
    case FORWARD_VALUE:
        // A read-only combo box takes its text from the list alone.
        if (std::strcmp(args[i].name, XtNvalue) == 0 && cb.editable)
            XtSetValues(cb.edit_ctrl, &args[i], 1);
        break;
    case FORWARD_RENAMED: {
        Arg renamed;
        XtSetArg(renamed, const_cast<String>(LabelName(args[i].name)), args[i].value);
        XtSetValues(cb.label_ctrl, &renamed, 1);
        break;
    }
    case FORWARD_ITEMS:
        // The list needs the count with the items; without one they stay put.
        for (Cardinal j = 0; j < num_args; ++j) {
            if (args[j].name && std::strcmp(args[j].name, XmNitemCount) == 0) {
                SetListItems(cb.list_ctrl, args[i].value, args[j].value);
                break;
            }
        }
        break;
    default: // FORWARD_GET_ONLY, FORWARD_ITEM_COUNT
        break;
    }
}

} // namespace

void UpdateColors(VokComboBoxWidget w, int mask) {
    const VokComboBoxPart &cb = w->combobox;
    Widget scrolled = XtParent(cb.list_ctrl);
    Widget vertical = nullptr;
    XtVaGetValues(scrolled, XmNverticalScrollBar, &vertical, nullptr);

    // The chosen colours of the combo box, then one set-values call a child
    // for all of them: each call makes the child compare, and perhaps remake,
    // its graphics contexts, so a creation makes six calls, not twenty-four.
    Arg colors[std::size(ColorResources) + 1];
    Cardinal n = 0;
    Pixel background = 0;
    for (const auto &row : ColorResources) {
        if (!(mask & row.bit))
            continue;
        Pixel pixel = 0;
        XtVaGetValues(reinterpret_cast<Widget>(w), row.name, &pixel, nullptr);
        XtSetArg(colors[n], const_cast<String>(row.name), pixel);
        ++n;
        if (row.bit == COLOR_BACKGROUND)
            background = pixel;
    }
    if (n == 0)
        return;
    XtSetValues(cb.list_ctrl, colors, n);
    XtSetValues(scrolled, colors, n);
    if (!(mask & COLOR_SKIP_EDIT))
        XtSetValues(cb.edit_ctrl, colors, n);
    XtSetValues(cb.label_ctrl, colors, n);
    XtSetValues(cb.arrow_ctrl, colors, n);
    if (vertical) {
        // Its trough in the background colour.
        Cardinal m = n;
        if (mask & COLOR_BACKGROUND) {
            XtSetArg(colors[m], const_cast<String>(XmNtroughColor), background);
            ++m;
        }
        XtSetValues(vertical, colors, m);
    }
}

Boolean SetValues(Widget current, Widget, Widget new_w, ArgList args, Cardinal *num_args) {
    Boolean redisplay = False;
    Guard("SetValues", [&] {
        auto *old_cb = reinterpret_cast<VokComboBoxWidget>(current);
        auto *new_cb = reinterpret_cast<VokComboBoxWidget>(new_w);
        const VokComboBoxPart &was = old_cb->combobox;
        VokComboBoxPart &cb = new_cb->combobox;

        // What can only be chosen at creation stays as it was made.
        cb.editable = was.editable;
        cb.static_list = was.static_list;
        cb.selection_policy = was.selection_policy;
        cb.list_size_policy = was.list_size_policy;
        cb.edit_ctrl = was.edit_ctrl;
        cb.label_ctrl = was.label_ctrl;
        cb.list_ctrl = was.list_ctrl;
        const bool renamed = SetAccessible(current, new_w); // before anything can call out
        // A new interval starts a new prefix.
        if (cb.type_ahead_interval != was.type_ahead_interval)
            ForgetTypeAhead(new_w);

        ObserveSensitivity(current, new_w);
        if (const Boolean sensitive = new_w->core.sensitive; sensitive != current->core.sensitive) {
            // The label too, so that the whole combo box greys out alike.  A
            // child with the focus loses it, and its focus callbacks may be
            // the application's.
            Liveness life(new_w);
            for (Widget child : {cb.list_ctrl, cb.edit_ctrl, cb.arrow_ctrl, cb.label_ctrl}) {
                XtSetSensitive(child, sensitive);
                if (!life.Alive())
                    return;
            }
            if (!sensitive && !ShowHideDropDownList(new_w, nullptr, False))
                return;
        }

        if (cb.scroll_bar_display_policy != was.scroll_bar_display_policy) {
            if (cb.static_list) {
                XtVaSetValues(cb.list_ctrl, XmNscrollBarDisplayPolicy,
                              cb.scroll_bar_display_policy, nullptr);
            } else {
                XtWarning("VokComboBox: ScrollBarDisplayPolicy can not be changed when "
                          "StaticList == False.");
                // Report the policy the list really has.
                unsigned char policy = was.scroll_bar_display_policy;
                XtVaGetValues(cb.list_ctrl, XmNscrollBarDisplayPolicy, &policy, nullptr);
                cb.scroll_bar_display_policy = policy;
            }
        }

        if (cb.visible_item_count != was.visible_item_count) {
            XtVaSetValues(cb.list_ctrl, XmNvisibleItemCount, cb.visible_item_count, nullptr);
            redisplay = True;
        }
        RefitDropDownList(new_w);

        if (cb.automatic_selection != was.automatic_selection)
            XtVaSetValues(cb.list_ctrl, XmNautomaticSelection, cb.automatic_selection,
                          nullptr);

        if (cb.font_list != was.font_list) {
            // The label keeps its own font (labelFontList).
            XtVaSetValues(cb.list_ctrl, XmNfontList, cb.font_list, nullptr);
            XtVaSetValues(cb.edit_ctrl, XmNfontList, cb.font_list, nullptr);
            redisplay = True;
        }

        int mask = 0;
        if (new_cb->manager.top_shadow_color != old_cb->manager.top_shadow_color)
            mask |= COLOR_TOP_SHADOW;
        if (new_cb->manager.bottom_shadow_color != old_cb->manager.bottom_shadow_color)
            mask |= COLOR_BOTTOM_SHADOW;
        if (new_cb->manager.foreground != old_cb->manager.foreground)
            mask |= COLOR_FOREGROUND;
        if (new_w->core.background_pixel != current->core.background_pixel)
            mask |= COLOR_BACKGROUND;
        if (mask != 0) {
            // After creation the text field follows the colours as well.
            UpdateColors(new_cb, mask);
            redisplay = True;
        }

        // While the list is hidden, the next popup defines the cursor.
        if (cb.drop_down_cursor != was.drop_down_cursor && cb.list_visible)
            XDefineCursor(XtDisplay(cb.popup_shell), XtWindow(cb.popup_shell),
                          cb.drop_down_cursor);

        // A text set through the value resource calls the application's
        // valueChangedCallback.
        Liveness life(new_w);
        Cardinal count = num_args ? *num_args : 0;
        for (Cardinal i = 0; i < count; ++i) {
            if (const MirroredResourceRec *row = FindMirrored(args[i].name))
                ForwardArgument(cb, *row, args, count, i);
            if (!life.Alive())
                return;
        }
        ObserveForwarded(new_w, args, count, renamed);

        if (cb.square_arrow != was.square_arrow ||
            cb.arrow_spacing_on != was.arrow_spacing_on) {
            // The children are placed anew instead of a redisplay.
            redisplay = False;
            DoLayout(new_w);
        }

        MotifSetValues(new_w, args, count);
    });
    return redisplay;
}

void GetValuesAlmost(Widget w, ArgList args, Cardinal *num_args) {
    Guard("GetValuesAlmost", [&] {
        const VokComboBoxPart &cb = Part(w);
        Cardinal count = num_args ? *num_args : 0;
        for (Cardinal i = 0; i < count; ++i) {
            const MirroredResourceRec *row = FindMirrored(args[i].name);
            if (!row)
                continue;
            if (row->kind == FORWARD_RENAMED) {
                Arg renamed;
                XtSetArg(renamed, const_cast<String>(LabelName(args[i].name)),
                         args[i].value);
                XtGetValues(cb.label_ctrl, &renamed, 1);
            } else {
                // The child writes its value to the caller's address.
                XtGetValues(Target(cb, *row), &args[i], 1);
            }
        }
        MotifGetValues(w, args, count);
    });
}

} // namespace vok
