// Vok combo box: list selections into the text field and out to the
// application's selection, unselection and default-action callbacks.
//
// Registered at creation; the transfer itself is not built yet, so a list
// selection leaves the text field as it is.

#include "ComboBoxI.h"

namespace vok {

void ListSelectionCallback(Widget, XtPointer, XtPointer) {}

void ListDefaultActionCallback(Widget, XtPointer, XtPointer) {}

void Button1UpInList(Widget, XtPointer, XEvent *, Boolean *) {}

} // namespace vok
