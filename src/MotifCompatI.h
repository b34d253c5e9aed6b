// Vok combo box: programs written for Motif's own combo box.  Never
// installed.
//
// MotifCompat.cpp translates the resources that only Motif's combo box has
// (comboBoxType, positionMode, selectedPosition, selectedItem, textField,
// list, renderTable, matchBehavior, arrowSize, arrowSpacing,
// highlightThickness) into the combo box's own, and switches on Motif's
// behaviour for boxes created with comboBoxType or positionMode (in the
// creation arguments or a resource file): such a box was written for
// Motif's combo box.  It also holds the five XmComboBox functions.
#pragma once

#include "ComboBoxI.h"

namespace vok {

// Creation, before the children are made: reads Motif's resources from the
// resource files and the creation arguments, and sets the type.
void MotifInitialize(Widget w, ArgList args, Cardinal num_args);
// The end of every set-values call (creation's too): Motif's resources
// among the arguments; at creation the selection read by MotifInitialize.
void MotifSetValues(Widget w, ArgList args, Cardinal num_args);
// The get-values hook: writes Motif's resources to the callers' addresses.
void MotifGetValues(Widget w, ArgList args, Cardinal num_args);

// The behaviour switches.  Each leaves a box not written for Motif's combo
// box exactly as it is.
// The selection callback's record as Motif's box gives it: XmCR_SELECT and
// the position in the box's position mode.
void MotifSelectionRecord(Widget w, VokComboBoxSelectionCallbackStruct &record);
// Return in an editable box written for Motif's: reports the typed text (and
// the position of the item that has it, or 0) to the selection callback.
// True when it did, and the combo box's own commit must not run.
bool MotifActivate(Widget w, XEvent *event);
// Whether a read-only box jumps to the item of a typed first letter
// (matchBehavior XmQUICK_NAVIGATE).
bool MotifQuickNavigate(Widget w);
// Whether the combo box may take the keyboard focus back after a choice in
// its list: not when it was written for Motif's box and the application's
// callback moved the focus from focus_before to a widget outside it.
bool MotifMayRefocus(Widget w, Widget focus_before);

} // namespace vok
