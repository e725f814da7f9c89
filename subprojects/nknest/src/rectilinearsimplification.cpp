/*
 * Reduces the number of coordinates of axis-parallel rings by removing one corner at a time,
 * chosen by whether the ring may shrink or grow. simplifyPolygon runs simplifyRing on the outer
 * ring and, in the opposite direction, on each hole. simplifyRing keeps the ring in a Reduction,
 * picks the edge with the cheapest corner, checks that no other vertex is in the way, erases the
 * corner and refreshes the costs nearby. It stops at the coordinate limit or when no edge has a
 * finite cost left.
 */
#include <nknest/rectilinearsimplification.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace nknest::simplification {

namespace {

using nkgeo::d2::IntPoint;

// Marks an edge with no corner to remove or with a blocked removal; it is picked only when nothing
// else is left.
constexpr std::int64_t infinite = std::numeric_limits<std::int64_t>::max();

struct Vec {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

std::int64_t cross(const Vec& a, const Vec& b)
{
    return a.x * b.y - a.y * b.x;
}
std::int64_t dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y;
}
std::int64_t length(const Vec& a)
{
    return std::abs(a.x) + std::abs(a.y);
}

// A ring as alternating x and y values, with x at even positions. Neighbouring vertices share one
// value, so [0, 0, 4, 2, 2, 4] is the L-shape (0,0), (4,0), (4,2), (2,2), (2,4), (0,4). w and cost
// run in parallel, and w needs an even size.
class Reduction {
public:
    Reduction(std::vector<std::int32_t> coordinates, bool clockwise, bool shrink)
        : w(std::move(coordinates))
        , m_clockwise(clockwise)
        , m_shrink(shrink)
    {
        cost.assign(w.size(), infinite);
        for (std::size_t i = 0; i < w.size(); ++i) {
            cost[i] = edgeCost(i);
        }
    }

    std::size_t size() const { return w.size(); }
    std::size_t prev(std::size_t i) const { return i == 0 ? w.size() - 1 : i - 1; }
    std::size_t next(std::size_t i) const { return i + 1 == w.size() ? 0 : i + 1; }

    IntPoint vertex(std::size_t i) const
    {
        return i % 2 == 0 ? IntPoint { w[i], w[next(i)] } : IntPoint { w[next(i)], w[i] };
    }

    // From vertex prev(i) to vertex i.
    Vec edgeVector(std::size_t i) const
    {
        const std::int64_t d = std::int64_t { w[next(i)] } - w[prev(i)];
        return i % 2 == 0 ? Vec { 0, d } : Vec { d, 0 };
    }

    // In a counter-clockwise ring that may grow, only right turns qualify, which are the inward
    // corners; shrinking and a clockwise ring each flip this.
    bool eligible(std::size_t i) const
    {
        return ((cross(edgeVector(i), edgeVector(next(i))) < 0) != m_clockwise) != m_shrink;
    }

    // The area gained or lost when vertex i goes. In the L-shape, vertex 3 at (2,2) lies between
    // two edges of length 2, so it costs 4, and erasing it leaves the square [0, 0, 4, 4].
    std::int64_t vertexArea(std::size_t i) const
    {
        return eligible(i) ? length(edgeVector(i)) * length(edgeVector(next(i))) : infinite;
    }

    std::int64_t edgeCost(std::size_t i) const { return std::min(vertexArea(prev(i)), vertexArea(i)); }

    // Erases coordinates p and next(p); returns the position to go on from.
    std::size_t eraseVertex(std::size_t p)
    {
        const std::size_t n = w.size();
        if (p + 1 < n) {
            w.erase(w.begin() + static_cast<std::ptrdiff_t>(p), w.begin() + static_cast<std::ptrdiff_t>(p) + 2);
            cost.erase(
                cost.begin() + static_cast<std::ptrdiff_t>(p), cost.begin() + static_cast<std::ptrdiff_t>(p) + 2);
            return p < w.size() ? p : 0;
        }
        w.pop_back();
        w.erase(w.begin());
        cost.pop_back();
        cost.erase(cost.begin());
        // Starting again with an x value.
        std::rotate(w.begin(), w.begin() + 1, w.end());
        std::rotate(cost.begin(), cost.begin() + 1, cost.end());
        return 0;
    }

    std::vector<std::int32_t> w;
    std::vector<std::int64_t> cost;

private:
    bool m_clockwise;
    bool m_shrink;
};

bool inBox(const IntPoint& p, const IntPoint* corners)
{
    std::int32_t minX = corners[0].x;
    std::int32_t maxX = corners[0].x;
    std::int32_t minY = corners[0].y;
    std::int32_t maxY = corners[0].y;
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, corners[k].x);
        maxX = std::max(maxX, corners[k].x);
        minY = std::min(minY, corners[k].y);
        maxY = std::max(maxY, corners[k].y);
    }
    return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
}

IntPoint add(const IntPoint& p, const Vec& v, int sign)
{
    return { static_cast<std::int32_t>(p.x + sign * v.x), static_cast<std::int32_t>(p.y + sign * v.y) };
}

} // namespace

nkgeo::d2::RectilinearPolygon simplifyRing(
    const nkgeo::d2::RectilinearPolygon& ring, bool clockwise, bool shrink, std::size_t maxCoordinates)
{
    const std::size_t limit = std::max<std::size_t>(maxCoordinates, 4);
    if (ring.coordinates.size() <= limit) {
        return ring;
    }
    Reduction r(ring.coordinates, clockwise, shrink);
    while (r.size() > limit) {
        const auto smallest = std::min_element(r.cost.begin(), r.cost.end());
        if (*smallest == infinite) {
            break;
        }
        const auto l = static_cast<std::size_t>(smallest - r.cost.begin());
        const std::size_t i = r.prev(l);
        const std::size_t m = r.next(l);
        const IntPoint a = r.vertex(i);
        const IntPoint b = r.vertex(l);
        const IntPoint c = r.vertex(m);
        const Vec ei = r.edgeVector(i);
        const Vec el = r.edgeVector(l);
        const Vec em = r.edgeVector(m);
        const bool aEligible = r.eligible(i);
        bool test = true;
        bool atB = false;
        // The ring makes a step here: a and b turn in opposite directions, and the turn at a tells
        // which of them is eligible.
        if (dot(ei, em) > 0) {
            atB = ((cross(ei, el) > 0) != clockwise) != shrink;
        } else if (!aEligible) {
            test = false;
        } else {
            // Both corners of a pocket or bump qualify, and the shorter arm sets the depth: arms
            // of 5 and 3 take the rectangle at b, 3 deep.
            atB = dot(ei, ei) > dot(em, em);
        }
        if (test) {
            const IntPoint corners[4]
                = { atB ? a : add(a, ei, -1), atB ? b : a, atB ? c : b, atB ? add(a, em, 1) : add(b, ei, -1) };
            const std::size_t before = r.prev(i);
            bool blocked = false;
            for (std::size_t k = 0; k < r.size() && !blocked; ++k) {
                // A vertex on the rectangle's border blocks it too, as the ring would touch or
                // cross itself.
                if (k != before && k != i && k != l && k != m && inBox(r.vertex(k), corners)) {
                    blocked = true;
                }
            }
            if (blocked) {
                // Ruled out until a removal nearby computes its cost anew; without this the loop
                // would pick the same edge again.
                r.cost[l] = infinite;
                continue;
            }
        }
        const bool removeB = !aEligible || (r.eligible(l) && r.vertexArea(l) <= r.vertexArea(i));
        std::size_t s = r.eraseVertex(removeB ? l : i);
        // A removal can leave an edge of zero length, seen as equal values two positions apart: 3,
        // 7, 3 becomes 3 by erasing the first two.
        if (r.size() >= 4) {
            const std::size_t p1 = r.prev(s);
            const std::size_t p2 = r.prev(p1);
            const std::size_t n1 = r.next(s);
            const std::size_t n2 = r.next(n1);
            const std::size_t n3 = r.next(n2);
            if (r.w[p2] == r.w[s]) {
                s = r.eraseVertex(p2);
            } else if (r.w[p1] == r.w[n1]) {
                s = r.eraseVertex(p1);
            } else if (r.w[s] == r.w[n2]) {
                s = r.eraseVertex(s);
            } else if (r.w[n1] == r.w[n3]) {
                s = r.eraseVertex(n1);
            }
        }
        if (r.size() < 4) {
            break;
        }
        // Lengths change next to the gap, and an edge's cost also depends on its neighbours.
        for (std::size_t e : { r.prev(r.prev(s)), r.prev(s), s, r.next(s) }) {
            r.cost[e] = r.edgeCost(e);
        }
    }
    return nkgeo::d2::RectilinearPolygon(std::move(r.w));
}

nkgeo::d2::RectilinearPolygonWithHoles simplifyPolygon(const nkgeo::d2::RectilinearPolygonWithHoles& polygon,
    std::int64_t /*maxPocketDoubleArea*/, double /*maxChordSquaredLength*/, bool shrink, std::size_t maxCoordinates)
{
    auto isClockwise = [](const nkgeo::d2::RectilinearPolygon& ring) {
        return ring.coordinates.size() >= 4 && nkgeo::d2::area(ring) < 0;
    };
    nkgeo::d2::RectilinearPolygonWithHoles result;
    result.outer = simplifyRing(polygon.outer, isClockwise(polygon.outer), shrink, maxCoordinates);
    for (const auto& hole : polygon.holes) {
        // A larger hole means a smaller polygon, so holes go the opposite way. The limit counts
        // per ring, not for the whole polygon.
        auto reduced = simplifyRing(hole, isClockwise(hole), !shrink, maxCoordinates);
        if (!reduced.coordinates.empty()) {
            result.holes.push_back(std::move(reduced));
        }
    }
    return result;
}

} // namespace nknest::simplification
