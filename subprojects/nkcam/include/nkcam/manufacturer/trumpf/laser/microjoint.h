#pragma once
// A micro-joint of a contour: where the contour stays joined to the sheet.

#include <nkcam/manufacturer/trumpf/laser/programitem.h>

#include <cstdint>

namespace nkcam::manufacturer::trumpf::laser {

struct Microjoint {
    std::uint32_t position = 0; // boundary sample
    MicrojointKind kind = 0;
};

} // namespace nkcam::manufacturer::trumpf::laser
