#include <nkgeo/nest/intqueries.h>
#include <nkgeo/nest/intrings.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {

namespace {

struct Vec {
    double x;
    double y;
};

Vec unit(double x, double y)
{
    const double l = std::sqrt(x * x + y * y);
    return { x / l, y / l };
}

bool straightOrSpike(const IntPoint& l, const IntPoint& c, const IntPoint& n)
{
    return (std::int64_t { n.y } - c.y) * (std::int64_t { c.x } - l.x)
        == (std::int64_t { c.y } - l.y) * (std::int64_t { n.x } - c.x);
}

// A point a ring does without: it repeats a neighbour or lies on the line
// through both.
bool isRedundant(const IntPoint& previous, const IntPoint& point, const IntPoint& next)
{
    return point == previous || next == point || straightOrSpike(previous, point, next);
}

IntPoint map(const IntPoint& p, const IntTransformation& m)
{
    const std::int64_t x = std::int64_t { m.m00 } * p.x + std::int64_t { m.m01 } * p.y + m.tx;
    const std::int64_t y = std::int64_t { m.m10 } * p.x + std::int64_t { m.m11 } * p.y + m.ty;
    return { clampToInt32(x), clampToInt32(y) };
}

constexpr double int32Limit = 2147483647.0;

} // namespace

ScaledIntRing toIntRing(const PolygonizedRing& input, double scale, bool inside, std::size_t maxPoints)
{
    ScaledIntRing result;
    const auto& pts = input.points;
    const std::size_t n = pts.size();
    if (n < 3 || n > maxPoints || !std::isfinite(scale)) {
        return result;
    }
    double minX = pts[0].x(), maxX = pts[0].x(), minY = pts[0].y(), maxY = pts[0].y();
    for (const Point2d& p : pts) {
        // Outside the 32-bit range a conversion to int would be undefined: refuse the ring.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !(std::abs(p.x() * scale) < int32Limit)
            || !(std::abs(p.y() * scale) < int32Limit)) {
            return result;
        }
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    if (inside && ((maxX - minX) * scale <= 1 || (maxY - minY) * scale <= 1)) {
        return result;
    }
    double shoelace = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& a = pts[i];
        const Point2d& b = pts[(i + 1) % n];
        shoelace += a.x() * b.y() - a.y() * b.x();
    }
    const bool ccw = shoelace > 0;
    const bool sameSide = inside == ccw;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& prev = pts[(i + n - 1) % n];
        const Point2d& p = pts[i];
        const Point2d& next = pts[(i + 1) % n];
        const Vec t = unit(p.x() - prev.x(), p.y() - prev.y());
        const Vec v = unit(next.x() - p.x(), next.y() - p.y());
        const double dx = t.x - v.x, dy = t.y - v.y;
        Vec normal;
        if (dx * dx + dy * dy < 1e-8) {
            normal = sameSide ? Vec { -t.y, t.x } : Vec { t.y, -t.x };
        } else {
            normal = unit(v.x - t.x, v.y - t.y);
            if (sameSide == (t.x * v.y - t.y * v.x < 0)) {
                normal = { -normal.x, -normal.y };
            }
        }
        const double xs = p.x() * scale;
        const double ys = p.y() * scale;
        const double X = (xs != std::floor(xs) && normal.x > 0) ? std::ceil(xs) : std::floor(xs);
        const double Y = (ys != std::floor(ys) && normal.y > 0) ? std::ceil(ys) : std::floor(ys);
        const IntPoint q { static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y) };
        if (!result.ring.empty() && (q == result.ring.back() || q == result.ring.front())) {
            continue;
        }
        result.ring.push_back(q);
        result.origins.push_back(i < input.origins.size() ? input.origins[i] : PointOrigin {});
        result.sourceIndices.push_back(i);
    }
    if (result.ring.size() <= 2) {
        return {};
    }
    return result;
}

IntRing removeCollinearPoints(const IntRing& ring)
{
    const std::size_t n = ring.size();
    if (n <= 3) {
        return ring;
    }
    IntRing k;
    k.reserve(n);
    k.push_back(ring[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const IntPoint& c = ring[i];
        const IntPoint& l = k.back();
        const IntPoint& nx = ring[(i + 1) % n];
        if (isRedundant(l, c, nx)) {
            continue;
        }
        k.push_back(c);
    }
    if (k.size() >= 3) {
        const IntPoint f = k.front();
        const IntPoint l = k.back();
        const IntPoint s = k[1];
        if (isRedundant(l, f, s)) {
            k.erase(k.begin());
        }
    }
    return k;
}

BoostPolygon<int> removeCollinearPoints(const BoostPolygon<int>& polygon)
{
    BoostPolygon<int> result;
    result.outer = removeCollinearPoints(polygon.outer);
    result.holes.reserve(polygon.holes.size());
    for (const IntRing& h : polygon.holes) {
        result.holes.push_back(removeCollinearPoints(h));
    }
    return result;
}

IntRing transform(const IntRing& ring, const IntTransformation& m)
{
    IntRing result;
    result.reserve(ring.size());
    for (const IntPoint& p : ring) {
        result.push_back(map(p, m));
    }
    return result;
}

BoostPolygon<int> transform(const BoostPolygon<int>& polygon, const IntTransformation& m)
{
    BoostPolygon<int> result;
    result.outer = transform(polygon.outer, m);
    for (const IntRing& h : polygon.holes) {
        result.holes.push_back(transform(h, m));
    }
    return result;
}

RectilinearPolygon transform(const RectilinearPolygon& polygon, const IntTransformation& m)
{
    return RectilinearPolygon(transform(IntRing(toPoints(polygon)), m));
}

RectilinearPolygonWithHoles transform(const RectilinearPolygonWithHoles& polygon, const IntTransformation& m)
{
    RectilinearPolygonWithHoles result;
    result.outer = transform(polygon.outer, m);
    for (const RectilinearPolygon& h : polygon.holes) {
        result.holes.push_back(transform(h, m));
    }
    return result;
}

namespace {

// Only points strictly inside: a corner too thin for a grid point gives none.
template <class Ring, class Probe>
std::vector<IntPoint> collectInteriorPoints(
    const Ring& ring, const std::vector<IntPoint>& vertices, std::size_t n, Probe probe)
{
    std::vector<IntPoint> points;
    points.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const IntPoint q = probe(ring, k);
        if (isStrictlyInside(vertices, q)) {
            points.push_back(q);
        }
    }
    std::sort(points.begin(), points.end(),
        [](const IntPoint& a, const IntPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

} // namespace

std::vector<IntPoint> interiorPoints(const IntRing& ring)
{
    return collectInteriorPoints(ring, ring, ring.size(),
        [](const IntRing& r, std::size_t k) { return interiorPoint(r, static_cast<unsigned>(k)); });
}

std::vector<IntPoint> interiorPoints(const RectilinearPolygon& polygon)
{
    return collectInteriorPoints(polygon, toPoints(polygon), polygon.coordinates.size(),
        [](const RectilinearPolygon& r, std::size_t k) { return interiorPoint(r, k); });
}

PolygonSet intersection(const IntRing& ring, const PolygonSet& set)
{
    PolygonSet result;
    result.insert(ring);
    result.intersect(set);
    return result;
}

PolygonSet difference(const PolygonSet& set, const BoostPolygon<int>& polygon)
{
    PolygonSet result = set;
    PolygonSet cutter;
    cutter.insert(polygon);
    result.subtract(cutter);
    return result;
}

PolygonSet difference(const PolygonSet& set, const IntRing& ring)
{
    PolygonSet result = set;
    PolygonSet cutter;
    cutter.insert(ring);
    result.subtract(cutter);
    return result;
}

PolygonSet unite(const IntRing& ring, const PolygonSet& set)
{
    PolygonSet result;
    result.insert(ring);
    result.unite(set);
    return result;
}

Polygon90Set intersection(const RectilinearPolygon& a, const RectilinearPolygon& b)
{
    Polygon90Set result;
    result.insert(a);
    Polygon90Set other;
    other.insert(b);
    result.intersect(other);
    return result;
}

Polygon90Set difference(const Polygon90Set& set, const RectilinearPolygonWithHoles& polygon)
{
    Polygon90Set result = set;
    Polygon90Set cutter;
    cutter.insert(polygon);
    result.subtract(cutter);
    return result;
}

} // namespace nkgeo::d2
