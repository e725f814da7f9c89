#pragma once
// The options a work step is created with; kept with the step for its updates.

#include <kelo/base/cam/worksteptype.h>

namespace kelo::cam {

struct CreateWorkStepOptions {
    bool flipSide = false;
    bool bendCorrection = false;
    // The type the options were given for; documents do not keep it.
    WorkStepType workStepType = WorkStepType::undefined;

    friend bool operator==(const CreateWorkStepOptions&, const CreateWorkStepOptions&) = default;
};

} // namespace kelo::cam
