#pragma once
// The frame laid along a chord, for placing labels relative to it.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/point.h>

namespace nkgeo::d2 {

// Origin at start, X axis towards end (unit length), Y axis X turned by +90
// degrees. Coinciding points give non-finite axes.
CoordinateSystem2d chordCoordinateSystem(const Point2d& start, const Point2d& end);

} // namespace nkgeo::d2
