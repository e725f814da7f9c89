/*
 * Finds travel routes around obstacles as chains of integer nodes joined by straight legs, with
 * fallbacks for travels that have no such route. shortestTravel puts the two ends behind
 * travelNodes as virtual nodes, lets searchTravelRoute look for a chain of mutually visible nodes
 * and hands the points on for rounding. isVisible judges a leg against the obstacles and caches
 * the answers for pairs of stored nodes. pullPoint and freeOutlinePoint serve travels that stay
 * straight or that start inside an obstacle's ring.
 */
#include "roundedroute.h"

#include <nkgeo/d2/nearestringpoint.h>
#include <nkgeo/vector.h>

#include <queue>

#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// Squared distances far beyond any sheet saturate instead of wrapping.
std::int32_t squaredDistance32(const IntegerPoint& a, const IntegerPoint& b)
{
    const std::int64_t dx = std::int64_t { a.x } - b.x;
    const std::int64_t dy = std::int64_t { a.y } - b.y;
    const std::int64_t d2 = dx * dx + dy * dy;
    // Lengths taken from this value therefore level off at about 46341, the root of the largest
    // 32-bit integer.
    return static_cast<std::int32_t>(std::min<std::int64_t>(d2, std::numeric_limits<std::int32_t>::max()));
}

IntegerPoint rounded(const nkgeo::Point2d& p)
{
    return { roundedCoordinate(p.x()), roundedCoordinate(p.y()) };
}

IntegerPoint truncated(const nkgeo::Point2d& p)
{
    const auto t = [](double v) -> std::int32_t {
        // NaN compares unequal to itself and becomes 0; the clamp below keeps the cast in range,
        // since converting a double too large for the integer is undefined.
        if (!(v == v)) {
            return 0;
        }
        return static_cast<std::int32_t>(std::clamp(std::trunc(v), double(std::numeric_limits<std::int32_t>::min()),
            double(std::numeric_limits<std::int32_t>::max())));
    };
    return { t(p.x()), t(p.y()) };
}

nkgeo::Point2d toDouble(const IntegerPoint& p)
{
    return { double(p.x), double(p.y) };
}

} // namespace

double Sheet::travelNodeDistance(std::int32_t i, std::int32_t j, std::int32_t a, std::int32_t b,
    const IntegerPoint& pointA, const IntegerPoint& pointB) const
{
    // Indices a and b stand for travel ends that are not in travelNodes, so they must be caught
    // before the lookup, which throws on an index out of range.
    const auto point = [&](std::int32_t k) -> const IntegerPoint& {
        return k == a ? pointA : k == b ? pointB : travelNodes.at(static_cast<std::size_t>(k));
    };
    return std::sqrt(static_cast<double>(squaredDistance32(point(i), point(j))));
}

bool Sheet::isVisible(std::int32_t a, std::int32_t b, std::int32_t virtualA, std::int32_t virtualB,
    const IntegerPoint& pointA, const IntegerPoint& pointB) const
{
    const auto hitsAny = [&](const IntegerPoint& p, const IntegerPoint& q, std::size_t from) {
        for (std::size_t k = from; k < obstacles.size(); ++k) {
            if (segmentHitsObstacle(p, q, obstacles[k])) {
                return true;
            }
        }
        return false;
    };
    // Legs touching a virtual node are worked out afresh and never cached, because the same index
    // means a different point on the next travel.
    const bool virtualNode = a == virtualA || a == virtualB || b == virtualA || b == virtualB;
    if (virtualNode) {
        const auto point = [&](std::int32_t k) -> const IntegerPoint& {
            return k == virtualA ? pointA : k == virtualB ? pointB : travelNodes.at(static_cast<std::size_t>(k));
        };
        const IntegerPoint& p = point(a);
        const IntegerPoint& q = point(b);
        // Coinciding points are visible here, so a travel may start or end exactly on a node; two
        // stored nodes at the same place are not linked further down.
        if (p == q) {
            return true;
        }
        // A travel's own end may lie within the margin of a piece cut free
        // nearby: the leg to it only has to keep off the piece itself.
        const bool pVirtual = a == virtualA || a == virtualB;
        const bool qVirtual = b == virtualA || b == virtualB;
        for (const Obstacle& o : obstacles) {
            const bool endInside = (pVirtual && isInsideObstacle(o, p)) || (qVirtual && isInsideObstacle(o, q));
            // An obstacle whose polygon index is not a contour of the sheet has no piece to test,
            // so its whole ring counts even with an end inside.
            if (endInside && o.polygon < partHandler->contours.size()) {
                const nkgeo::d2::Path leg { nkgeo::d2::Segment(toDouble(p), toDouble(q)) };
                if (crossesPolygon(leg, partHandler->contours[o.polygon]) != 0.0) {
                    return false;
                }
            } else if (segmentHitsObstacle(p, q, o)) {
                return false;
            }
        }
        return true;
    }
    const auto ia = static_cast<std::size_t>(a);
    const auto ib = static_cast<std::size_t>(b);
    if (travelNodes.at(ia) == travelNodes.at(ib) || !travelNodeActive[ia] || !travelNodeActive[ib]) {
        return false;
    }
    // The cache changes inside a const method, so the lock covers both the lookup and the update
    // of the entry.
    const std::lock_guard lock(m_visibilityCacheMutex);
    Visibility& entry = m_visibilityCache[{ a, b }];
    // A blocked pair stays blocked and a visible one is tested only against obstacles added since:
    // with 3 checked and 5 present, just indices 3 and 4 are tried. This holds only while
    // obstacles are appended; removing or reordering them requires the cache to be cleared. The
    // key is ordered, so (a, b) and (b, a) have separate entries.
    if (entry.checkedObstacles > 0 && !entry.visible) {
        return false;
    }
    const bool visible = !hitsAny(travelNodes[ia], travelNodes[ib], static_cast<std::size_t>(entry.checkedObstacles));
    entry.checkedObstacles = static_cast<std::int32_t>(obstacles.size());
    entry.visible = visible;
    return visible;
}

// Best-first search on f, the length so far plus the leg plus the straight distance to the goal.
// Edges are queued without a visibility test, which is made only once an edge comes up as the
// cheapest, as it is the costly part. The route comes back goal first and start last; it is empty
// when the arguments are invalid or nothing was found.
std::vector<std::int32_t> Sheet::searchTravelRoute(std::int32_t nodeCount, std::int32_t goal, std::int32_t start,
    const std::vector<IntegerPoint>& nodes, const NodeVisibility& visible, const IntegerPoint& goalPoint,
    std::int32_t candidatesPerNode)
{
    if (nodeCount <= 0 || goal < 0 || start < 0 || goal >= nodeCount || start >= nodeCount
        || nodes.size() < static_cast<std::size_t>(nodeCount)) {
        return {};
    }
    // Without a given limit, 400 nodes allow 20 candidates per expansion, while 100 nodes are
    // raised from 10 to 16.
    const auto k = static_cast<std::size_t>(candidatesPerNode > 0
            ? candidatesPerNode
            : std::clamp(static_cast<std::int32_t>(std::sqrt(static_cast<double>(nodeCount))), 16, 64));
    const auto n = static_cast<std::size_t>(nodeCount);
    constexpr std::int32_t none = -1;
    std::vector<double> g(n, std::numeric_limits<double>::max());
    std::vector<std::int32_t> parent(n, none);
    std::vector<bool> closed(n, false);
    g[static_cast<std::size_t>(start)] = 0.0;
    parent[static_cast<std::size_t>(start)] = start;
    parent[static_cast<std::size_t>(goal)] = goal;

    struct Edge {
        std::int32_t node;
        std::int32_t parent;
        double f;
        double length;
    };
    const auto later = [](const Edge& x, const Edge& y) { return x.f > y.f; };
    std::priority_queue<Edge, std::vector<Edge>, decltype(later)> edges(later);
    // Every expansion key is 0, so pending expansions are a plain stack.
    std::vector<std::int32_t> expansions;
    // The start enters as its own parent with length 0, which lets it be accepted below without a
    // visibility test.
    edges.push({ start, start, 0.0, 0.0 });

    const auto length = [&](std::int32_t x, std::int32_t y) {
        return std::sqrt(static_cast<double>(squaredDistance32(nodes[std::size_t(x)], nodes[std::size_t(y)])));
    };
    std::vector<Edge> candidates;
    while (!edges.empty() || !expansions.empty()) {
        // A node just reached is expanded before edges with a positive f are taken, so its own
        // edges compete with those already queued.
        if (!expansions.empty() && (edges.empty() || 0.0 < edges.top().f)) {
            const std::int32_t from = expansions.back();
            expansions.pop_back();
            candidates.clear();
            for (std::size_t i = 0; i < n; ++i) {
                if (closed[i]) {
                    continue;
                }
                const auto node = static_cast<std::int32_t>(i);
                const double len = length(from, node);
                const double f = g[std::size_t(from)] + len
                    + std::sqrt(static_cast<double>(squaredDistance32(nodes[i], goalPoint)));
                candidates.push_back({ node, from, f, len });
            }
            // Only the k cheapest candidates are queued, whether visible or not. An empty result
            // thus means that no route was found among them, not that none exists.
            const std::size_t keep = std::min(k, candidates.size());
            std::partial_sort(candidates.begin(), candidates.begin() + std::ptrdiff_t(keep), candidates.end(),
                [](const Edge& x, const Edge& y) { return x.f < y.f; });
            for (std::size_t i = 0; i < keep; ++i) {
                edges.push(candidates[i]);
            }
            continue;
        }
        const Edge e = edges.top();
        edges.pop();
        const auto d = static_cast<std::size_t>(e.node);
        const auto p = static_cast<std::size_t>(e.parent);
        if (closed[d]) {
            // A closed node can still get a shorter way from a later edge. It is re-parented but
            // not expanded again.
            if (e.node != e.parent && g[d] > g[p] + e.length && visible(e.node, e.parent)) {
                g[d] = g[p] + e.length;
                parent[d] = e.parent;
            }
            continue;
        }
        if (e.node == e.parent || visible(e.node, e.parent)) {
            parent[d] = e.parent;
            g[d] = g[p] + e.length;
            if (e.node == goal) {
                std::vector<std::int32_t> route { goal };
                // Parents form a tree rooted at the start; the bound guards against a cycle all the same.
                while (route.back() != start && route.size() <= n) {
                    route.push_back(parent[std::size_t(route.back())]);
                }
                return route.back() == start ? route : std::vector<std::int32_t> {};
            }
            closed[d] = true;
            expansions.push_back(e.node);
        }
    }
    return {};
}

bool Sheet::shortestTravel(const std::vector<nkgeo::Point2d>& prefix, const nkgeo::Point2d& from,
    const nkgeo::Point2d& to, nkgeo::d2::Path& out) const
{
    const auto n = static_cast<std::int32_t>(travelNodes.size());
    std::vector<IntegerPoint> nodes = travelNodes;
    const IntegerPoint fromPoint = rounded(from);
    const IntegerPoint toPoint = rounded(to);
    nodes.push_back(fromPoint);
    nodes.push_back(toPoint);
    // Searching from the travel's end (n + 1) to its beginning (n) makes the goal-first result
    // read in travel order.
    const std::vector<std::int32_t> route = searchTravelRoute(
        n + 2, n, n + 1, nodes,
        [&](std::int32_t a, std::int32_t b) { return isVisible(a, b, n, n + 1, fromPoint, toPoint); }, fromPoint);
    double s = 0.0;
    for (std::size_t i = 1; i < route.size(); ++i) {
        s += travelNodeDistance(route[i - 1], route[i], n, n + 1, fromPoint, toPoint);
    }
    const double direct = std::sqrt(nkgeo::squaredDistance(from, to));
    // A route too long to be worth it counts as none; so does one not shorter than infinity.
    const bool straight = route.empty() || !(s <= direct + 1000.0);
    std::vector<nkgeo::Point2d> points = prefix;
    points.push_back(from);
    if (!straight) {
        // The route's first and last nodes are skipped because they are rounded copies of the
        // ends; the exact points are used instead.
        for (std::size_t i = 1; i + 1 < route.size(); ++i) {
            points.push_back(toDouble(travelNodes[std::size_t(route[i])]));
        }
    }
    points.push_back(to);

    detail::appendRoundedRoute(points, 16.0, out);
    return straight;
}

// Looks for the point on the line from a to t beyond which the rest of the way is clear, in five
// halving steps. travelTo moves up to it with the gas off and on from it with the gas on. If the
// line is already clear from a, a itself comes back.
nkgeo::Point2d Sheet::pullPoint(const nkgeo::Point2d& a, const nkgeo::Point2d& t) const
{
    const auto hits = [&](const nkgeo::Point2d& c) {
        const IntegerPoint p = truncated(c);
        const IntegerPoint q = truncated(t);
        return std::any_of(
            obstacles.begin(), obstacles.end(), [&](const Obstacle& o) { return segmentHitsObstacle(p, q, o); });
    };
    const auto midpoint = [](const nkgeo::Point2d& x, const nkgeo::Point2d& y) {
        return nkgeo::Point2d { 0.5 * (x.x() + y.x()), 0.5 * (x.y() + y.y()) };
    };
    nkgeo::Point2d c = a;
    nkgeo::Point2d previous = a;
    nkgeo::Point2d lastClear = t;
    for (int step = 0; step < 5; ++step) {
        // A blocked point moves halfway to t, a clear one halfway back to the last blocked point.
        // With a 800 mm from t and the way clear within 310 mm, c goes 800, 400, 200, 300, 350 and
        // ends at 175.
        if (hits(c)) {
            previous = c;
            c = midpoint(c, t);
        } else if (c == previous) {
            return c;
        } else {
            lastClear = c;
            c = midpoint(c, previous);
        }
    }
    const double d2 = nkgeo::squaredDistance(c, t);
    // 1936 is 44 squared. If no clear point beyond 44 mm was seen but c lies farther out, the
    // result is set 44 mm before t: blocked five times from 3200 mm, c is at 100 mm and is brought
    // to 44.
    if (d2 > 1936.0 && nkgeo::squaredDistance(lastClear, t) < 1936.0) {
        return t + (c - t) * (44.0 / std::sqrt(d2));
    }
    return c;
}

// Tries the ring's point nearest to the head first, then its corners in ring order, then points
// along its edges, and returns the first one with a clear direct move from the contour.
std::optional<IntegerPoint> Sheet::freeOutlinePoint(std::uint32_t contour, const IntegerRing& ring) const
{
    if (ring.empty()) {
        return std::nullopt;
    }
    const auto clear = [&](const nkgeo::Point2d& p) { return isDirectMoveClear(contour, p); };
    const nkgeo::Point2d nearest = nkgeo::d2::nearestRingPoint(ring, currentPosition);
    if (clear(nearest)) {
        return rounded(nearest);
    }
    for (const IntegerPoint& v : ring) {
        if (clear(toDouble(v))) {
            return v;
        }
    }
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const nkgeo::Point2d a = toDouble(ring[i]);
        const nkgeo::Point2d b = toDouble(ring[(i + 1) % ring.size()]);
        const double length = std::sqrt(nkgeo::squaredDistance(a, b));
        if (length <= 0.0) {
            continue;
        }
        // The points divide the edge evenly at less than 8 mm apart: a length of 50 gives 6 points
        // about 7.14 mm apart, and an edge shorter than 8 gives none.
        const auto m = static_cast<std::int64_t>(std::floor(length)) / 8;
        for (std::int64_t k = 1; k <= m; ++k) {
            const nkgeo::Point2d p = a + (b - a) * (double(k) / double(m + 1));
            if (clear(p)) {
                return rounded(p);
            }
        }
    }
    return std::nullopt;
}

} // namespace nkcam::manufacturer::trumpf::laser
