// Vok combo box: list selections into the text field and out to the
// application's selection, unselection and default-action callbacks.
//
// Three procedures keep the list's selection, the text field and the
// application in step: SetSelectionPos selects and scrolls, TransferToEditCtrl
// selects and copies the item's text into the text field, CallSelectionCBL
// reports what is selected.  The keyboard action, the text field's callbacks
// and the exported list functions are built from them, and the list's own
// callbacks below commit what the user chose through the same path as the
// "activate" key.

#include "ComboBoxI.h"
#include "MotifCompatI.h"
#include "ObserverI.h"

#include <Xm/List.h>
#include <Xm/TextF.h>

namespace vok {

namespace {

// The value-changed record of an own text change, kept until the text
// field's function has returned.
struct OwnChange {
    bool changed = false;
    XmAnyCallbackStruct record{};
};

void SetString(Widget edit, const char *text) {
    XmTextFieldSetString(edit, const_cast<char *>(text));
}

// Puts text into the text field; false when the combo box did not survive
// the application's valueChangedCallback.
bool SetEditText(Widget w, const char *text) { return ChangeOwnText(w, SetString, text); }

} // namespace

bool ChangeOwnText(Widget w, void (*change)(Widget edit, const char *text), const char *text) {
    VokComboBoxPart &cb = Part(w);
    OwnChange own;
    XtPointer outer = cb.own_change;
    cb.own_change = &own;
    cb.pass_verification = True;
    // The text field calls the application through the combo box only for
    // the value change, which waits.  But the application's own callbacks
    // on the text field run inside the change, and may destroy the combo
    // box: then neither its valueChangedCallback is called nor its record
    // touched once freed.
    Liveness life(w);
    change(cb.edit_ctrl, text);
    if (!life.Alive()) {
        if (life.Readable())
            cb.own_change = outer;
        return false;
    }
    cb.own_change = outer;
    ResumeTypeAhead(w);
    if (!own.changed)
        return true;
    return CallOut(w, XmNvalueChangedCallback, &own.record);
}

bool DeferValueChanged(Widget w, XtPointer call_data) {
    auto *own = static_cast<OwnChange *>(Part(w).own_change);
    if (own == nullptr)
        return false;
    own->changed = true;
    if (call_data)
        own->record = *static_cast<XmAnyCallbackStruct *>(call_data);
    else
        own->record = XmAnyCallbackStruct{XmCR_VALUE_CHANGED, nullptr};
    return true;
}

XtPtr<char> ItemText(XmString item) {
    char *text = nullptr;
    if (item == nullptr ||
        !XmStringGetLtoR(item, const_cast<char *>(XmSTRING_DEFAULT_CHARSET), &text))
        return nullptr;
    return XtPtr<char>(text);
}

int SetSelectionPos(Widget w, int pos, Boolean notify) {
    ForgetTypeAhead(w);
    Widget list = Part(w).list_ctrl;
    int count = 0, top = 0, visible = 0;
    unsigned char policy = XmBROWSE_SELECT;
    XtVaGetValues(list, XmNitemCount, &count, XmNtopItemPosition, &top, XmNvisibleItemCount,
                  &visible, XmNselectionPolicy, &policy, nullptr);
    if (pos <= 0)
        pos = 1;
    if (pos > count)
        pos = count;
    if (pos <= 0)
        return 0; // empty list: nothing to select or scroll to
    // Both tests use the values read before scrolling; the second one
    // subtracts, as a visible count may be as large as an int.
    if (pos < top)
        XmListSetPos(list, pos);
    if (pos - top >= visible)
        XmListSetBottomPos(list, pos);
    // Under multiple selection XmListSelectPos toggles: an item the list
    // marks selected already (also one that XmList still marks while its
    // selected positions no longer name it) would go off the selection.
    // The mark goes first, so that the item ends selected.
    if (policy == XmMULTIPLE_SELECT && XmListPosSelected(list, pos))
        XmListDeselectPos(list, pos);
    if (!notify) {
        XmListSelectPos(list, pos, False);
        ObserveSelection(w);
        return pos;
    }
    Liveness life(w);
    XmListSelectPos(list, pos, True);
    return life.Alive() ? pos : 0;
}

bool TransferToEditCtrl(Widget w, int pos, Boolean toggle) {
    VokComboBoxPart &cb = Part(w);
    Widget list = cb.list_ctrl;
    XmStringTable items = Contents(list).items;
    const bool single = cb.selection_policy == XmSINGLE_SELECT;

    // Choosing the same item again under single selection clears it.
    if (toggle && pos == cb.last_selection && single)
        pos = 0;
    ForgetTypeAhead(w);

    if (pos != 0) {
        pos = SetSelectionPos(w, pos, False);
        // An item without text in the default character set stays selected,
        // and the text field keeps its text.
        if (pos >= 1) {
            if (XtPtr<char> text = ItemText(items[pos - 1]); text && !SetEditText(w, text.get()))
                return false;
        }
    } else if (single) {
        XmListDeselectAllItems(list);
        if (!SetEditText(w, ""))
            return false;
    } else if (ItemCount(list) == 0) {
        // Browse and the other policies clear only an empty list's text;
        // a list with items keeps its selection and the text field its text.
        if (!SetEditText(w, ""))
            return false;
    }
    cb.last_selection = pos;
    return true;
}

bool CallSelectionCBL(Widget w, XEvent *event) {
    VokComboBoxPart &cb = Part(w);
    int pos = VokComboBoxGetSelectedPos(w);
    if (pos == 0) {
        XmAnyCallbackStruct record{};
        record.reason = XmCR_UNSELECT;
        record.event = event;
        return CallOut(w, XmNunselectionCallback, &record);
    }
    VokComboBoxSelectionCallbackStruct record{};
    record.reason =
        cb.selection_policy == XmSINGLE_SELECT ? XmCR_SINGLE_SELECT : XmCR_BROWSE_SELECT;
    record.event = event;
    record.value = Contents(cb.list_ctrl).items[pos - 1];
    record.index = pos;
    MotifSelectionRecord(w, record);
    return CallOut(w, XmNselectionCallback, &record);
}

bool CommitSelection(Widget w, XEvent *event, Boolean toggle) {
    VokComboBoxPart &cb = Part(w);
    // A hidden drop-down list has nothing the user could have chosen.
    if (!cb.static_list && !cb.list_visible)
        return true;
    if (ItemCount(cb.list_ctrl) <= 0)
        return true;
    int pos = VokComboBoxGetSelectedPos(w);
    if (pos == 0)
        pos = cb.selection_policy == XmSINGLE_SELECT ? 0 : 1;
    if (!TransferToEditCtrl(w, pos, toggle) || !CallSelectionCBL(w, event))
        return false;
    // The activate commit hides the drop-down list; the programmatic one
    // asks for the state the list already has.
    return ShowHideDropDownList(w, event, toggle);
}

namespace {

// The commit of the list's selection callbacks; false when the combo box
// did not survive it.
bool CommitListChoice(Widget w, XtPointer call_data) {
    auto *record = static_cast<XmListCallbackStruct *>(call_data);
    VokComboBoxPart &cb = Part(w);
    XEvent *event = record ? record->event : nullptr;
    ObserveSelection(w, event); // the list's own change
    const Widget focus = XmGetFocusWidget(w);
    // The user's choice commits exactly as the activate key does in the
    // text field; a program's selection commits without an event.
    if (!Manage(w, event, event ? "a" : "S"))
        return false;
    if (event && !(cb.static_list && cb.editable) && MotifMayRefocus(w, focus)) {
        // The focus move calls the application's focus callbacks.
        Liveness life(w);
        XmProcessTraversal(cb.edit_ctrl, XmTRAVERSE_CURRENT);
        return life.Alive();
    }
    return true;
}

} // namespace

void ListSelectionCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("ListSelectionCallback", [&] {
        if (Widget w = LiveComboBox(client_data))
            CommitListChoice(w, call_data);
    });
}

void ListDefaultActionCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("ListDefaultActionCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr || !CommitListChoice(w, call_data))
            return;

        auto *list_record = static_cast<XmListCallbackStruct *>(call_data);
        Widget list_ctrl = Part(w).list_ctrl;
        VokComboBoxSelectionCallbackStruct record{};
        record.reason = XmCR_DEFAULT_ACTION;
        record.event = list_record ? list_record->event : nullptr;
        // The commit may have left nothing selected (single selection
        // toggled off): then no item is reported.
        int pos = VokComboBoxGetSelectedPos(w);
        if (const ListContents list = Contents(list_ctrl); pos >= 1 && pos <= list.count) {
            record.value = list.items[pos - 1];
            record.index = pos;
        }
        CallOut(w, XmNdefaultActionCallback, &record);
    });
}

void Button1UpInList(Widget, XtPointer client_data, XEvent *event, Boolean *) {
    Guard("Button1UpInList", [&] {
        Widget w = LiveComboBox(client_data);
        if (w && event && event->type == ButtonRelease && event->xbutton.button == Button1 &&
            Part(w).automatic_selection)
            ShowHideDropDownList(w, event, False);
    });
}

} // namespace vok

extern "C" {

int VokComboBoxGetSelectedPos(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return 0;
    return vok::FirstSelectedPos(vok::Part(w).list_ctrl);
}

} // extern "C"
