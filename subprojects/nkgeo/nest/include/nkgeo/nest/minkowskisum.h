#pragma once
// Exact Minkowski sums of integer polygons: the convolution's cycles,
// spurious holes removed by probing. No-fit regions of the nesting are such sums.

#include <nkgeo/nest/inttypes.h>

#include <cstdint>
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

// Whether (x, y) and its four axis neighbours lie outside every ring of the
// list, rings with the reference's region left aside; the outline counts as inside.
bool isNeighbourhoodFree(const IntRing& reference, const std::vector<IntRing>& rings, std::int32_t x, std::int32_t y);
bool isNeighbourhoodFree(
    const RectilinearPolygon& reference, const std::vector<RectilinearPolygon>& rings, std::int32_t x, std::int32_t y);

// The sum without the translations that put the other operand into one of
// the holes: the first polygon the set gives back, empty when none is left.
BoostPolygon<int> carveHoles(
    const BoostPolygon<int>& sum, const std::vector<IntRing>& holes, const BoostPolygon<int>& other);
RectilinearPolygonWithHoles carveHoles(const RectilinearPolygonWithHoles& sum,
    const std::vector<RectilinearPolygon>& holes, const RectilinearPolygonWithHoles& other);

} // namespace nkgeo::d2
