/*
 * Turns an integer ring into one with only horizontal and vertical edges, lying within the
 * original or covering it. The boxes around slanted edges are cut off or added, the largest
 * resulting ring is kept, and loops at repeated points are cut away before the direction of the
 * input is restored. A separate function samples a curved polygon into a coarse integer ring.
 */
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/rectilinear.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {

IntRing rectilinearRing(const IntRing& ring, bool inside)
{
    const std::size_t n = ring.size();
    IntPolygonSet boxes;
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint& a = ring[i];
        const IntPoint& b = ring[(i + 1) % n];
        // The two triangles together fill the edge's bounding box: for (0, 0) to (4, 2) their
        // corners are (4, 0) and (0, 2). Edges already parallel to an axis need none.
        if (a.x != b.x && a.y != b.y) {
            boxes.insert(IntRing { a, { b.x, a.y }, b });
            boxes.insert(IntRing { a, { a.x, b.y }, b });
        }
    }
    IntPolygonSet region;
    region.insert(ring);
    if (inside) {
        region.subtract(boxes);
    } else {
        region.unite(boxes);
    }
    const std::vector<IntRing> rings = region.polygons();
    if (rings.empty()) {
        return {};
    }
    std::size_t best = 0;
    std::int64_t bestArea = rings[0].size() >= 3 ? std::abs(area(rings[0])) : 0;
    for (std::size_t i = 1; i < rings.size(); ++i) {
        if (rings[i].size() < 3) {
            continue;
        }
        const std::int64_t a = std::abs(area(rings[i]));
        if (a > bestArea) {
            best = i;
            bestArea = a;
        }
    }
    return rings[best];
}

// Splits the ring at its first repeated point and tells by the order of the pair which part goes.
// If points 1 and 4 of six are equal, { 1, 4 } means erase 1 to 3, and { 4, 1 } means keep only
// those; { n, n } means no repeat.
std::pair<std::size_t, std::size_t> loopToCut(const IntRing& ring)
{
    const std::size_t n = ring.size();
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t p = r + 1; p < n; ++p) {
            if (!(ring[p] == ring[r])) {
                continue;
            }
            const IntRing loop(
                ring.begin() + static_cast<std::ptrdiff_t>(r), ring.begin() + static_cast<std::ptrdiff_t>(p));
            const std::int64_t a1 = loop.size() >= 3 ? std::abs(area(loop)) : 0;
            IntRing rest(ring.begin() + static_cast<std::ptrdiff_t>(p), ring.end());
            rest.insert(rest.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(r));
            if (rest.size() >= 3 && a1 < std::abs(area(rest))) {
                return { r, p };
            }
            return { p, r };
        }
    }
    return { n, n };
}

RectilinearPolygon toRectilinearPolygon(const IntRing& ring, bool inside)
{
    IntRing r = rectilinearRing(ring, inside);
    // Every cut removes at least one point, so this ends.
    while (true) {
        const auto [first, last] = loopToCut(r);
        if (first == r.size() && last == r.size()) {
            break;
        }
        if (first < last) {
            r.erase(r.begin() + static_cast<std::ptrdiff_t>(first), r.begin() + static_cast<std::ptrdiff_t>(last));
        } else {
            r = IntRing(r.begin() + static_cast<std::ptrdiff_t>(last), r.begin() + static_cast<std::ptrdiff_t>(first));
        }
    }
    r = removeCollinearPoints(r);
    RectilinearPolygon c(r);
    // Compares the sign of the area with the input's orientation, so that the result runs the same
    // way as ring.
    const int in = orientation(ring);
    const std::int64_t a = area(c);
    const int out = c.coordinates.size() < 4 ? 0 : (a > 0 ? 1 : (a < 0 ? -1 : 0));
    if (in != out) {
        reverse(c);
    }
    return c;
}

RectilinearPolygonWithHoles toRectilinearPolygon(const BoostPolygon<int>& polygon, bool flag)
{
    RectilinearPolygonWithHoles result;
    result.outer = toRectilinearPolygon(polygon.outer, flag);
    for (const IntRing& h : polygon.holes) {
        // Holes take the opposite side to the outer ring, and those that vanish are left out, so
        // positions in the two hole lists may differ.
        RectilinearPolygon hole = toRectilinearPolygon(h, !flag);
        if (!hole.coordinates.empty()) {
            result.holes.push_back(std::move(hole));
        }
    }
    return result;
}

IntRing toCoarseIntRing(const Polygon& polygon)
{
    const std::size_t n = polygon.boundarySamples().points.size();
    // At least 1: a tiny contour with fewer than four samples must not stall the arc thinning.
    const unsigned step = n >= 250 ? 62u : std::max(1u, static_cast<unsigned>(n / 4));
    IntRing ring;
    for (const Point2d& p : polylinePoints(polygon.segments, step)) {
        const auto toInt = [](double v) {
            // Clamped while still a double, because converting one beyond the 64-bit range is
            // undefined. The bound of 3e9 lies outside the 32-bit range, leaving the final limit
            // to clampToInt32; values that are not finite become 0.
            return std::isfinite(v) ? clampToInt32(static_cast<std::int64_t>(std::clamp(std::trunc(v), -3e9, 3e9))) : 0;
        };
        ring.push_back({ toInt(p.x()), toInt(p.y()) });
    }
    return ring;
}

} // namespace nkgeo::d2
