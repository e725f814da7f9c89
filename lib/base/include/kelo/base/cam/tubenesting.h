#pragma once
// The tube nesting of a tube step: how many parts of the step's length fit on
// a stock bar, how the demanded number is spread over bars, and the bars with
// their parts as an assembly.

#include <kelo/base/cam/workstepresult.h>

#include <cstdint>

namespace kelo::cam {

struct TubeNestingInput {
    // The stock bar length.
    double length = 0.;
    // The number of parts demanded.
    std::int32_t multiplicity = 0;
    // The gap between two parts on a bar.
    double nestingDistance = 0.;
};

// State 1 whether or not the part fits; a part that does not fit, or input
// that gives no usable bar layout, leaves the step without a nesting.
// Throws std::bad_variant_access for a step that is no tube step.
WorkStepResult updateTubeNesting(const WorkStep& step, const TubeNestingInput& input);

} // namespace kelo::cam
