#pragma once
// A piece of head travel around a contour (lead-in, kerf re-entry, overtravel)
// and the laser program items that drive it, as the sheet program appends them.

#include <nkgeo/d2/path.h>

#include <nkcam/manufacturer/trumpf/laser/programitem.h>

#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

struct ApproachPiece {
    nkgeo::d2::Path path;
    // Only movements, laser-on items (value1 the mode, textValue the
    // technology, value2 the pierce type, value3 the contour code) and laser
    // corrections occur here.
    std::vector<ProgramItem> commands;
    bool empty() const { return path.empty() && commands.empty(); }
    friend bool operator==(const ApproachPiece&, const ApproachPiece&) = default;
};

} // namespace nkcam::manufacturer::trumpf::laser
