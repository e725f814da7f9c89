#pragma once
// Shortest chains of arcs of one turning radius and at most one line between two poses.

#include <nkgeo/d2/path.h>

#include <array>

namespace nkgeo::d2 {

// 0, 1 left outer tangent; 2, 3 right outer tangent; 4, 5 inner tangent from the
// left of circle 1 to the right of circle 2; 6, 7 from the right of circle 1 to
// the left of circle 2. Points on circle 1 first; all (0, 0) until filled.
using CommonTangents = std::array<Point2d, 8>;

CommonTangents commonTangents(const Point2d& c1, double r1, const Point2d& c2, double r2, double t);
// dS and dT are unit directions of travel, r > 0 the turning radius.
Path connectingPath(const Point2d& s, const Vector2d& dS, const Point2d& t, const Vector2d& dT, double r, double tol);
// The laser's name for the same path between a start and an end direction.
inline Path tangentConnection(
    const Point2d& s, const Vector2d& dS, const Point2d& t, const Vector2d& dT, double r, double tol)
{
    return connectingPath(s, dS, t, dT, r, tol);
}

} // namespace nkgeo::d2
