#include "freecorner.h"

#include <nknest/extremepoints.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace nknest::detail {

namespace {

// Holes count as missing area, whatever winding the extraction gives them.
std::int64_t pieceArea(const nkgeo::d2::BoostPolygon<int>& piece)
{
    std::int64_t a = std::abs(nkgeo::d2::area(piece.outer));
    for (const auto& hole : piece.holes) {
        a -= std::abs(nkgeo::d2::area(hole));
    }
    return a;
}

} // namespace

std::optional<nkgeo::d2::IntPoint> cornerOfSmallestPieces(
    const std::vector<nkgeo::d2::BoostPolygon<int>>& pieces, unsigned rule)
{
    if (rule > 1) {
        return std::nullopt;
    }
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    for (const auto& piece : pieces) {
        if (!piece.outer.empty()) {
            smallest = std::min(smallest, pieceArea(piece));
        }
    }
    std::optional<nkgeo::d2::IntPoint> best;
    for (const auto& piece : pieces) {
        if (piece.outer.empty() || pieceArea(piece) != smallest) {
            continue;
        }
        const nkgeo::d2::IntPoint p = rule == 0 ? leftmostLowestPoint(piece.outer) : lowestLeftmostPoint(piece.outer);
        if (!best || (rule == 0 ? leftmostLowestLess(p, *best) : lowestLeftmostLess(p, *best))) {
            best = p;
        }
    }
    return best;
}

} // namespace nknest::detail
