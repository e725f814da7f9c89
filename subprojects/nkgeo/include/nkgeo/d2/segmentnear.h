#pragma once
// Closeness tests of points and segments. Every tolerance is a distance,
// compared strictly through its square.

#include <nkgeo/d2/segment.h>

namespace nkgeo::d2 {

// p lies within tol of s; an arc whose ends lie within `closedArcTol` of each
// other counts as a full circle.
bool isNear(const Point2d& p, const Segment& s, double tol, double closedArcTol);
// As above with the fixed coincidence rule for full circles.
bool isNear(const Point2d& p, const Segment& s, double tol);
// p lies within tol of s and at least tol away from both of its ends.
bool isNearInterior(const Point2d& p, const Segment& s, double tol);
// Some sample of one segment lies within tol of the other.
bool isNear(const Segment& a, const Segment& b, double tol, double closedArcTol);
// Same type, ends (and centres of arcs) within tol; the radius is not compared.
bool isAlmostEqual(const Segment& a, const Segment& b, double tol);
// b equals a moved by v within tol; the centre tolerance of arcs is relative to a's radius.
bool isTranslatedCopy(const Vector2d& v, const Segment& a, const Segment& b, double tol);

} // namespace nkgeo::d2
