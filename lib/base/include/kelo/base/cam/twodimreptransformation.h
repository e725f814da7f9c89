#pragma once
// Where the flat 2D representation of a work step lies in 3D space.

#include <nkgeo/coordinatesystem.h>

#include <optional>

namespace kelo::cam {

struct WorkStep;

// The representation's 2D frame placed on the base plane of the unfolded part
// (the bend graph's frame), or on the plane z = 0 for a step made from a 2D
// drawing; none without a representation, or without both a bend graph and a
// drawing. The third axis is the base plane's normal times the determinant of
// the 2D frame, so a mirrored flat pattern turns the normal over and the
// result stays a right-handed frame.
std::optional<nkgeo::CoordinateSystem3d> twoDimRepTransformation(const WorkStep& workStep);

} // namespace kelo::cam
