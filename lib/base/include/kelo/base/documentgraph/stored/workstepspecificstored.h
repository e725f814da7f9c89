#pragma once
// The stored form of work-step-specific data in project-file archives: the
// current record, and the older one that node contents of versions 4 to 7 hold.

#include <kelo/base/documentgraph/workstepspecificdata.h>

namespace cereal {
class PortableBinaryOutputArchive;
class PortableBinaryInputArchive;
} // namespace cereal

namespace kelo {

void saveWorkStepSpecificData(cereal::PortableBinaryOutputArchive& archive, const WorkStepSpecificData& data);
// Index errors and short data fail with the archive library's exception.
void loadWorkStepSpecificData(cereal::PortableBinaryInputArchive& archive, WorkStepSpecificData& data);
LegacyWorkStepSpecificData loadLegacyWorkStepSpecificData(cereal::PortableBinaryInputArchive& archive);

} // namespace kelo
