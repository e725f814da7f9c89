#pragma once
// Exact Minkowski sums of integer polygons: the convolution's cycles,
// spurious holes removed by probing. No-fit regions of the nesting are such sums.

#include <nkgeo/nest/inttypes.h>

#include <vector>

namespace nkgeo::d2 {

// An empty ring gives the other ring; a one-point ring the other moved by it.
// Rings above `maxPoints` points give no polygon.
std::vector<BoostPolygon<int>> minkowskiSum(
    const IntRing& a, const IntRing& b, std::size_t maxPoints = defaultMaxRingPoints);

// The sum of the outer rings; holes large enough to take the other polygon
// are left to the nesting's hole fitting. A sum without a polygon gives an empty polygon.
BoostPolygon<int> minkowskiSum(
    const BoostPolygon<int>& first, const BoostPolygon<int>& second, std::size_t maxPoints = defaultMaxRingPoints);

// The rectilinear twins: compact rings and rectilinear polygon sets throughout.
std::vector<RectilinearPolygonWithHoles> minkowskiSum(
    const RectilinearPolygon& a, const RectilinearPolygon& b, std::size_t maxPoints = defaultMaxRingPoints);
RectilinearPolygonWithHoles minkowskiSum(const RectilinearPolygonWithHoles& first,
    const RectilinearPolygonWithHoles& second, std::size_t maxPoints = defaultMaxRingPoints);

// The nesting's probe: none of the point and its four neighbours lies inside
// or on any of the rings.
bool probeIsFree(const IntPoint& p, const std::vector<const IntRing*>& rings);

// The nesting's hole fitting; until it exists here, the polygon is kept as it is.
BoostPolygon<int> fitIntoHoles(
    const BoostPolygon<int>& polygon, const std::vector<IntRing>& holes, const BoostPolygon<int>& other);

} // namespace nkgeo::d2
