// Vok combo box: the set-values method, the get-values hook and the colours
// shared with the children.
//
// Forwarding of the children's resources is not built yet: set-values
// changes nothing beyond what Xt stores in the combo box itself, and the
// children keep their own colours.

#include "ComboBoxI.h"

namespace vok {

Boolean SetValues(Widget, Widget, Widget, ArgList, Cardinal *) { return False; }

void GetValuesAlmost(Widget, ArgList, Cardinal *) {}

void UpdateColors(VokComboBoxWidget, int) {}

} // namespace vok
