#pragma once
// The placements that exports accept: proper rigid motions (orthonormal axes,
// no mirroring) with a finite origin of model size.

#include <nkgeo/coordinatesystem.h>

#include <string>

namespace nkgeo {

// The largest origin coordinate a placement may have, in millimetres: the
// largest number the STEP reader takes from a file.
inline constexpr double maxPlacementCoordinate = 1e10;

// How far the axes may be from orthonormal: every dot product of two axes
// within this of 0, or of 1 for an axis with itself.
inline constexpr double rigidPlacementTolerance = 1e-9;

// Empty for an accepted placement, else why it is refused, naming the value.
std::string rigidPlacementFault(const CoordinateSystem3d& placement);

} // namespace nkgeo
