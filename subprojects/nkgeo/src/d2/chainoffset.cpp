/*
 * Moves a path sideways by a signed distance x, to the right of its direction when x is positive.
 * A single segment is shifted directly. A longer path goes through the union of the buffers that
 * its segments get for |x|: the contour of that union on the wanted side is picked, and
 * matchingSubPath cuts from it the stretch between the points nearest the path's start and end. An
 * empty path is returned when no offset is found or the input is malformed.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d2/chainoffset.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/regionunion.h>
#include <nkgeo/d2/segmentbuffer.h>
#include <nkgeo/d2/segmentedit.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace nkgeo::d2 {

namespace {

constexpr double tolerance = 1e-4;

Vector2d unit(const Vector2d& v)
{
    return v / norm(v);
}

Path offsetSegment(const Segment& s, double x)
{
    if (s.isLine()) {
        if (squaredDistance(s.from, s.to) < tolerance * tolerance) {
            return {};
        }
        const Vector2d u = unit(s.to - s.from);
        const Vector2d o = x * Vector2d(u.y(), -u.x());
        return { Segment(s.from + o, s.to + o) };
    }
    const bool ccw = s.type == Segment::Type::arcCcw;
    // A positive x widens a counterclockwise arc, whose right side faces away from the centre, and
    // narrows a clockwise one: radius 5 with x = 2 becomes 7 or 3. An arc that would shrink to the
    // tolerance or below vanishes.
    const double radius = ccw ? s.radius + x : s.radius - x;
    if (radius <= tolerance || s.radius <= tolerance) {
        return {};
    }
    const double k = ccw ? 1.0 : -1.0;
    const Vector2d uF = unit(s.from - s.center);
    const Vector2d uT = unit(s.to - s.center);
    return { Segment(s.from + k * x * uF, s.to + k * x * uT, s.center, s.type) };
}

Polygon reversedContour(const Polygon& g)
{
    return Polygon(reversed(g.segments));
}

Path offsetClosed(const Path& p, double x, const InnerOuterPolygon& united)
{
    const Polygon chain(p);
    const int o = chain.orientation();
    Polygon g;
    // The right side of a chain of orientation 1 is its outside, so there x > 0 takes the outer
    // boundary and x < 0 a hole; for the other orientation the two swap.
    if ((x < 0) != (o == 1)) {
        g = united.outerPolygon;
    } else if (!united.innerPolygons.empty()
        && isInside(united.innerPolygons.front().segments.back().to, chain, tolerance)) {
        g = united.innerPolygons.front();
    }
    if (g.segments.empty()) {
        return {};
    }
    // The subpath follows the contour's own direction, so the contour must first run the same way
    // round as p.
    return g.orientation() == o ? matchingSubPath(p, g) : matchingSubPath(p, reversedContour(g));
}

Path offsetOpen(const Path& p, double x, const InnerOuterPolygon& united)
{
    std::vector<const Polygon*> candidates { &united.outerPolygon };
    for (const Polygon& hole : united.innerPolygons) {
        candidates.push_back(&hole);
    }
    const Polygon* g = candidates.front();
    if (candidates.size() > 1) {
        std::size_t longest = 0;
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (p[i].length > p[longest].length) {
                longest = i;
            }
        }
        const Segment& s = p[longest];
        const double l = s.length;
        // The signed distance: only an offset to the right this far is refused;
        // to the left the probe below still finds the contour on that side.
        if (x >= l) {
            return {};
        }
        const Point2d t = movePointAlongPath(s.from, p, l / 2, false, tolerance);
        // The first part of the split ends at t, so its end yields the normal there, pointing to
        // the right of the path.
        const Segment h = split(t, s).first;
        Vector2d n;
        if (h.isLine()) {
            const Vector2d v = unit(h.to - h.from);
            n = Vector2d(v.y(), -v.x());
        } else {
            const Vector2d w = unit(h.to - h.center);
            n = h.type == Segment::Type::arcCcw ? w : -1.0 * w;
        }
        // The sign of x turns the probe to the wanted side, and the factor 1.5 carries it past a
        // contour at distance |x|: x = -2 reaches 3 to the left.
        const Segment probe(t, t + 1.5 * x * n);
        g = nullptr;
        double nearest = std::numeric_limits<double>::infinity();
        for (const Polygon* c : candidates) {
            if (!intersects(probe, *c, false, tolerance)) {
                continue;
            }
            const double dist = distance(t, c->segments, tolerance);
            if (g == nullptr || dist < nearest) {
                g = c;
                nearest = dist;
            }
        }
        if (g == nullptr) {
            return {};
        }
    }
    // The contour is taken to run along p on its right and against p on its left, hence the
    // reversal for negative x.
    return x > 0 ? matchingSubPath(p, *g) : matchingSubPath(p, reversedContour(*g));
}

} // namespace

Path offsetPath(const Path& p, double x, std::size_t maxSegments)
{
    if (p.size() > maxSegments) {
        throw NKexception("Too many segments to offset: " + std::to_string(p.size()) + " (at most "
            + std::to_string(maxSegments) + ")");
    }
    if (p.empty() || !std::isfinite(x) || !std::all_of(p.begin(), p.end(), isWellFormed)) {
        return {};
    }
    if (std::abs(x) < tolerance) {
        return p;
    }
    if (p.size() == 1) {
        return offsetSegment(p.front(), x);
    }
    const double d = std::abs(x);
    std::vector<InnerOuterPolygon> buffers;
    buffers.reserve(2 * p.size());
    for (const Segment& s : p) {
        auto [a, b] = segmentBuffer(s, d);
        if (!a.segments.empty()) {
            buffers.push_back({ std::move(a), {} });
        }
        if (!b.segments.empty()) {
            buffers.push_back({ std::move(b), {} });
        }
    }
    std::size_t bufferSegments = 0;
    for (const InnerOuterPolygon& b : buffers) {
        bufferSegments += b.outerPolygon.segments.size();
    }
    // Raising the limit to the buffers' own segment count keeps the union from getting a limit
    // smaller than its input.
    const std::vector<InnerOuterPolygon> united = uniteRegions(buffers, std::max(maxSegments, bufferSegments));
    if (united.empty()) {
        return {};
    }
    return isClosed(p, tolerance) ? offsetClosed(p, x, united.front()) : offsetOpen(p, x, united.front());
}

Path matchingSubPath(const Path& p, const Polygon& g)
{
    if (p.empty() || g.segments.empty()) {
        return {};
    }
    const auto n = static_cast<std::uint32_t>(g.boundarySamples().points.size());
    const d1::IntervalVector startRuns = g.closestPointIntervals(p.front().from);
    if (n == 0 || startRuns.empty()) {
        return {};
    }
    // Steps back from the end of the run to its last sample; adding n first keeps the unsigned
    // value from wrapping, so 0 with n = 10 gives 9. An open path then stops at the first sample
    // of the end run, which leaves out the samples that are merely tied for nearest.
    const d1::IntervalIndex a((startRuns.front().second.value() + n - 1) % n);
    if (isClosed(p, tolerance)) {
        return g.subPath(a, a);
    }
    const d1::IntervalVector endRuns = g.closestPointIntervals(p.back().to);
    if (endRuns.empty()) {
        return {};
    }
    const d1::IntervalIndex b = endRuns.front().first;
    if (b.value() == std::numeric_limits<std::uint32_t>::max() || b == a) {
        return {};
    }
    return g.subPath(a, b);
}

} // namespace nkgeo::d2
