#pragma once
// Where segments meet, how far apart they are, and where a segment reaches
// farthest in a direction. Exact lines and circular arcs, one distance tolerance.

#include <nkgeo/d2/segment.h>

#include <optional>
#include <utility>

namespace nkgeo::d2 {

// Up to two meeting points; `second` is present only with `first`.
struct IntersectionPoints {
    std::optional<Point2d> first;
    std::optional<Point2d> second;

    std::size_t count() const { return first ? (second ? 2 : 1) : 0; }
    friend bool operator==(const IntersectionPoints&, const IntersectionPoints&) = default;
};

// a and b meet; a set flag excludes meetings within tol of that segment's ends.
bool intersects(const Segment& a, const Segment& b, bool excludeEndsOfA, bool excludeEndsOfB, double tol);
IntersectionPoints intersections(const Segment& a, const Segment& b, double tol);
IntersectionPoints lineArcIntersections(const Segment& arc, const Segment& line, double tol);
// The directions differ by less than about 15.18 degrees (either sense).
bool isNearlyParallel(const Segment& a, const Segment& b);
// (first point with the smallest projection on v, last point with the largest).
std::pair<Point2d, Point2d> extremePoints(const Segment& s, const Vector2d& v);
double squaredDistance(const Point2d& p, const Segment& s, double tol);
// The distance of segments that do not cross; lines crossing in their
// interiors get their smallest end-point distance, not 0.
double distance(const Segment& a, const Segment& b, double tol);

} // namespace nkgeo::d2
