#pragma once
// The stored form of work steps in project-file archives: version 3 written,
// 0 to 3 read. Shared members are written once per archive and come back
// shared. Bend graphs of older versions are converted when read (once per
// shared object within a load, see legacybendgraphconversions.h), and a
// representation whose geometry an older writer dropped is built again from
// the step's deduction bend graph.

#include <kelo/base/cam/stored/twodimrepresentationstored.h>
#include <kelo/base/cam/workstep.h>
#include <nkcore/classversions.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace cereal {
class PortableBinaryOutputArchive;
class PortableBinaryInputArchive;
} // namespace cereal

namespace kelo::cam {

void save(cereal::PortableBinaryOutputArchive& archive, const WorkStep& step, std::uint32_t version);
// Into a default-constructed step.
void load(cereal::PortableBinaryInputArchive& archive, WorkStep& step, std::uint32_t version);

// Two flags; the type the options were given for is not stored and reads as
// undefined. Version 2 held one more optional number, which is dropped.
void save(cereal::PortableBinaryOutputArchive& archive, const CreateWorkStepOptions& options, std::uint32_t version);
void load(cereal::PortableBinaryInputArchive& archive, CreateWorkStepOptions& options, std::uint32_t version);

} // namespace kelo::cam

NK_CLASS_VERSION(kelo::cam::WorkStep)
NK_CLASS_VERSION(kelo::cam::CreateWorkStepOptions)
