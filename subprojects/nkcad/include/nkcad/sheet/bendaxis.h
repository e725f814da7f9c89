#pragma once
// The one direction the bend lines of a sheet share, when they share one.

#include <nkcad/sheet/sheet.h>
#include <nkgeo/vector.h>

#include <optional>

namespace nkcad {

// The direction of the first bend line, when every bend has bend faces and
// all bend lines are parallel; none otherwise (also without bends).
std::optional<nkgeo::Vector3d> commonBendAxisDirection(const Sheet& sheet);
inline std::optional<nkgeo::Vector3d> commonBendDirection(const Sheet& sheet)
{
    return commonBendAxisDirection(sheet);
}

} // namespace nkcad
