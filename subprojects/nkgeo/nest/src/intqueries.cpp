/*
 * Answers questions about integer rings: whether a grid point lies strictly inside, where two
 * edges meet, which grid point can stand for the interior, and whether a ring encloses anything.
 * Both interior searches work on a vertex list and share one corner search, differing only in the
 * region they test around the corner. Its guesses are checked against the winding test. Edge
 * meetings and emptiness go through Boost.Polygon, the latter by way of a temporary polygon set,
 * so no state outlives a call.
 */
#include "boostpolygon.h"

#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/intqueries.h>

#include <boost/polygon/segment_utils.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nkgeo::d2 {

namespace {

IntPoint midpoint(const IntPoint& a, const IntPoint& b)
{
    // Halves truncate toward zero, in 64 bits so that the sum cannot overflow.
    return { static_cast<std::int32_t>((std::int64_t { a.x } + b.x) / 2),
        static_cast<std::int32_t>((std::int64_t { a.y } + b.y) / 2) };
}

std::int64_t squaredDistance(const IntPoint& a, const IntPoint& b)
{
    const std::int64_t dx = std::int64_t { a.x } - b.x;
    const std::int64_t dy = std::int64_t { a.y } - b.y;
    // At most 2 * (2^32)^2 would overflow; saturate instead (only the order matters).
    const auto sq = [](std::int64_t d) {
        const auto u = static_cast<std::uint64_t>(d < 0 ? -d : d);
        return u * u;
    };
    const std::uint64_t s = sq(dx) + sq(dy);
    return s > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
        ? std::numeric_limits<std::int64_t>::max()
        : static_cast<std::int64_t>(s);
}

// Works for either direction of the triangle, since the three side signs are compared with its
// own. A point on a side gives a zero and fails.
bool strictlyInsideTriangle(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& p)
{
    const std::int64_t o = cross(a, b, c);
    if (o == 0) {
        return false;
    }
    const std::int64_t s1 = cross(a, b, p);
    const std::int64_t s2 = cross(b, c, p);
    const std::int64_t s3 = cross(c, a, p);
    return o > 0 ? (s1 > 0 && s2 > 0 && s3 > 0) : (s1 < 0 && s2 < 0 && s3 < 0);
}

// The corner search and nearest-vertex rule shared by both ring forms;
// `inside(a, b, c, p)` tests p strictly inside the corner region of a, b, c.
template <class Inside> IntPoint cornerInteriorPoint(const std::vector<IntPoint>& p, std::size_t s, Inside inside)
{
    const std::size_t n = p.size();
    if (n == 0) {
        return {};
    }
    // A single vertex gives itself and two give the middle of their segment, so the result here is
    // not an interior point.
    if (n < 3) {
        return midpoint(p[0], p[n - 1]);
    }
    s %= n;
    std::size_t c = s;
    // Stops at the first corner from s that turns left or runs straight. A convex clockwise ring
    // has none; the search then comes back to s and uses that corner.
    while (true) {
        const IntPoint& a = p[c];
        const IntPoint& b = p[(c + 1) % n];
        const IntPoint& d = p[(c + 2) % n];
        const std::int64_t turn = (std::int64_t { b.x } - a.x) * (std::int64_t { d.y } - b.y)
            - (std::int64_t { b.y } - a.y) * (std::int64_t { d.x } - b.x);
        if (turn >= 0) {
            break;
        }
        c = (c + 1) % n;
        if (c == s) {
            break;
        }
    }
    const IntPoint& a = p[c];
    const IntPoint& v = p[(c + 1) % n];
    const IntPoint& d = p[(c + 2) % n];
    bool found = false;
    IntPoint best;
    std::int64_t bestDistance = 0;
    // Starting at 3 skips the corner's own vertices. The last step, k == n, lands on a again,
    // which both region tests reject because they are strict. Among equally near vertices the
    // first in ring order wins.
    for (std::size_t k = 3; k <= n; ++k) {
        const IntPoint& q = p[(c + k) % n];
        if (!inside(a, v, d, q)) {
            continue;
        }
        const std::int64_t dist = squaredDistance(q, v);
        if (!found || dist < bestDistance) {
            found = true;
            best = q;
            bestDistance = dist;
        }
    }
    const IntPoint first = found ? midpoint(v, best) : midpoint(a, d);
    if (isStrictlyInside(p, first)) {
        return first;
    }
    // The halves rounded toward zero can fall on the ring (a straight corner,
    // the third side of a triangle) or, on a thin corner, outside it: the other
    // roundings of that midpoint and of the corner's centre are tried next.
    const IntPoint& far = found ? best : midpoint(a, d);
    // Floor, unlike the division in midpoint, rounds negative halves down: a sum of -3 gives -2
    // and, with the offset, -1, so both neighbours are tried. The clamp keeps the added 1 within
    // 32 bits.
    auto roundings = [](std::int64_t sx, std::int64_t sy, std::int64_t div, std::vector<IntPoint>& out) {
        for (const std::int64_t ox : { 0, 1 }) {
            for (const std::int64_t oy : { 0, 1 }) {
                const auto fx = static_cast<std::int64_t>(std::floor(double(sx) / double(div)));
                const auto fy = static_cast<std::int64_t>(std::floor(double(sy) / double(div)));
                out.push_back({ clampToInt32(fx + ox), clampToInt32(fy + oy) });
            }
        }
    };
    // For the triangle (0,0), (4,0), (0,4) from corner 0, the first guess (0,2) lies on the third
    // side. The roundings tried are (0,2), (0,3), then (1,2), which is strictly inside and is
    // returned.
    std::vector<IntPoint> candidates;
    if (found) {
        roundings(std::int64_t { v.x } + best.x, std::int64_t { v.y } + best.y, 2, candidates);
    } else {
        roundings(std::int64_t { a.x } + d.x, std::int64_t { a.y } + d.y, 2, candidates);
    }
    roundings(std::int64_t { a.x } + v.x + d.x, std::int64_t { a.y } + v.y + d.y, 3, candidates);
    roundings(std::int64_t { v.x } + far.x, std::int64_t { v.y } + far.y, 2, candidates);
    for (const IntPoint& q : candidates) {
        if (isStrictlyInside(p, q)) {
            return q;
        }
    }
    // Nothing tried was inside, so the result may lie on the ring: the unit square gives (0,0).
    // Callers that need a true interior point must test it, as collectInteriorPoints does.
    return first;
}

} // namespace

bool isStrictlyInside(const std::vector<IntPoint>& ring, const IntPoint& q)
{
    const std::size_t n = ring.size();
    if (n < 3) {
        return false;
    }
    // Winding number with exact cross products; a point on an edge is not inside.
    std::int64_t winding = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint& a = ring[i];
        const IntPoint& b = ring[(i + 1) % n];
        const std::int64_t side = cross(a, b, q);
        // A zero side only puts q on the edge's line; the box test narrows that to the segment
        // between a and b.
        if (side == 0 && std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= q.y
            && q.y <= std::max(a.y, b.y)) {
            return false;
        }
        // The lower end of an edge counts and the upper does not, so a vertex level with q is not
        // counted twice and horizontal edges add nothing.
        if (a.y <= q.y) {
            if (b.y > q.y && side > 0) {
                ++winding;
            }
        } else if (b.y <= q.y && side < 0) {
            --winding;
        }
    }
    // Nonzero accepts rings of either direction, and an area wound twice is inside too.
    return winding != 0;
}

// The edges are expected to meet. If they do not, a point of b still comes back, so the result is
// no proof of contact.
IntPoint meetingPoint(const IntEdge& a, const IntEdge& b)
{
    if (a.start == b.start || a.start == b.end) {
        return a.start;
    }
    if (a.end == b.start || a.end == b.end) {
        return a.end;
    }
    // The order matters: each piece carries the index of its input, 0 for a and 1 for b.
    const std::vector<bp::Segment> input { bp::Segment(bp::toBoost(a.start), bp::toBoost(a.end)),
        bp::Segment(bp::toBoost(b.start), bp::toBoost(b.end)) };
    std::vector<std::pair<std::size_t, bp::Segment>> pieces;
    boost::polygon::intersect_segments(pieces, input.begin(), input.end());
    const auto start = [&](std::size_t i) { return bp::fromBoost(pieces[i].second.low()); };
    const auto end = [&](std::size_t i) { return bp::fromBoost(pieces[i].second.high()); };
    // Three pieces mean one edge was cut in two and the other left whole. The answer is the joint
    // of the two pieces sharing an index: (0,0)-(2,0) and (2,0)-(4,0) give (2,0), whichever comes
    // first.
    if (pieces.size() == 3) {
        if (pieces[0].first == pieces[1].first) {
            return end(1) == start(0) ? start(0) : end(0);
        }
        return end(1) == start(2) ? start(2) : end(2);
    }
    std::vector<std::size_t> ofA, ofB;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        (pieces[i].first == 0 ? ofA : ofB).push_back(i);
    }
    // A joint of a's pieces counts only if a piece of b also ends there. Crossing (0,0)-(4,4) with
    // (0,4)-(4,0) cuts both at (2,2), which is returned.
    for (std::size_t k = 0; k < ofA.size(); ++k) {
        const std::size_t i = ofA[k];
        const IntPoint candidate = (k + 1 < ofA.size() && end(i) == start(ofA[k + 1])) ? end(i) : start(i);
        for (std::size_t j : ofB) {
            if (candidate == start(j) || candidate == end(j)) {
                return candidate;
            }
        }
    }
    if (ofB.empty()) {
        return b.start;
    }
    return start(ofB.back());
}

// The start index wraps round the ring, and different starts can give different points, which
// interiorPoints uses to collect several.
IntPoint interiorPoint(const IntRing& ring, unsigned start)
{
    return cornerInteriorPoint(ring, start, strictlyInsideTriangle);
}

IntPoint interiorPoint(const RectilinearPolygon& polygon, std::size_t start)
{
    return cornerInteriorPoint(
        toPoints(polygon), start, [](const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& q) {
            // The corner's rectangle A, B, C, D spans the box of A and C.
            (void)b;
            const std::int32_t x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x);
            const std::int32_t y0 = std::min(a.y, c.y), y1 = std::max(a.y, c.y);
            return x0 < q.x && q.x < x1 && y0 < q.y && q.y < y1;
        });
}

// The set clips what it takes in, so a region wholly beyond kIntRangeLimit counts as empty.
bool isEmptyRegion(const IntRing& ring)
{
    if (ring.size() < 2) {
        return true;
    }
    IntPolygonSet set;
    set.insert(ring);
    return set.polygons().empty();
}

// No size check is needed, as insert drops rings with fewer than four corners left.
bool isEmptyRegion(const RectilinearPolygon& polygon)
{
    RectilinearPolygonSet set;
    set.insert(polygon);
    return set.polygonsWithHoles().empty();
}

} // namespace nkgeo::d2
