#pragma once
// A polygon mapped through a coordinate system.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/polygon.h>

namespace nkgeo::d2 {

// The mapped chain, re-joined by the path constructor; derived data is computed afresh.
Polygon transform(const Polygon& polygon, const CoordinateSystem2d& cs);

} // namespace nkgeo::d2
