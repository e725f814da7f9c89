/*
 * Builds the outlines of the area within a given distance of a segment. Lines become a stadium,
 * arcs a bent band with round caps, and arcs of more than half a turn two such bands. pathBuffers
 * collects these pieces segment by segment without uniting them, so neighbours overlap at the
 * joints. An unusable segment or distance gives an empty polygon, which pathBuffers leaves out.
 */
#include <nkgeo/d2/segmentbuffer.h>
#include <nkgeo/d2/segmentsplit.h>

#include <cmath>

namespace nkgeo::d2 {

namespace {

constexpr double tolerance = 1e-4;
constexpr double halfTurn = 3.141592653589793;

Vector2d unit(const Vector2d& v)
{
    return v / norm(v);
}

Segment::Type opposite(Segment::Type t)
{
    return t == Segment::Type::arcCcw ? Segment::Type::arcCw : Segment::Type::arcCcw;
}

// The angle from `from` to v, clockwise when `clockwise`, in [0, 2pi).
double turnAngle(const Vector2d& from, const Vector2d& v, bool clockwise)
{
    const double c = cross(from, v);
    // Negating the cross product mirrors the plane, which turns a clockwise angle into a
    // counter-clockwise one. From (1, 0) to (0, 1) is a quarter turn, or three quarters when
    // clockwise.
    double a = std::atan2(clockwise ? -c : c, dot(from, v));
    if (a < 0) {
        a += 2 * halfTurn;
    }
    return a;
}

bool isUsable(const Segment& s, double d)
{
    // The negated comparison also rejects a distance that is not a number.
    if (!(d > 0) || !std::isfinite(d) || !isWellFormed(s)) {
        return false;
    }
    if (s.isLine()) {
        return squaredDistance(s.from, s.to) >= tolerance * tolerance;
    }
    return s.isArc() && s.radius > tolerance;
}

} // namespace

Polygon arcBuffer(const Segment& a, double d)
{
    const Point2d& f = a.from;
    const Point2d& t = a.to;
    const Point2d& c = a.center;
    const Vector2d uF = unit(f - c);
    const Vector2d uT = unit(t - c);
    const Point2d f1 = f + d * uF;
    const Point2d t1 = t + d * uT;
    Path contour;
    contour.push_back(Segment(f1, t1, c, a.type));
    // With the radius no larger than about d the inner arc vanishes, so the two caps run on until
    // they meet in q.
    if (a.radius <= d + tolerance) {
        const auto [q1, q2] = circleIntersections(f, d, t, d);
        const Vector2d start = contour.front().startDirection();
        const bool clockwise = a.type == Segment::Type::arcCcw;
        // The caps' circles cross twice, and the smaller turn finds the crossing away from the
        // outer arc. For a quarter arc of radius 1 about (0, 0) from (1, 0) to (0, 1) and d = 2
        // they cross near (1.82, 1.82) and (-0.82, -0.82); the second is taken.
        const Point2d q = turnAngle(start, q1 - f1, clockwise) <= turnAngle(start, q2 - f1, clockwise) ? q1 : q2;
        contour.push_back(Segment(t1, q, t, a.type));
        contour.push_back(Segment(q, f1, f, a.type));
    } else {
        const Point2d f2 = f - d * uF;
        const Point2d t2 = t - d * uT;
        contour.push_back(Segment(t1, t2, t, a.type));
        // The inner arc runs back, against the outer one, to close the contour.
        contour.push_back(Segment(t2, f2, c, opposite(a.type)));
        contour.push_back(Segment(f2, f1, f, a.type));
    }
    Polygon p(contour);
    // Clockwise arcs give a contour the other way round; reversing it gives the results one
    // orientation.
    if (p.orientation() != 1) {
        return Polygon(reversed(std::move(contour)));
    }
    return p;
}

std::pair<Polygon, Polygon> segmentBuffer(const Segment& s, double d)
{
    if (!isUsable(s, d)) {
        return {};
    }
    if (s.isLine()) {
        const Vector2d u = unit(s.to - s.from);
        const Vector2d e = d * Vector2d(-u.y(), u.x());
        const Path stadium { Segment(s.from + e, s.from - e, s.from, Segment::Type::arcCcw),
            Segment(s.from - e, s.to - e), Segment(s.to - e, s.to + e, s.to, Segment::Type::arcCcw),
            Segment(s.to + e, s.from + e) };
        return { Polygon(stadium), Polygon() };
    }
    if (std::abs(s.sweepAngle()) > halfTurn) {
        // Cut at half the arc length, so neither part exceeds half a turn; a full circle becomes
        // two halves.
        const Point2d m = movePointAlongPath(s.from, Path { s }, s.length / 2, false, tolerance);
        return { arcBuffer(Segment(s.from, m, s.center, s.type), d), arcBuffer(Segment(m, s.to, s.center, s.type), d) };
    }
    return { arcBuffer(s, d), Polygon() };
}

std::vector<Polygon> pathBuffers(const Path& path, double d)
{
    std::vector<Polygon> result;
    result.reserve(2 * path.size());
    const Polygon empty;
    for (const Segment& s : path) {
        // Only the size of d counts; its sign is dropped.
        auto [a, b] = segmentBuffer(s, std::abs(d));
        if (!(a.segments == empty.segments)) {
            result.push_back(std::move(a));
        }
        if (!(b.segments == empty.segments)) {
            result.push_back(std::move(b));
        }
    }
    return result;
}

} // namespace nkgeo::d2
