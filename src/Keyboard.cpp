// Vok combo box: the "ComboBox-Manager" action bound by the text field's and
// the list's translations, and the text field's callbacks that reach the
// application through the combo box.
//
// The action commits the list's selection ("activate", and the list's own
// callbacks); its other words (showing, hiding, moving through the list) are
// not built yet and do nothing.  The text field's modify verification lets
// the combo box's own changes pass; other changes are not examined yet.  The
// value-changed handling keeps the list's selection in step with the text.

#include "ComboBoxI.h"

#include <Xm/List.h>
#include <Xm/TextF.h>

#include <cstring>

namespace vok {

namespace {

// The combo box that an action on one of its children belongs to: the list
// of a static list sits in a scrolled window inside the combo box, the text
// field directly in it.  Null when the widget is no child of a combo box.
Widget ComboBoxOf(Widget w) {
    Widget parent = XtParent(w);
    if (XtClass(w) == xmListWidgetClass && parent != nullptr)
        parent = XtParent(parent);
    if (parent == nullptr || !XtIsSubclass(parent, vokComboBoxWidgetClass))
        return nullptr;
    return parent;
}

} // namespace

void CBoxManager(Widget w, XEvent *event, String *params, Cardinal *num_params) {
    Guard("CBoxManager", [&] {
        if (num_params == nullptr || *num_params == 0 || params == nullptr || params[0] == nullptr)
            return;
        Widget combo = ComboBoxOf(w);
        if (combo == nullptr)
            return;
        // The first character alone decides, case-sensitively.
        switch (params[0][0]) {
        case 'a': CommitSelection(combo, event, False); break;
        case 'S': CommitSelection(combo, event, True); break;
        default: break;
        }
    });
}

void EditVerifyCallback(Widget text, XtPointer, XtPointer call_data) {
    Guard("EditVerifyCallback", [&] {
        VokComboBoxPart &cb = Part(XtParent(text));
        auto *record = static_cast<XmTextVerifyCallbackStruct *>(call_data);
        // A change the combo box makes itself passes unexamined, and only
        // that one change.
        if (cb.pass_verification) {
            cb.pass_verification = False;
            if (record)
                record->doit = True;
            return;
        }
    });
}

void EditChangedCallback(Widget text, XtPointer, XtPointer call_data) {
    Guard("EditChangedCallback", [&] {
        Widget w = XtParent(text);
        Widget list = Part(w).list_ctrl;
        XtPtr<char> value(XmTextFieldGetString(text));

        int count = 0;
        XmStringTable items = nullptr;
        XtVaGetValues(list, XmNitemCount, &count, XmNitems, &items, nullptr);
        XmListDeselectAllItems(list);
        // The first item whose text equals the new text is selected again,
        // quietly; items without text in the default set never match.
        for (int i = 0; value && i < count; ++i) {
            XtPtr<char> item = ItemText(items[i]);
            if (item && std::strcmp(item.get(), value.get()) == 0) {
                SetSelectionPos(w, i + 1, False);
                break;
            }
        }
        XtCallCallbacks(w, XmNvalueChangedCallback, call_data);
    });
}

void MotionVerifyCallback(Widget, XtPointer, XtPointer) {}

void HelpCallback(Widget, XtPointer, XtPointer) {}

void ActivateCallback(Widget, XtPointer, XtPointer) {}

} // namespace vok
