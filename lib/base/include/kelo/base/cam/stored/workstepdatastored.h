#pragma once
// The stored form of per-type work-step data: the alternative index, then the
// content at its current class version. Older sheet, sheet-bending and
// packaging contents are read; what they held beyond the current members is
// dropped.

#include <kelo/base/cam/workstepdata.h>

namespace cereal {
class PortableBinaryOutputArchive;
class PortableBinaryInputArchive;
} // namespace cereal

namespace kelo::cam {

void saveWorkStepData(cereal::PortableBinaryOutputArchive& archive, const WorkStepData& data);
// Index errors and short data fail with the archive library's exception.
void loadWorkStepData(cereal::PortableBinaryInputArchive& archive, WorkStepData& data);

} // namespace kelo::cam
