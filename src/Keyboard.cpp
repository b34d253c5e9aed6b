// Vok combo box: the "ComboBox-Manager" action bound by the text field's and
// the list's translations, and the text field's callbacks that reach the
// application through the combo box.
//
// The action moves the selection through the list, shows and hides the
// drop-down list, commits or wipes out the choice and hands the cancel key on
// to the text field.  The text field's modify verification lets the combo
// box's own changes pass, offers the user's changes of an editable combo box
// to the application and refuses them in a read-only one, where a typed
// letter jumps to the next item starting with it and a pasted text selects
// the item of that text.  The value-changed handling keeps the list's
// selection in step with the text; motion verification, help and activate
// are forwarded to the combo box's own callback lists.

#include "ComboBoxI.h"
#include "MotifCompatI.h"

#include <Xm/List.h>
#include <Xm/TextF.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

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

enum class Move { Up, Down, PageUp, PageDown, Top, Bottom };

// "page-up" and "page-down" differ in their sixth character; a shorter word
// is page-down.  The word is not read past its end.
bool IsPageUp(const char *word) { return strnlen(word, 6) == 6 && word[5] == 'u'; }

// Moves the selection from the first selected item, or from nowhere, and
// reports the result.  Works alike whether the list is shown, hidden or
// static, and neither shows nor hides it.  A computed position of exactly 0
// clears (under single selection); every other position is clamped into
// the list.
bool Navigate(Widget w, XEvent *event, Move move) {
    Widget list = Part(w).list_ctrl;
    int count = 0, visible = 0;
    XtVaGetValues(list, XmNitemCount, &count, XmNvisibleItemCount, &visible, nullptr);
    int pos = 0;
    if (int s = VokComboBoxGetSelectedPos(w); s != 0) {
        switch (move) {
        case Move::Up: pos = s - 1; break;
        case Move::Down: pos = s + 1; break;
        case Move::PageUp: pos = s - visible; break;
        case Move::PageDown: pos = s + visible; break;
        case Move::Top: pos = 1; break;
        case Move::Bottom: pos = count; break;
        }
    } else {
        // An empty list has no last item: End, like every other key, then
        // leaves the text alone instead of clearing it.
        pos = move == Move::Bottom && count > 0 ? count : 1;
    }
    return TransferToEditCtrl(w, pos, False) && CallSelectionCBL(w, event);
}

// Only under single selection can the choice be taken back: the list is
// deselected, the text emptied and unselectionCallback called.
bool WipeOut(Widget w, XEvent *event) {
    if (Part(w).selection_policy != XmSINGLE_SELECT)
        return true;
    return TransferToEditCtrl(w, 0, True) && CallSelectionCBL(w, event);
}

// The cancel key hides a shown list; otherwise it reaches the text field's
// own cancel handling (and through it the dialog the combo box sits in).
bool Cancel(Widget w, XEvent *event) {
    VokComboBoxPart &cb = Part(w);
    if (cb.list_visible)
        return ShowHideDropDownList(w, event, False);
    Liveness life(w);
    XtCallActionProc(cb.edit_ctrl, "process-cancel", event, nullptr, 0);
    return life.Alive();
}

// An XmString made here and freed on every way out.
struct XmStringDeleter {
    void operator()(XmString s) const noexcept { XmStringFree(s); }
};
using XmStringPtr = std::unique_ptr<std::remove_pointer_t<XmString>, XmStringDeleter>;

// Selects the item whose text a read-only combo box was given at once (a
// paste, or a program's insertion through the text field's functions).
void SelectText(Widget w, const std::string &text) {
    // Selected with notification; the item found (or the selection that was
    // there, or the first item) is then shown in the text field.
    XmStringPtr item(XmStringCreateSimple(const_cast<char *>(text.c_str())));
    if (item)
        SelectItem(w, item.get(), True);
}

// The next item after the selected one (wrapping round, the selected item
// itself only when it is the only one; from the first item when nothing is
// selected) whose text starts with the letter, in either case.
void FirstLetterSearch(Widget w, unsigned char letter, XEvent *event) {
    const int lower = std::tolower(letter);
    const int upper = std::toupper(lower);
    Widget list = Part(w).list_ctrl;
    int count = 0;
    XmStringTable items = nullptr;
    XtVaGetValues(list, XmNitemCount, &count, XmNitems, &items, nullptr);
    if (count <= 0 || items == nullptr)
        return;
    int start = 1, i = 1;
    if (int s = VokComboBoxGetSelectedPos(w); s != 0) {
        start = s;
        i = s + 1;
    }
    if (i > count)
        i = 1;
    for (;;) {
        XtPtr<char> text = ItemText(items[i - 1]);
        if (text) {
            const int first = static_cast<unsigned char>(text.get()[0]);
            if (first != 0 && (first == lower || first == upper)) {
                if (TransferToEditCtrl(w, i, False))
                    CallSelectionCBL(w, event);
                return;
            }
        }
        if (++i > count)
            i = 1;
        if (i == start)
            return;
    }
}

} // namespace

bool Manage(Widget combo, XEvent *event, const char *word) {
    VokComboBoxPart &cb = Part(combo);
    // The first character alone decides, case-sensitively.
    switch (word[0]) {
    case 's': return ShowHideDropDownList(combo, event, !cb.list_visible);
    case 'h': return ShowHideDropDownList(combo, event, False);
    case 'c': return Cancel(combo, event);
    case 'a': {
        Liveness life(combo);
        if (MotifActivate(combo, event))
            return life.Alive();
        return CommitSelection(combo, event, False);
    }
    case 'S': return CommitSelection(combo, event, True);
    case 'u': return Navigate(combo, event, Move::Up);
    case 'd': return Navigate(combo, event, Move::Down);
    case 'p': return Navigate(combo, event, IsPageUp(word) ? Move::PageUp : Move::PageDown);
    case 't': return Navigate(combo, event, Move::Top);
    case 'b': return Navigate(combo, event, Move::Bottom);
    case 'w': return WipeOut(combo, event);
    default: return true;
    }
}

void CBoxManager(Widget w, XEvent *event, String *params, Cardinal *num_params) {
    Guard("CBoxManager", [&] {
        if (num_params == nullptr || *num_params == 0 || params == nullptr ||
            params[0] == nullptr || w == nullptr)
            return;
        Widget combo = ComboBoxOf(w);
        // A combo box being destroyed takes no more keys.
        if (combo == nullptr || combo->core.being_destroyed)
            return;
        Manage(combo, event, params[0]);
    });
}

void EditVerifyCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("EditVerifyCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr)
            return;
        VokComboBoxPart &cb = Part(w);
        auto *record = static_cast<XmTextVerifyCallbackStruct *>(call_data);
        // A change the combo box makes itself passes unexamined, and only
        // that one change.
        if (cb.pass_verification) {
            cb.pass_verification = False;
            if (record)
                record->doit = True;
            return;
        }
        // The user's changes of an editable combo box are the application's
        // to judge, with the text field's own record.
        if (cb.editable) {
            CallOut(w, XmNmodifyVerifyCallback, call_data);
            return;
        }
        // Nothing typed, pasted or deleted reaches a read-only text field.
        if (record == nullptr)
            return;
        record->doit = False;
        XmTextBlock block = record->text;
        if (block == nullptr || block->length <= 0 || block->ptr == nullptr ||
            block->format != XmFMT_8_BIT)
            return;
        // The block need not end in a NUL: exactly its length is taken.
        std::string inserted(block->ptr, static_cast<std::size_t>(block->length));
        if (inserted.size() > 1)
            SelectText(w, inserted);
        else if (MotifQuickNavigate(w))
            FirstLetterSearch(w, static_cast<unsigned char>(inserted[0]), record->event);
    });
}

void EditChangedCallback(Widget text, XtPointer client_data, XtPointer call_data) {
    Guard("EditChangedCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr)
            return;
        Widget list = Part(w).list_ctrl;
        XtPtr<char> value(XmTextFieldGetString(text));

        int count = 0;
        XmStringTable items = nullptr;
        XtVaGetValues(list, XmNitemCount, &count, XmNitems, &items, nullptr);
        // The first item whose text equals the new text is selected again,
        // quietly, and no other; items without text in the default set
        // never match.
        SelectOnly(w, list, FirstMatchPos(list, items, count, value.get()));
        if (!DeferValueChanged(w, call_data))
            CallOut(w, XmNvalueChangedCallback, call_data);
    });
}

namespace {

// Hands a child's record on to the combo box's callback list of that name,
// unless the combo box is going.
void Forward(XtPointer client_data, const char *name, XtPointer call_data) {
    if (Widget w = LiveComboBox(client_data))
        CallOut(w, name, call_data);
}

} // namespace

void MotionVerifyCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("MotionVerifyCallback",
          [&] { Forward(client_data, XmNmotionVerifyCallback, call_data); });
}

// Registered on every child that can ask for help; the application hears it
// on the combo box with the child's own record.
void HelpCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("HelpCallback", [&] { Forward(client_data, XmNhelpCallback, call_data); });
}

void ActivateCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("ActivateCallback", [&] { Forward(client_data, XmNactivateCallback, call_data); });
}

} // namespace vok
