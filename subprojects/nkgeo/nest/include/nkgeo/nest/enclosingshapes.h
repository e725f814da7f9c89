#pragma once
// Convex hulls in Boost.Geometry's closed clockwise ring form, the minimum
// enclosing circle and the box of a point set. The open counter-clockwise hull
// and the minimum-area rectangle are nkgeo's (convexhull.h).

#include <nkgeo/box.h>
#include <nkgeo/nest/inttypes.h>
#include <nkgeo/point.h>

#include <vector>

namespace nkgeo::d2 {

struct Circle {
    Point2d center;
    double radius = -1.0;
};

// Closed clockwise ring (first point repeated last); degenerate hulls are
// padded to four points. An empty input gives an empty ring.
std::vector<Point2d> convexHullRing(const std::vector<Point2d>& points);
std::vector<IntPoint> convexHullRing(const std::vector<IntPoint>& points);
// The hull of one ring, open: trailing copies of the first point removed while two points remain.
IntRing convexHullRing(const IntRing& ring);
// The integer hulls under the name the nesting's callers use.
inline std::vector<IntPoint> integerConvexHull(const std::vector<IntPoint>& points)
{
    return convexHullRing(points);
}
inline IntRing integerConvexHull(const IntRing& ring)
{
    return convexHullRing(ring);
}

// Welzl's algorithm over the points in their order, iterative: the nesting
// depth is bounded by the three boundary points, never by the point count.
// No point gives centre (0, 0) and radius -1.
Circle minimumEnclosingCircle(const std::vector<Point2d>& points);

// The inverted box for no point.
Box2d boundingBox(const std::vector<Point2d>& points);

} // namespace nkgeo::d2
