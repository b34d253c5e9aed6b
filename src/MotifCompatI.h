// Vok combo box: programs written for Motif's own combo box.  Never
// installed.
//
// MotifCompat.cpp translates the resources that only Motif's combo box has
// (comboBoxType, positionMode, selectedPosition, selectedItem, textField,
// list, renderTable, matchBehavior, arrowSize, arrowSpacing,
// highlightThickness) into the combo box's own, and switches on Motif's
// behaviour and widths for boxes created with comboBoxType or positionMode
// (in the creation arguments or a resource file): such a box was written for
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
// The event of a selection report of browsing (the arrow keys, first
// letters): none on a box written for Motif's, whose programs tell browsing
// from a choice by it; the event itself on any other.
XEvent *MotifBrowseEvent(Widget w, XEvent *event);
// Return in the text field of a box written for Motif's: takes the list up,
// selects the item of the text shown (none for another text) and reports
// it, or the text with position 0, to the selection callback.  True when it
// did, and the combo box's own commit must not run.
bool MotifActivate(Widget w, XEvent *event);
// A change of the text field's value; own when the combo box made it.  On a
// box written for Motif's every change counts as one not yet reported (the
// next report, XmComboBoxSelectItem, SetItem and DeletePos forget it), and
// typing leaves the list's selection alone until Return.  Whether the
// value-changed match may select the item of the new text.
bool MotifTextChange(Widget w, bool own);
// Whether a change of a read-only box's text field that the combo box did
// not make passes: on a box written for Motif's, one without an event is
// the program's own (XmTextFieldSetString on its XmNtextField) and is shown.
bool MotifProgramText(Widget w, const XmTextVerifyCallbackStruct *record);
// Whether a read-only box jumps to the item of a typed first letter
// (matchBehavior XmQUICK_NAVIGATE); on a box written for Motif's only while
// its list is shown.
bool MotifQuickNavigate(Widget w);
// Motif's preferred width of a box given the text field's preferred size:
// the wider of Motif's text field and Motif's list, its frame (margin,
// highlight and shadow on each side), and beside a drop-down list the
// arrow's spacing and Motif's arrow (three quarters of its text field's
// height).
int MotifPreferredWidth(Widget w, const XtWidgetGeometry &text);
// Where the drop-down list goes in Motif's layout: x from the box's left
// edge and the shell's width inside its border, spanning the box inside its
// highlight and at least as wide as the list wants.  False when the box is
// laid out as Vok's (not written for Motif's box, or given a
// dropDownOffset).
bool MotifDropDownSpan(Widget w, int *x, int *width);
// Whether the combo box may take the keyboard focus back after a choice in
// its list: not when it was written for Motif's box and the application's
// callback moved the focus from focus_before to a widget outside it.
bool MotifMayRefocus(Widget w, Widget focus_before);

} // namespace vok
