#pragma once
// The integer point, edge, box, ring and polygon values the nesting computes
// on, so that its Boolean operations are exact. Plain values with deep copies.
// Every product of two coordinates is formed in 64 bits: doubled areas and
// cross products never overflow for any pair of 32-bit points.

#include <nkcore/nkstd/vector.h>
#include <nkgeo/d1/interval.h>
#include <nkgeo/point.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace nkgeo::d2 {

struct IntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(const IntPoint&, const IntPoint&) = default;
};

struct IntEdge {
    IntPoint start;
    IntPoint end;
    friend constexpr bool operator==(const IntEdge&, const IntEdge&) = default;
};

struct IntBox {
    std::int32_t minX = std::numeric_limits<std::int32_t>::max();
    std::int32_t minY = std::numeric_limits<std::int32_t>::max();
    std::int32_t maxX = std::numeric_limits<std::int32_t>::min();
    std::int32_t maxY = std::numeric_limits<std::int32_t>::min();
    friend constexpr bool operator==(const IntBox&, const IntBox&) = default;

    static constexpr IntBox empty() { return {}; }
    static constexpr IntBox wholePlane()
    {
        return { std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max() };
    }
};

// Open ring: the last point joins the first, which is not repeated. A type of
// its own, so that operations on rings and on loose point lists can differ.
struct IntRing : std::vector<IntPoint> {
    using std::vector<IntPoint>::vector;
    IntRing() = default;
    explicit IntRing(std::vector<IntPoint> points)
        : std::vector<IntPoint>(std::move(points))
    {
    }
};

// A polygon with holes over integer coordinates; only int is used.
template <class T> struct BoostPolygon {
    IntRing outer;
    std::vector<IntRing> holes;

    BoostPolygon() = default;
    BoostPolygon(
        IntRing&& outerRing, std::vector<IntRing>::const_iterator first, std::vector<IntRing>::const_iterator last)
        : outer(std::move(outerRing))
        , holes(first, last)
    {
        outerRing.clear();
    }
    friend bool operator==(const BoostPolygon&, const BoostPolygon&) = default;
};

// Axis-parallel ring in compact form: vertex i is (c[i], c[i+1]) for even i and
// (c[i+1], c[i]) for odd i, indices cyclic; the first edge is horizontal.
struct RectilinearPolygon {
    std::vector<std::int32_t> coordinates;

    RectilinearPolygon() = default;
    explicit RectilinearPolygon(std::vector<std::int32_t> c)
        : coordinates(std::move(c))
    {
    }
    explicit RectilinearPolygon(const IntRing& ring);
    friend bool operator==(const RectilinearPolygon&, const RectilinearPolygon&) = default;
};

struct RectilinearPolygonWithHoles {
    RectilinearPolygon outer;
    std::vector<RectilinearPolygon> holes;

    RectilinearPolygonWithHoles() = default;
    RectilinearPolygonWithHoles(RectilinearPolygon&& outerRing, std::vector<RectilinearPolygon>::const_iterator first,
        std::vector<RectilinearPolygon>::const_iterator last)
        : outer(std::move(outerRing))
        , holes(first, last)
    {
        outerRing.coordinates.clear();
    }
    friend bool operator==(const RectilinearPolygonWithHoles&, const RectilinearPolygonWithHoles&) = default;
};

// Which polygon segment produced a point of a polygonized ring.
struct PointOrigin {
    std::uint64_t segmentIndex = 0;
    bool fromArc = false;
    friend constexpr bool operator==(const PointOrigin&, const PointOrigin&) = default;
};

// The line-only approximation of a polygon; `origins` runs parallel to `points`.
struct PolygonizedRing {
    std::vector<Point2d> points;
    std::vector<PointOrigin> origins;
};

struct IntPolygonizedRing {
    IntRing ring;
    std::vector<PointOrigin> origins;
};

// `sourceIndices[k]` is the index of the polygonized point that integer point k was made from.
struct ScaledIntRing {
    IntRing ring;
    std::vector<PointOrigin> origins;
    std::vector<std::uint64_t> sourceIndices;
};

// x' = m00*x + m01*y + tx, y' = m10*x + m11*y + ty.
struct IntTransformation {
    std::int32_t tx = 0;
    std::int32_t ty = 0;
    std::int32_t m00 = 1;
    std::int32_t m10 = 0;
    std::int32_t m01 = 0;
    std::int32_t m11 = 1;
};
using IntTransform = IntTransformation;

// The most points a ring may have before the quadratic repairs and sums refuse
// it; entries that take a limit default to it.
inline constexpr std::size_t defaultMaxRingPoints = 100000;

// The nesting scales every part so that the longer side of its box spans 2^14.5 units.
inline constexpr double nestingScaleRange = 23170.47500592079;

// Clamps a 64-bit value into the 32-bit coordinate range.
constexpr std::int32_t clampToInt32(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

// (b - a) x (c - a) in 64 bits.
constexpr std::int64_t cross(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    return (std::int64_t { b.x } - a.x) * (std::int64_t { c.y } - a.y)
        - (std::int64_t { b.y } - a.y) * (std::int64_t { c.x } - a.x);
}

IntEdge edge(const IntRing& ring, unsigned i);
// The pair (point i, point i+1) of a sample ring, cyclically.
std::pair<Point2d, Point2d> edge(const nkstd::IndexedVector<d1::IntervalIndex, Point2d>& ring, d1::IntervalIndex i);
// Sign of the shoelace sum; 0 for fewer than three points.
int orientation(const IntRing& ring);
// Twice the signed area (shoelace sum) of one ring; fewer than three points give 0.
std::int64_t area(const IntRing& ring);
std::int64_t area(const BoostPolygon<int>& polygon);
std::int64_t area(const RectilinearPolygon& polygon);
std::int64_t area(const RectilinearPolygonWithHoles& polygon);
IntBox boundingBox(const IntRing& ring);
IntBox boundingBox(const RectilinearPolygon& polygon);
// The box of `outer`; an empty outer ring gives the whole plane when there are holes, else the empty box.
IntBox boundingBox(const BoostPolygon<int>& polygon);
IntBox boundingBox(const RectilinearPolygonWithHoles& polygon);
void reverse(RectilinearPolygon& polygon);
// Vertex i of the compact form (indices taken cyclically) and its y coordinate.
IntPoint vertexAt(const RectilinearPolygon& polygon, std::size_t i);
std::int32_t vertexYAt(const RectilinearPolygon& polygon, std::size_t i);
std::vector<IntPoint> toPoints(const RectilinearPolygon& polygon);
// Drops repeated and collinear corners of an axis-parallel ring one at a time,
// as the polygon sets clean their rings; a ring left with fewer than four
// corners encloses nothing.
void dropDegenerateCorners(std::vector<IntPoint>& points);
// (x, y) is p1 or p2, or lies on the line through them (no range test); the
// cross products wrap in 32 bits, as the collinearity tests of the compact
// rings expect.
bool isOnLineOrEnd(const IntPoint& p1, std::int32_t x, std::int32_t y, const IntPoint& p2);
// In place: every coordinate times the factor, truncated toward zero; -1
// reflects the polygon through the origin and keeps the winding of each ring.
void scale(BoostPolygon<int>& polygon, double factor);
// A list of more than three points whose first edge is not horizontal is rotated by one point first.
std::vector<std::int32_t> compactCoordinates(const std::vector<IntPoint>& points);
IntRing toIntRing(const std::vector<IntPoint>& points);

} // namespace nkgeo::d2
