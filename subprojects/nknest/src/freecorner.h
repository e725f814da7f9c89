#pragma once
// The corner a part goes to among its free translations: of the connected
// free pieces, only those of smallest area compete, so that gaps between
// placed parts are filled before open space is entered; their outer vertices
// are the candidates of the corner rule.

#include <nkgeo/nest/inttypes.h>
#include <nkgeo/nest/rectilinearregion.h>

#include <optional>
#include <vector>

namespace nknest::detail {

// Rule 0 takes the leftmost candidate (lowest among equals), rule 1 the
// lowest (leftmost among equals); any other rule, or no piece, gives none.
std::optional<nkgeo::d2::IntPoint> cornerOfSmallestPieces(
    const std::vector<nkgeo::d2::BoostPolygon<int>>& pieces, unsigned rule);
std::optional<nkgeo::d2::IntPoint> cornerOfSmallestPieces(
    const std::vector<nkgeo::d2::RectilinearPolygonWithHoles>& pieces, unsigned rule);
// The same rule on pieces that carry their area and both corners.
std::optional<nkgeo::d2::IntPoint> cornerOfSmallestPieces(
    const std::vector<nkgeo::d2::RectilinearRegion::Piece>& pieces, unsigned rule);

} // namespace nknest::detail
