// Vok: the one observer of every Vok widget (VokSetObserver), and the combo
// box's reports that compare with what the observer was told last.
//
// The observer and its client data are one process-wide pair, written and
// read under the process lock; the report sites test an atomic copy of the
// procedure alone, so that they cost one load while no observer is
// installed.  Every combo box and Canvus has a record here from its
// creation to its destroy method, so that a new observer can be told at
// once of those already realized, and a destruction is reported once.  The
// list's first selected position and the text field's insertion point are
// reported where they change: the combo box's record keeps the ones it
// reported last, brought up to date when an observer is installed and when
// the combo box is realized, since nothing keeps them while no observer
// listens.  The records are read and written under the process lock.

#include "ComboBoxI.h"
#include "ObserverI.h"

#include <Xm/TextF.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>

namespace vok {

std::atomic<VokObserverProc> installed_observer{nullptr};

namespace {

VokObserverProc observer_proc = nullptr; // under the process lock
XtPointer observer_data = nullptr;       // under the process lock
std::atomic<unsigned> installs{0};       // observers installed so far

// What is known of a combo box or a Canvus made and not yet gone.
struct Record {
    std::uint64_t number;      // in the order of creation
    bool destroyed = false;    // its destruction was reported
    // The combo box's, as last reported:
    int selection = 0;         // the first selected position
    XmTextPosition caret = 0;  // the insertion point
    bool text_pending = false; // a verified text change awaits its value change
};

std::unordered_map<Widget, Record> &Records() {
    static auto *records = new std::unordered_map<Widget, Record>;
    return *records;
}
std::uint64_t made = 0; // under the process lock

// Runs change on the widget's record under the lock; false without one.
template <typename Change>
bool WithRecord(Widget w, Change &&change) {
    ProcessLock process;
    auto found = Records().find(w);
    const bool has = found != Records().end();
    if (has)
        change(found->second);
    return has;
}

// A widget without a window has nothing on the screen to report about, and
// one being destroyed reports its destruction and nothing else.
bool Reportable(Widget w, VokObservedChange change) {
    if (change == VokObservedDestroy)
        return true;
    if (w->core.being_destroyed)
        return false;
    return change == VokObservedRealize || XtIsRealized(w);
}

// What the combo box reports against: the state it has now.
void Prime(Widget w) {
    const VokComboBoxPart &cb = Part(w);
    const int selection = FirstSelectedPos(cb.list_ctrl);
    const XmTextPosition caret = XmTextFieldGetInsertionPosition(cb.edit_ctrl);
    WithRecord(w, [&](Record &r) {
        r.selection = selection;
        r.caret = caret;
        r.text_pending = false;
    });
}

void Caret(Widget w, XEvent *event, XmTextPosition position) noexcept {
    bool moved = false;
    WithRecord(w, [&](Record &r) {
        moved = r.caret != position;
        r.caret = position;
    });
    if (moved)
        Tell(w, VokObservedCaret, event, static_cast<int>(position), 0);
}

} // namespace

void Tell(Widget w, VokObservedChange change, XEvent *event, int position, int count) noexcept {
    if (!Reportable(w, change))
        return;
    VokObserverProc proc = nullptr;
    XtPointer data = nullptr;
    {
        ProcessLock process;
        proc = observer_proc;
        data = observer_data;
    }
    if (proc == nullptr)
        return;
    const VokObservation observation{change, w, event, position, count};
    proc(&observation, data);
}

void ObservableMade(Widget w) {
    ProcessLock process;
    // A widget's address may come again only after the widget before it
    // left its record.
    Records().emplace(w, Record{++made});
}

void ObservableGone(Widget w) {
    ProcessLock process;
    Records().erase(w);
}

void ObserveDestroy(Widget w) noexcept {
    bool first = false;
    WithRecord(w, [&](Record &r) {
        first = !r.destroyed;
        r.destroyed = true;
    });
    if (first)
        Observe(w, VokObservedDestroy);
}

void ObserveRealize(Widget w) {
    const unsigned before = installs.load();
    LoadBridge(w);
    // An observer the bridge installed heard of this widget with the others.
    if (!Observed() || installs.load() != before)
        return;
    if (XtIsSubclass(w, vokComboBoxWidgetClass))
        Prime(w);
    Tell(w, VokObservedRealize, nullptr, 0, 0);
}

namespace observed {

void Selection(Widget w, XEvent *event) noexcept {
    const int pos = FirstSelectedPos(Part(w).list_ctrl);
    bool changed = false;
    WithRecord(w, [&](Record &r) {
        changed = r.selection != pos;
        r.selection = pos;
    });
    if (changed)
        Tell(w, VokObservedSelection, event, pos, 0);
}

void TextChanged(Widget w, XEvent *event) noexcept {
    WithRecord(w, [](Record &r) { r.text_pending = false; });
    Tell(w, VokObservedText, event, 0, 0);
    Caret(w, event, XmTextFieldGetInsertionPosition(Part(w).edit_ctrl));
}

void TextVerified(Widget w, XtPointer call_data) noexcept {
    const auto *verify = static_cast<const XmTextVerifyCallbackStruct *>(call_data);
    if (verify == nullptr || verify->doit)
        WithRecord(w, [](Record &r) { r.text_pending = true; });
}

void Motion(Widget w, XtPointer call_data) noexcept {
    const auto *verify = static_cast<const XmTextVerifyCallbackStruct *>(call_data);
    if (verify == nullptr || !verify->doit)
        return;
    // The move of a text change comes before its value change: it is
    // reported with the text.
    bool pending = false;
    WithRecord(w, [&](Record &r) {
        pending = r.text_pending;
        r.text_pending = false;
    });
    if (!pending)
        Caret(w, verify->event, verify->newInsert);
}

void Items(Widget w, VokObservedChange change, int position, int count) noexcept {
    // Position 0 with no count: any item may have changed.
    const bool any = change == VokObservedItemsChanged && position == 0 && count == 0;
    if (change == VokObservedItemsChanged && !any) {
        // The list replaces nothing before its first item or past its last.
        const int left = position >= 1 ? ItemCount(Part(w).list_ctrl) - position + 1 : 0;
        if (count > left)
            count = left;
    }
    if (count > 0 || any)
        Tell(w, change, nullptr, position, count);
    Selection(w, nullptr);
}

void Added(Widget w, int position, int added) noexcept {
    const int before = ItemCount(Part(w).list_ctrl) - added;
    Items(w, VokObservedItemsAdded, position <= 0 || position > before ? before + 1 : position,
          added);
}

void Forwarded(Widget w, ArgList args, Cardinal num_args, bool renamed) noexcept {
    bool label = renamed, items = false, count = false;
    for (Cardinal i = 0; i < num_args; ++i) {
        if (args[i].name == nullptr)
            continue;
        label = label || std::strcmp(args[i].name, XmNlabelString) == 0;
        items = items || std::strcmp(args[i].name, XmNitems) == 0;
        count = count || std::strcmp(args[i].name, XmNitemCount) == 0;
    }
    if (label)
        Tell(w, VokObservedName, nullptr, 0, 0);
    // The list takes items together with their count only.
    if (items && count)
        Items(w, VokObservedItemsChanged, 0, 0);
}

void Sensitivity(Widget current, Widget new_w) noexcept {
    const bool was = current->core.sensitive && current->core.ancestor_sensitive;
    const bool is = new_w->core.sensitive && new_w->core.ancestor_sensitive;
    if (was != is)
        Tell(new_w, VokObservedSensitivity, nullptr, 0, 0);
}

} // namespace observed

// The text field is the combo box's first child, and Xt destroys children
// before their parent, the destroy callbacks of the whole tree before any
// destroy method: the combo box's destruction is reported here, before
// anything of it goes.  A text field destroyed on its own tells nothing.
void EditDestroyCallback(Widget text, XtPointer, XtPointer) {
    Guard("EditDestroyCallback", [&] {
        Widget w = XtParent(text);
        if (w != nullptr && w->core.being_destroyed && XtIsSubclass(w, vokComboBoxWidgetClass) &&
            Part(w).edit_ctrl == text)
            ObserveDestroy(w);
    });
}

} // namespace vok

extern "C" {

void VokSetObserver(VokObserverProc observer, XtPointer client_data) {
    // Gathering the realized widgets allocates: nothing may throw into C.
    vok::Guard("VokSetObserver", [&] {
        std::map<std::uint64_t, Widget> realized; // in the order they were made
        {
            vok::ProcessLock process;
            const bool same = observer == vok::observer_proc && client_data == vok::observer_data;
            vok::observer_proc = observer;
            vok::observer_data = client_data;
            vok::installed_observer.store(observer, std::memory_order_relaxed);
            if (!same && observer != nullptr) {
                ++vok::installs;
                for (const auto &[w, record] : vok::Records())
                    if (XtIsRealized(w) && !w->core.being_destroyed)
                        realized.emplace(record.number, w);
            }
        }
        // The new observer hears of the widgets on the screen, in the order
        // they were made, each against the state it has now.
        for (const auto &[number, w] : realized) {
            if (XtIsSubclass(w, vokComboBoxWidgetClass))
                vok::Prime(w);
            vok::Tell(w, VokObservedRealize, nullptr, 0, 0);
        }
    });
}

} // extern "C"
