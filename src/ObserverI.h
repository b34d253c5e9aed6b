// Vok: the widgets' reports to the observer (<Vok/Observer.h>), their
// accessible resources, and the loading of the accessibility bridge.
// Never installed.
//
// Every report site costs one test while no observer is installed.
#pragma once

#include <Vok/Observer.h>

#include <atomic>

namespace vok {

// Observer.cpp
// The installed observer procedure, null when none: the test of every site.
extern std::atomic<VokObserverProc> installed_observer;
inline bool Observed() noexcept {
    return installed_observer.load(std::memory_order_relaxed) != nullptr;
}
// Hands one observation to the observer.
void Tell(Widget w, VokObservedChange change, XEvent *event, int position, int count) noexcept;
inline void Observe(Widget w, VokObservedChange change, XEvent *event = nullptr,
                    int position = 0, int count = 0) noexcept {
    if (Observed())
        Tell(w, change, event, position, count);
}

// A combo box or a Canvus is made (its initialize method) and is gone (its
// destroy method, after its destruction was reported).
void ObservableMade(Widget w);
void ObservableGone(Widget w);
// Its destruction starts: reported once, from the first of the places that
// see it.
void ObserveDestroy(Widget w) noexcept;
// The window of a combo box or a Canvus was made: the first one of the
// process decides whether the accessibility bridge is loaded, then the
// realize is reported.
void ObserveRealize(Widget w);

// The combo box's reports (Observer.cpp).
namespace observed {
void Selection(Widget w, XEvent *event) noexcept;
void TextChanged(Widget w, XEvent *event) noexcept;
void TextVerified(Widget w, XtPointer call_data) noexcept;
void Motion(Widget w, XtPointer call_data) noexcept;
void Items(Widget w, VokObservedChange change, int position, int count) noexcept;
void Added(Widget w, int position, int added) noexcept;
void Forwarded(Widget w, ArgList args, Cardinal num_args, bool renamed) noexcept;
void Sensitivity(Widget current, Widget new_w) noexcept;
} // namespace observed

// The list's selection, when it differs from the one last reported.
inline void ObserveSelection(Widget w, XEvent *event = nullptr) noexcept {
    if (Observed())
        observed::Selection(w, event);
}
// The text field's value changed (its value-changed callback): the text,
// then its insertion point where it moved.
inline void ObserveTextChanged(Widget w, XEvent *event) noexcept {
    if (Observed())
        observed::TextChanged(w, event);
}
// A text change passed the modify verification: the insertion point's move
// that follows belongs to it, and is reported after the text.
inline void ObserveTextVerified(Widget w, XtPointer call_data) noexcept {
    if (Observed())
        observed::TextVerified(w, call_data);
}
// The text field's motion verification, after the application's: the new
// insertion point unless the move was refused.
inline void ObserveMotion(Widget w, XtPointer call_data) noexcept {
    if (Observed())
        observed::Motion(w, call_data);
}
// The combo box changed its list's items (change, 1-based position, count),
// then the selection they moved.
inline void ObserveItems(Widget w, VokObservedChange change, int position, int count) noexcept {
    if (Observed())
        observed::Items(w, change, position, count);
}
// added items were added at position as XmListAddItems takes it (0 or past
// the end: after the last).
inline void ObserveAdded(Widget w, int position, int added) noexcept {
    if (Observed())
        observed::Added(w, position, added);
}
// A set-values call forwarded its arguments: the name, when the label's
// string or (renamed) an accessible resource changed, and new items.
inline void ObserveForwarded(Widget w, ArgList args, Cardinal num_args, bool renamed) noexcept {
    if (Observed())
        observed::Forwarded(w, args, num_args, renamed);
}
// A set-values call changed XtIsSensitive.
inline void ObserveSensitivity(Widget current, Widget new_w) noexcept {
    if (Observed())
        observed::Sensitivity(current, new_w);
}
// The combo box's text field's destroy callback: the combo box's
// destruction starts with it.
void EditDestroyCallback(Widget text, XtPointer client_data, XtPointer call_data);

// Accessible.cpp
// The accessible resources of a combo box: the copies made and the label
// tied at creation; at set-values, the new ones taken before anything else
// can call out (true when one changed); freed and untied at destroy.
void InitAccessible(Widget w);
bool SetAccessible(Widget current, Widget new_w);
void DestroyAccessible(Widget w);
// The same strings of a Canvus (name and description).
void InitAccessibleStrings(String *name, String *description);
// True when either text changed; the old copies are freed.
bool SetAccessibleStrings(String old_name, String old_description, String *name,
                          String *description);
void FreeAccessibleStrings(String *name, String *description);

// BridgeLoader.cpp
// Decides once per process whether to load libVokA11y, and initializes it
// once per application context.
void LoadBridge(Widget w);

} // namespace vok
