#pragma once
// What an after-processing update proposes: the sources that become nodes of their own.

#include <kelo/base/cam/sourceworkstep.h>

#include <cstdint>
#include <vector>

namespace kelo::cam {

struct AfterProcessingResult {
    // 0 failed, 1 done.
    std::int32_t status = 0;
    std::vector<SourceWorkStep> sources;
};

} // namespace kelo::cam
