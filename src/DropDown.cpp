// Vok combo box: popping the drop-down list up and down, keeping it placed
// below the text field, and hiding it when the focus goes elsewhere.
//
// Until the drop-down behaviour lands these handlers are registered (so
// that creation wires every child as it will stay) but do nothing: the list
// stays hidden.

#include "ComboBoxI.h"

namespace vok {

void ShowHideDropDownList(Widget, XEvent *, Boolean) {}

void DoDropDownLayout(Widget) {}

void ShellCallback(Widget, XtPointer, XEvent *, Boolean *) {}

void OverrideShellCallback(Widget, XtPointer, XEvent *, Boolean *) {}

void ArrowCrossingCallback(Widget, XtPointer, XEvent *, Boolean *) {}

void ArrowCallback(Widget, XtPointer, XtPointer) {}

void EditFocusCallback(Widget, XtPointer, XtPointer) {}

} // namespace vok
