// Vok combo box: the exported functions on the text field, the accessors of
// the children, and the convenience operations.
//
// The wrappers hand their arguments to the XmTextField function they are
// named after, on the combo box's text field, and return its result as it
// came: the text field's failures are the caller's to see.  They leave
// pass_verification alone, so the changes they cause are verified exactly
// as typed input is: an editable combo box offers them to the application's
// modifyVerifyCallback, a read-only one refuses them and takes inserted text
// as the choice of a list item.
//
// VokComboBoxSetString is the one text change of this unit that the combo
// box makes itself: it passes the verification unchecked, and the
// value-changed handling then selects the item of the new text.

#include "ComboBoxI.h"

#include <Xm/TextF.h>

namespace vok {

namespace {

// The text as the combo box sets it, announced so that the text field's
// verification lets it pass (the text field verifies every setting, also
// of an empty field to empty, so the announcement is always consumed).
// NULL and "" empty the field through its value resource.
void SetOrEmpty(Widget edit, const char *string) {
    if (string != nullptr && *string != '\0')
        XmTextFieldSetString(edit, const_cast<char *>(string));
    else
        XtVaSetValues(edit, XmNvalue, "", nullptr);
}

bool SetStringPassed(Widget w, const char *string) {
    return ChangeOwnText(w, SetOrEmpty, string);
}

} // namespace

} // namespace vok

using vok::Part;

extern "C" {

// --- Accessors

Widget VokComboBoxGetEditWidget(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return nullptr;
    return Part(w).edit_ctrl;
}

Widget VokComboBoxGetListWidget(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return nullptr;
    return Part(w).list_ctrl;
}

Widget VokComboBoxGetLabelWidget(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return nullptr;
    return Part(w).label_ctrl;
}

Widget VokComboBoxGetArrowWidget(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return nullptr;
    return Part(w).arrow_ctrl;
}

// --- Text field wrappers

void VokComboBoxClearSelection(Widget w, Time time) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    XmTextFieldClearSelection(Part(w).edit_ctrl, time);
}

Boolean VokComboBoxCopy(Widget w, Time time) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return False;
    return XmTextFieldCopy(Part(w).edit_ctrl, time);
}

Boolean VokComboBoxCut(Widget w, Time time) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return False;
    return XmTextFieldCut(Part(w).edit_ctrl, time);
}

XmTextPosition VokComboBoxGetInsertionPosition(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return 0;
    return XmTextFieldGetInsertionPosition(Part(w).edit_ctrl);
}

XmTextPosition VokComboBoxGetLastPosition(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return 0;
    return XmTextFieldGetLastPosition(Part(w).edit_ctrl);
}

int VokComboBoxGetMaxLength(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return 0;
    return XmTextFieldGetMaxLength(Part(w).edit_ctrl);
}

char *VokComboBoxGetSelection(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return nullptr;
    return XmTextFieldGetSelection(Part(w).edit_ctrl);
}

Boolean VokComboBoxGetSelectionPosition(Widget w, XmTextPosition *left, XmTextPosition *right) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return False;
    return XmTextFieldGetSelectionPosition(Part(w).edit_ctrl, left, right);
}

char *VokComboBoxGetString(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return nullptr;
    return XmTextFieldGetString(Part(w).edit_ctrl);
}

void VokComboBoxInsert(Widget w, XmTextPosition position, char *value) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    XmTextFieldInsert(Part(w).edit_ctrl, position, value);
}

Boolean VokComboBoxPaste(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return False;
    return XmTextFieldPaste(Part(w).edit_ctrl);
}

Boolean VokComboBoxRemove(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return False;
    return XmTextFieldRemove(Part(w).edit_ctrl);
}

void VokComboBoxReplace(Widget w, XmTextPosition from_pos, XmTextPosition to_pos, char *value) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    XmTextFieldReplace(Part(w).edit_ctrl, from_pos, to_pos, value);
}

void VokComboBoxSetAddMode(Widget w, Boolean state) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    XmTextFieldSetAddMode(Part(w).edit_ctrl, state);
}

void VokComboBoxSetHighlight(Widget w, XmTextPosition left, XmTextPosition right,
                             XmHighlightMode mode) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    XmTextFieldSetHighlight(Part(w).edit_ctrl, left, right, mode);
}

void VokComboBoxSetInsertionPosition(Widget w, XmTextPosition position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    XmTextFieldSetInsertionPosition(Part(w).edit_ctrl, position);
}

void VokComboBoxSetMaxLength(Widget w, int max_length) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    XmTextFieldSetMaxLength(Part(w).edit_ctrl, max_length);
}

void VokComboBoxSetSelection(Widget w, XmTextPosition first, XmTextPosition last, Time time) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    XmTextFieldSetSelection(Part(w).edit_ctrl, first, last, time);
}

void VokComboBoxShowPosition(Widget w, XmTextPosition position) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    XmTextFieldShowPosition(Part(w).edit_ctrl, position);
}

// --- Convenience operations

void VokComboBoxSetString(Widget w, char *string) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    vok::SetStringPassed(w, string);
}

void VokComboBoxClearItemSelection(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    if (VokComboBoxGetSelectedPos(w) == 0) {
        // Nothing to take back: only the text goes, and nobody is told.
        vok::SetStringPassed(w, "");
        return;
    }
    // Single selection deselects, empties the text and reports the
    // unselection; the other policies keep their item and report it.
    if (vok::TransferToEditCtrl(w, 0, True))
        vok::CallSelectionCBL(w, nullptr);
}

// The names say the reverse of what these two do, and applications written
// against them rely on it: ShowList pops the list down, HideList pops it up.
void VokComboBoxShowList(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    vok::ShowHideDropDownList(w, nullptr, False);
}

void VokComboBoxHideList(Widget w) {
    vok::AppLock lock(w);
    if (!vok::IsComboBox(w, __func__))
        return;
    vok::ShowHideDropDownList(w, nullptr, True);
}

} // extern "C"
