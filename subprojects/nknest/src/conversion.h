#pragma once
// The conversions of parts into the integer grid that preprocessing and the
// pre-steps share.

#include <nkgeo/nest/inttypes.h>

#include <nknest/records.h>

#include <cstddef>
#include <cstdint>

namespace nkgeo::d2 {
class IntPolygonSet;
}

namespace nknest::detail {

nkgeo::d2::BoostPolygon<int> negated(const nkgeo::d2::BoostPolygon<int>& polygon);
nkgeo::d2::IntRing boxRing(const nkgeo::d2::IntBox& box);
// Translations of the moving polygon (given reflected, with its box) that put
// it wholly inside the counter-clockwise ring. Its sums are refused beyond
// `maxCrossings` (nkgeo::d2::SumTooLarge).
nkgeo::d2::IntPolygonSet fitsInRing(const nkgeo::d2::IntRing& ring, const nkgeo::d2::BoostPolygon<int>& movingReflected,
    const nkgeo::d2::IntBox& movingBox, std::size_t maxCrossings);

// Grid units per unit of length: the boundary's longer side spans the grid.
double integerScale(const api::GlobalSettings& settings);
// The coarse forms the two angle concepts search with. Both cover the shape.
nkgeo::d2::RectilinearPolygonWithHoles angleConcept0Data(const nkgeo::d2::BoostPolygon<int>& shape, double scale);
nkgeo::d2::BoostPolygon<int> angleConcept1Data(const nkgeo::d2::BoostPolygon<int>& shape, double scale);
// The coarse form of concept 0 or 1 as points; the shape itself where no
// coarse form is left.
nkgeo::d2::BoostPolygon<int> conceptShape(
    const nkgeo::d2::BoostPolygon<int>& shape, std::int32_t angleConcept, double scale);
nkgeo::d2::BoostPolygon<int> conceptShape(
    const nkgeo::d2::RectilinearPolygonWithHoles& stairs, const nkgeo::d2::BoostPolygon<int>& shape, double scale);

} // namespace nknest::detail
