/*
 * Answers yes-or-no questions about points, segments, paths and polygons within a tolerance, and
 * finds a point inside a polygon. Where a bounding box test comes first, it only rules out cases
 * that are clearly apart, and the segments decide the rest. Polygon against polygon is broken down
 * into segments of the first against the second, and those into pairs of segments. Containment of
 * a point is decided by counting boundary crossings of a ray to the right, and containment of a
 * polygon by asking this for its boundary samples.
 */
#include <nkgeo/d2/junction.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentnear.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkgeo::d2 {

// A point counts as outside from a distance of exactly t on. With an upper x of 10 and t = 0.5, x
// = 10.5 is outside and x = 10.4 is not.
bool isOutsideBoundingBox(const Point2d& p, const Polygon& polygon, double t)
{
    const Box2d& b = polygon.boundingBox();
    return b.lower.x() - p.x() >= t || p.x() - b.upper.x() >= t || b.lower.y() - p.y() >= t || p.y() - b.upper.y() >= t;
}

bool isOutsideBoundingBox(const Segment& s, const Polygon& polygon, double t)
{
    const Box2d& b = polygon.boundingBox();
    // A line is ruled out only if both its ends lie beyond the same side. One that passes
    // diagonally by a corner of the box gives false, so false means no more than that the exact
    // test is still needed.
    if (s.isLine()) {
        return (b.lower.x() - s.from.x() >= t && b.lower.x() - s.to.x() >= t)
            || (s.from.x() - b.upper.x() >= t && s.to.x() - b.upper.x() >= t)
            || (b.lower.y() - s.from.y() >= t && b.lower.y() - s.to.y() >= t)
            || (s.from.y() - b.upper.y() >= t && s.to.y() - b.upper.y() >= t);
    }
    if (s.isArc()) {
        // An arc is judged by its full circle, so a short arc well away from the box may still
        // give false.
        const double reach = t + s.radius;
        return b.lower.x() - s.center.x() >= reach || s.center.x() - b.upper.x() >= reach
            || b.lower.y() - s.center.y() >= reach || s.center.y() - b.upper.y() >= reach;
    }
    return false;
}

bool areBoundingBoxesApart(const Polygon& a, const Polygon& b, double t)
{
    const Box2d& x = a.boundingBox();
    const Box2d& y = b.boundingBox();
    return x.lower.x() - y.upper.x() >= t || y.lower.x() - x.upper.x() >= t || x.lower.y() - y.upper.y() >= t
        || y.lower.y() - x.upper.y() >= t;
}

bool intersects(const Segment& s, const Polygon& polygon, bool excludeEnds, double t)
{
    if (isOutsideBoundingBox(s, polygon, t)) {
        return false;
    }
    return std::any_of(polygon.segments.begin(), polygon.segments.end(),
        [&](const Segment& u) { return intersects(s, u, excludeEnds, false, t); });
}

bool intersects(const Segment& s, const Polygon& polygon, double t)
{
    return intersects(s, polygon, false, t);
}

bool intersects(const Polygon& a, const Polygon& b, double t)
{
    if (areBoundingBoxesApart(a, b, t)) {
        return false;
    }
    return std::any_of(a.segments.begin(), a.segments.end(), [&](const Segment& s) { return intersects(s, b, t); });
}

bool isNear(const Segment& s, const Polygon& polygon, double d, double c)
{
    if (isOutsideBoundingBox(s, polygon, d)) {
        return false;
    }
    return std::any_of(
        polygon.segments.begin(), polygon.segments.end(), [&](const Segment& u) { return isNear(s, u, d, c); });
}

bool isNear(const Path& path, const Polygon& polygon, double d, double c)
{
    return std::any_of(path.begin(), path.end(), [&](const Segment& s) { return isNear(s, polygon, d, c); });
}

// Compares the two boundaries only, so a small polygon deep inside a large one is not near it.
bool isNear(const Polygon& a, const Polygon& b, double d, double c)
{
    if (areBoundingBoxesApart(a, b, d)) {
        return false;
    }
    return isNear(a.segments, b, d, c);
}

// The end points are tested as well because a segment that lies wholly inside the polygon meets
// none of its boundary.
bool touches(const Segment& s, const Polygon& polygon, double t)
{
    return isInside(s.from, polygon, t) || isInside(s.to, polygon, t) || intersects(s, polygon, t);
}

bool touches(const Path& path, const Polygon& polygon, double t)
{
    return std::any_of(path.begin(), path.end(), [&](const Segment& s) { return touches(s, polygon, t); });
}

bool isOnBoundary(const Point2d& p, const Polygon& polygon, double d, double c)
{
    if (isOutsideBoundingBox(p, polygon, d)) {
        return false;
    }
    return std::any_of(
        polygon.segments.begin(), polygon.segments.end(), [&](const Segment& u) { return isNear(p, u, d, c); });
}

bool isRayFree(const Polygon& polygon, const Vector2d& v, const Point2d& q)
{
    const Box2d& b = polygon.boundingBox();
    // Width plus height is at least the diagonal: a box of 3 by 4 gives 7 against 5. The ray from
    // a point in the box therefore ends outside it, provided that v has unit length.
    const double reach = (b.upper.x() - b.lower.x()) + (b.upper.y() - b.lower.y());
    const Segment ray(q, q + v * reach);
    if (isOutsideBoundingBox(ray, polygon, 1e-4)) {
        return true;
    }
    return std::none_of(polygon.segments.begin(), polygon.segments.end(),
        [&](const Segment& u) { return intersects(ray, u, true, false, 1e-4); });
}

// Applies the even-odd rule to a ray from p to the right: each crossing flips the parity, and an
// odd count means inside. The difficult part is a ray that runs through corners, where a crossing
// must not be counted twice or missed.
bool isInside(const Point2d& p, const Polygon& polygon, double t)
{
    const Path& segs = polygon.segments;
    if (segs.empty() || isOutsideBoundingBox(p, polygon, t)) {
        return false;
    }
    const std::size_t n = segs.size();
    // A corner is on the ray if its height is within t of p and it lies no more than t to the left
    // of p.
    const auto onRay = [&](const Point2d& v) { return v.x() > p.x() - t && std::abs(v.y() - p.y()) < t; };
    const bool allOnRay = std::all_of(segs.begin(), segs.end(), [&](const Segment& s) { return onRay(s.from); });
    bool parity = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Segment& s = segs[i];
        if (!onRay(s.from)) {
            if (crossesRightwardRay(p, s, t)) {
                parity = !parity;
            }
            continue;
        }
        // A line lying along the ray is skipped. The crossing is settled at the next segment that
        // leaves the ray, so a run of such lines counts once.
        if (s.isLine() && std::abs(s.to.y() - p.y()) < t) {
            continue;
        }
        if (s.isArc() && onRay(segs[(i + 1) % n].from) && !allOnRay) {
            continue;
        }
        const Segment* q = nullptr;
        // Goes back over segments that start on the ray to the last one that starts off it, which
        // shows from which side the boundary arrived.
        for (std::size_t k = 1; k < n; ++k) {
            const Segment& cand = segs[(i + n - k) % n];
            if (!onRay(cand.from)) {
                q = &cand;
                break;
            }
        }
        if (q == nullptr) {
            q = &segs[(i + 1) % n];
        }
        const bool leavesUp = s.isLine() ? p.y() < s.to.y() : leavesStartUpward(s, t);
        const bool arrivesAbove = q->isLine() ? p.y() < q->from.y() : arrivesAtEndFromAbove(*q, t);
        const bool crosses = crossesRightwardRay(p, s, t);
        // If the boundary arrives from below and leaves upward, it passes through the ray and the
        // crossing result is used as it is. If it turns back to the side it came from, the corner
        // is only a touch and the result is inverted.
        if (leavesUp != arrivesAbove ? crosses : !crosses) {
            parity = !parity;
        }
    }
    return parity;
}

// The flag outside turns the question round, but a point within t of the boundary gives false for
// both questions.
bool isInsideOffBoundary(const Point2d& p, const Polygon& polygon, bool outside, double t)
{
    if (std::any_of(
            polygon.segments.begin(), polygon.segments.end(), [&](const Segment& u) { return isNear(p, u, t); })) {
        return false;
    }
    return isInside(p, polygon, t) != outside;
}

// With skipOnBoundary, samples within t of b's boundary have no say, so a polygon whose samples
// all lie there counts as inside.
bool isInside(const Polygon& a, const Polygon& b, bool skipOnBoundary, double t)
{
    if (areBoundingBoxesApart(a, b, t)) {
        return false;
    }
    for (const auto& p : a.boundarySamples().points) {
        if (skipOnBoundary
            && std::any_of(b.segments.begin(), b.segments.end(), [&](const Segment& u) { return isNear(p, u, t); })) {
            continue;
        }
        if (!isInside(p, b, t)) {
            return false;
        }
    }
    return true;
}

// Draws a line inward from the middle of the longest segment and returns the point halfway to the
// nearest boundary it meets. For a counterclockwise rectangle of 4 by 2 with a corner at the
// origin, m = (2, 0), the line meets the top at (2, 2) and the result is (2, 1). A polygon without
// segments makes at() throw.
Point2d interiorPoint(const Polygon& polygon)
{
    const Path& segs = polygon.segments;
    std::size_t longest = 0;
    for (std::size_t i = 1; i < segs.size(); ++i) {
        if (segs[i].length > segs[longest].length) {
            longest = i;
        }
    }
    const Segment& s = segs.at(longest);
    const Point2d m = movePointAlongPath(s.from, Path { s }, s.length / 2, false, 1e-4);
    // Splitting at m gives a piece that ends there, so the direction at m can be read from its
    // end.
    const Segment first = split(m, s).first;
    Vector2d tangent;
    if (first.isArc()) {
        const Vector2d r = normalized(first.to - first.center);
        tangent = first.type == Segment::Type::arcCcw ? Vector2d(-r.y(), r.x()) : Vector2d(r.y(), -r.x());
    } else {
        tangent = first.to - first.from;
    }
    // The interior lies to the left of a boundary with positive area and to the right of one with
    // negative area.
    const Vector2d n
        = polygon.signedArea() >= 1e-4 ? Vector2d(-tangent.y(), tangent.x()) : Vector2d(tangent.y(), -tangent.x());
    const double l = polygon.width() > polygon.height() ? 2 * polygon.width() : 2 * polygon.height();
    const Segment line(m, m + n * l);
    std::optional<Point2d> kept;
    double keptDistance = std::numeric_limits<double>::infinity();
    for (const auto& u : segs) {
        if (!intersects(line, u, false, false, 1e-4)) {
            continue;
        }
        const auto points = intersections(line, u, 1e-4);
        for (const auto& x : { points.first, points.second }) {
            // The line starts on the boundary, so the meeting point at m itself must be left out
            // or it would always be the nearest.
            if (!x || nkgeo::squaredDistance(*x, m) < coincidenceSquaredDistance) {
                continue;
            }
            const double d = nkgeo::squaredDistance(*x, m);
            if (d < keptDistance) {
                kept = x;
                keptDistance = d;
            }
        }
    }
    // A degenerate chain whose inward line meets nothing: m is the best answer there is.
    if (!kept) {
        return m;
    }
    return midPoint(m, *kept);
}

Point2d Polygon::interiorPoint() const
{
    return d2::interiorPoint(*this);
}

} // namespace nkgeo::d2
