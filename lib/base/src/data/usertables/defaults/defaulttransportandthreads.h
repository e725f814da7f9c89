#pragma once
// The default transportation costs (one per default packaging), metric screw
// threads and their tapping times.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultTransportationCostsTable();
rowapi::AnyTable defaultScrewThreadTable();
rowapi::AnyTable defaultTappingTimeParametersTable();

} // namespace kelo
