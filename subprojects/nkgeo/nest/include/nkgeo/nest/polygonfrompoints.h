#pragma once
// The polygon of line segments through a ring of corner points, scaled.

#include <nkgeo/d2/polygon.h>
#include <nkgeo/point.h>

#include <vector>

namespace nkgeo::d2 {

// Always closes the ring from the last point back to the first; the polygon
// construction drops degenerate segments.
Polygon polygonFromPoints(const std::vector<Point2d>& ring, double factor);
inline Polygon polygonFromRing(const std::vector<Point2d>& ring, double factor)
{
    return polygonFromPoints(ring, factor);
}

} // namespace nkgeo::d2
