/*
 * Grows polygons outward and shrinks their holes, either by one distance for the whole outline or
 * by a distance for each edge. The uniform case is a Minkowski sum with a square. The other case
 * lays a strip over each moving edge, trims it with the offset lines of other edges, and then
 * unites it with the outer ring or subtracts it from the hole. Both paths end in offset, where the
 * rings are made simple before collinear points are removed.
 */
#include "intrange.h"

#include <nkgeo/nest/enclosingshapes.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/minkowskisum.h>
#include <nkgeo/nest/offsetter.h>
#include <nkgeo/nest/ringrepair.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace nkgeo::d2 {

namespace {

struct P64 {
    std::int64_t x;
    std::int64_t y;
};

P64 wide(const IntPoint& p)
{
    return { p.x, p.y };
}

std::int64_t enclosedArea(const BoostPolygon<int>& p)
{
    // Absolute values make the result independent of ring direction; like area, it is twice the
    // geometric value.
    std::int64_t a = std::abs(area(p.outer));
    for (const IntRing& h : p.holes) {
        a -= std::abs(area(h));
    }
    return a;
}

} // namespace

IntRing simpleRing(const IntRing& ring)
{
    if (isSimple(ring)) {
        return ring;
    }
    if (ring.size() > 2 && area(ring) > 0) {
        return untangle(ring);
    }
    // untangle is handed a ring of non-negative area, so other rings are reversed for the call and
    // reversed back, which keeps the caller's direction.
    IntRing reversed = ring;
    std::reverse(reversed.begin(), reversed.end());
    IntRing result = untangle(reversed);
    std::reverse(result.begin(), result.end());
    return result;
}

IntPolygonSet IntPolygonOffsetter::edgeOffsetSet(const IntRing& ring, const std::vector<int>& q, bool hole) const
{
    const std::size_t n = ring.size();
    struct Strip {
        bool empty = true;
        P64 d {};
        P64 nrm {};
        std::vector<P64> corners;
        std::vector<std::size_t> cutters;
    };
    std::vector<Strip> strips(n);
    std::int64_t maxQ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Edges beyond the end of the distance list do not move. They get no strip, yet their own
        // line still trims the strips of other edges.
        const int qi = i < q.size() ? q[i] : 0;
        const P64 p1 = wide(ring[i]), p2 = wide(ring[(i + 1) % n]);
        const P64 e { p2.x - p1.x, p2.y - p1.y };
        // Exact in doubles for every coordinate of the nesting range, and free of overflow beyond it.
        const double len2 = double(e.x) * double(e.x) + double(e.y) * double(e.y);
        if (qi <= 0 || len2 == 0) {
            continue;
        }
        const double q2 = double(qi) * double(qi);
        // Dividing the edge by s leaves a vector of about length qi in the edge's direction,
        // truncated to integers. For the edge (0,0) to (10,0) with distance 2, s is 5 and d is
        // (2,0).
        double s = std::sqrt(double(len2) / double(q2));
        P64 d { static_cast<std::int64_t>(std::trunc(e.x / s)), static_cast<std::int64_t>(std::trunc(e.y / s)) };
        if (d.x == reference && d.y == reference) {
            const double kx = e.x != 0 ? len2 / (double(e.x) * double(e.x)) : 1e18;
            const double ky = e.y != 0 ? len2 / (double(e.y) * double(e.y)) : 1e18;
            const double k = std::floor(std::min({ kx, ky, 1e18 }));
            s = std::sqrt(double(len2) / k);
            d = { static_cast<std::int64_t>(std::trunc(e.x / s)), static_cast<std::int64_t>(std::trunc(e.y / s)) };
        }
        Strip& st = strips[i];
        st.empty = false;
        st.d = d;
        st.nrm = { -d.y, d.x };
        const P64 n1 = st.nrm;
        // The strip covers both sides of the edge and runs past both ends by d. The edge above
        // gives (-2,2), (-2,-2), (12,-2) and (12,2); corners 1 and 2 form the side to the right of
        // the edge, which is the outside of a counter-clockwise ring.
        st.corners = { { p1.x - d.x + n1.x, p1.y - d.y + n1.y }, { p1.x - d.x - n1.x, p1.y - d.y - n1.y },
            { p2.x + d.x - n1.x, p2.y + d.y - n1.y }, { p2.x + d.x + n1.x, p2.y + d.y + n1.y } };
        maxQ = std::max(maxQ, std::int64_t { qi });
    }
    const IntBox box = boundingBox(ring);
    // Beyond the int range at the scale bound: the half-planes are formed in
    // doubles and clipped into Boost.Polygon's int range.
    const std::int64_t reach
        = n == 0 ? 0 : (std::int64_t { box.maxX } - box.minX) + (std::int64_t { box.maxY } - box.minY) + 2 * maxQ;
    std::vector<IntRing> halfPlanes(n);
    for (std::size_t i = 0; i < n; ++i) {
        P64 bs, be;
        if (!strips[i].empty) {
            bs = strips[i].corners[1];
            be = strips[i].corners[2];
        } else {
            bs = wide(ring[i]);
            be = wide(ring[(i + 1) % n]);
        }
        const P64 b { be.x - bs.x, be.y - bs.y };
        // Points to the right of the edge, so the quadrilateral built from it covers what lies
        // beyond the offset line.
        const P64 r { b.y, -b.x };
        const double l = double(reach);
        const auto at = [&](const P64& base, double fb, double fr) {
            return std::array<double, 2> { double(base.x) + fb * l * double(b.x) + fr * l * double(r.x),
                double(base.y) + fb * l * double(b.y) + fr * l * double(r.y) };
        };
        halfPlanes[i] = clippedToIntRange({ at(bs, -1, 0), at(bs, -1, 1), at(be, 1, 1), at(be, 1, 0) });
    }
    const auto rightOf = [&](std::size_t i, const IntPoint& p) { return cross(ring[i], ring[(i + 1) % n], p) < 0; };
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = (i + 1) % n;
        bool stopped = false;
        while (j != i) {
            // Walks forward while the ring stays on or left of edge i's line, and each moving edge
            // passed gets i as a cutter. The first edge that ends strictly to the right stops the
            // walk, so parts of the ring beyond a reflex turn are not cut by i.
            if (rightOf(i, ring[(j + 1) % n])) {
                stopped = true;
                break;
            }
            if (!strips[j].empty) {
                strips[j].cutters.push_back(i);
            }
            j = (j + 1) % n;
        }
        // A full round has already given i to all other strips; walking backward as well would add
        // it twice.
        if (!stopped) {
            continue;
        }
        for (std::size_t k = (i + n - 1) % n; k != j; k = (k + n - 1) % n) {
            if (rightOf(i, ring[k])) {
                break;
            }
            if (!strips[k].empty) {
                strips[k].cutters.push_back(i);
            }
        }
    }
    IntPolygonSet result;
    result.insert(ring);
    for (std::size_t i = 0; i < n; ++i) {
        if (strips[i].empty) {
            continue;
        }
        std::vector<std::array<double, 2>> corners;
        for (const P64& c : strips[i].corners) {
            corners.push_back({ double(c.x), double(c.y) });
        }
        const IntRing strip = clippedToIntRange(corners);
        IntPolygonSet clipped;
        clipped.insert(strip);
        for (std::size_t c : strips[i].cutters) {
            IntPolygonSet cutter;
            cutter.insert(halfPlanes[c]);
            // On a counter-clockwise 10 by 10 square where only the bottom edge moves by 2, the
            // fixed side edges cut the strip from x -2..12 back to 0..10, so the square grows
            // straight down.
            clipped.subtract(cutter);
        }
        const std::vector<BoostPolygon<int>> pieces = clipped.polygonsWithHoles();
        IntRing piece;
        // If the cutters remove everything, the untrimmed strip is used; several pieces are joined
        // by their convex hull, so each edge contributes exactly one ring.
        if (pieces.empty()) {
            piece = strip;
        } else if (pieces.size() == 1) {
            piece = pieces[0].outer;
        } else {
            std::vector<IntPoint> all;
            for (const BoostPolygon<int>& p : pieces) {
                all.insert(all.end(), p.outer.begin(), p.outer.end());
            }
            piece = IntRing(convexHullRing(all));
        }
        IntPolygonSet pieceSet;
        pieceSet.insert(piece);
        if (hole) {
            result.subtract(pieceSet);
        } else {
            result.unite(pieceSet);
        }
    }
    return result;
}

BoostPolygon<int> IntPolygonOffsetter::offsetOuter(const IntRing& ring, const std::vector<int>& distances) const
{
    const std::vector<BoostPolygon<int>> polygons = edgeOffsetSet(ring, distances, false).polygonsWithHoles();
    if (polygons.empty()) {
        return {};
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < polygons.size(); ++i) {
        // The strict comparison keeps the earlier polygon when two are equal in area.
        if (enclosedArea(polygons[i]) > enclosedArea(polygons[best])) {
            best = i;
        }
    }
    return polygons[best];
}

std::vector<IntRing> IntPolygonOffsetter::offsetHole(const IntRing& ring, const std::vector<int>& distances) const
{
    std::vector<IntRing> rings;
    // A shrinking hole can split or vanish, so the list may hold several rings or none.
    for (BoostPolygon<int>& p : edgeOffsetSet(ring, distances, true).polygonsWithHoles()) {
        if (p.outer.size() > 2 && area(p.outer) > 0) {
            std::reverse(p.outer.begin(), p.outer.end());
        }
        rings.push_back(std::move(p.outer));
    }
    return rings;
}

BoostPolygon<int> IntPolygonOffsetter::offsetByEdges(const BoostPolygon<int>& polygon, const EdgeOffsets& offsets) const
{
    BoostPolygon<int> o = offsetOuter(polygon.outer, offsets.outer);
    BoostPolygon<int> result;
    result.outer = o.outer;
    for (std::size_t i = 0; i < polygon.holes.size(); ++i) {
        if (polygon.holes[i].empty()) {
            // An empty hole is passed on as an empty hole. Since other holes may yield any number
            // of rings, positions in the result need not match those in the input.
            result.holes.emplace_back();
            continue;
        }
        const std::vector<int> none;
        for (IntRing& r : offsetHole(polygon.holes[i], i < offsets.holes.size() ? offsets.holes[i] : none)) {
            result.holes.push_back(std::move(r));
        }
    }
    // Only the outer ring was offset to get o, so these holes are gaps that the grown outline has
    // closed around itself.
    for (IntRing& h : o.holes) {
        result.holes.push_back(std::move(h));
    }
    return result;
}

BoostPolygon<int> IntPolygonOffsetter::offset(const BoostPolygon<int>& polygon, const OffsetDistance& distance) const
{
    BoostPolygon<int> copy = polygon;
    std::visit(
        [&](const auto& d) {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, int>) {
                if (d > 0) {
                    BoostPolygon<int> square;
                    // Counter-clockwise square with side 2d around the origin. With d = 2, an
                    // outline from 0 to 10 becomes -2 to 12, and a 6 by 6 hole shrinks to 2 by 2,
                    // the room left for the centre of a 4 by 4 square. A distance of zero or less
                    // leaves the polygon as it is.
                    square.outer = { { -d, -d }, { d, -d }, { d, d }, { -d, d } };
                    copy = minkowskiSum(copy, square);
                }
            } else {
                copy = offsetByEdges(copy, d);
            }
        },
        distance);
    for (IntRing& h : copy.holes) {
        h = simpleRing(h);
    }
    copy.outer = simpleRing(copy.outer);
    return removeCollinearPoints(copy);
}

} // namespace nkgeo::d2
