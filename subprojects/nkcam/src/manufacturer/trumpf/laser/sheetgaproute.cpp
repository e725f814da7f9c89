/*
 * Searches a travel route from one point to another through the gaps between pieces cut free, and
 * appends it to the caller's path on success. Each call first takes over the obstacles added since
 * the last one, grown by margins of its own, and so extends a lasting set of pieces and corner
 * nodes. A graph search over these nodes and the two end points then yields a polyline, which is
 * rounded at its corners and checked once more as a whole. Visibility between lasting nodes is
 * cached across calls.
 */
#include "roundedroute.h"

#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

IntegerPoint rounded(const nkgeo::Point2d& p)
{
    return { roundedCoordinate(p.x()), roundedCoordinate(p.y()) };
}

nkgeo::Point2d toDouble(const IntegerPoint& p)
{
    return { double(p.x), double(p.y) };
}

// The order of the two nodes doesn't matter: (7, 3) and (3, 7) both give 3 in the high half and 7
// in the low half, so they share one cache entry.
std::uint64_t pairKey(std::int32_t a, std::int32_t b)
{
    const auto [low, high] = std::minmax(a, b);
    return (std::uint64_t { static_cast<std::uint32_t>(low) } << 32) | static_cast<std::uint32_t>(high);
}

double distance(const IntegerPoint& a, const IntegerPoint& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

bool Sheet::gapRoute(const nkgeo::Point2d& from, const nkgeo::Point2d& to, nkgeo::d2::Path& out)
{
    // The pieces cut free since the last look.
    const std::int64_t limitX = roundedCoordinate(laserTechnology.sheet.dimX);
    const std::int64_t limitY = roundedCoordinate(laserTechnology.sheet.dimY);
    // The counter also moves past obstacles that are skipped or can't be grown, so none is looked
    // at twice. This relies on new obstacles being added at the end of the list.
    for (; gaps.taken < obstacles.size(); ++gaps.taken) {
        const std::uint32_t polygon = obstacles[gaps.taken].polygon;
        if (polygon >= partHandler->contours.size()) {
            continue;
        }
        std::optional<Obstacle> piece = grownObstacle(
            integerOutline(partHandler->contours[polygon]), GapObstacles::margin, GapObstacles::nodeMargin, polygon);
        if (piece) {
            appendObstacle(std::move(*piece), gaps.pieces, TravelNodes { gaps.nodes, gaps.nodeActive, gaps.nodeIndex },
                limitX, limitY);
        }
    }
    // Rounding would turn a NaN into 0 and clamp an infinite value, and the search would then run
    // between the wrong points.
    if (gaps.pieces.empty() || !std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x())
        || !std::isfinite(to.y())) {
        return false;
    }

    // The start gets index n and the target n + 1, right behind the lasting nodes. Indices below n
    // therefore mean the same node in later calls, as the cache needs.
    const auto n = static_cast<std::int32_t>(gaps.nodes.size());
    std::vector<IntegerPoint> nodes = gaps.nodes;
    nodes.push_back(rounded(from));
    nodes.push_back(rounded(to));
    const auto exact = [&](std::int32_t k) {
        return k == n ? from : k == n + 1 ? to : toDouble(gaps.nodes[static_cast<std::size_t>(k)]);
    };
    const auto visible = [&](std::int32_t a, std::int32_t b) {
        const IntegerPoint& p = nodes[static_cast<std::size_t>(a)];
        const IntegerPoint& q = nodes[static_cast<std::size_t>(b)];
        if (a < n && b < n) {
            if (p == q || !gaps.nodeActive[static_cast<std::size_t>(a)]
                || !gaps.nodeActive[static_cast<std::size_t>(b)]) {
                return false;
            }
            // The entry remembers how many pieces the pair has been tested against. If 12 left it
            // visible and two more have come since, just those two are tested; once blocked, a
            // pair stays blocked, because pieces are added here and not removed.
            GapObstacles::Visibility& entry = gaps.visibility[pairKey(a, b)];
            for (; entry.visible && entry.checked < gaps.pieces.size(); ++entry.checked) {
                entry.visible = !segmentHitsObstacle(p, q, gaps.pieces[entry.checked]);
            }
            return entry.visible;
        }
        if (p == q) {
            return true;
        }
        // The head leaving the piece it has just cut starts on its outline,
        // and a pierce point may lie close beside a piece: a leg from or to
        // within a piece's margin only has to keep off the piece itself,
        // beyond the first 0.6 mm from where the travel starts.
        const bool fromStart = a == n || b == n;
        nkgeo::Point2d legFrom = exact(b == n ? b : a);
        const nkgeo::Point2d legTo = exact(b == n ? a : b);
        const double length = std::sqrt(nkgeo::squaredDistance(legFrom, legTo));
        // The leg was turned above to begin at the start point, whichever way the pair came in. A
        // leg of length 3 begins 0.2 of the way along; one of 0.6 or less is tested whole.
        if (fromStart && length > 0.6) {
            legFrom = legFrom + (legTo - legFrom) * (0.6 / length);
        }
        const nkgeo::d2::Path leg { nkgeo::d2::Segment(legFrom, legTo) };
        for (const Obstacle& o : gaps.pieces) {
            const bool endInside = (a >= n && isInsideObstacle(o, p)) || (b >= n && isInsideObstacle(o, q));
            if (endInside) {
                if (crossesPolygon(leg, partHandler->contours.at(o.polygon)) != 0.0) {
                    return false;
                }
            } else if (segmentHitsObstacle(p, q, o)) {
                return false;
            }
        }
        return true;
    };
    // As the travel planning does, from the target back to the start.
    const std::vector<std::int32_t> route = searchTravelRoute(
        n + 2, n, n + 1, nodes, visible, nodes[static_cast<std::size_t>(n)], GapObstacles::candidates);
    if (route.empty()) {
        return false;
    }
    double length = 0.0;
    for (std::size_t i = 1; i < route.size(); ++i) {
        length += distance(nodes[static_cast<std::size_t>(route[i - 1])], nodes[static_cast<std::size_t>(route[i])]);
    }
    // A detour of up to 1000 over the straight distance is accepted: for points 500 apart, a route
    // of 1500 passes. The negated comparison also turns down a NaN.
    if (!(length <= std::sqrt(nkgeo::squaredDistance(from, to)) + 1000.0)) {
        return false;
    }
    std::vector<nkgeo::Point2d> points { from };
    for (std::size_t i = 1; i + 1 < route.size(); ++i) {
        points.push_back(exact(route[i]));
    }
    points.push_back(to);
    // Corners rounded no further out than the middle of a gap.
    nkgeo::d2::Path path;
    detail::appendRoundedRoute(points, GapObstacles::nodeMargin, path);
    // Rounding the corners takes the path off the legs the search has tested, so the finished path
    // is checked again before the output is touched.
    if (path.empty() || crossesPieceOfObstacle(path) || !keepsClearOfPiecesCutFree(path)) {
        return false;
    }
    out.insert(out.end(), path.begin(), path.end());
    return true;
}

} // namespace nkcam::manufacturer::trumpf::laser
