#pragma once
// The convex hull of a point set and the smallest-area rectangle around a
// convex ring. Every comparison is exact, so equal inputs give equal corners.

#include <nkgeo/point.h>

#include <array>
#include <vector>

namespace nkgeo {

// Up to two distinct points: those points in (x, y) order. Otherwise the
// strictly convex corners counter-clockwise, starting at the last point in
// (x, y) order; the ring is not closed.
std::vector<Point2d> convexHull(std::vector<Point2d> points);

// The points are a closed ring (callers pass a convex hull). The corners of the
// smallest-area rectangle with a side along one ring edge, counter-clockwise
// in the frame of that edge's direction; the first candidate of least area
// wins. No point gives four origins, one point four copies of it, two points
// p0, p1, p1, p0.
std::array<Point2d, 4> minimalAreaRectangle(const std::vector<Point2d>& points);
inline std::array<Point2d, 4> minimumAreaRectangle(const std::vector<Point2d>& points)
{
    return minimalAreaRectangle(points);
}

} // namespace nkgeo
