#pragma once
// How two closed polygons lie to each other, and where their boundaries meet.

#include <nkgeo/d2/polygon.h>

#include <cstdint>
#include <vector>

namespace nkgeo::d2 {

struct PolygonRelation {
    enum Flag : std::uint8_t { overlapping = 1, firstInSecond = 2, secondInFirst = 4 };
    std::uint8_t bits = 0;

    bool has(Flag f) const { return (bits & f) != 0; }
    friend bool operator==(PolygonRelation, PolygonRelation) = default;
};

// Every point where the boundaries meet, once within tol, ordered along the first boundary.
std::vector<Point2d> intersectionPoints(const Polygon& first, const Polygon& second, double tol);
PolygonRelation relation(const Polygon& first, const Polygon& second, double tol);
bool overlaps(const Polygon& first, const Polygon& second, double tol);
// The chain is the polygon's loop started at another segment; `second` is rotated in place.
bool isSameLoop(const Polygon& first, Path second, double tol);
bool isBeforeOnSegment(const Segment& s, const Point2d& a, const Point2d& b);
bool isBeforeOnBoundary(const Polygon& polygon, double tol, const Point2d& a, const Point2d& b);

} // namespace nkgeo::d2
