// Vok: the accessible resources, the names an assistive technology gives
// the widgets: accessibleName and accessibleDescription of the combo box
// and the Canvus, copies the widget owns, and accessibleLabel of the combo
// box, a label the application ties to it.
//
// The strings are copied at creation and whenever a set-values call gives
// new ones, before anything of that call can reach the application, so
// that the widget never holds, nor frees, a string of the caller's.  A tied
// label is watched: its destroy callback unties it, so that the combo box
// never keeps a widget that is gone, and the combo box takes the callback
// back when it goes first or is tied to another label.

#include "ComboBoxI.h"
#include "ObserverI.h"

#include <Xm/Label.h>
#include <Xm/LabelG.h>

#include <cstring>

namespace vok {
namespace {

String Copy(String text) { return text ? XtNewString(text) : nullptr; }

bool SameText(const char *a, const char *b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Replaces *text, the caller's string or the old copy itself, by a copy of
// it; true when its text changed.
bool Replace(String old_copy, String *text) {
    if (*text == old_copy)
        return false;
    String copy = Copy(*text);
    const bool changed = !SameText(copy, old_copy);
    XtFree(old_copy);
    *text = copy;
    return changed;
}

void LabelDestroyed(Widget label, XtPointer client_data, XtPointer) {
    Guard("LabelDestroyed", [&] {
        // A combo box being destroyed too still has its record, and takes
        // the callback back at its destroy unless the label is untied here.
        Widget w = ComboBoxRecord(client_data);
        if (w == nullptr || Part(w).accessible_label != label)
            return;
        Part(w).accessible_label = nullptr;
        Observe(w, VokObservedName);
    });
}

void Tie(Widget w, Widget label) {
    XtAddCallback(label, XtNdestroyCallback, LabelDestroyed, Handle(w));
}

void Untie(Widget w, Widget label) {
    XtRemoveCallback(label, XtNdestroyCallback, LabelDestroyed, Handle(w));
}

// NULL, or a label (widget or gadget) that is not being destroyed; anything
// else is refused with a warning.
bool Acceptable(Widget w, Widget label) {
    if (label == nullptr)
        return true;
    if (!XtIsSubclass(label, xmLabelWidgetClass) && !XtIsSubclass(label, xmLabelGadgetClass)) {
        WarnArgument(w, "accessibleLabel", "the widget is not an XmLabel or XmLabelGadget");
        return false;
    }
    if (label->core.being_destroyed) {
        WarnArgument(w, "accessibleLabel", "the label is being destroyed");
        return false;
    }
    return true;
}

} // namespace

void InitAccessibleStrings(String *name, String *description) {
    *name = Copy(*name);
    *description = Copy(*description);
}

bool SetAccessibleStrings(String old_name, String old_description, String *name,
                          String *description) {
    const bool renamed = Replace(old_name, name);
    return Replace(old_description, description) || renamed;
}

void FreeAccessibleStrings(String *name, String *description) {
    XtFree(*name);
    XtFree(*description);
    *name = *description = nullptr;
}

void InitAccessible(Widget w) {
    VokComboBoxPart &cb = Part(w);
    InitAccessibleStrings(&cb.accessible_name, &cb.accessible_description);
    if (!Acceptable(w, cb.accessible_label))
        cb.accessible_label = nullptr;
    if (cb.accessible_label != nullptr)
        Tie(w, cb.accessible_label);
}

bool SetAccessible(Widget current, Widget new_w) {
    const VokComboBoxPart &was = Part(current);
    VokComboBoxPart &cb = Part(new_w);
    bool renamed = SetAccessibleStrings(was.accessible_name, was.accessible_description,
                                        &cb.accessible_name, &cb.accessible_description);
    if (cb.accessible_label != was.accessible_label) {
        if (!Acceptable(new_w, cb.accessible_label)) {
            cb.accessible_label = was.accessible_label;
        } else {
            if (was.accessible_label != nullptr)
                Untie(new_w, was.accessible_label);
            if (cb.accessible_label != nullptr)
                Tie(new_w, cb.accessible_label);
            renamed = true;
        }
    }
    return renamed;
}

void DestroyAccessible(Widget w) {
    VokComboBoxPart &cb = Part(w);
    FreeAccessibleStrings(&cb.accessible_name, &cb.accessible_description);
    if (cb.accessible_label != nullptr)
        Untie(w, cb.accessible_label);
    cb.accessible_label = nullptr;
}

} // namespace vok
