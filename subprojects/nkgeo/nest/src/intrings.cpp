#include <nkgeo/nest/intqueries.h>
#include <nkgeo/nest/intrings.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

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

// The grid point of the cell around (x, y) on the side the normal points to,
// coordinate by coordinate; a coordinate already on the grid stays.
IntPoint rounded(double x, double y, const Vec& normal)
{
    const double X = (x != std::floor(x) && normal.x > 0) ? std::ceil(x) : std::floor(x);
    const double Y = (y != std::floor(y) && normal.y > 0) ? std::ceil(y) : std::floor(y);
    return { static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y) };
}

// Whether q lies on the normal's side of the line through (x, y), or on it.
bool onSide(const IntPoint& q, double x, double y, const Vec& normal)
{
    return normal.x * (q.x - x) + normal.y * (q.y - y) >= 0;
}

// The grid point nearest to (x, y) on the normals' sides of both lines through
// it, searched within a fixed reach; nothing when the corner is too narrow for
// one to lie that near.
std::optional<IntPoint> nearestInCorner(double x, double y, const Vec& in, const Vec& out)
{
    constexpr std::int64_t reach = 64;
    const auto fx = static_cast<std::int64_t>(std::floor(x));
    const auto fy = static_cast<std::int64_t>(std::floor(y));
    std::optional<IntPoint> best;
    double bestDistance = 0;
    std::int64_t limit = reach;
    for (std::int64_t r = 1; r <= limit; ++r) {
        for (std::int64_t X = fx - r + 1; X <= fx + r; ++X) {
            for (std::int64_t Y = fy - r + 1; Y <= fy + r; ++Y) {
                // Only the ring of cells this reach adds.
                if (X > fx - r + 1 && X < fx + r && Y > fy - r + 1 && Y < fy + r) {
                    continue;
                }
                if (std::abs(X) > std::int64_t { 2147483647 } || std::abs(Y) > std::int64_t { 2147483647 }) {
                    continue;
                }
                const IntPoint c { static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y) };
                if (!onSide(c, x, y, in) || !onSide(c, x, y, out)) {
                    continue;
                }
                const double d = std::hypot(double(X) - x, double(Y) - y);
                if (!best || d < bestDistance) {
                    best = c;
                    bestDistance = d;
                }
            }
        }
        // A point of a later ring is at least r - 1 away.
        if (best) {
            limit = std::min(limit, static_cast<std::int64_t>(std::ceil(bestDistance)) + 1);
        }
    }
    return best;
}

// The way round the grid cell of a corner at (x, y) whose edges' normals
// towards the requested side are `in` and `out`: from the cell's point on the
// requested side of the incoming edge, along the cell's border away from the
// corner's other side, to its point on the requested side of the outgoing one.
// Every point lies on the requested side of one edge and the border between
// them outside the corner, so the ring keeps all of the corner's other side.
std::vector<IntPoint> roundTheCell(double x, double y, const Vec& in, const Vec& out)
{
    const IntPoint first = rounded(x, y, in);
    const IntPoint last = rounded(x, y, out);
    if (first == last) {
        return { first };
    }
    constexpr double turn = 2 * M_PI;
    auto angle = [&](double dx, double dy) { return std::atan2(dy, dx); };
    auto offset = [&](double from, double to) {
        const double d = std::fmod(to - from, turn);
        return d < 0 ? d + turn : d;
    };
    const double a0 = angle(first.x - x, first.y - y);
    const double a1 = angle(last.x - x, last.y - y);
    // Into the corner's other side: against both normals.
    const double aw = angle(-(in.x + out.x), -(in.y + out.y));
    const bool counterClockwise = !(offset(a0, aw) < offset(a0, a1));
    const double span = counterClockwise ? offset(a0, a1) : offset(a1, a0);
    const double x0 = std::floor(x), x1 = std::ceil(x), y0 = std::floor(y), y1 = std::ceil(y);
    std::vector<std::pair<double, IntPoint>> between;
    for (const IntPoint c : { IntPoint { static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0) },
             IntPoint { static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y0) },
             IntPoint { static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1) },
             IntPoint { static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y1) } }) {
        if (c == first || c == last) {
            continue;
        }
        const double a = angle(c.x - x, c.y - y);
        const double d = counterClockwise ? offset(a0, a) : offset(a, a0);
        if (d > 0 && d < span
            && std::none_of(between.begin(), between.end(), [&](const auto& b) { return b.second == c; })) {
            between.emplace_back(d, c);
        }
    }
    std::sort(between.begin(), between.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<IntPoint> points { first };
    for (const auto& b : between) {
        points.push_back(b.second);
    }
    points.push_back(last);
    return points;
}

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
        // The edges' normals towards the requested side.
        const Vec in = sameSide ? Vec { -t.y, t.x } : Vec { t.y, -t.x };
        const Vec out = sameSide ? Vec { -v.y, v.x } : Vec { v.y, -v.x };
        const double turn = t.x * v.y - t.y * v.x;
        const bool corner = sameSide ? turn < 0 : turn > 0;
        const IntPoint q = rounded(xs, ys, normal);
        std::vector<IntPoint> points { q };
        if (corner && !(onSide(q, xs, ys, in) && onSide(q, xs, ys, out))) {
            // A corner of the other side rounded across one of its edges would
            // leave a sliver of it on the requested side: the ring goes round
            // the corner's grid cell instead, on the requested side of both.
            points = roundTheCell(xs, ys, in, out);
        } else if (!corner && !(onSide(q, xs, ys, in) && onSide(q, xs, ys, out))) {
            // A corner of the requested side narrower than the quarter the
            // rounding took: the nearest grid point inside it.
            points = { nearestInCorner(xs, ys, in, out).value_or(q) };
        }
        for (const IntPoint& point : points) {
            if (!result.ring.empty() && (point == result.ring.back() || point == result.ring.front())) {
                continue;
            }
            result.ring.push_back(point);
            result.origins.push_back(i < input.origins.size() ? input.origins[i] : PointOrigin {});
            result.sourceIndices.push_back(i);
        }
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
