/*
 * Builds Minkowski sums of integer and rectilinear polygons, carves the places where a polygon
 * fits into holes out of a sum, and tests whether a point keeps clear of a set of rings. Empty
 * and, for integer rings, one-point operands are answered directly; other sums go to
 * exact::ringSum, whose flag tells it to treat the second ring as the outside of its outline.
 * Rectilinear input is expanded to points, summed as integer polygons and compacted again. The
 * direction of a ring therefore carries meaning: a clockwise second operand is a hole to fit into,
 * not a solid.
 */
#include "exactsum.h"

#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/minkowskisum.h>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace nkgeo::d2 {

namespace {

// Inside or on the ring, for either orientation; exact.
bool insideOrOn(const IntPoint& p, const IntRing& ring)
{
    const std::size_t n = ring.size();
    bool inside = false;
    // Starting j at the last point makes the closing edge the first one tested. For an empty ring
    // n - 1 wraps around, but the loop body does not run and the answer is false.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const IntPoint& a = ring[j];
        const IntPoint& b = ring[i];
        // A zero cross product only puts p on the edge's infinite line; the box test then limits
        // it to the segment. Boundary points return at once, so the parity count below sees
        // strictly inner or outer points.
        if (cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y
            && p.y <= std::max(a.y, b.y)) {
            return true;
        }
        // The comparison is strict on both ends, so a vertex exactly at p's height counts as not
        // above it. A ring passing through that height at a vertex is counted once, and horizontal
        // edges are skipped.
        if ((a.y > p.y) != (b.y > p.y)) {
            // Crossing of the upward ray: compare p.x with the edge's x at p.y, exactly.
            const std::int64_t lhs = (std::int64_t { p.x } - a.x) * (std::int64_t { b.y } - a.y);
            const std::int64_t rhs = (std::int64_t { b.x } - a.x) * (std::int64_t { p.y } - a.y);
            // Both sides were multiplied by b.y - a.y to avoid a division, so the comparison flips
            // for a descending edge. For p = (1,2) and the edge (0,0) to (4,4), 4 < 8 holds: the
            // edge passes p's height at x = 2, to the right of p, and toggles the parity.
            if ((b.y > a.y) ? lhs < rhs : lhs > rhs) {
                inside = !inside;
            }
        }
    }
    return inside;
}

IntRing moved(const IntRing& ring, const IntPoint& by)
{
    IntRing result;
    result.reserve(ring.size());
    for (const IntPoint& p : ring) {
        // The sum is formed in 64 bits and clamped, so a ring moved past the 32-bit range is
        // flattened against the limit instead of wrapping to the other side.
        result.push_back({ clampToInt32(std::int64_t { p.x } + by.x), clampToInt32(std::int64_t { p.y } + by.y) });
    }
    return result;
}

bool sameRegion(const IntPolygonSet& a, const IntPolygonSet& b)
{
    IntPolygonSet d1 = a;
    d1.subtract(b);
    IntPolygonSet d2 = b;
    d2.subtract(a);
    // An empty a minus b only shows that a lies within b, so both differences are needed for
    // equality.
    return d1.polygons().empty() && d2.polygons().empty();
}

bool sameRegion(const RectilinearPolygonSet& a, const RectilinearPolygonSet& b)
{
    RectilinearPolygonSet d1 = a;
    d1.subtract(b);
    RectilinearPolygonSet d2 = b;
    d2.subtract(a);
    return d1.empty() && d2.empty();
}

IntPolygonSet regionOf(const IntRing& ring)
{
    IntPolygonSet set;
    set.insert(ring);
    return set;
}

RectilinearPolygonSet regionOf(const RectilinearPolygon& ring)
{
    RectilinearPolygonSet set;
    set.insert(ring);
    return set;
}

const IntRing& pointsOf(const IntRing& ring)
{
    return ring;
}

IntRing pointsOf(const RectilinearPolygon& ring)
{
    return IntRing(toPoints(ring));
}

BoostPolygon<int> firstPieceOf(const IntPolygonSet& set)
{
    const std::vector<BoostPolygon<int>> pieces = set.polygonsWithHoles();
    // Only the first piece is kept; further pieces of a set that has come apart are dropped.
    return pieces.empty() ? BoostPolygon<int> {} : removeCollinearPoints(pieces.front());
}

RectilinearPolygonWithHoles firstPieceOf(const RectilinearPolygonSet& set)
{
    std::vector<RectilinearPolygonWithHoles> pieces = set.polygonsWithHoles();
    return pieces.empty() ? RectilinearPolygonWithHoles {} : std::move(pieces.front());
}

// Both representations probe the same five points against every ring whose region is not the reference's.
template <class Ring>
bool neighbourhoodFree(const Ring& reference, const std::vector<Ring>& rings, std::int32_t x, std::int32_t y)
{
    // At the end of the 32-bit range the shifted probe falls back onto the point itself.
    const auto shifted = [](std::int32_t v, int by) { return clampToInt32(std::int64_t { v } + by); };
    const IntPoint probes[]
        = { { x, y }, { shifted(x, -1), y }, { shifted(x, 1), y }, { x, shifted(y, -1) }, { x, shifted(y, 1) } };
    const auto referenceSet = regionOf(reference);
    const auto probe = [&](const Ring& ring) {
        // The reference itself, under another start or direction, hides nothing.
        if (sameRegion(regionOf(ring), referenceSet)) {
            return false;
        }
        // One overload of pointsOf returns a reference and the other a temporary; binding to a
        // const reference avoids a copy of the first and keeps the second alive to the end of the
        // lambda.
        const auto& points = pointsOf(ring);
        return std::any_of(
            std::begin(probes), std::end(probes), [&](const IntPoint& q) { return insideOrOn(q, points); });
    };
    return std::none_of(rings.begin(), rings.end(), probe);
}

// Maps a polygon type to the set type that works on its representation, so that carveHolesFrom can
// be written once for both.
template <class Polygon> struct SetOf;
template <> struct SetOf<BoostPolygon<int>> {
    using type = IntPolygonSet;
};
template <> struct SetOf<RectilinearPolygonWithHoles> {
    using type = RectilinearPolygonSet;
};

template <class Polygon, class Ring>
Polygon carveHolesFrom(const Polygon& sum, const std::vector<Ring>& holes, const Polygon& other)
{
    typename SetOf<Polygon>::type set;
    set.insert(sum);
    for (const Ring& hole : holes) {
        // The direction of the hole decides what is carved. A clockwise hole yields the positions
        // at which other's outer ring fits into it; a counter-clockwise one would be summed as a
        // solid.
        for (const Polygon& fit : minkowskiSum(other.outer, hole)) {
            typename SetOf<Polygon>::type piece;
            piece.insert(fit);
            set.subtract(piece);
        }
    }
    return firstPieceOf(set);
}

IntRing pointsOfRing(const RectilinearPolygon& ring)
{
    return IntRing(toPoints(ring));
}

RectilinearPolygonWithHoles rectilinearOf(const BoostPolygon<int>& polygon)
{
    RectilinearPolygonWithHoles p;
    if (polygon.outer.empty()) {
        return p;
    }
    // The compact form keeps one coordinate per vertex, so the rings passed in must alternate
    // horizontal and vertical edges.
    p.outer = RectilinearPolygon(polygon.outer);
    for (const IntRing& h : polygon.holes) {
        p.holes.emplace_back(h);
    }
    return p;
}

BoostPolygon<int> integerOf(const RectilinearPolygonWithHoles& polygon)
{
    BoostPolygon<int> p;
    p.outer = pointsOfRing(polygon.outer);
    for (const RectilinearPolygon& h : polygon.holes) {
        p.holes.push_back(pointsOfRing(h));
    }
    return p;
}

// Sets done when the returned value is the final answer; otherwise the caller has to compute the
// sum. An empty ring acts as a neutral operand and gives the other ring back, and two empty rings
// give one polygon with an empty outer ring, not an empty list.
std::vector<BoostPolygon<int>> trivialSum(const IntRing& a, const IntRing& b, bool& done)
{
    done = true;
    const auto single = [](IntRing ring) {
        BoostPolygon<int> p;
        p.outer = std::move(ring);
        return std::vector<BoostPolygon<int>> { p };
    };
    if (a.empty()) {
        return single(b);
    }
    if (b.empty()) {
        return single(a);
    }
    // A single point only translates the other ring. The empty cases must come first, because a[0]
    // and b[0] are read here.
    if (a.size() == 1) {
        return single(moved(b, a[0]));
    }
    if (b.size() == 1) {
        return single(moved(a, b[0]));
    }
    done = false;
    return {};
}

} // namespace

// Touching counts as not free, so a free point has at least one unit of clearance along both axes.
// With a ring from (6,0) to (10,10), the point (5,5) lies outside, but its right probe (6,5) is on
// the edge. The pointers must not be null.
bool probeIsFree(const IntPoint& p, const std::vector<const IntRing*>& rings)
{
    const auto shifted = [](std::int32_t v, int by) { return clampToInt32(std::int64_t { v } + by); };
    const IntPoint probes[] = { p, { shifted(p.x, -1), p.y }, { shifted(p.x, 1), p.y }, { p.x, shifted(p.y, -1) },
        { p.x, shifted(p.y, 1) } };
    for (const IntRing* ring : rings) {
        for (const IntPoint& q : probes) {
            if (insideOrOn(q, *ring)) {
                return false;
            }
        }
    }
    return true;
}

bool isNeighbourhoodFree(const IntRing& reference, const std::vector<IntRing>& rings, std::int32_t x, std::int32_t y)
{
    return neighbourhoodFree(reference, rings, x, y);
}

BoostPolygon<int> carveHoles(
    const BoostPolygon<int>& sum, const std::vector<IntRing>& holes, const BoostPolygon<int>& other)
{
    return carveHolesFrom(sum, holes, other);
}

std::vector<BoostPolygon<int>> minkowskiSum(
    const IntRing& a, const IntRing& b, std::size_t maxPoints, std::size_t maxCrossings)
{
    // An empty list reports that a ring exceeds the limit, unlike the one-element list returned
    // for empty rings.
    if (a.size() > maxPoints || b.size() > maxPoints) {
        return {};
    }
    bool done = false;
    std::vector<BoostPolygon<int>> trivial = trivialSum(a, b, done);
    if (done) {
        return trivial;
    }
    // A clockwise b stands for the outside of its ring: the sum's holes are where a fits into the ring.
    return exact::ringSum(a, b, orientation(b) < 0, maxCrossings);
}

// Holes at least as large as the other polygon's box can take it; the sum of the outer
// rings gets the translations into the first polygon's such holes, or else into the
// second's, as holes of its own. Smaller holes cannot take the other polygon and change nothing.
BoostPolygon<int> minkowskiSum(
    const BoostPolygon<int>& first, const BoostPolygon<int>& second, std::size_t maxPoints, std::size_t maxCrossings)
{
    if (first.outer.size() > maxPoints || second.outer.size() > maxPoints) {
        return {};
    }
    bool done = false;
    std::vector<BoostPolygon<int>> sum = trivialSum(first.outer, second.outer, done);
    if (!done) {
        sum = exact::ringSum(first.outer, second.outer, false, maxCrossings);
    }
    if (sum.empty()) {
        return {};
    }
    BoostPolygon<int> p = std::move(sum.front());
    const IntBox box1 = boundingBox(first);
    const IntBox box2 = boundingBox(second);
    const auto takes = [](const IntRing& hole, const IntBox& box) {
        const IntBox h = boundingBox(hole);
        // Widths are compared in 64 bits because the extent of an int box can exceed the int
        // range. Equality passes: a hole of 10 by 4 takes a box of 10 by 4, but not one of 3 by 5.
        return std::int64_t { h.maxX } - h.minX >= std::int64_t { box.maxX } - box.minX
            && std::int64_t { h.maxY } - h.minY >= std::int64_t { box.maxY } - box.minY;
    };
    const auto carve = [&](const std::vector<IntRing>& holes, const IntBox& otherBox, const IntRing& other) {
        bool any = false;
        for (const IntRing& h : holes) {
            if (h.size() < 3 || h.size() > maxPoints || !takes(h, otherBox)) {
                continue;
            }
            // Set before any fit is computed, so a large enough hole that yields no position still
            // keeps the second polygon's holes out of the result.
            any = true;
            if (other.size() <= 1) {
                // A point fits wherever the hole is, moved by the point; no point leaves the hole as it is.
                IntRing fit = other.empty() ? h : moved(h, other[0]);
                if (area(fit) > 0) {
                    std::reverse(fit.begin(), fit.end());
                }
                p.holes.push_back(std::move(fit));
                continue;
            }
            for (BoostPolygon<int>& fit : exact::ringSum(other, h, true, maxCrossings)) {
                // The fitting regions arrive as outer rings and are turned round because they
                // become holes of the sum.
                std::reverse(fit.outer.begin(), fit.outer.end());
                p.holes.push_back(std::move(fit.outer));
            }
        }
        return any;
    };
    // Each call passes the box and outer ring of the opposite polygon, as that is the shape that
    // has to fit into the hole.
    if (!carve(first.holes, box2, second.outer)) {
        carve(second.holes, box1, first.outer);
    }
    return p;
}

std::vector<RectilinearPolygonWithHoles> minkowskiSum(
    const RectilinearPolygon& a, const RectilinearPolygon& b, std::size_t maxPoints, std::size_t maxCrossings)
{
    if (a.coordinates.size() > maxPoints || b.coordinates.size() > maxPoints) {
        return {};
    }
    const auto single = [](const RectilinearPolygon& ring) {
        RectilinearPolygonWithHoles p;
        p.outer = ring;
        return std::vector<RectilinearPolygonWithHoles> { p };
    };
    if (a.coordinates.empty()) {
        return single(b);
    }
    if (b.coordinates.empty()) {
        return single(a);
    }
    // Sums of axis-parallel rings are axis-parallel, their crossings on the grid: exact.
    std::vector<RectilinearPolygonWithHoles> result;
    // The compact area has the same sign as that of the expanded ring, so it selects the outside
    // reading of b just as orientation does for integer rings.
    for (const BoostPolygon<int>& p : exact::ringSum(pointsOfRing(a), pointsOfRing(b), area(b) < 0, maxCrossings)) {
        result.push_back(rectilinearOf(p));
    }
    return result;
}

RectilinearPolygonWithHoles minkowskiSum(const RectilinearPolygonWithHoles& first,
    const RectilinearPolygonWithHoles& second, std::size_t maxPoints, std::size_t maxCrossings)
{
    if (first.outer.coordinates.size() > maxPoints || second.outer.coordinates.size() > maxPoints) {
        return {};
    }
    if (first.outer.coordinates.empty() && second.outer.coordinates.empty()) {
        return {};
    }
    return rectilinearOf(minkowskiSum(integerOf(first), integerOf(second), maxPoints, maxCrossings));
}

bool isNeighbourhoodFree(
    const RectilinearPolygon& reference, const std::vector<RectilinearPolygon>& rings, std::int32_t x, std::int32_t y)
{
    return neighbourhoodFree(reference, rings, x, y);
}

RectilinearPolygonWithHoles carveHoles(const RectilinearPolygonWithHoles& sum,
    const std::vector<RectilinearPolygon>& holes, const RectilinearPolygonWithHoles& other)
{
    return carveHolesFrom(sum, holes, other);
}

} // namespace nkgeo::d2
