#pragma once
// Reducing axis-parallel integer rings to a few coordinates by moving the
// boundary to one side only: each step replaces one vertex by the opposite
// corner of the rectangle its two edges span. Without shrinking, outer rings
// only grow (notches are filled) and holes only shrink; with it, the reverse.

#include <nkgeo/nest/inttypes.h>

#include <cstddef>
#include <cstdint>

namespace nknest::simplification {

// At most max(maxCoordinates, 4) coordinates, unless no vertex may move.
nkgeo::d2::RectilinearPolygon simplifyRing(
    const nkgeo::d2::RectilinearPolygon& ring, bool clockwise, bool shrink, std::size_t maxCoordinates);

// Holes are reduced with the shrink flag inverted; a hole that vanishes is
// dropped. The two thresholds have no effect on rectilinear rings.
nkgeo::d2::RectilinearPolygonWithHoles simplifyPolygon(const nkgeo::d2::RectilinearPolygonWithHoles& polygon,
    std::int64_t maxPocketDoubleArea, double maxChordSquaredLength, bool shrink, std::size_t maxCoordinates);

} // namespace nknest::simplification
