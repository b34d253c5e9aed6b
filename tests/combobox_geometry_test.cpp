#include "VokTest.h"
#include <Vok/ComboBox.h>
TEST(Placeholder, Builds) {}
