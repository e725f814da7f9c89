#pragma once
// Exact Minkowski sums of integer polygons: the winding numbers of the
// convolution cycle over its exact arrangement, every true hole kept; only the
// corners off the grid are rounded, outwards: a sum holds every point of the
// exact sum (every touching or overlapping translation), a fit region lies
// within the exact one. No ring of a result visits a point twice. No-fit
// regions of the nesting are such sums.

#include <nkgeo/nest/inttypes.h>
#include <nkgeo/nest/sumtoolarge.h>

#include <cstdint>
#include <vector>

namespace nkgeo::d2 {

// An empty ring gives the other ring; a one-point ring the other moved by it.
// Rings above `maxPoints` points give no polygon. A clockwise `b` stands for the
// outside of its ring: the result is then the translations t for which t - a
// lies inside `b`'s ring (where a fits into a hole). Largest polygon first.
// A convolution whose segments that can bound the sum cross more than
// `maxCrossings` times is summed in pieces (see SumTooLarge), and refused with
// SumTooLarge where that does not bring every arrangement under the limit,
// before their arrangement is built; so are the sums below.
std::vector<BoostPolygon<int>> minkowskiSum(const IntRing& a, const IntRing& b,
    std::size_t maxPoints = defaultMaxRingPoints, std::size_t maxCrossings = defaultMaxSumCrossings);
inline std::vector<BoostPolygon<int>> minkowskiSumOfRings(const IntRing& a, const IntRing& b,
    std::size_t maxPoints = defaultMaxRingPoints, std::size_t maxCrossings = defaultMaxSumCrossings)
{
    return minkowskiSum(a, b, maxPoints, maxCrossings);
}

// The sum of the outer rings with the translations that put the other
// polygon into a hole of the first (or else of the second) as further holes;
// holes too small for the other polygon's box change nothing. A sum without a
// polygon gives an empty polygon.
BoostPolygon<int> minkowskiSum(const BoostPolygon<int>& first, const BoostPolygon<int>& second,
    std::size_t maxPoints = defaultMaxRingPoints, std::size_t maxCrossings = defaultMaxSumCrossings);
// The no-fit region of two polygons with holes: the sum above.
inline BoostPolygon<int> noFitPolygonWithHoles(const BoostPolygon<int>& first, const BoostPolygon<int>& second,
    std::size_t maxPoints = defaultMaxRingPoints, std::size_t maxCrossings = defaultMaxSumCrossings)
{
    return minkowskiSum(first, second, maxPoints, maxCrossings);
}

// The rectilinear twins: the same sums on compact rings; axis-parallel rings
// sum to axis-parallel rings whose crossings lie on the grid.
std::vector<RectilinearPolygonWithHoles> minkowskiSum(const RectilinearPolygon& a, const RectilinearPolygon& b,
    std::size_t maxPoints = defaultMaxRingPoints, std::size_t maxCrossings = defaultMaxSumCrossings);
RectilinearPolygonWithHoles minkowskiSum(const RectilinearPolygonWithHoles& first,
    const RectilinearPolygonWithHoles& second, std::size_t maxPoints = defaultMaxRingPoints,
    std::size_t maxCrossings = defaultMaxSumCrossings);

// The nesting's probe: none of the point and its four neighbours lies inside
// or on any of the rings.
bool probeIsFree(const IntPoint& p, const std::vector<const IntRing*>& rings);

// Whether (x, y) and its four axis neighbours lie outside every ring of the
// list, rings with the reference's region left aside; the outline counts as inside.
bool isNeighbourhoodFree(const IntRing& reference, const std::vector<IntRing>& rings, std::int32_t x, std::int32_t y);
bool isNeighbourhoodFree(
    const RectilinearPolygon& reference, const std::vector<RectilinearPolygon>& rings, std::int32_t x, std::int32_t y);
// The integer form, under the name the no-fit search uses for its free-point test.
inline bool noRingCoversPoint(
    const IntRing& reference, const std::vector<IntRing>& rings, std::int32_t x, std::int32_t y)
{
    return isNeighbourhoodFree(reference, rings, x, y);
}

// The sum without the translations that put the other operand into one of
// the holes: the first polygon the set gives back, empty when none is left.
BoostPolygon<int> carveHoles(
    const BoostPolygon<int>& sum, const std::vector<IntRing>& holes, const BoostPolygon<int>& other);
RectilinearPolygonWithHoles carveHoles(const RectilinearPolygonWithHoles& sum,
    const std::vector<RectilinearPolygon>& holes, const RectilinearPolygonWithHoles& other);
// The integer form, under the name the no-fit search uses for it.
inline BoostPolygon<int> subtractHoleFits(
    const BoostPolygon<int>& sum, const std::vector<IntRing>& holes, const BoostPolygon<int>& other)
{
    return carveHoles(sum, holes, other);
}

} // namespace nkgeo::d2
