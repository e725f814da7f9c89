#pragma once
// Where in a boundary one part variant can lie at all: the translations of the
// variant's own frame that keep it inside the boundary, one ring per connected
// region, each with an outer ring's orientation. Empty when it fits nowhere.

#include <nkgeo/nest/inttypes.h>
#include <nkgeo/nest/sumtoolarge.h>

#include <cstddef>
#include <vector>

namespace nknest::presteps {

// Integer rings; the result has no repeated and no collinear points. A sum
// whose convolution crosses itself more than `maxCrossings` times is refused
// with nkgeo::d2::SumTooLarge.
std::vector<nkgeo::d2::IntRing> innerFitRegions(const nkgeo::d2::IntRing& boundary,
    const nkgeo::d2::BoostPolygon<int>& variant, std::size_t maxCrossings = nkgeo::d2::defaultMaxSumCrossings);
// Staircases: boundary, variant and regions are rectilinear. The regions are
// the holes of the sum of the boundary's outline and the reflected variant,
// reversed, with the vertices and in the order the sum gives them.
std::vector<nkgeo::d2::RectilinearPolygon> innerFitRegions(const nkgeo::d2::RectilinearPolygon& boundary,
    const nkgeo::d2::RectilinearPolygonWithHoles& variant,
    std::size_t maxCrossings = nkgeo::d2::defaultMaxSumCrossings);

} // namespace nknest::presteps
