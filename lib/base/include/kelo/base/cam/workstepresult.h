#pragma once
// What the per-type work-step code returns for one step of a node.

#include <kelo/base/cam/errormap.h>
#include <kelo/base/cam/workstep.h>
#include <nkcore/classversions.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace kelo::cam {

struct WorkStepReply {
    // 0 failed, 1 done, any other value done with a problem.
    std::int32_t status = 0;
    error::ReplyStateMap replyStateIndicators;
    WorkStep workStep;
};
using WorkStepResult = WorkStepReply;

} // namespace kelo::cam

NK_CLASS_VERSION(kelo::cam::WorkStepReply)
