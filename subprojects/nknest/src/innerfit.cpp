#include "conversion.h"

#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/intrings.h>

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
    const auto rings = regions(nkgeo::d2::toIntRing(nkgeo::d2::toPoints(boundary)),
        nkgeo::d2::toIntRing(nkgeo::d2::toPoints(variant.outer)), maxCrossings);
    std::vector<nkgeo::d2::RectilinearPolygon> result;
    result.reserve(rings.size());
    for (const auto& ring : rings) {
        // Sums and differences of staircases are staircases; a ring without
        // corners to drop keeps the vertices it came with.
        result.emplace_back(nkgeo::d2::compactCoordinates(nkgeo::d2::removeCollinearPoints(ring)));
    }
    return result;
}

} // namespace nknest::presteps
