/*
 * Reduces the vertex count of integer rings while moving their outline towards one chosen side, so
 * the enclosed region grows or shrinks. Each ring's direction is read once from the sign of its
 * area, and both passes judge every turn against it; a wrong flag would swap growing and
 * shrinking. The first pass bridges small pockets with short chords, the second takes off single
 * corners, cheapest first, until the point limit is met or no step is possible. A polygon goes
 * through ring by ring, holes with the opposite choice. Costs and pocket limits are doubled areas
 * in 64-bit integers, so they compare without rounding.
 */
#include <nkgeo/nest/intrings.h>

#include <boost/polygon/polygon.hpp>
#include <boost/polygon/segment_concept.hpp>
#include <boost/polygon/segment_data.hpp>
#include <nknest/integersimplification.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace nknest::simplification {

namespace {

using nkgeo::d2::IntEdge;
using nkgeo::d2::IntPoint;
using nkgeo::d2::IntRing;

// Larger than any usable cost, so the search for the minimum ends on it only when no candidate is
// left.
constexpr std::int64_t impossible = std::numeric_limits<std::int64_t>::max();

struct Vec {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

Vec operator-(const IntPoint& a, const IntPoint& b)
{
    return { std::int64_t { a.x } - b.x, std::int64_t { a.y } - b.y };
}

// Positive when b turns counterclockwise from a, with y pointing up: (1, 0) and (0, 1) give 1. The
// result fits 64 bits as long as the coordinate differences stay below 2^31.
std::int64_t cross(const Vec& a, const Vec& b)
{
    return a.x * b.y - a.y * b.x;
}

std::int64_t dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y;
}

// Rounded away from the region along the given direction sign.
std::int32_t roundTowards(double value, std::int64_t direction)
{
    if (direction > 0) {
        return static_cast<std::int32_t>(std::ceil(value));
    }
    if (direction < 0) {
        return static_cast<std::int32_t>(std::floor(value));
    }
    // An axis-parallel edge gives no direction for one coordinate. Should the nearest value fall
    // on the wrong side, the side tests in removalCandidate reject the point.
    return static_cast<std::int32_t>(std::round(value));
}

bool touchesOrInside(const IntRing& ring, const IntPoint& q)
{
    using Point = boost::polygon::point_data<int>;
    std::vector<Point> points;
    points.reserve(ring.size());
    for (const auto& p : ring) {
        points.emplace_back(p.x, p.y);
    }
    boost::polygon::polygon_data<int> polygon;
    polygon.set(points.begin(), points.end());
    return boost::polygon::contains(polygon, Point(q.x, q.y), true);
}

// Shoelace sum over ring[first..last], closed by the edge from last back to first. For (4,0),
// (5,3), (6,0) the terms are 12, -18 and 0, so the result is 6, twice the triangle's area of 3.
std::int64_t chainDoubleArea(const IntRing& ring, std::size_t first, std::size_t last)
{
    std::int64_t sum = 0;
    for (std::size_t k = first; k <= last; ++k) {
        const IntPoint& p = ring[k];
        const IntPoint& q = ring[k == last ? first : k + 1];
        sum += std::int64_t { p.x } * q.y - std::int64_t { q.x } * p.y;
    }
    return std::abs(sum);
}

// The short chords in the order a partition of the list of all chords would
// leave them: i ascending, then j from i + 2, except (0, n - 1); a chord that
// fails leaves its place to the last passing chord not yet moved. Only the
// short ones are built, so that long rings do not need a pair list of the
// square of their size.
std::vector<std::pair<std::uint32_t, std::uint32_t>> shortChords(const IntRing& ring, double maxChordSquaredLength)
{
    const std::size_t n = ring.size();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> result;
    if (n < 4 || !(maxChordSquaredLength > 0.0)) {
        return result;
    }
    // first[i]: the list position of chord (i, i + 2).
    std::vector<std::uint64_t> first(n, 0);
    // Row 0 has n - 3 chords because (0, n - 1) is an edge of the ring; row i has n - i - 2. With
    // n = 5 the rows start at 0, 2, 4, 5, 5.
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t before = i - 1;
        const std::uint64_t count = before == 0 ? n - 3 : (n > before + 2 ? n - before - 2 : 0);
        first[i] = first[before] + count;
    }
    std::vector<std::uint32_t> byX(n);
    for (std::size_t k = 0; k < n; ++k) {
        byX[k] = static_cast<std::uint32_t>(k);
    }
    std::sort(byX.begin(), byX.end(), [&ring](std::uint32_t a, std::uint32_t b) { return ring[a].x < ring[b].x; });
    // Beyond this x distance no chord is short; one more for the rounding of the root.
    const double reach = std::sqrt(maxChordSquaredLength) + 1.0;
    struct Found {
        std::uint64_t position;
        std::uint32_t i;
        std::uint32_t j;
    };
    std::vector<Found> found;
    for (std::size_t i = 0; i < n; ++i) {
        const double low = ring[i].x - reach;
        auto k = std::lower_bound(byX.begin(), byX.end(), low,
            [&ring](std::uint32_t a, double x) { return static_cast<double>(ring[a].x) < x; });
        for (; k != byX.end() && static_cast<double>(ring[*k].x) <= ring[i].x + reach; ++k) {
            const std::size_t j = *k;
            // Requiring j >= i + 2 leaves out ring edges and finds each chord once, from its lower
            // index.
            if (j < i + 2 || (i == 0 && j == n - 1)) {
                continue;
            }
            const Vec d = ring[j] - ring[i];
            if (maxChordSquaredLength > static_cast<double>(d.x * d.x + d.y * d.y)) {
                found.push_back(
                    { first[i] + (j - i - 2), static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j) });
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.position < b.position; });
    const std::size_t m = found.size();
    result.resize(m);
    std::vector<bool> filled(m, false);
    std::size_t back = m;
    // A chord whose list position is below m already stands where the partition leaves it. With n
    // = 5 and only (0,3) at position 1 and (1,4) at position 3 found, m is 2: (0,3) keeps slot 1
    // and (1,4) fills slot 0. There are as many gaps as chords beyond m, so the backward walk
    // below always finds one.
    for (const Found& c : found) {
        if (c.position < m) {
            result[c.position] = { c.i, c.j };
            filled[c.position] = true;
        }
    }
    // The chords from beyond the partition point, the last first, fill the gaps from the front.
    for (std::size_t slot = 0; slot < m; ++slot) {
        if (filled[slot]) {
            continue;
        }
        do {
            --back;
        } while (found[back].position < m);
        result[slot] = { found[back].i, found[back].j };
    }
    return result;
}

} // namespace

bool isOnSegment(const IntEdge& segment, const IntPoint& point)
{
    const std::int64_t dx = std::int64_t { segment.end.x } - segment.start.x;
    const std::int64_t dy = std::int64_t { segment.end.y } - segment.start.y;
    const std::int64_t ex = std::int64_t { point.x } - segment.start.x;
    const std::int64_t ey = std::int64_t { point.y } - segment.start.y;
    // A segment without length holds no point; leaving here also keeps the divisor d below from
    // being zero.
    if (dx == 0 && dy == 0) {
        return false;
    }
    std::int64_t t = ex;
    std::int64_t d = dx;
    if (dy == 0) {
        t = ex;
        d = dx;
    } else if (dx == 0) {
        t = ey;
        d = dy;
    } else if (ex * dy != ey * dx) {
        return false;
    }
    if ((t < 0) != (d < 0) || std::abs(t) > std::abs(d)) {
        return false;
    }
    // The axis-parallel branches skip the collinearity test, so this comparison is what rejects
    // points beside the line. For (0,0)-(4,0) and the point (2,3), r is 0.5 and the computed y of
    // 0 differs from 3.
    const double r = static_cast<double>(t) / static_cast<double>(d);
    return segment.start.y + static_cast<std::int64_t>(std::trunc(static_cast<double>(dy) * r)) == point.y
        && segment.start.x + static_cast<std::int64_t>(std::trunc(static_cast<double>(dx) * r)) == point.x;
}

// Edge k runs from ring[k] to the next vertex, the last one back to the first. Contact that
// isOnSegment finds at an end of either segment is no crossing, so a chord may touch the ring.
bool crossesProperly(const IntEdge& chord, const IntRing& ring, std::size_t k)
{
    const IntEdge edge { ring[k], ring[k + 1 == ring.size() ? 0 : k + 1] };
    if (isOnSegment(chord, edge.start) || isOnSegment(chord, edge.end) || isOnSegment(edge, chord.start)
        || isOnSegment(edge, chord.end)) {
        return false;
    }
    using Segment = boost::polygon::segment_data<int>;
    using Point = boost::polygon::point_data<int>;
    const Segment a(Point(chord.start.x, chord.start.y), Point(chord.end.x, chord.end.y));
    const Segment b(Point(edge.start.x, edge.start.y), Point(edge.end.x, edge.end.y));
    return boost::polygon::intersects(a, b, false);
}

// Replaces the vertices strictly between i and j by the chord from i to j. Chords are taken
// greedily in the order of shortChords, so that order decides the result where pockets overlap.
// All tests read the unchanged input ring; removals are only marked until the end.
IntRing closePockets(
    const IntRing& ring, std::int64_t maxPocketDoubleArea, double maxChordSquaredLength, bool clockwise, bool shrink)
{
    const std::size_t n = ring.size();
    if (n == 0) {
        return {};
    }
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs = shortChords(ring, maxChordSquaredLength);
    const std::size_t f = pairs.size();
    std::vector<unsigned char> removed(n, 0);
    for (std::size_t c = 0; c < f; ++c) {
        const std::size_t i = pairs[c].first;
        const std::size_t j = pairs[c].second;
        // An earlier chord has bridged this vertex, so a chord ending here would no longer join
        // kept points.
        if (removed[i] || removed[j]) {
            continue;
        }
        const Vec d = ring[j] - ring[i];
        bool oneSide = true;
        for (std::size_t k = i + 1; k < j && oneSide; ++k) {
            const Vec e = ring[k] - ring[i];
            const bool right = e.y * d.x < e.x * d.y;
            // When growing a counterclockwise ring, no vertex between may lie right of the chord.
            // For the notch (4,0), (5,3), (6,0), d is (2,0) and e is (1,3): 6 < 0 is false, so the
            // notch lies on the left and can be filled.
            oneSide = (right != clockwise) == shrink;
        }
        if (!oneSide) {
            continue;
        }
        const IntEdge chord { ring[i], ring[j] };
        bool crosses = false;
        for (std::size_t k = 0; k < n && !crosses; ++k) {
            if (k < i || k > j) {
                crosses = crossesProperly(chord, ring, k);
            }
        }
        if (crosses || chainDoubleArea(ring, i, j) > maxPocketDoubleArea) {
            continue;
        }
        for (std::size_t k = i + 1; k < j; ++k) {
            removed[k] = 1;
        }
    }
    IntRing result;
    result.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (!removed[k]) {
            result.push_back(ring[k]);
        }
    }
    return result;
}

// Rates taking p1 out of the ring. Either p1 is simply deleted, or p1 and p2 are replaced by the
// point where the edges before and after them meet. The cost is twice the area of the triangle
// gained or lost, so both kinds compare directly.
RemovalCandidate removalCandidate(const IntPoint& p0, const IntPoint& p1, const IntPoint& p2, const IntPoint& p3,
    const IntRing& ring, bool clockwise, bool shrink)
{
    const Vec e1 = p1 - p0;
    const Vec e2 = p2 - p1;
    const Vec e3 = p3 - p2;
    const std::int64_t turn = cross(e1, e2);
    if (turn == 0) {
        return { 0, {} };
    }
    // Deleting this corner moves the outline to the wanted side: a reflex corner when growing, a
    // convex one when shrinking.
    if (((turn < 0) != clockwise) != shrink) {
        return { std::abs(cross(p1 - p0, p2 - p0)), {} };
    }
    const std::int64_t across = cross(e1, e3);
    const std::int64_t next = cross(e2, e3);
    // Extending the edges can only add area, so it is no choice when shrinking. Otherwise both
    // corners must turn the same way, by less than 90 degrees together, for the edges to meet just
    // outside p1 and p2.
    if (shrink || across == 0 || next == 0 || (next < 0) != (turn < 0) || dot(e1, e3) <= 0) {
        return { impossible, {} };
    }
    // Solves for the point p2 + s * e3 on the line through p0 and p1. For (0,0), (10,0), (12,1),
    // (13,3), s is -10 / 20 = -0.5 and the point is (11.5, 0). Growing a counterclockwise ring
    // rounds it to (12, 0), at a cost of 2.
    const double s = -static_cast<double>(cross(e1, p2 - p0)) / static_cast<double>(across);
    const double qx = p2.x + s * static_cast<double>(e3.x);
    const double qy = p2.y + s * static_cast<double>(e3.y);
    // Keeps the rounding within 32 bits; the negated form also refuses NaN.
    if (!(std::abs(qx) < 2147483647.0 && std::abs(qy) < 2147483647.0)) {
        return { impossible, {} };
    }
    const std::int64_t a = clockwise == shrink ? -e2.x : e2.x;
    const std::int64_t b = clockwise == shrink ? e2.y : -e2.y;
    const IntPoint q { roundTowards(qx, b), roundTowards(qy, a) };
    // Rounding can push q across one of the extended edges, which would cut into the region; such
    // a point is refused.
    const std::int64_t side1 = cross(e1, q - p1);
    const std::int64_t side3 = cross(e3, q - p2);
    if (clockwise ? (side1 < 0 || side3 < 0) : (side1 > 0 || side3 > 0)) {
        return { impossible, {} };
    }
    if (touchesOrInside(ring, q)) {
        return { impossible, {} };
    }
    return { std::abs(cross(p2 - p1, q - p1)), q };
}

IntRing reduceVertices(const IntRing& ring, bool clockwise, bool shrink, std::size_t maxPoints)
{
    IntRing w = nkgeo::d2::removeCollinearPoints(ring);
    if (maxPoints >= w.size() || w.size() <= 3) {
        return w;
    }
    const std::size_t limit = std::max<std::size_t>(maxPoints, 3);
    std::vector<RemovalCandidate> candidates(w.size());
    std::size_t a = 0;
    std::size_t b = w.size();
    auto at = [&](std::size_t p, std::size_t offset) -> const IntPoint& { return w[(p + offset) % w.size()]; };
    while (w.size() > limit) {
        const std::size_t n = w.size();
        // A candidate reads the vertex before p and the two after it, so a change to the ring
        // makes a few neighbouring entries stale. The range from a up to b, which may wrap past
        // the end, names them; the first round covers the whole ring.
        auto update = [&](std::size_t p) {
            candidates[p] = removalCandidate(at(p, n - 1), w[p], at(p, 1), at(p, 2), w, clockwise, shrink);
        };
        if (a < b) {
            for (std::size_t p = a; p < b; ++p) {
                update(p);
            }
        } else {
            for (std::size_t p = a; p < n; ++p) {
                update(p);
            }
            for (std::size_t p = 0; p < b; ++p) {
                update(p);
            }
        }
        // Equal costs go to the smaller point, by x and then y, and after that to the lower index.
        std::size_t k = 0;
        for (std::size_t p = 1; p < n; ++p) {
            const auto& c = candidates[p];
            const auto& best = candidates[k];
            if (c.cost < best.cost
                || (c.cost == best.cost
                    && (c.point.x < best.point.x || (c.point.x == best.point.x && c.point.y < best.point.y)))) {
                k = p;
            }
        }
        // The ring may therefore stay above maxPoints.
        if (candidates[k].cost == impossible) {
            break;
        }
        // The candidate does not store its kind, so the test of removalCandidate is repeated and
        // must stay the same as there. It has to run before w changes.
        const std::int64_t turn = cross(w[k] - at(k, n - 1), at(k, 1) - w[k]);
        const bool deletion = turn == 0 || ((turn < 0) != clockwise) != shrink;
        if (!deletion) {
            w[(k + 1) % n] = candidates[k].point;
        }
        w.erase(w.begin() + static_cast<std::ptrdiff_t>(k));
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
        const std::size_t m = w.size();
        // After the erase, index k holds the former k + 1. A deletion affects k - 2 to k; a
        // replacement also moved that vertex, so k + 1 is included. Deleting k = 0 from 10 points
        // gives a = 7 and b = 1, which refreshes 7, 8 and 0.
        a = (k + m - 2) % m;
        b = (k + (deletion ? 1 : 2)) % m;
    }
    return w;
}

IntRing simplifyRing(const IntRing& ring, std::int64_t maxPocketDoubleArea, double maxChordSquaredLength, bool shrink,
    std::size_t maxPoints)
{
    if (ring.empty()) {
        return {};
    }
    bool clockwise = false;
    if (ring.size() > 2) {
        const std::int64_t area = nkgeo::d2::area(ring);
        if (area < 0) {
            // A small clockwise ring, a hole in the usual orientation, is filled.
            if (maxPocketDoubleArea >= -area) {
                return {};
            }
            clockwise = true;
        }
    }
    return reduceVertices(closePockets(ring, maxPocketDoubleArea, maxChordSquaredLength, clockwise, shrink), clockwise,
        shrink, maxPoints);
}

nkgeo::d2::BoostPolygon<int> simplifyPolygon(const nkgeo::d2::BoostPolygon<int>& polygon,
    std::int64_t maxPocketDoubleArea, double maxChordSquaredLength, bool shrink, std::size_t maxPoints)
{
    nkgeo::d2::BoostPolygon<int> result;
    result.outer = simplifyRing(polygon.outer, maxPocketDoubleArea, maxChordSquaredLength, shrink, maxPoints);
    for (const auto& hole : polygon.holes) {
        // A hole's ring encloses empty space, so it must shrink where the material grows, and the
        // other way round.
        auto reduced = simplifyRing(hole, maxPocketDoubleArea, maxChordSquaredLength, !shrink, maxPoints);
        if (!reduced.empty()) {
            result.holes.push_back(std::move(reduced));
        }
    }
    return result;
}

} // namespace nknest::simplification
