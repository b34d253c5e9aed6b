// libVokA11y: what libVok's widgets report (Vok/Observer.h), and the focus
// of the top-level shells, as AT-SPI events.  Each goes out only when some
// listener of the registry wants it, and leaves at once.

#include "Bridge.h"

#include <Vok/ComboBox.h>
#include <Vok/Observer.h>

#include <X11/Xlib.h>
#include <Xm/List.h>

#include <algorithm>


namespace vok::a11y {

namespace {

// The D-Bus interface names that Emit puts on each signal. Listening is asked with the last part
// alone ("Object", "Window", "Focus"), so a new kind of event needs both: the short class for the
// test and the full name for sending.
constexpr const char *kObject = "org.a11y.atspi.Event.Object";
constexpr const char *kWindow = "org.a11y.atspi.Event.Window";
constexpr const char *kFocus = "org.a11y.atspi.Event.Focus";

// children-changed events for one edit of the items at most: a program
// that fills a list of a hundred thousand items in one call tells the
// client that the list changed, not each item.
constexpr int kMaxItemEvents = 64;

// Whether Observe is installed, so that a repeated StartObserving or StopObserving does nothing.
bool observing = false;

// The common way out for object events: a null object, or an event that no client listens for,
// ends here before anything is sent. The arguments are worked out before this test, so ItemsAdded,
// whose Ref looks up every new item, asks Listening itself first.
void ObjectEvent(Node *o, const char *member, const char *detail, int d1, int d2,
                 const Any &any = {}) {
    if (!o || !Listening("Object", member, detail))
        return;
    Emit(o->path.c_str(), kObject, member, detail, d1, d2, any);
}

Any Ref(Node *o) {
    Any any;
    any.kind = Any::Ref;
    any.s = PathOf(o);
    return any;
}

Any Text(std::string s) {
    Any any;
    any.kind = Any::String;
    any.s = std::move(s);
    return any;
}

// True for a byte of the form 10xxxxxx, such as the A9 in "é" (C3 A9). A string cut in front of
// such a byte would split a character.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text field's value changed: what went and what came, between the
// longest common beginning and end, found on the UTF-8 bytes at character
// boundaries (no text decoded: this runs at every keystroke), told in
// characters.
void TextChanged(ComboState *state) {
    std::string now = ComboText(state->combo->widget);
    if (now == state->text)
        return;
    // The comparison is skipped when nobody listens, but state->text is replaced at the end either
    // way, so that the next change is measured from the value last seen.
    if (Listening("Object", "TextChanged", "insert") ||
        Listening("Object", "TextChanged", "delete")) {
        std::string_view before = state->text, after = now;
        std::size_t prefix = 0;
        // From "abc" to "abXc" the prefix stops at 2 and the suffix below at 1: nothing was
        // removed and "X" was inserted at offset 2.
        while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
            ++prefix;
        // Steps back when the first difference lies inside a character: "é" to "è" is C3 A9 to C3
        // A8, so the prefix of 1 falls to 0 and the whole letter is reported.
        while (prefix > 0 && ((prefix < before.size() && Continuation(before[prefix])) ||
                              (prefix < after.size() && Continuation(after[prefix]))))
            --prefix;
        std::size_t suffix = 0;
        // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix takes both old
        // bytes, which leaves none for the suffix, and one "a" is inserted at 2. Without this
        // bound the lengths given to substr below would wrap below zero.
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        while (suffix > 0 && Continuation(before[before.size() - suffix]))
            --suffix;
        std::string_view removed = before.substr(prefix, before.size() - prefix - suffix);
        std::string_view added = after.substr(prefix, after.size() - prefix - suffix);
        const int offset = int(CharCount(before.substr(0, prefix)));
        // A replacement is told as a deletion and then an insertion at the same offset: "cat" to
        // "cut" deletes "a" at 1 and then inserts "u" at 1. The insertion's offset holds for the
        // text after the deletion, so the order matters.
        if (!removed.empty())
            ObjectEvent(state->combo, "TextChanged", "delete", offset, int(CharCount(removed)),
                        Text(std::string(removed)));
        if (!added.empty())
            ObjectEvent(state->combo, "TextChanged", "insert", offset, int(CharCount(added)),
                        Text(std::string(added)));
    }
    state->text = std::move(now);
}

// position counts from 1, with 0 for no selection, while state->items and ItemAt count from 0;
// hence the "- 1" at each step between them.
void SelectionChanged(ComboState *state, int position) {
    int before = state->selected;
    state->selected = position;
    ObjectEvent(state->combo, "SelectionChanged", "", 0, 0);
    ObjectEvent(state->list, "SelectionChanged", "", 0, 0);
    // The old item is taken from the map and not through ItemAt: one that has no object gets no
    // event. Selecting the same position again does not report it as deselected.
    if (before > 0 && before != position)
        if (auto it = state->items.find(before - 1); it != state->items.end())
            ObjectEvent(it->second, "StateChanged", "selected", 0, 0);
    if (position > 0) {
        Node *item = ItemAt(state->list, position - 1);
        if (item) {
            ObjectEvent(item, "StateChanged", "selected", 1, 0);
            // The keyboard moves through the list only while it shows (a
            // static list, or the drop-down list up); with the list down
            // the box's own selection-changed names the new item, and a
            // screen reader would otherwise step into the hidden list.
            if (ListShown(state->combo->widget)) {
                ObjectEvent(state->list, "ActiveDescendantChanged", "", 0, 0, Ref(item));
                ObjectEvent(state->combo, "ActiveDescendantChanged", "", 0, 0, Ref(item));
            }
        }
    }
}

// position counts from 0 here. The known items are shifted first, so that ItemAt then finds the
// new items at their places and not the old ones that stood there. The shift is made whatever the
// count, and whether or not anyone listens.
void ItemsAdded(ComboState *state, int position, int count) {
    ShiftItems(state, position, count);
    if (count <= kMaxItemEvents && Listening("Object", "ChildrenChanged", "add")) {
        for (int i = 0; i < count; ++i)
            ObjectEvent(state->list, "ChildrenChanged", "add", position + i, 0,
                        Ref(ItemAt(state->list, position + i)));
    }
}

void ItemsDeleted(ComboState *state, int position, int count) {
    std::vector<Node *> gone;
    if (count <= kMaxItemEvents && Listening("Object", "ChildrenChanged", "remove")) {
        for (int i = 0; i < count; ++i) {
            auto it = state->items.find(position + i);
            gone.push_back(it == state->items.end() ? nullptr : it->second);
        }
        // The paths are still those of the items: say so before they go.
        for (int i = count - 1; i >= 0; --i)
            ObjectEvent(state->list, "ChildrenChanged", "remove", position + i, 0,
                        Ref(gone[std::size_t(i)]));
    }
    ShiftItems(state, position, -count);
}

// The map is cut to the new item count before the loop, so that names are read for items that are
// still in the list. The selected position is read again from the widget, because the new items
// may have moved it.
void ItemsChanged(ComboState *state) {
    int count = ItemCount(state->list);
    ForgetItems(state, count);
    if (Listening("Object", "PropertyChange", "accessible-name"))
        for (auto &[position, item] : state->items)
            ObjectEvent(item, "PropertyChange", "accessible-name", 0, 0, Text(Name(item)));
    state->selected = VokComboBoxGetSelectedPos(state->combo->widget);
}

// With a state, the cached name and description decide whether anything goes out, and they are
// updated even if nobody listens. Without one there is nothing to compare with, so both events are
// offered each time.
void NameChanged(Node *o, ComboState *state) {
    std::string name = Name(o), description = Description(o);
    if (!state || name != state->name)
        ObjectEvent(o, "PropertyChange", "accessible-name", 0, 0, Text(name));
    if (!state || description != state->description)
        ObjectEvent(o, "PropertyChange", "accessible-description", 0, 0, Text(description));
    if (state) {
        state->name = std::move(name);
        state->description = std::move(description);
    }
}

// Tells the frame's listeners of a widget that has just got its window. The frame is looked up
// before the widget, and an index below 0, for a widget not among the frame's children, sends
// nothing.
void Realized(Widget w) {
    Follow(XtDisplay(w));
    Widget shell = ShellOf(w);
    Node *frame = shell ? ForWidget(shell) : nullptr;
    Node *o = ForWidget(w);
    if (!frame || !o || !Listening("Object", "ChildrenChanged", "add"))
        return;
    int index = IndexInParent(o);
    if (index >= 0)
        ObjectEvent(frame, "ChildrenChanged", "add", index, 0, Ref(o));
}

// The one entry for the widgets' reports. Destroy and realize are dealt with before the general
// lookup: a widget being destroyed must not be given an object by ForWidget. The other changes go
// through the switch, and Flush sends what was gathered. Guard stands between C++ exceptions and
// the toolkit that calls this.
void Observe(const VokObservation *observation, XtPointer) {
    Guard("observer", 0, [&] {
        if (!Bus() || !observation || !observation->widget)
            return 0;
        Widget w = observation->widget;
        if (observation->change == VokObservedDestroy) {
            Forget(w);
            Flush();
            return 0;
        }
        if (observation->change == VokObservedRealize) {
            Realized(w);
            Flush();
            return 0;
        }
        Node *o = ForWidget(w);
        if (!o)
            return 0;
        ComboState *state = Combo(o);
        switch (observation->change) {
        case VokObservedFocusIn:
        case VokObservedFocusOut: {
            bool in = observation->change == VokObservedFocusIn;
            if (state)
                state->focused = in;
            ObjectEvent(o, "StateChanged", "focused", in ? 1 : 0, 0);
            if (in && Listening("Focus", "Focus", ""))
                Emit(o->path.c_str(), kFocus, "Focus", "", 0, 0, Any{});
            break;
        }
        case VokObservedText:
            if (state)
                TextChanged(state);
            break;
        case VokObservedCaret:
            ObjectEvent(o, "TextCaretMoved", "", observation->position, 0);
            break;
        case VokObservedSelection:
            if (state)
                SelectionChanged(state, observation->position);
            break;
        case VokObservedListShown:
        case VokObservedListHidden: {
            bool shown = observation->change == VokObservedListShown;
            if (state)
                state->expanded = shown;
            ObjectEvent(o, "StateChanged", "expanded", shown ? 1 : 0, 0);
            if (state) {
                ObjectEvent(state->list, "StateChanged", "showing", shown ? 1 : 0, 0);
                ObjectEvent(state->list, "StateChanged", "visible", shown ? 1 : 0, 0);
            }
            break;
        }
        // Reported positions count from 1; ItemsAdded and ItemsDeleted take them from 0.
        case VokObservedItemsAdded:
            if (state)
                ItemsAdded(state, observation->position - 1, observation->count);
            break;
        case VokObservedItemsDeleted:
            if (state)
                ItemsDeleted(state, observation->position - 1, observation->count);
            break;
        case VokObservedItemsChanged:
            if (state)
                ItemsChanged(state);
            break;
        case VokObservedName:
            NameChanged(o, state);
            break;
        case VokObservedSensitivity: {
            int sensitive = XtIsSensitive(w) ? 1 : 0;
            ObjectEvent(o, "StateChanged", "sensitive", sensitive, 0);
            ObjectEvent(o, "StateChanged", "enabled", sensitive, 0);
            break;
        }
        default:
            break;
        }
        Flush();
        return 0;
    });
}

// The frames' "active": the shell holding the X focus.  The handler runs
// before the toolkit's own, so that the window is active before the widget
// inside it reports the focus.
struct Active {
    // One entry for each display, as each has its own X focus. The frame is kept by id, not by
    // pointer, so a frame destroyed in the meantime is simply not found by ById; 0 stands for
    // none.
    Display *display;
    std::uint64_t frame;
};
std::vector<Active> active;

void Activate(Display *dpy, Node *frame) {
    auto it = std::find_if(active.begin(), active.end(),
                           [&](const Active &a) { return a.display == dpy; });
    std::uint64_t before = it == active.end() ? 0 : it->frame;
    std::uint64_t now = frame ? frame->id : 0;
    if (before == now)
        return;
    if (it == active.end())
        active.push_back(Active{dpy, now});
    else
        it->frame = now;
    // The new state is already stored at this point. The old frame is told inactive before the new
    // one is told active, so that a client does not see two active windows on one display.
    if (Node *old = before ? ById(before) : nullptr) {
        ObjectEvent(old, "StateChanged", "active", 0, 0);
        if (Listening("Window", "Deactivate", ""))
            Emit(old->path.c_str(), kWindow, "Deactivate", "", 0, 0, Text(Name(old)));
    }
    if (frame) {
        if (Listening("Window", "Activate", ""))
            Emit(frame->path.c_str(), kWindow, "Activate", "", 0, 0, Text(Name(frame)));
        ObjectEvent(frame, "StateChanged", "active", 1, 0);
    }
    Flush();
}

void ShellFocus(Widget shell, XtPointer, XEvent *event, Boolean *) {
    Guard("shell focus", 0, [&] {
        if (!Bus() || (event->type != FocusIn && event->type != FocusOut))
            return 0;
        // With NotifyInferior the focus moves between the shell and a window inside it, so the
        // shell stays active; NotifyPointer comes from where the pointer is, not from a focus
        // given to the shell.
        if (event->xfocus.detail == NotifyPointer || event->xfocus.detail == NotifyInferior)
            return 0;
        Node *frame = ForWidget(shell);
        if (event->type == FocusIn)
            Activate(XtDisplay(shell), frame);
        else if (!HasFocus(shell))
            Activate(XtDisplay(shell), nullptr);
        return 0;
    });
}

} // namespace

void StartObserving() {
    if (observing)
        return;
    observing = true;
    VokSetObserver(Observe, nullptr);
}

void StopObserving() {
    if (!observing)
        return;
    observing = false;
    VokSetObserver(nullptr, nullptr);
}

// Drops the entry without any event, so that a later Display at the same address does not start
// with the old frame's id.
void ForgetDisplayFocus(Display *dpy) {
    std::erase_if(active, [&](const Active &a) { return a.display == dpy; });
}

void LabelChanged(Widget label) {
    if (!IsLabel(label) || !AnyListener())
        return;
    // The combo boxes it names, and its own object.
    for (ComboState *state : ComboStates())
        if (AccessibleLabel(state->combo->widget) == label)
            NameChanged(state->combo, state);
    // Existing and not ForWidget: a label that has no object yet has no cached name to compare,
    // and none is made for it here.
    if (Node *o = Existing(label)) {
        std::string name = Name(o);
        if (name != o->name)
            ObjectEvent(o, "PropertyChange", "accessible-name", 0, 0, Text(name));
        o->name = std::move(name);
    }
    Flush();
}

// Puts the event out without flushing; the Destroy branch of Observe, for one, calls Flush after
// Forget. The application object is left out.
void Defunct(Node *o) {
    if (!o || o->kind == Kind::Application)
        return;
    ObjectEvent(o, "StateChanged", "defunct", 1, 0);
}

void FrameCreated(Node *frame) {
    XtInsertEventHandler(frame->widget, FocusChangeMask, False, ShellFocus, nullptr, XtListHead);
    // A shell that already holds the focus gets no further FocusIn, so its frame is made active at
    // once.
    if (HasFocus(frame->widget))
        Activate(XtDisplay(frame->widget), frame);
    if (Listening("Object", "ChildrenChanged", "add")) {
        std::vector<Node *> frames = Frames();
        auto it = std::find(frames.begin(), frames.end(), frame);
        if (it != frames.end())
            ObjectEvent(Application(), "ChildrenChanged", "add", int(it - frames.begin()), 0,
                        Ref(frame));
    }
}

} // namespace vok::a11y
