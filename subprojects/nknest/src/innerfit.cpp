#include "conversion.h"

#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/minkowskisum.h>

#include <nknest/innerfit.h>

#include <algorithm>

namespace nknest::presteps {

namespace {

// The regions of translations at which the outer ring lies inside the
// boundary. The variant's holes cannot hold the boundary once its box fits
// the boundary's, so only its outline counts.
std::vector<nkgeo::d2::IntRing> regions(
    nkgeo::d2::IntRing boundary, const nkgeo::d2::IntRing& variantOuter, std::size_t maxCrossings)
{
    if (boundary.size() < 3 || variantOuter.size() < 3) {
        return {};
    }
    if (nkgeo::d2::orientation(boundary) < 0) {
        std::reverse(boundary.begin(), boundary.end());
    }
    nkgeo::d2::BoostPolygon<int> moving;
    moving.outer = variantOuter;
    nkgeo::d2::BoostPolygon<int> reflected = moving;
    nkgeo::d2::scale(reflected, -1.0);
    const auto free = detail::fitsInRing(boundary, reflected, nkgeo::d2::boundingBox(variantOuter), maxCrossings);
    std::vector<nkgeo::d2::IntRing> result;
    for (auto& piece : free.polygonsWithHoles()) {
        nkgeo::d2::IntRing ring = std::move(piece.outer);
        if (nkgeo::d2::orientation(ring) < 0) {
            std::reverse(ring.begin(), ring.end());
        }
        result.push_back(std::move(ring));
    }
    return result;
}

} // namespace

std::vector<nkgeo::d2::IntRing> innerFitRegions(
    const nkgeo::d2::IntRing& boundary, const nkgeo::d2::BoostPolygon<int>& variant, std::size_t maxCrossings)
{
    std::vector<nkgeo::d2::IntRing> result = regions(boundary, variant.outer, maxCrossings);
    for (auto& ring : result) {
        ring = nkgeo::d2::removeCollinearPoints(ring);
    }
    return result;
}

std::vector<nkgeo::d2::RectilinearPolygon> innerFitRegions(const nkgeo::d2::RectilinearPolygon& boundary,
    const nkgeo::d2::RectilinearPolygonWithHoles& variant, std::size_t maxCrossings)
{
    if (boundary.coordinates.size() < 4 || variant.outer.coordinates.size() < 4) {
        return {};
    }
    // The outline of the boundary: the ring with itself as its only hole.
    nkgeo::d2::RectilinearPolygonWithHoles outline;
    outline.outer = boundary;
    if (nkgeo::d2::area(outline.outer) < 0) {
        nkgeo::d2::reverse(outline.outer);
    }
    outline.holes.push_back(outline.outer);
    nkgeo::d2::reverse(outline.holes.back());
    // The variant reflected through its origin. It lies inside the boundary
    // exactly when its outer ring does, so its holes are left out: a hole
    // that could hold the boundary would otherwise count the translations
    // that put the boundary into the hole as places inside it.
    nkgeo::d2::RectilinearPolygonWithHoles reflected;
    reflected.outer = variant.outer;
    for (std::int32_t& c : reflected.outer.coordinates) {
        c = -c;
    }
    // The translations at which the variant meets the outline; the holes of
    // that sum are those at which it lies inside without meeting it.
    const nkgeo::d2::RectilinearPolygonWithHoles sum
        = nkgeo::d2::minkowskiSum(outline, reflected, nkgeo::d2::defaultMaxRingPoints, maxCrossings);
    std::vector<nkgeo::d2::RectilinearPolygon> result;
    result.reserve(sum.holes.size());
    for (const nkgeo::d2::RectilinearPolygon& hole : sum.holes) {
        result.push_back(hole);
        nkgeo::d2::reverse(result.back());
    }
    return result;
}

} // namespace nknest::presteps
