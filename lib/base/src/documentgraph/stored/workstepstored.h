#pragma once
// The work-step record inside node contents. Only what project files of this
// program hold so far is stored: the type, the assemblies and the creation
// options; the other shared members must be null, and a step that holds one
// is refused on writing and reading alike.

#include <kelo/base/cam/workstep.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace cereal {
class PortableBinaryOutputArchive;
class PortableBinaryInputArchive;
} // namespace cereal

namespace kelo::cam {

void save(cereal::PortableBinaryOutputArchive& archive, const WorkStep& step, std::uint32_t version);
void load(cereal::PortableBinaryInputArchive& archive, WorkStep& step, std::uint32_t version);

// Two flags; the type the options were given for is not stored and reads as
// undefined.
void save(cereal::PortableBinaryOutputArchive& archive, const CreateWorkStepOptions& options, std::uint32_t version);
void load(cereal::PortableBinaryInputArchive& archive, CreateWorkStepOptions& options, std::uint32_t version);

} // namespace kelo::cam

CEREAL_CLASS_VERSION(kelo::cam::WorkStep, 3)
CEREAL_CLASS_VERSION(kelo::cam::CreateWorkStepOptions, 3)
