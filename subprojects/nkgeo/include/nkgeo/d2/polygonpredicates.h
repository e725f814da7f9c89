#pragma once
// Tests between a polygon and points, segments, chains and other polygons.
// Every test first rejects by bounding boxes.

#include <nkgeo/d2/polygon.h>

namespace nkgeo::d2 {

bool isOutsideBoundingBox(const Point2d& p, const Polygon& polygon, double t);
bool isOutsideBoundingBox(const Segment& s, const Polygon& polygon, double t);
bool areBoundingBoxesApart(const Polygon& a, const Polygon& b, double t);

bool intersects(const Segment& s, const Polygon& polygon, bool excludeEnds, double t);
bool intersects(const Segment& s, const Polygon& polygon, double t);
bool intersects(const Polygon& a, const Polygon& b, double t);
bool isNear(const Segment& s, const Polygon& polygon, double d, double closedArcTol);
bool isNear(const Path& path, const Polygon& polygon, double d, double closedArcTol);
bool isNear(const Polygon& a, const Polygon& b, double d, double closedArcTol);
bool touches(const Segment& s, const Polygon& polygon, double t);
bool touches(const Path& path, const Polygon& polygon, double t);
bool isOnBoundary(const Point2d& p, const Polygon& polygon, double d, double closedArcTol);
// The segment from q along v over width + height of the box misses the boundary.
bool isRayFree(const Polygon& polygon, const Vector2d& v, const Point2d& q);

// Ray-crossing parity; points within about t of the boundary may go either way
// (a point on the bottom side of a square counts as inside, on the top side as outside).
bool isInside(const Point2d& p, const Polygon& polygon, double t);
// Strictly inside (or, with `outside`, strictly outside): false near the boundary.
bool isInsideOffBoundary(const Point2d& p, const Polygon& polygon, bool outside, double t);
// Every boundary sample of a inside b (with skipOnBoundary, samples on b's boundary are left out).
bool isInside(const Polygon& a, const Polygon& b, bool skipOnBoundary, double t);
// A point inside the polygon, away from its boundary; the midpoint of the
// longest segment for a chain whose inward line meets nothing (a degenerate chain).
Point2d interiorPoint(const Polygon& polygon);

} // namespace nkgeo::d2
