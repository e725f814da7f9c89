/*
 * Converts integer polygons between point lists and a compact form with one coordinate per vertex,
 * and computes areas, directions and boxes for them. In the compact form even slots hold x and odd
 * slots hold y, and a vertex is made of its own slot and the one after it, wrapping at the end.
 * compactCoordinates writes that layout and vertexAt reads it back, while area, boundingBox and
 * reverse rely on the same parity, so a change to the layout touches all of them.
 */
#include <nkgeo/nest/inttypes.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkgeo::d2 {

RectilinearPolygon::RectilinearPolygon(const IntRing& ring)
    : coordinates(compactCoordinates(ring))
{
}

IntEdge edge(const IntRing& ring, unsigned i)
{
    // The modulo pairs the last point with the first; the ring must hold at least one point, as
    // the remainder by zero is undefined.
    return { ring[i], ring[(i + 1) % ring.size()] };
}

std::pair<Point2d, Point2d> edge(const nkstd::IndexedVector<d1::IntervalIndex, Point2d>& ring, d1::IntervalIndex i)
{
    const auto next = static_cast<std::uint32_t>((std::size_t { i.value() } + 1) % ring.size());
    return { ring[i], ring[d1::IntervalIndex(next)] };
}

// Returns twice the signed area, positive for counter-clockwise rings. For (0,0), (2,0), (2,2),
// (0,2) the terms 0, 4, 4 and 0 add up to 8, for an area of 4.
std::int64_t area(const IntRing& ring)
{
    const std::size_t n = ring.size();
    if (n < 3) {
        return 0;
    }
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint& a = ring[i];
        const IntPoint& b = ring[(i + 1) % n];
        sum += std::int64_t { a.x } * b.y - std::int64_t { a.y } * b.x;
    }
    return sum;
}

int orientation(const IntRing& ring)
{
    const std::int64_t s = area(ring);
    return s > 0 ? 1 : (s < 0 ? -1 : 0);
}

std::int64_t area(const BoostPolygon<int>& polygon)
{
    std::int64_t sum = area(polygon.outer);
    // Holes count with their own sign, so they reduce the total only when wound against the outer
    // ring: 200 for a counter-clockwise 10 by 10 square and -8 for a clockwise 2 by 2 hole give
    // 192.
    for (const IntRing& h : polygon.holes) {
        sum += area(h);
    }
    return sum;
}

std::int64_t area(const RectilinearPolygon& polygon)
{
    const auto& c = polygon.coordinates;
    const std::size_t n = c.size();
    if (n < 4) {
        return 0;
    }
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t ci = c[i];
        const std::int64_t c1 = c[(i + 1) % n];
        const std::int64_t c2 = c[(i + 2) % n];
        // An even i stands for a horizontal edge at height c1, an odd i for a vertical edge at x =
        // c1. Each term is that edge's cross product, so the result is doubled and signed as for a
        // point ring.
        sum += i % 2 == 0 ? c1 * (ci - c2) : c1 * (c2 - ci);
    }
    return sum;
}

std::int64_t area(const RectilinearPolygonWithHoles& polygon)
{
    std::int64_t sum = area(polygon.outer);
    for (const RectilinearPolygon& h : polygon.holes) {
        sum += area(h);
    }
    return sum;
}

IntBox boundingBox(const IntRing& ring)
{
    IntBox b;
    for (const IntPoint& p : ring) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

IntBox boundingBox(const RectilinearPolygon& polygon)
{
    IntBox b;
    const auto& c = polygon.coordinates;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (i % 2 == 0) {
            b.minX = std::min(b.minX, c[i]);
            b.maxX = std::max(b.maxX, c[i]);
        } else {
            b.minY = std::min(b.minY, c[i]);
            b.maxY = std::max(b.maxY, c[i]);
        }
    }
    return b;
}

IntBox boundingBox(const BoostPolygon<int>& polygon)
{
    if (polygon.outer.empty()) {
        // With no outer ring, holes are taken as cut out of the whole plane; with no rings at all
        // the box is empty.
        return polygon.holes.empty() ? IntBox::empty() : IntBox::wholePlane();
    }
    return boundingBox(polygon.outer);
}

IntBox boundingBox(const RectilinearPolygonWithHoles& polygon)
{
    if (polygon.outer.coordinates.empty()) {
        return polygon.holes.empty() ? IntBox::empty() : IntBox::wholePlane();
    }
    return boundingBox(polygon.outer);
}

void reverse(RectilinearPolygon& polygon)
{
    auto& c = polygon.coordinates;
    if (c.size() < 2) {
        return;
    }
    std::reverse(c.begin(), c.end());
    // Reversing an even number of slots moves the y values to even places, and rotating by one
    // restores the parity: 1, 2, 3, 4 becomes 4, 3, 2, 1 and then 3, 2, 1, 4.
    std::rotate(c.begin(), c.begin() + 1, c.end());
}

IntPoint vertexAt(const RectilinearPolygon& polygon, std::size_t i)
{
    const auto& c = polygon.coordinates;
    const std::size_t next = i + 1 == c.size() ? 0 : i + 1;
    return i % 2 == 0 ? IntPoint { c[i], c[next] } : IntPoint { c[next], c[i] };
}

std::int32_t vertexYAt(const RectilinearPolygon& polygon, std::size_t i)
{
    const auto& c = polygon.coordinates;
    return i % 2 == 1 ? c[i] : c[(i + 1) % c.size()];
}

std::vector<IntPoint> toPoints(const RectilinearPolygon& polygon)
{
    std::vector<IntPoint> points;
    points.reserve(polygon.coordinates.size());
    for (std::size_t i = 0; i < polygon.coordinates.size(); ++i) {
        points.push_back(vertexAt(polygon, i));
    }
    return points;
}

void dropDegenerateCorners(std::vector<IntPoint>& points)
{
    // Each pass ends at the first corner dropped and starts again from the
    // front; a ring without degenerate corners takes one pass.
    bool changed = true;
    while (changed && points.size() >= 4) {
        changed = false;
        for (std::size_t i = 0; i < points.size() && points.size() >= 4; ++i) {
            const std::size_t n = points.size();
            const IntPoint& prev = points[(i + n - 1) % n];
            const IntPoint& cur = points[i];
            const IntPoint& next = points[(i + 1) % n];
            if ((prev.x == cur.x && cur.x == next.x) || (prev.y == cur.y && cur.y == next.y)) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // The erase invalidates the three references and shifts the later indices, so this
                // scan cannot go on.
                break;
            }
        }
    }
}

bool isOnLineOrEnd(const IntPoint& p1, std::int32_t x, std::int32_t y, const IntPoint& p2)
{
    if ((x == p1.x && y == p1.y) || (x == p2.x && y == p2.y)) {
        return true;
    }
    // Two's complement wrapping, done in unsigned arithmetic to stay defined.
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    const std::uint32_t left = (u(p2.x) - u(x)) * (u(y) - u(p1.y));
    const std::uint32_t right = (u(x) - u(p1.x)) * (u(p2.y) - u(y));
    return left == right;
}

void scale(BoostPolygon<int>& polygon, double factor)
{
    // A product beyond the 32-bit range (such as -1 times the smallest value) is clamped to it.
    auto scaled = [factor](std::int32_t c) {
        const double v = std::trunc(c * factor);
        // NaN, as from zero times infinity, would pass through the clamp, and casting it to an
        // integer is undefined.
        if (std::isnan(v)) {
            return std::int32_t { 0 };
        }
        constexpr double lowest = std::numeric_limits<std::int32_t>::min();
        constexpr double highest = std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(std::clamp(v, lowest, highest));
    };
    auto scaleRing = [&scaled](IntRing& ring) {
        for (IntPoint& p : ring) {
            p = { scaled(p.x), scaled(p.y) };
        }
    };
    scaleRing(polygon.outer);
    for (IntRing& hole : polygon.holes) {
        scaleRing(hole);
    }
}

std::vector<std::int32_t> compactCoordinates(const std::vector<IntPoint>& input)
{
    std::vector<IntPoint> v = input;
    // Slot 0 must be an x that the last vertex shares, so the first edge has to be horizontal. A
    // ring (0,0), (0,2), (2,2), (2,0) starts with a vertical edge; turned by one point it is
    // stored as 0, 2, 2, 0. This loses nothing only if horizontal and vertical edges alternate.
    if (v.size() > 3 && v[0].y != v[1].y) {
        std::rotate(v.begin(), v.begin() + 1, v.end());
    }
    std::vector<std::int32_t> c;
    c.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        c.push_back(i % 2 == 0 ? v[i].x : v[i].y);
    }
    return c;
}

IntRing toIntRing(const std::vector<IntPoint>& points)
{
    return IntRing(points);
}

} // namespace nkgeo::d2
