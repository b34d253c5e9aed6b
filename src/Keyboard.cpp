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
#include "ObserverI.h"

#include <Xm/List.h>
#include <Xm/TextF.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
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
    if (XtIsSubclass(w, ComboBoxListClass()) && parent != nullptr)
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
        // A page past the end is the end (visible may be as large as an int).
        case Move::PageDown: pos = visible > count - s ? count : s + visible; break;
        case Move::Top: pos = 1; break;
        case Move::Bottom: pos = count; break;
        }
    } else {
        // An empty list has no last item: End, like every other key, then
        // leaves the text alone instead of clearing it.
        pos = move == Move::Bottom && count > 0 ? count : 1;
    }
    return TransferToEditCtrl(w, pos, False) && CallSelectionCBL(w, MotifBrowseEvent(w, event));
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

// The texts of a list's items, by position (1-based): the ones the
// value-changed match keeps, for each position whose string is still the
// one they were read from, or else converted when asked for.  A search
// then reads only the positions it visits: a jump to the next item of a
// letter costs no pass over the whole list.
class Items {
public:
    explicit Items(Widget list) {
        const ListContents contents = Contents(list);
        items_ = contents.items;
        count_ = contents.count;
        if (items_ == nullptr || count_ < 0)
            count_ = 0;
        kept_ = count_ > 0 && KeptItemTexts(list, items_, count_, &texts_);
    }
    int count() const { return count_; }

    // The first character of the item's text, case-folded; {0, false}
    // for an item without text or with an empty one.
    Char First(int pos) {
        if (Kept(pos))
            return (*texts_.firsts)[static_cast<std::size_t>(pos - 1)];
        Char c{0, false};
        if (const std::string *text = Text(pos); text && ReadChar(text->data(), text->size(), &c))
            c = FoldCase(c);
        return c;
    }
    // The item's text, null when it has none in the default character set.
    // Valid until the next call.
    const std::string *Text(int pos) {
        if (Kept(pos))
            return (*texts_.texts)[static_cast<std::size_t>(pos - 1)];
        if (converted_pos_ != pos) {
            XtPtr<char> text = ItemText(items_[pos - 1]);
            has_converted_ = static_cast<bool>(text);
            converted_ = has_converted_ ? text.get() : "";
            converted_pos_ = pos;
        }
        return has_converted_ ? &converted_ : nullptr;
    }

private:
    bool Kept(int pos) const {
        return kept_ && (*texts_.items)[static_cast<std::size_t>(pos - 1)] == items_[pos - 1];
    }

    XmStringTable items_ = nullptr;
    int count_ = 0;
    bool kept_ = false;
    ItemTexts texts_{};
    std::string converted_;
    int converted_pos_ = 0;
    bool has_converted_ = false;
};

bool Same(Char a, Char b) { return a.value == b.value && a.byte == b.byte; }

// The first position, going round the list from `from` (itself included)
// and wrapping, whose item passes the test; 0 when none does.
template <typename Test>
int FindFrom(int count, int from, Test &&test) {
    for (int n = 0, i = from; n < count; ++n, i = i == count ? 1 : i + 1)
        if (test(i))
            return i;
    return 0;
}

// The first-letter search: the next item after the selected one (wrapping
// round, the selected item itself only when it is the only one; from the
// first item when nothing is selected) whose text starts with the
// character, in either case (the same case fold).
int FirstLetterPos(Items &items, int selected, Char typed) {
    const int count = items.count();
    // A typed NUL is no first character: empty texts read as {0, false}.
    if (count <= 0 || (typed.value == 0 && !typed.byte))
        return 0;
    const Char key = FoldCase(typed);
    const int from = selected == 0 || selected >= count ? 1 : selected + 1;
    return FindFrom(count, from, [&](int i) {
        return (i != selected || count == 1) && Same(items.First(i), key);
    });
}

// Whether text starts with the characters of the folded prefix, each in
// either case.
bool StartsWith(const std::string &text, const std::vector<Char> &folded) {
    std::size_t at = 0;
    for (Char p : folded) {
        Char c{};
        const std::size_t used = ReadChar(text.data() + at, text.size() - at, &c);
        if (used == 0 || !Same(FoldCase(c), p))
            return false;
        at += used;
    }
    return true;
}

// The type-ahead: the first item from the selected one on (wrapping; from
// the first item when nothing is selected) whose text starts with the whole
// prefix, in either case.
int PrefixPos(Items &items, int selected, const std::vector<Char> &prefix) {
    const int count = items.count();
    if (count <= 0 || prefix.empty())
        return 0;
    std::vector<Char> folded;
    folded.reserve(prefix.size());
    for (Char c : prefix)
        folded.push_back(FoldCase(c));
    const int from = selected == 0 || selected > count ? 1 : selected;
    return FindFrom(count, from, [&](int i) {
        if (!Same(items.First(i), folded.front()))
            return false;
        const std::string *text = items.Text(i);
        return text != nullptr && StartsWith(*text, folded);
    });
}

// The prefix of a read-only box with a positive typeAheadInterval.
struct TypeAhead {
    std::vector<Char> prefix;
    Time time = 0;        // of the last character's key event
    bool timed = false;   // the last character came with a key event
    int pos = 0;          // the selection the last character left
    bool live = false;    // a further character may extend the prefix
    bool jumping = false; // the last character's jump is under way
};

TypeAhead &TypeAheadOf(Widget w) {
    VokComboBoxPart &cb = Part(w);
    if (cb.type_ahead == nullptr)
        cb.type_ahead = new TypeAhead;
    return *static_cast<TypeAhead *>(cb.type_ahead);
}

bool KeyTime(const XEvent *event, Time *time) {
    if (event == nullptr || (event->type != KeyPress && event->type != KeyRelease))
        return false;
    *time = event->xkey.time;
    return true;
}

// A character typed into a read-only box.  Without type-ahead it starts the
// first-letter search.  With it, a character typed less than the interval
// after the one before, with the selection where that one left it, extends
// the prefix; any other starts a new one.  The first character of a prefix
// searches as the first-letter search does; a longer prefix selects the
// first item from the selected one on that starts with it, and a prefix of
// one character repeated that no item starts with goes on to the next item
// of that letter.  What is found is selected and reported as the
// first-letter search does.
void TypedCharacter(Widget w, Char typed, XEvent *event) {
    VokComboBoxPart &cb = Part(w);
    Items items(cb.list_ctrl);
    const int selected = VokComboBoxGetSelectedPos(w);
    int found = 0;
    if (cb.type_ahead_interval <= 0) {
        found = FirstLetterPos(items, selected, typed);
    } else {
        TypeAhead &ta = TypeAheadOf(w);
        Time now = 0;
        const bool timed = KeyTime(event, &now);
        // Server times are milliseconds that wrap round at 32 bits.
        const unsigned long since = (now - ta.time) & 0xffffffffUL;
        if (!(ta.live && ta.timed && timed && selected == ta.pos &&
              since < static_cast<unsigned long>(cb.type_ahead_interval)))
            ta.prefix.clear();
        ta.prefix.push_back(typed);
        ta.time = now;
        // Only a key event's time can be measured against the next one's.
        ta.timed = timed;
        if (ta.prefix.size() == 1) {
            found = FirstLetterPos(items, selected, typed);
        } else {
            found = PrefixPos(items, selected, ta.prefix);
            bool repeated = true;
            for (Char c : ta.prefix)
                repeated = repeated && Same(c, typed);
            if (found == 0 && repeated)
                found = FirstLetterPos(items, selected, typed);
        }
        ta.live = true;
        ta.pos = selected;
        ta.jumping = found != 0;
    }
    if (found == 0)
        return;
    // The transfer ends the prefix, as every change of the selection does;
    // ResumeTypeAhead takes it up again where the jump left the list, before
    // the application hears of the change.
    if (!TransferToEditCtrl(w, found, False))
        return;
    ResumeTypeAhead(w); // the jump changed no text
    CallSelectionCBL(w, MotifBrowseEvent(w, event));
}

} // namespace

bool Manage(Widget combo, XEvent *event, const char *word) {
    VokComboBoxPart &cb = Part(combo);
    // Every key of the action but those that show or hide the list
    // (cancel among them) starts a new type-ahead prefix.
    if (word[0] != 's' && word[0] != 'h' && word[0] != 'c')
        ForgetTypeAhead(combo);
    // The first character alone decides, case-sensitively.
    switch (word[0]) {
    case 's': return ShowHideDropDownList(combo, event, !cb.list_visible);
    case 'h': return ShowHideDropDownList(combo, event, False);
    case 'c': return Cancel(combo, event);
    case 'a': return CommitSelection(combo, event, False);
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
        // Return in the text field of a box written for Motif's chooses the
        // text shown; a choice in the list commits the list's item.
        if (params[0][0] == 'a' && w == Part(combo).edit_ctrl && MotifActivate(combo, event))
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
            ObserveTextVerified(w, call_data);
            return;
        }
        // The user's changes of an editable combo box are the application's
        // to judge, with the text field's own record.
        if (cb.editable) {
            if (CallOut(w, XmNmodifyVerifyCallback, call_data))
                ObserveTextVerified(w, call_data);
            return;
        }
        // Nothing typed, pasted or deleted reaches a read-only text field;
        // a program's own change does in a box written for Motif's.
        if (record == nullptr || MotifProgramText(w, record))
            return;
        record->doit = False;
        XmTextBlock block = record->text;
        if (block == nullptr || block->length <= 0 || block->ptr == nullptr ||
            block->format != XmFMT_8_BIT)
            return;
        // The block need not end in a NUL: exactly its length is taken.
        std::string inserted(block->ptr, static_cast<std::size_t>(block->length));
        // One character of the locale is typed; more are a paste.  A block
        // that is no valid text of the locale counts byte by byte.
        Char typed{};
        if (ReadChar(inserted.data(), inserted.size(), &typed) != inserted.size())
            SelectText(w, inserted);
        else if (MotifQuickNavigate(w))
            TypedCharacter(w, typed, record->event);
    });
}

void EditChangedCallback(Widget text, XtPointer client_data, XtPointer call_data) {
    Guard("EditChangedCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w == nullptr)
            return;
        Widget list = Part(w).list_ctrl;
        XEvent *event = call_data ? static_cast<XmAnyCallbackStruct *>(call_data)->event : nullptr;
        ObserveTextChanged(w, event);
        // The first item whose text equals the new text is selected again,
        // quietly, and no other; items without text in the default set
        // never match.  A box written for Motif's matches only its own
        // changes.
        if (MotifTextChange(w, Part(w).own_change != nullptr)) {
            XtPtr<char> value(XmTextFieldGetString(text));
            const ListContents contents = Contents(list);
            SelectOnly(w, list, FirstMatchPos(list, contents.items, contents.count, value.get()));
        }
        ObserveSelection(w, event);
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
    Guard("MotionVerifyCallback", [&] {
        Widget w = LiveComboBox(client_data);
        if (w != nullptr && CallOut(w, XmNmotionVerifyCallback, call_data))
            ObserveMotion(w, call_data); // the move the application let pass
    });
}

// Registered on every child that can ask for help; the application hears it
// on the combo box with the child's own record.
void HelpCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("HelpCallback", [&] { Forward(client_data, XmNhelpCallback, call_data); });
}

void ActivateCallback(Widget, XtPointer client_data, XtPointer call_data) {
    Guard("ActivateCallback", [&] { Forward(client_data, XmNactivateCallback, call_data); });
}

void ForgetTypeAhead(Widget w) noexcept {
    if (auto *ta = static_cast<TypeAhead *>(Part(w).type_ahead))
        ta->live = false;
}

void ResumeTypeAhead(Widget w) noexcept {
    auto *ta = static_cast<TypeAhead *>(Part(w).type_ahead);
    if (ta == nullptr || !ta->jumping)
        return;
    ta->jumping = false;
    ta->live = true;
    ta->pos = VokComboBoxGetSelectedPos(w);
}

void FreeTypeAhead(Widget w) noexcept {
    delete static_cast<TypeAhead *>(Part(w).type_ahead);
    Part(w).type_ahead = nullptr;
}

std::size_t ReadChar(const char *text, std::size_t length, Char *out) {
    if (length == 0)
        return 0;
    const auto byte = static_cast<unsigned char>(text[0]);
    *out = Char{byte, true};
    if (MB_CUR_MAX == 1)
        return 1;
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, text, length, &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2))
        return 1; // invalid, or cut off by the length: the byte itself
    *out = Char{static_cast<unsigned int>(wide), false};
    return used == 0 ? 1 : used; // a NUL byte is a character of one byte
}

Char FoldCase(Char c) {
    // Both sides of a comparison are folded: the Kelvin sign is neither the
    // lower nor the upper case of k, yet both of its cases are k's.
    if (c.byte) {
        const int upper = std::toupper(static_cast<int>(c.value));
        return Char{static_cast<unsigned char>(std::tolower(upper)), true};
    }
    const wint_t upper = std::towupper(static_cast<wint_t>(c.value));
    return Char{static_cast<unsigned int>(std::towlower(upper)), false};
}

} // namespace vok
