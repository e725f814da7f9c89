#pragma once
// The work step of a source of a node together with the entries of its arc to
// that node: what source creation returns, and what joining and filling read.

#include <kelo/base/cam/individualsource.h>
#include <kelo/base/cam/workstep.h>
#include <nkcore/classversions.h>

#include <cereal/cereal.hpp>

#include <vector>

namespace kelo::cam {

struct WorkStepSource {
    WorkStep workStep;
    std::vector<IndividualSource> arcEntries;
};
using SourceWorkStep = WorkStepSource;

// Whether a work-step type has sources at all, and the ones to create.
struct SourceDescription {
    bool createsSources = false;
    std::vector<SourceWorkStep> sources;
};

} // namespace kelo::cam

NK_CLASS_VERSION(kelo::cam::WorkStepSource)
