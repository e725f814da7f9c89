#pragma once
// Integer polygons from contours with arcs: polygonized on a chosen side
// within a tolerance, scaled and rounded towards that side, rounding notches
// removed and the ring repaired to a simple one; every vertex keeps its origin.

#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/nest/inttypes.h>

#include <vector>

namespace nkgeo::d2 {

struct IntPolygonizedPolygon {
    IntPolygonizedRing outer;
    std::vector<IntPolygonizedRing> holes;

    BoostPolygon<int> toBoostPolygon() const;
};

// Empty when nothing remains (empty polygonization, fewer than three integer points, bad numbers).
IntPolygonizedRing toIntegerPolygon(const Polygon& contour, double tolerance, double scale, bool inside);
// A vanished hole is dropped when `inside` is false and empties the whole result when it is true.
IntPolygonizedPolygon toIntegerPolygonWithHoles(
    const InnerOuterPolygon& polygon, double tolerance, double scale, bool inside);
inline IntPolygonizedPolygon toIntegerInnerOuterPolygon(
    const InnerOuterPolygon& polygon, double tolerance, double scale, bool inside)
{
    return toIntegerPolygonWithHoles(polygon, tolerance, scale, inside);
}
// Drops vertices whose integer turn goes against the requested side only because of the rounding.
IntPolygonizedRing removeRoundingNotches(const ScaledIntRing& ring, const std::vector<Point2d>& points, bool inside);
// In place: points reversed, origins brought in line.
void reverse(IntPolygonizedRing& ring);
// The integer point of the chain nearest to p; the closing segment is not examined.
IntPoint nearestIntegerPointOnChain(const IntRing& chain, const Point2d& p);

} // namespace nkgeo::d2
