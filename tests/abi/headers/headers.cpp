// The checks of headers.c, compiled as C++: the headers' extern "C" guards,
// no C++ keywords as member names, and records C++ may treat as plain C data.
#include "headers.c"

#include <type_traits>

static_assert(std::is_standard_layout_v<VokComboBoxRec>);
static_assert(std::is_standard_layout_v<VokComboBoxClassRec>);
#ifdef VOK_HAVE_CANVUSP_H
static_assert(std::is_standard_layout_v<CanvusRec>);
static_assert(std::is_standard_layout_v<CanvusClassRec>);
#endif
static_assert(std::is_trivially_copyable_v<VokComboBoxSelectionCallbackStruct>);
static_assert(std::is_trivially_copyable_v<VokComboBoxSortingCallbackStruct>);
