/* Calls a widget class's focus change procedure the way Motif's traversal
 * does, through the class's base class extension.  Written in C, where any
 * int converts to the enumeration: the tests pass values outside its four
 * members too. */
#include <Xm/BaseClassP.h>

int CanvusTestFocusChange(Widget w, int change);

int CanvusTestFocusChange(Widget w, int change) {
    XmBaseClassExt *ext = _XmGetBaseClassExtPtr(XtClass(w), XmQmotif);
    if (ext == NULL || *ext == NULL || (*ext)->focusChange == NULL)
        return 0;
    (*ext)->focusChange(w, (XmFocusChange) change);
    return 1;
}
