#pragma once
// What the computation of each kind of work step produced or was given, as
// the alternatives of one variant: index 0 holds nothing, index k + 1 the
// content of the work-step type numbered k.

#include <kelo/base/cam/benddeduction.h>
#include <kelo/base/cam/command.h>
#include <kelo/base/cam/tubenestingresult.h>
#include <kelo/base/cam/worksteptype.h>
#include <nkgeo/d2/layered.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace kelo::cam {

struct RectangularShape {
    double dimY = 0.; // the longer side
    double dimZ = 0.; // the shorter side
    friend bool operator==(const RectangularShape&, const RectangularShape&) = default;
};

struct CircularShape {
    double outerRadius = 0.;
    friend bool operator==(const CircularShape&, const CircularShape&) = default;
};

using TubeProfileShape = std::variant<RectangularShape, CircularShape>;

// The types without data of their own.
template <WorkStepType T> struct WorkStepDataContent {
    friend bool operator==(const WorkStepDataContent&, const WorkStepDataContent&) = default;
};

template <> struct WorkStepDataContent<WorkStepType::sheet> {
    double sheetThickness = 0.; // millimetres
    friend bool operator==(const WorkStepDataContent&, const WorkStepDataContent&) = default;
};

template <> struct WorkStepDataContent<WorkStepType::tubeCutting> {
    double extrusionLength = 0.;
    // Absent when the profile of a bent-sheet tube was not recognised.
    std::optional<TubeProfileShape> profile;
    nkgeo::d2::Layered layered;
    friend bool operator==(const WorkStepDataContent&, const WorkStepDataContent&) = default;
};

template <> struct WorkStepDataContent<WorkStepType::sheetBending> {
    // One per bend, in bend order.
    std::vector<BendDeduction> bendDeductions;
    friend bool operator==(const WorkStepDataContent&, const WorkStepDataContent&) = default;
};

template <> struct WorkStepDataContent<WorkStepType::packaging> {
    std::int32_t containerCount = -1;
    std::vector<double> containerWeights;
    friend bool operator==(const WorkStepDataContent&, const WorkStepDataContent&) = default;
};

template <> struct WorkStepDataContent<WorkStepType::transform> {
    std::vector<Command> commands;
    friend bool operator==(const WorkStepDataContent&, const WorkStepDataContent&) = default;
};

template <> struct WorkStepDataContent<WorkStepType::tube> {
    std::optional<TubeNestingResult> tubeNestingResult;
    friend bool operator==(const WorkStepDataContent&, const WorkStepDataContent&) = default;
};

using WorkStepData = std::variant<std::monostate, WorkStepDataContent<WorkStepType::undefined>,
    WorkStepDataContent<WorkStepType::sheet>, WorkStepDataContent<WorkStepType::sheetCutting>,
    WorkStepDataContent<WorkStepType::joining>, WorkStepDataContent<WorkStepType::tubeCutting>,
    WorkStepDataContent<WorkStepType::sheetBending>, WorkStepDataContent<WorkStepType::userDefined>,
    WorkStepDataContent<WorkStepType::userDefinedBase>, WorkStepDataContent<WorkStepType::packaging>,
    WorkStepDataContent<WorkStepType::transform>, WorkStepDataContent<WorkStepType::tube>>;

static_assert(std::variant_size_v<WorkStepData> == 12);

} // namespace kelo::cam
