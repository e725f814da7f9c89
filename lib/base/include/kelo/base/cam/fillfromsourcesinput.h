#pragma once
// What a node's filling from its sources gets besides the sources: nothing,
// except for a packaging node the container, its weight limit and the pieces.

#include <kelo/base/cam/worksteptype.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace kelo::cam {

struct PackagingFillInput {
    // Lower corner x, y, z; an empty box has lower above upper.
    std::array<std::int32_t, 3> lower { std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max() };
    std::array<std::int32_t, 3> upper { std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min() };
    double maxWeight = 0.;
    std::vector<std::int32_t> sourceMultiplicities;
    std::vector<double> masses;
};

struct FillFromSourcesInput {
    WorkStepType type = WorkStepType::undefined;
    // Present for a packaging node only.
    std::optional<PackagingFillInput> packaging;
};

} // namespace kelo::cam
