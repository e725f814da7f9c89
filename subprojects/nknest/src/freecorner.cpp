/*
 * Picks one corner point from a set of polygon pieces by two passes: the first finds the smallest
 * area, the second compares the corners of the pieces that have exactly that area. Polygons with
 * plain or rectilinear rings share one template, which computes areas and corners from the
 * vertices. Region pieces bring both with them, so their overload just reads the stored values.
 */
#include "freecorner.h"

#include <nknest/extremepoints.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace nknest::detail {

namespace {

// Holes count as missing area, whatever winding the extraction gives them.
template <class Piece> std::int64_t pieceArea(const Piece& piece)
{
    std::int64_t a = std::abs(nkgeo::d2::area(piece.outer));
    for (const auto& hole : piece.holes) {
        a -= std::abs(nkgeo::d2::area(hole));
    }
    return a;
}

std::vector<nkgeo::d2::IntPoint> vertices(const nkgeo::d2::IntRing& ring)
{
    return ring;
}

std::vector<nkgeo::d2::IntPoint> vertices(const nkgeo::d2::RectilinearPolygon& ring)
{
    return nkgeo::d2::toPoints(ring);
}

template <class Piece> std::optional<nkgeo::d2::IntPoint> corner(const std::vector<Piece>& pieces, unsigned rule)
{
    // Needed before the choices below, which treat every rule other than 0 as rule 1.
    if (rule > 1) {
        return std::nullopt;
    }
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> areas;
    areas.reserve(pieces.size());
    std::vector<std::vector<nkgeo::d2::IntPoint>> outers;
    outers.reserve(pieces.size());
    for (const auto& piece : pieces) {
        outers.push_back(vertices(piece.outer));
        areas.push_back(pieceArea(piece));
        // A piece without outer vertices offers no corner, and its area must not become the
        // minimum, or the pieces that do have corners would all be skipped.
        if (!outers.back().empty()) {
            smallest = std::min(smallest, areas.back());
        }
    }
    std::optional<nkgeo::d2::IntPoint> best;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& points = outers[i];
        if (points.empty() || areas[i] != smallest) {
            continue;
        }
        const nkgeo::d2::IntPoint p = rule == 0 ? leftmostLowestPoint(points) : lowestLeftmostPoint(points);
        // Pieces tied for smallest compete: with areas 50, 20, 20 and corners (0,0), (3,1), (2,9),
        // rule 0 gives (2,9), rule 1 gives (3,1), and (0,0) never counts.
        if (!best || (rule == 0 ? leftmostLowestLess(p, *best) : lowestLeftmostLess(p, *best))) {
            best = p;
        }
    }
    return best;
}

} // namespace

std::optional<nkgeo::d2::IntPoint> cornerOfSmallestPieces(
    const std::vector<nkgeo::d2::BoostPolygon<int>>& pieces, unsigned rule)
{
    return corner(pieces, rule);
}

std::optional<nkgeo::d2::IntPoint> cornerOfSmallestPieces(
    const std::vector<nkgeo::d2::RectilinearPolygonWithHoles>& pieces, unsigned rule)
{
    return corner(pieces, rule);
}

std::optional<nkgeo::d2::IntPoint> cornerOfSmallestPieces(
    const std::vector<nkgeo::d2::RectilinearRegion::Piece>& pieces, unsigned rule)
{
    if (rule > 1 || pieces.empty()) {
        return std::nullopt;
    }
    // The minimum has to be complete before any corner is compared, hence the second loop.
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    for (const auto& piece : pieces) {
        smallest = std::min(smallest, piece.area);
    }
    std::optional<nkgeo::d2::IntPoint> best;
    for (const auto& piece : pieces) {
        if (piece.area != smallest) {
            continue;
        }
        const nkgeo::d2::IntPoint p = rule == 0 ? piece.leftmostLowest : piece.lowestLeftmost;
        if (!best || (rule == 0 ? leftmostLowestLess(p, *best) : lowestLeftmostLess(p, *best))) {
            best = p;
        }
    }
    return best;
}

} // namespace nknest::detail
