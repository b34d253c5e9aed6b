// Vok combo box: the children's resources written for the combo box in the
// resource database, fetched at creation.
//
// Not built yet: nothing is fetched, so no label pixmap is ever converted.

#include "ComboBoxI.h"

namespace vok {

void InitMirrorResources(VokComboBoxWidget) {}

Pixmap BitmapToPixmap(VokComboBoxWidget, String, GC) { return None; }

} // namespace vok
