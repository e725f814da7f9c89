#include <nkgeo/nest/convolution.h>
#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/intqueries.h>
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
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const IntPoint& a = ring[j];
        const IntPoint& b = ring[i];
        if (cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y
            && p.y <= std::max(a.y, b.y)) {
            return true;
        }
        if ((a.y > p.y) != (b.y > p.y)) {
            // Crossing of the upward ray: compare p.x with the edge's x at p.y, exactly.
            const std::int64_t lhs = (std::int64_t { p.x } - a.x) * (std::int64_t { b.y } - a.y);
            const std::int64_t rhs = (std::int64_t { b.x } - a.x) * (std::int64_t { p.y } - a.y);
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
    const auto shifted = [](std::int32_t v, int by) { return clampToInt32(std::int64_t { v } + by); };
    const IntPoint probes[]
        = { { x, y }, { shifted(x, -1), y }, { shifted(x, 1), y }, { x, shifted(y, -1) }, { x, shifted(y, 1) } };
    const auto referenceSet = regionOf(reference);
    const auto probe = [&](const Ring& ring) {
        // The reference itself, under another start or direction, hides nothing.
        if (sameRegion(regionOf(ring), referenceSet)) {
            return false;
        }
        const auto& points = pointsOf(ring);
        return std::any_of(
            std::begin(probes), std::end(probes), [&](const IntPoint& q) { return insideOrOn(q, points); });
    };
    return std::none_of(rings.begin(), rings.end(), probe);
}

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
        for (const Polygon& fit : minkowskiSum(other.outer, hole)) {
            typename SetOf<Polygon>::type piece;
            piece.insert(fit);
            set.subtract(piece);
        }
    }
    return firstPieceOf(set);
}

// Holes at least as large as the other polygon's box can take it; the sum of the outer rings
// loses the translations into the first polygon's such holes, or else into the second's.
template <class Polygon> Polygon sumWithHoles(const Polygon& first, const Polygon& second, std::size_t maxPoints)
{
    using Ring = typename std::decay_t<decltype(first.holes)>::value_type;
    const IntBox box1 = boundingBox(first);
    const IntBox box2 = boundingBox(second);
    const auto takes = [](const Ring& hole, const IntBox& box) {
        const IntBox h = boundingBox(hole);
        return std::int64_t { h.maxX } - h.minX >= std::int64_t { box.maxX } - box.minX
            && std::int64_t { h.maxY } - h.minY >= std::int64_t { box.maxY } - box.minY;
    };
    std::vector<Ring> firstHoles, secondHoles;
    std::copy_if(first.holes.begin(), first.holes.end(), std::back_inserter(firstHoles),
        [&](const Ring& h) { return takes(h, box2); });
    std::copy_if(second.holes.begin(), second.holes.end(), std::back_inserter(secondHoles),
        [&](const Ring& h) { return takes(h, box1); });
    const std::vector<Polygon> sum = minkowskiSum(first.outer, second.outer, maxPoints);
    if (sum.empty()) {
        return {};
    }
    const Polygon& p = sum.front();
    if (!firstHoles.empty()) {
        return carveHolesFrom(p, firstHoles, second);
    }
    if (secondHoles.empty()) {
        return p;
    }
    return carveHolesFrom(p, secondHoles, first);
}

} // namespace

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

std::vector<BoostPolygon<int>> minkowskiSum(const IntRing& a, const IntRing& b, std::size_t maxPoints)
{
    if (a.size() > maxPoints || b.size() > maxPoints) {
        return {};
    }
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
    if (a.size() == 1) {
        return single(moved(b, a[0]));
    }
    if (b.size() == 1) {
        return single(moved(a, b[0]));
    }
    std::vector<IntRing> rings = convolutionCycles(convolution(a, b));
    std::erase_if(rings, [](const IntRing& r) { return isEmptyRegion(r); });
    const int ob = orientation(b);
    IntPolygonSet k;
    std::vector<IntRing> candidates;
    for (IntRing& r : rings) {
        const int o = orientation(r);
        if (o == -1) {
            candidates.push_back(std::move(r));
        } else {
            k.insertVertexSequence(r, true, o != ob);
        }
    }
    IntPolygonSet bSet;
    bSet.insert(b);
    std::vector<bool> decided(candidates.size(), false);
    while (true) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (decided[i]) {
                continue;
            }
            std::vector<const IntRing*> others;
            for (std::size_t j = 0; j < candidates.size(); ++j) {
                if (j != i) {
                    others.push_back(&candidates[j]);
                }
            }
            IntRing ccw = candidates[i];
            std::reverse(ccw.begin(), ccw.end());
            const std::vector<IntPoint> probes = interiorPoints(ccw);
            const auto v
                = std::find_if(probes.begin(), probes.end(), [&](const IntPoint& p) { return probeIsFree(p, others); });
            if (v == probes.end()) {
                continue; // passed over for now
            }
            IntRing placed;
            placed.reserve(a.size());
            for (const IntPoint& q : a) {
                placed.push_back(
                    { clampToInt32(std::int64_t { v->x } - q.x), clampToInt32(std::int64_t { v->y } - q.y) });
            }
            const IntPolygonSet common = intersection(placed, bSet);
            const std::vector<IntRing> pieces = common.polygons();
            bool trueHole;
            if (ob != -1) {
                trueHole = pieces.empty();
            } else {
                IntPolygonSet placedSet;
                placedSet.insert(placed);
                trueHole = pieces.size() == 1 && sameRegion(common, placedSet);
            }
            if (trueHole) {
                decided[i] = true;
            } else {
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
                decided.erase(decided.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
            }
        }
        // Candidates without a qualifying probe point go, the last first, and the rest are tried again.
        const auto undecided = std::find(decided.rbegin(), decided.rend(), false);
        if (undecided == decided.rend()) {
            break;
        }
        const std::size_t last = static_cast<std::size_t>(decided.rend() - undecided) - 1;
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(last));
        decided.erase(decided.begin() + static_cast<std::ptrdiff_t>(last));
    }
    for (const IntRing& r : candidates) {
        const int o = orientation(r);
        k.insertVertexSequence(r, o == 1, o != ob);
    }
    std::vector<BoostPolygon<int>> result = k.polygonsWithHoles();
    for (BoostPolygon<int>& p : result) {
        p = removeCollinearPoints(p);
    }
    return result;
}

BoostPolygon<int> minkowskiSum(const BoostPolygon<int>& first, const BoostPolygon<int>& second, std::size_t maxPoints)
{
    return sumWithHoles(first, second, maxPoints);
}

std::vector<RectilinearPolygonWithHoles> minkowskiSum(
    const RectilinearPolygon& a, const RectilinearPolygon& b, std::size_t maxPoints)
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
    const auto sign = [](std::int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    std::vector<RectilinearPolygon> rings = convolutionCyclesRectilinear(convolution(a, b));
    std::erase_if(rings, [](const RectilinearPolygon& r) { return isEmptyRegion(r); });
    const int ob = sign(area(b));
    RectilinearPolygonSet k;
    std::vector<RectilinearPolygon> candidates;
    for (RectilinearPolygon& r : rings) {
        const int o = sign(area(r));
        if (o == -1) {
            candidates.push_back(std::move(r));
        } else {
            k.insert(r, o != ob);
        }
    }
    std::vector<IntRing> candidateRings;
    std::vector<bool> decided(candidates.size(), false);
    const std::vector<IntPoint> aPoints = toPoints(a);
    while (true) {
        candidateRings.clear();
        for (const RectilinearPolygon& c : candidates) {
            candidateRings.emplace_back(toPoints(c));
        }
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (decided[i]) {
                continue;
            }
            std::vector<const IntRing*> others;
            for (std::size_t j = 0; j < candidates.size(); ++j) {
                if (j != i) {
                    others.push_back(&candidateRings[j]);
                }
            }
            RectilinearPolygon ccw = candidates[i];
            reverse(ccw);
            const std::vector<IntPoint> probes = interiorPoints(ccw);
            const auto v
                = std::find_if(probes.begin(), probes.end(), [&](const IntPoint& p) { return probeIsFree(p, others); });
            if (v == probes.end()) {
                continue;
            }
            IntRing placedPoints;
            for (const IntPoint& q : aPoints) {
                placedPoints.push_back(
                    { clampToInt32(std::int64_t { v->x } - q.x), clampToInt32(std::int64_t { v->y } - q.y) });
            }
            const RectilinearPolygon placed(placedPoints);
            const RectilinearPolygonSet common = intersection(placed, b);
            const auto pieces = common.polygonsWithHoles();
            bool trueHole;
            if (ob != -1) {
                trueHole = pieces.empty();
            } else {
                RectilinearPolygonSet placedSet;
                placedSet.insert(placed);
                RectilinearPolygonSet d1 = common;
                d1.subtract(placedSet);
                RectilinearPolygonSet d2 = placedSet;
                d2.subtract(common);
                trueHole = pieces.size() == 1 && d1.empty() && d2.empty();
            }
            if (trueHole) {
                decided[i] = true;
            } else {
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
                candidateRings.erase(candidateRings.begin() + static_cast<std::ptrdiff_t>(i));
                decided.erase(decided.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
            }
        }
        const auto undecided = std::find(decided.rbegin(), decided.rend(), false);
        if (undecided == decided.rend()) {
            break;
        }
        const std::size_t last = static_cast<std::size_t>(decided.rend() - undecided) - 1;
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(last));
        decided.erase(decided.begin() + static_cast<std::ptrdiff_t>(last));
    }
    for (const RectilinearPolygon& r : candidates) {
        k.insert(r, sign(area(r)) != ob);
    }
    return k.polygonsWithHoles();
}

RectilinearPolygonWithHoles minkowskiSum(
    const RectilinearPolygonWithHoles& first, const RectilinearPolygonWithHoles& second, std::size_t maxPoints)
{
    return sumWithHoles(first, second, maxPoints);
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
