#pragma once
// The default sheet formats (one 3000 x 1500 format per material and thickness)
// and their prices.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultSheetTable();

} // namespace kelo
