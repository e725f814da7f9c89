#pragma once
// The slim per-rotation records the no-fit and inner-fit work runs on, and the
// removal of holes too small to hold any part: such a hole only costs time.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/nest/inttypes.h>

#include <cstdint>
#include <vector>

namespace nknest::presteps {

template <class Shape> struct FittingVariant {
    Shape polygon;
    nkgeo::CoordinateSystem2d rotation;
};

// The staircase form and the form for arbitrary angles.
using RectilinearFittingVariant = FittingVariant<nkgeo::d2::RectilinearPolygonWithHoles>;
using IntegerFittingVariant = FittingVariant<nkgeo::d2::BoostPolygon<int>>;

// Twice the smallest outer area over every variant of every input; the largest
// value when there is none.
std::int64_t smallestOuterArea(const std::vector<std::vector<RectilinearFittingVariant>>& variants);
std::int64_t smallestOuterArea(const std::vector<std::vector<IntegerFittingVariant>>& variants);

// Drops every hole whose doubled area is below the smallest doubled outer area
// of all variants; one inner vector per input, one record per variant, the
// remaining holes in their order.
std::vector<std::vector<RectilinearFittingVariant>> removeSmallHoles(
    const std::vector<std::vector<RectilinearFittingVariant>>& variants);

// Appends the inputs in [first, last) to `result`, with the threshold (twice
// an area) computed by the caller.
void removeSmallHoles(std::vector<std::vector<IntegerFittingVariant>>::const_iterator first,
    std::vector<std::vector<IntegerFittingVariant>>::const_iterator last,
    std::vector<std::vector<IntegerFittingVariant>>& result, std::int64_t threshold);

} // namespace nknest::presteps
