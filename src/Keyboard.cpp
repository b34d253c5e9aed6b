// Vok combo box: the "ComboBox-Manager" action bound by the text field's and
// the list's translations, and the text field's callbacks that reach the
// application through the combo box.
//
// Registered at creation; the key actions and the forwarding to the
// application's callbacks are not built yet, so they do nothing.

#include "ComboBoxI.h"

namespace vok {

void CBoxManager(Widget, XEvent *, String *, Cardinal *) {}

void EditVerifyCallback(Widget, XtPointer, XtPointer) {}

void EditChangedCallback(Widget, XtPointer, XtPointer) {}

void MotionVerifyCallback(Widget, XtPointer, XtPointer) {}

void HelpCallback(Widget, XtPointer, XtPointer) {}

void ActivateCallback(Widget, XtPointer, XtPointer) {}

} // namespace vok
