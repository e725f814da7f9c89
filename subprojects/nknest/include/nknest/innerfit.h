#pragma once
// Where in a boundary one part variant can lie at all: the translations of the
// variant's own frame that keep it inside the boundary, one ring per connected
// region, each with an outer ring's orientation. Empty when it fits nowhere.

#include <nkgeo/nest/inttypes.h>

#include <vector>

namespace nknest::presteps {

// Integer rings; the result has no repeated and no collinear points.
std::vector<nkgeo::d2::IntRing> innerFitRegions(
    const nkgeo::d2::IntRing& boundary, const nkgeo::d2::BoostPolygon<int>& variant);
// Staircases: boundary, variant and regions are rectilinear.
std::vector<nkgeo::d2::RectilinearPolygon> innerFitRegions(
    const nkgeo::d2::RectilinearPolygon& boundary, const nkgeo::d2::RectilinearPolygonWithHoles& variant);

} // namespace nknest::presteps
