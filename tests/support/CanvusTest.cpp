/*
 * Creates test widgets from a resource table by delegating to voktest::CreateWidget.
 */
#include "CanvusTest.h"

namespace canvustest {

Widget Create(Widget parent, const Resources &resources, const char *name, WidgetClass cls) {
    return voktest::CreateWidget(cls, parent, name, resources);
}

} // namespace canvustest
