/*
 * Turns contours of lines and arcs into rings on an integer grid, with `inside` choosing the side
 * to which the approximation should err. A contour is polygonized, scaled and rounded, stripped of
 * corners that only rounding made, and repaired if it still is not simple; a polygon with holes
 * runs this once per ring. Edge origins travel with the points, so a step that changes a ring must
 * change its origins in step. A separate search finds a grid point on or near a chain.
 */
#include <nkgeo/d2/path.h>
#include <nkgeo/nest/integerpolygon.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/polygonize.h>
#include <nkgeo/nest/ringrepair.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {

BoostPolygon<int> IntPolygonizedPolygon::toBoostPolygon() const
{
    BoostPolygon<int> p;
    p.outer = outer.ring;
    for (const IntPolygonizedRing& h : holes) {
        p.holes.push_back(h.ring);
    }
    return p;
}

// Origin k belongs to the edge from point k to point k + 1, so the origins cannot simply be
// reversed like the points.
void reverse(IntPolygonizedRing& ring)
{
    std::reverse(ring.ring.begin(), ring.ring.end());
    reverseOrigins(ring.origins);
}

// `d` holds the points before scaling and rounding, indexed by `sourceIndices`. If the arrays
// don't match, the ring comes back unchanged.
IntPolygonizedRing removeRoundingNotches(const ScaledIntRing& ring, const std::vector<Point2d>& d, bool inside)
{
    IntPolygonizedRing out;
    const std::size_t n = ring.ring.size();
    if (n == 0 || ring.origins.size() != n || ring.sourceIndices.size() != n) {
        return { ring.ring, ring.origins };
    }
    for (std::uint64_t s : ring.sourceIndices) {
        if (s >= d.size()) {
            return { ring.ring, ring.origins };
        }
    }
    const auto& p = ring.ring;
    const bool cw = orientation(p) == -1;
    // Picks the turn whose removal moves the boundary to the permitted side: a counter-clockwise
    // ring kept inside may lose only left turns, which shrinks it; one kept outside only right
    // turns, which grows it.
    const bool same = cw == inside;
    bool skip = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (skip) {
            skip = false;
            continue;
        }
        const std::size_t prev = (i + n - 1) % n, next = (i + 1) % n;
        out.ring.push_back(p[prev]);
        const std::int64_t turn = cross(p[prev], p[i], p[next]);
        const bool notch = (same && turn < 0) || (!same && turn > 0);
        if (!notch) {
            out.origins.push_back(ring.origins[prev]);
            continue;
        }
        const Point2d& dp = d[ring.sourceIndices[prev]];
        const Point2d& di = d[ring.sourceIndices[i]];
        const Point2d& dn = d[ring.sourceIndices[next]];
        const double bx = di.x() - dp.x(), by = di.y() - dp.y();
        const double cx = dn.x() - di.x(), cy = dn.y() - di.y();
        const double x = bx * cy - by * cx;
        // The corner stays if the unrounded points turn the same way by more than the tolerance.
        // Three unrounded points on one line give x = 0, so their corner goes.
        if ((same && !(x >= -1e-5)) || (!same && x > 1e-5)) {
            out.origins.push_back(ring.origins[prev]);
            continue;
        }
        PointOrigin o = ring.origins[prev];
        const PointOrigin& oi = ring.origins[i];
        const bool longerNotB = !(bx * bx + by * by > cx * cx + cy * cy);
        // The merged edge takes one origin: a straight segment wins over an arc, otherwise the
        // longer edge wins, and a tie goes to the second.
        if (o.segmentIndex != oi.segmentIndex
            && ((!oi.fromArc && o.fromArc) || ((o.fromArc || !oi.fromArc) && longerNotB))) {
            o = oi;
        }
        out.origins.push_back(o);
        // Point n - 1 was already output first, at i = 0, so dropping it as a corner means erasing
        // the front.
        if (i == n - 1 && !out.ring.empty() && out.ring.front() == p[i]) {
            out.ring.erase(out.ring.begin());
            out.origins.erase(out.origins.begin());
        }
        // The next pass would output p[i], so skipping it is what removes the corner.
        skip = true;
    }
    return out;
}

IntPolygonizedRing toIntegerPolygon(const Polygon& contour, double tolerance, double scale, bool inside)
{
    const bool clockwise = contour.isClockwise();
    PolygonizedRing ring = clockwise ? polygonize(Polygon(reversed(contour.segments)).segments, tolerance, inside)
                                     : polygonize(contour.segments, tolerance, inside);
    if (ring.points.empty()) {
        return {};
    }
    if (clockwise) {
        std::reverse(ring.points.begin(), ring.points.end());
        reverseOrigins(ring.origins);
    }
    const ScaledIntRing scaled = toIntegerRing(ring, scale, inside);
    if (scaled.ring.empty()) {
        return {};
    }
    IntPolygonizedRing r = removeRoundingNotches(scaled, ring.points, inside);
    if (isSimple(r.ring)) {
        return r;
    }
    // makeSimple is only given counter-clockwise rings; others are turned round for it and back
    // again.
    if (orientation(r.ring) == 1) {
        return makeSimple(r);
    }
    reverse(r);
    IntPolygonizedRing s = makeSimple(r);
    reverse(s);
    return s;
}

IntPolygonizedPolygon toIntegerPolygonWithHoles(
    const InnerOuterPolygon& polygon, double tolerance, double scale, bool inside)
{
    IntPolygonizedPolygon result;
    result.outer = toIntegerPolygon(polygon.outerPolygon, tolerance, scale, inside);
    if (result.outer.ring.empty()) {
        return {};
    }
    for (const Polygon& inner : polygon.innerPolygons) {
        // A hole errs the opposite way: to shrink the region, its holes must grow.
        IntPolygonizedRing hole = toIntegerPolygon(inner, tolerance, scale, !inside);
        if (!hole.ring.empty()) {
            result.holes.push_back(std::move(hole));
        } else if (inside) {
            // Without this hole the result would cover space outside the polygon, so there is no
            // valid inner approximation. When rounding outwards, losing a hole only adds area.
            return {};
        }
    }
    return result;
}

IntPoint nearestIntegerPointOnChain(const IntRing& chain, const Point2d& p)
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
        return {};
    }
    // Clamping before the cast matters, since converting a double beyond the int64 range is
    // undefined.
    const IntPoint q { clampToInt32(static_cast<std::int64_t>(std::clamp(std::trunc(p.x()), -3e9, 3e9))),
        clampToInt32(static_cast<std::int64_t>(std::clamp(std::trunc(p.y()), -3e9, 3e9))) };
    const auto d2 = [&q](const IntPoint& a) {
        const std::int64_t dx = std::int64_t { a.x } - q.x, dy = std::int64_t { a.y } - q.y;
        return dx * dx + dy * dy;
    };
    IntPoint a, b;
    long double best = 0;
    bool found = false;
    // The chain is open: no segment joins its last point to its first. Among equally near segments
    // the first wins.
    for (std::size_t k = 1; k < chain.size(); ++k) {
        const IntPoint& s = chain[k - 1];
        const IntPoint& e = chain[k];
        const long double ex = (long double)e.x - s.x, ey = (long double)e.y - s.y;
        const long double px = (long double)q.x - s.x, py = (long double)q.y - s.y;
        const long double t = px * ex + py * ey;
        const long double u = ex * ex + ey * ey;
        long double dist;
        if (t > u) {
            dist = std::sqrt(((long double)q.x - e.x) * ((long double)q.x - e.x)
                + ((long double)q.y - e.y) * ((long double)q.y - e.y));
        } else if (t < 0 || u == 0) {
            dist = std::sqrt(px * px + py * py);
        } else {
            dist = std::abs(px * ey - py * ex) / std::sqrt(u);
        }
        if (!found || dist < best) {
            found = true;
            best = dist;
            a = s;
            b = e;
        }
    }
    if (q == a) {
        return a;
    }
    if (q == b) {
        return b;
    }
    IntPoint lo = a, hi = b, mid;
    std::int64_t dm = 0;
    bool early = false;
    // Halving keeps the nearer end. For q = (5,3) on (0,0)-(16,0), the interval shrinks to x =
    // 0..8, 4..8, 4..6, 4..5, and (5,0) is returned. Eight steps leave about 1/256 of a long
    // segment, so the result there is approximate.
    for (int step = 0; step < 8; ++step) {
        mid = { static_cast<std::int32_t>((std::int64_t { lo.x } + hi.x) / 2),
            static_cast<std::int32_t>((std::int64_t { lo.y } + hi.y) / 2) };
        const std::int64_t dl = d2(lo), dh = d2(hi);
        dm = d2(mid);
        if (mid == lo || mid == hi) {
            break;
        }
        // On an exact line a midpoint is never farther than both ends; only its truncation to the
        // grid can cause this, so the nearer end is taken instead.
        if (dm > std::max(dl, dh)) {
            if (dh < dl) {
                lo = hi;
            }
            early = true;
            break;
        }
        if (dh < dl) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    if (!early && dm < d2(lo)) {
        lo = mid;
    }
    return d2(hi) < d2(lo) ? hi : lo;
}

} // namespace nkgeo::d2
