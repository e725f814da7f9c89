#pragma once
// Cutting, merging and moving single segments. Every new arc goes through the
// arc constructor, so its centre repair and full-circle rule apply.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/segment.h>

#include <utility>

namespace nkgeo::d2 {

// (s from `from` to p, s from p to `to`); p is expected on s.
std::pair<Segment, Segment> split(const Point2d& p, const Segment& s);
// a and the following b can be replaced by one segment.
bool canJoin(const Segment& a, const Segment& b, double tol);
inline bool isMergeable(const Segment& a, const Segment& b, double tol)
{
    return canJoin(a, b, tol);
}
// The one segment from a's start to b's end, after a positive canJoin.
Segment merged(const Segment& a, const Segment& b);
Segment translate(const Vector2d& v, const Segment& s);
// About the origin by theta radians.
Segment rotate(double theta, const Segment& s);
// A mirroring map (negative determinant) exchanges the turning sense of arcs.
Segment transform(const Segment& s, const CoordinateSystem2d& cs);

} // namespace nkgeo::d2
