#pragma once
// Areas from the system's 2D shapes.

#include <nkgeo/box.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/innerouterpolygon.h>

#include <array>
#include <vector>

namespace nkgeo::d2 {

Area createArea(const InnerOuterPolygon& region);
// One area from the loops of all regions.
Area createArea(const std::vector<InnerOuterPolygon>& regions);
// Empty for an inverted box or one of zero (or NaN) area.
Area createArea(const Box2d& box);
// Empty when the corners are collinear.
Area createArea(const std::array<Point2d, 3>& triangle);
Area createArea(double radius, const Point2d& center);

} // namespace nkgeo::d2
