#pragma once
// A piece of head travel around a contour (lead-in, kerf re-entry, overtravel)
// and the laser commands that drive it.

#include <nkgeo/d2/path.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

// The commands of a piece, in the terms of the laser program items the sheet
// program appends them as.
struct ApproachLaserOn {
    std::int32_t mode = 0;
    std::string technologyName;
    std::int32_t pierceType = 0;
    std::int32_t contourCode = 0;
    friend bool operator==(const ApproachLaserOn&, const ApproachLaserOn&) = default;
};
struct ApproachCorrection {
    std::int32_t side = 0; // 1 left, 2 right
    friend bool operator==(const ApproachCorrection&, const ApproachCorrection&) = default;
};
struct ApproachMovement {
    nkgeo::d2::Segment segment;
    bool laserSuppressed = false;
    friend bool operator==(const ApproachMovement&, const ApproachMovement&) = default;
};
using ApproachCommand = std::variant<ApproachLaserOn, ApproachCorrection, ApproachMovement>;

struct ApproachPiece {
    nkgeo::d2::Path path;
    std::vector<ApproachCommand> commands;
    bool empty() const { return path.empty() && commands.empty(); }
    friend bool operator==(const ApproachPiece&, const ApproachPiece&) = default;
};

} // namespace nkcam::manufacturer::trumpf::laser
