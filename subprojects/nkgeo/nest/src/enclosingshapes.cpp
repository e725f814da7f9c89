/*
 * Computes convex hulls, minimum enclosing circles and bounding boxes of point lists. The hulls
 * share boostHull, which converts the points to Boost.Geometry's types and back with the caller's
 * two functions. The circle grows point by point: when a point falls outside the current circle,
 * welzlCircle solves the points before it again with that point fixed on the boundary.
 */
#include <nkgeo/nest/enclosingshapes.h>

#include <boost/geometry/algorithms/convex_hull.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <array>
#include <cmath>

namespace nkgeo::d2 {

namespace bg = boost::geometry;

namespace {

template <class T, class In, class ToBoost, class FromBoost>
std::vector<In> boostHull(const std::vector<In>& points, ToBoost toBoost, FromBoost fromBoost)
{
    using P = bg::model::d2::point_xy<T>;
    if (points.empty()) {
        return {};
    }
    bg::model::multi_point<P> input;
    input.reserve(points.size());
    for (const In& p : points) {
        input.push_back(toBoost(p));
    }
    // With its default parameters this ring type is clockwise and closed, so the result runs
    // clockwise and repeats its first point at the end.
    bg::model::ring<P> hull;
    bg::convex_hull(input, hull);
    std::vector<In> result;
    result.reserve(hull.size());
    for (const P& p : hull) {
        result.push_back(fromBoost(p));
    }
    return result;
}

bool contains(const Circle& c, const Point2d& p)
{
    // Written as a negation so that a NaN radius is refused along with the negative one that
    // stands for no circle.
    if (!(c.radius >= 0)) {
        return false;
    }
    const double dx = p.x() - c.center.x(), dy = p.y() - c.center.y();
    const double d2 = dx * dx + dy * dy;
    const double r2 = c.radius * c.radius;
    // The tolerance keeps points that define the circle from falling outside it by rounding. It
    // applies to squared distances: at radius 100 it allows about 5e-7 of length.
    return std::abs(d2 - r2) < 1e-4 || d2 <= r2;
}

Circle twoPointCircle(const Point2d& a, const Point2d& b)
{
    return { Point2d(0.5 * (a.x() + b.x()), 0.5 * (a.y() + b.y())), 0.5 * std::hypot(b.x() - a.x(), b.y() - a.y()) };
}

Circle circumscribed(const Point2d& a, const Point2d& b, const Point2d& c)
{
    // Works relative to a, which is added back at the end. For (0,0), (4,0), (0,3): d = 24, ux =
    // 48 / 24 = 2, uy = 36 / 24 = 1.5, radius 2.5.
    const double bx = b.x() - a.x(), by = b.y() - a.y();
    const double cx = c.x() - a.x(), cy = c.y() - a.y();
    const double d = 2 * (bx * cy - by * cx);
    if (d == 0) {
        // Collinear boundary points have no circumscribed circle: the widest pair spans them.
        Circle best = twoPointCircle(a, b);
        for (const Circle& other : { twoPointCircle(a, c), twoPointCircle(b, c) }) {
            if (other.radius > best.radius) {
                best = other;
            }
        }
        return best;
    }
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d;
    const double uy = (bx * c2 - cx * b2) / d;
    return { Point2d(a.x() + ux, a.y() + uy), std::hypot(ux, uy) };
}

struct Boundary {
    std::array<Point2d, 3> points;
    std::size_t count = 0;
};

Circle trivialCircle(const Boundary& r)
{
    switch (r.count) {
    case 0:
        // A negative radius contains no point, so the first point tested always starts a real
        // circle.
        return { Point2d(0.0, 0.0), -1.0 };
    case 1:
        return { r.points[0], 0.0 };
    case 2:
        return twoPointCircle(r.points[0], r.points[1]);
    default:
        return circumscribed(r.points[0], r.points[1], r.points[2]);
    }
}

// The circle of the first m points with the boundary set r. Unrolled form of
// the recursion "set the last point aside, solve the rest, add the point to
// the boundary when it lies outside": a loop over the prefix, nested only as
// deep as the boundary grows (at most three levels).
Circle welzlCircle(const std::vector<Point2d>& p, std::size_t m, const Boundary& r)
{
    Circle d = trivialCircle(r);
    // Three points fix the circle; returning here also keeps the append below within the array of
    // three.
    if (r.count == 3) {
        return d;
    }
    for (std::size_t i = 0; i < m; ++i) {
        if (!contains(d, p[i])) {
            Boundary next = r;
            next.points[next.count++] = p[i];
            // Only the i points before p[i] are solved again; the later ones are still to be
            // tested by this loop. For (0,0), (4,0), (1,1), the second point leads to centre (2,0)
            // and radius 2, which already holds the third.
            d = welzlCircle(p, i, next);
        }
    }
    return d;
}

} // namespace

std::vector<Point2d> convexHullRing(const std::vector<Point2d>& points)
{
    return boostHull<double>(
        points, [](const Point2d& p) { return bg::model::d2::point_xy<double>(p.x(), p.y()); },
        [](const bg::model::d2::point_xy<double>& p) { return Point2d(p.x(), p.y()); });
}

std::vector<IntPoint> convexHullRing(const std::vector<IntPoint>& points)
{
    return boostHull<int>(
        points, [](const IntPoint& p) { return bg::model::d2::point_xy<int>(p.x, p.y); },
        [](const bg::model::d2::point_xy<int>& p) {
            return IntPoint { p.x(), p.y() };
        });
}

IntRing convexHullRing(const IntRing& ring)
{
    // The reference to the base type selects the vector overload; passing ring itself would call
    // this function again without end.
    const std::vector<IntPoint>& points = ring;
    std::vector<IntPoint> hull = convexHullRing(points);
    while (hull.size() > 2 && hull.back() == hull.front()) {
        hull.pop_back();
    }
    return IntRing(std::move(hull));
}

Circle minimumEnclosingCircle(const std::vector<Point2d>& points)
{
    // An empty list gives radius -1 at the origin, which callers must not take for a circle.
    return welzlCircle(points, points.size(), Boundary {});
}

Box2d boundingBox(const std::vector<Point2d>& points)
{
    Box2d b;
    for (const Point2d& p : points) {
        extend(b, p);
    }
    return b;
}

} // namespace nkgeo::d2
