/*
 * Implements the basic piece of a path, a straight line or a circular arc, with its construction,
 * sweep, box, sample points and end tangents. The arc constructor settles centre and radius so
 * that both ends fit the circle, and the other methods rely on that. An arc whose ends coincide
 * stands for a full circle throughout, so the sweep, the box and the sampling test for this before
 * they use angles. Changing from, to or center by hand leaves radius and length stale; build a new
 * segment instead.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d2/segment.h>

#include <cmath>
#include <numbers>
#include <string>

namespace nkgeo::d2 {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// Whether direction l lies strictly inside the counter-clockwise range from t to e.
bool strictlyInsideCcw(const Vector2d& t, const Vector2d& e, const Vector2d& l)
{
    const double te = cross(t, e);
    // Less than half a turn: l must be left of t and right of e at once.
    if (te > 0) {
        return cross(t, l) > 0 && cross(l, e) > 0;
    }
    // More than half a turn: one of the two is enough. For t = (1, 0), e = (0, -1) and l = (-1,
    // 0), cross(t, l) is 0 but cross(l, e) is 1, so l is inside.
    if (te < 0) {
        return cross(t, l) > 0 || cross(l, e) > 0;
    }
    // Exactly half a turn if t and e are opposite, where one side test decides; if they point the
    // same way the range is empty.
    if (dot(t, e) < 0) {
        return cross(l, e) > 0;
    }
    return false;
}

void checkSampleCount(std::size_t n)
{
    if (n > maxSampleCount) {
        throw NKexception("Too many sample points requested: " + std::to_string(n) + " (at most "
            + std::to_string(maxSampleCount) + ")");
    }
}

} // namespace

Segment::Segment(const Point2d& from_, const Point2d& to_)
    : from(from_)
    , to(to_)
    , center(0.0, 0.0)
    , radius(-1.0)
    , length(distance(from_, to_))
    , type(Type::line)
{
}

Segment::Segment(const Point2d& from_, const Point2d& to_, const Point2d& c, Type type_)
    : from(from_)
    , to(to_)
    , type(type_)
{
    const double d2 = squaredDistance(from, to);
    if (d2 < coincidenceSquaredDistance) {
        // Coincident ends give a full circle, and the given centre can be used as it is.
        center = c;
        radius = distance(from, c);
    } else {
        // The given centre may be off, so the mean of its distances to the ends becomes the
        // radius. If a circle that small cannot span the chord, a half circle about the midpoint
        // is used: ends (0, 0) and (10, 0) with c = (4, 0) give m = 5, hence radius 5 and centre
        // (5, 0). Otherwise two centres fit, and the one nearer to c wins.
        const double m = (distance(from, c) + distance(to, c)) / 2.0;
        if (d2 >= 4.0 * m * m) {
            radius = std::sqrt(d2) / 2.0;
            center = midPoint(from, to);
        } else {
            radius = m;
            const auto [first, second] = circleIntersections(from, m, to, m);
            center = squaredDistance(second, c) < squaredDistance(first, c) ? second : first;
        }
    }
    // Must come last, because sweepAngle reads the ends, the type and the settled centre.
    length = std::abs(sweepAngle()) * radius;
}

// Signed sweep, positive for counter-clockwise arcs and negative for clockwise ones. Ends at 10
// and 100 degrees give +90 one way and 90 - 360 = -270 the other.
double Segment::sweepAngle() const
{
    if (squaredDistance(from, to) < coincidenceSquaredDistance) {
        return type == Type::arcCcw ? twoPi : -twoPi;
    }
    double s = angle(to - center) - angle(from - center);
    if (type == Type::arcCcw) {
        if (s <= 0) {
            s += twoPi;
        }
    } else if (type == Type::arcCw) {
        if (s >= 0) {
            s -= twoPi;
        }
    }
    return s;
}

Box2d Segment::boundingBox() const
{
    Box2d b;
    extend(b, from);
    extend(b, to);
    if (!isArc()) {
        return b;
    }
    if (squaredDistance(from, to) < coincidenceSquaredDistance) {
        extend(b, Point2d(center.x() - radius, center.y() - radius));
        extend(b, Point2d(center.x() + radius, center.y() + radius));
        return b;
    }
    Vector2d t = from - center;
    Vector2d e = to - center;
    // The inside test works counter-clockwise only, and a clockwise arc covers the same points as
    // the reverse one with its ends swapped.
    if (type == Type::arcCw) {
        std::swap(t, e);
    }
    static constexpr Vector2d axes[] = { { 1.0, 0.0 }, { -1.0, 0.0 }, { 0.0, 1.0 }, { 0.0, -1.0 } };
    for (const auto& l : axes) {
        // The box can reach past the two ends only where the arc passes its circle's rightmost,
        // leftmost, top or bottom point.
        if (strictlyInsideCcw(t, e, l)) {
            extend(b, center + l * radius);
        }
    }
    return b;
}

// n counts both ends, is raised to 2 if smaller and throws above maxSampleCount. The first and
// last points are from and to themselves, not computed ones, so that neighbouring segments meet
// without rounding gaps.
std::vector<Point2d> Segment::samplePoints(std::size_t n) const
{
    checkSampleCount(n);
    if (n < 2) {
        n = 2;
    }
    std::vector<Point2d> points;
    points.reserve(n);
    points.push_back(from);
    const double c = static_cast<double>(n - 1);
    if (isArc()) {
        const double a0 = angle(from - center);
        double g;
        if (squaredDistance(from, to) < coincidenceSquaredDistance) {
            g = twoPi;
        } else if (type == Type::arcCcw) {
            g = angle(to - center) - a0;
            if (g <= 0) {
                g += twoPi;
            }
        } else {
            g = a0 - angle(to - center);
            if (g <= 0) {
                g += twoPi;
            }
        }
        const double step = (type == Type::arcCcw ? 1.0 : -1.0) * g / c;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double a = a0 + static_cast<double>(i) * step;
            points.push_back(center + Vector2d(std::cos(a), std::sin(a)) * radius);
        }
    } else {
        const Vector2d step = (to - from) * (1.0 / c);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            points.push_back(from + step * static_cast<double>(i));
        }
    }
    points.push_back(to);
    return points;
}

std::size_t Segment::discretizeCount() const
{
    double n;
    if (isArc()) {
        // Half of a 0.1 chord over the radius, so 2 * asin(q) is the angle of one step. Radius 1
        // and length 1 give trunc(9.99) + 2 = 11 points. Above 1 the arcsine is undefined and the
        // arc is tiny, so its ends suffice.
        const double q = 0.05 / radius;
        if (q > 1) {
            n = 2;
        } else {
            n = std::trunc(0.5 * length / (radius * std::asin(q))) + 2;
        }
    } else {
        // Ten steps per unit of length: 2.55 gives 25 + 2 = 27 points.
        n = std::trunc(10.0 * length) + 2;
    }
    // Coordinates come from files and scripts: NaN and huge values must not
    // reach an integer conversion.
    if (!(n >= 2)) {
        return 2;
    }
    if (n > static_cast<double>(maxSampleCount)) {
        return maxSampleCount;
    }
    return static_cast<std::size_t>(n);
}

std::vector<Point2d> Segment::discretize() const
{
    auto points = samplePoints(discretizeCount());
    // The end is left out because it is the start of the next segment when a path is strung
    // together.
    points.pop_back();
    return points;
}

Vector2d Segment::startDirection() const
{
    if (isLine()) {
        const Vector2d d = to - from;
        return d / norm(d);
    }
    const Vector2d c = normalized(from - center);
    // The tangent is the radius turned by a quarter: a counter-clockwise arc starting right of its
    // centre has c = (1, 0) and leaves along (0, 1).
    return type == Type::arcCcw ? Vector2d(-c.y(), c.x()) : Vector2d(c.y(), -c.x());
}

Vector2d Segment::endDirection() const
{
    if (isLine()) {
        const Vector2d d = to - from;
        return d / norm(d);
    }
    const Vector2d c = normalized(to - center);
    return type == Type::arcCcw ? Vector2d(-c.y(), c.x()) : Vector2d(c.y(), -c.x());
}

// The first point lies left of the way from c1 to c2, the second right of it. Centres (0, 0) and
// (6, 0) with both radii 5 give (3, 4) and (3, -4). The centres must differ, since g is a divisor.
std::pair<Point2d, Point2d> circleIntersections(const Point2d& c1, double r1, const Point2d& c2, double r2)
{
    const double g = squaredDistance(c1, c2);
    const double h = r1 * r1 + g - r2 * r2;
    const Point2d m = c1 + (c2 - c1) * (h / (2.0 * g));
    // Circles that do not reach each other make the root's argument negative; cutting it to 0
    // returns the same point twice, so callers must check that it lies on their arcs.
    const double k = std::sqrt(std::max(0.0, 4.0 * g * r1 * r1 - h * h)) / (2.0 * g);
    const Vector2d left(c1.y() - c2.y(), c2.x() - c1.x());
    return { m + left * k, m - left * k };
}

bool leavesStartUpward(const Segment& arc, double tol)
{
    // At the top or bottom of the circle the tangent is horizontal, so the side on which the
    // centre lies decides.
    if (std::abs(arc.from.x() - arc.center.x()) < tol) {
        return arc.center.y() > arc.from.y();
    }
    if (arc.type == Segment::Type::arcCcw) {
        return arc.from.x() > arc.center.x();
    }
    if (arc.type == Segment::Type::arcCw) {
        return arc.from.x() < arc.center.x();
    }
    return false;
}

bool arrivesAtEndFromAbove(const Segment& arc, double tol)
{
    if (std::abs(arc.to.x() - arc.center.x()) < tol) {
        // Mirrors leavesStartUpward: an arc ending at the bottom of its circle comes down to it.
        return arc.center.y() > arc.to.y();
    }
    if (arc.type == Segment::Type::arcCcw) {
        return arc.to.x() < arc.center.x();
    }
    if (arc.type == Segment::Type::arcCw) {
        return arc.to.x() > arc.center.x();
    }
    return false;
}

} // namespace nkgeo::d2
