#pragma once
// What the recognition of a contour's corners finds at one corner. Nothing is
// recognised on a nested sheet of the LST creation, so the part handler's
// corner maps that hold these stay empty there.

#include <cstdint>

namespace nkcam::laser::polygonrecognition {

struct Jbop {
    // The boundary sample of the corner and the kind found there (0: none).
    std::uint32_t sample = 0;
    std::int32_t kind = 0;
};

} // namespace nkcam::laser::polygonrecognition
