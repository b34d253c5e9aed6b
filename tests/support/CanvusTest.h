// Helpers shared by the Canvus test programs.
#pragma once

#include "VokTest.h"

#include <Vok/Canvus.h>

namespace canvustest {

using voktest::Resources;

// A managed Canvus in parent from a resource table, or a widget of one of
// its subclasses.
inline Widget Create(Widget parent, const Resources &resources = {}, const char *name = "canvus",
                     WidgetClass cls = canvusWidgetClass) {
    return voktest::CreateWidget(cls, parent, name, resources);
}

} // namespace canvustest
