#pragma once
// The default tube materials, their densities, the tube specifications and the
// tube cutting processes (one per material and cutting gas).

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultTubeMaterialTable();
rowapi::AnyTable defaultTubeMaterialDensityTable();
rowapi::AnyTable defaultTubeSpecificationTable();
rowapi::AnyTable defaultTubeCuttingProcessTable();

} // namespace kelo
