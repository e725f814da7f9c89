#pragma once
// Conversion of polygonized rings to integers on a chosen side, removal of
// redundant points, integer maps, interior probe points and thin set
// operations over integer rings.

#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/inttypes.h>

namespace nkgeo::d2 {

// Integer points on the requested side of the scaled ring (inside: rounded
// towards the interior). Empty when fewer than three points remain, when inside
// and the scaled width or height is at most 1, when a coordinate is not finite
// or leaves the 32-bit range after scaling, or when the ring has more than
// `maxPoints` points.
ScaledIntRing toIntRing(
    const PolygonizedRing& ring, double scale, bool inside, std::size_t maxPoints = defaultMaxRingPoints);
// The same under the name the notch repair's callers use.
inline ScaledIntRing toIntegerRing(
    const PolygonizedRing& ring, double scale, bool inside, std::size_t maxPoints = defaultMaxRingPoints)
{
    return toIntRing(ring, scale, inside, maxPoints);
}

// One pass: drops repeated points, straight-through points and spike tips.
IntRing removeCollinearPoints(const IntRing& ring);
BoostPolygon<int> removeCollinearPoints(const BoostPolygon<int>& polygon);

// Products in 64 bits; a result outside the 32-bit range is clamped to it.
IntRing transform(const IntRing& ring, const IntTransformation& map);
BoostPolygon<int> transform(const BoostPolygon<int>& polygon, const IntTransformation& map);
RectilinearPolygon transform(const RectilinearPolygon& polygon, const IntTransformation& map);
RectilinearPolygonWithHoles transform(const RectilinearPolygonWithHoles& polygon, const IntTransformation& map);

// Distinct points strictly inside a counter-clockwise ring, sorted by x, then y.
std::vector<IntPoint> interiorPoints(const IntRing& ring);
std::vector<IntPoint> interiorPoints(const RectilinearPolygon& polygon);

PolygonSet intersection(const IntRing& ring, const PolygonSet& set);
PolygonSet difference(const PolygonSet& set, const BoostPolygon<int>& polygon);
PolygonSet difference(const PolygonSet& set, const IntRing& ring);
PolygonSet unite(const IntRing& ring, const PolygonSet& set);
Polygon90Set intersection(const RectilinearPolygon& a, const RectilinearPolygon& b);
Polygon90Set difference(const Polygon90Set& set, const RectilinearPolygonWithHoles& polygon);

} // namespace nkgeo::d2
