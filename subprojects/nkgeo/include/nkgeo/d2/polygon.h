#pragma once
// The closed 2D contour. Besides its segments it carries seven derived values
// that are computed on first request, once, and shared by every reader; they
// are bound to an immutable snapshot of the segments, so a handle stays valid
// after its polygon is moved, changed or destroyed.

#include <nkcore/nkstd/vector.h>
#include <nkgeo/d1/interval.h>
#include <nkgeo/d2/path.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace nkgeo::d2 {

struct BoundarySamples {
    nkstd::IndexedVector<d1::IntervalIndex, Point2d> points;
    nkstd::IndexedVector<d1::IntervalIndex, std::uint64_t> segmentIndices;
};

struct SparseSamples {
    nkstd::vector<Point2d> points;
    nkstd::vector<d1::IntervalIndex> indices;
};

namespace detail {
class PolygonDerived;
struct IndexPairHash {
    std::size_t operator()(const std::pair<d1::IntervalIndex, d1::IntervalIndex>& key) const noexcept
    {
        return std::hash<std::uint64_t> {}((std::uint64_t { key.first.value() } << 32) | key.second.value());
    }
};
} // namespace detail

// A shared handle on one derived value of a polygon; copies refer to the same result.
template <class T> class Derived {
public:
    Derived() = default;
    Derived(std::shared_ptr<const detail::PolygonDerived> owner, const T& (*read)(const detail::PolygonDerived&))
        : m_owner(std::move(owner))
        , m_read(read)
    {
    }
    // Blocks until the value is computed (computing it here if nobody has yet); throws a stored failure.
    const T& get() const { return m_read(*m_owner); }

private:
    std::shared_ptr<const detail::PolygonDerived> m_owner;
    const T& (*m_read)(const detail::PolygonDerived&) = nullptr;
};

class Polygon {
public:
    Path segments;

    Polygon();
    // Re-joins the segments and removes degenerate ones.
    explicit Polygon(const Path& path);
    // Nothing derived and no cached sub-path is copied.
    Polygon(const Polygon& other);
    Polygon(Polygon&& other) noexcept;
    Polygon& operator=(const Polygon& other);
    Polygon& operator=(Polygon&& other) noexcept;
    ~Polygon();

    // Binds seven new, unevaluated derived values and empties the sub-path
    // cache; call after replacing `segments` wholesale.
    void assignFutures();

    const BoundarySamples& boundarySamples() const;
    const SparseSamples& sparseSamples() const;
    const nkstd::vector<Point2d>& polyline() const;
    const Box2d& boundingBox() const;
    const Point2d& centroid() const;
    bool isCircle() const;
    double signedArea() const;

    Derived<BoundarySamples> boundarySamplesHandle() const;
    Derived<SparseSamples> sparseSamplesHandle() const;
    Derived<nkstd::vector<Point2d>> polylineHandle() const;
    Derived<Box2d> boundingBoxHandle() const;
    Derived<Point2d> centroidHandle() const;
    Derived<bool> isCircleHandle() const;
    Derived<double> signedAreaHandle() const;

    bool isClockwise() const { return signedArea() < 0; }
    // 0 when |signed area| < 1e-4, else the sign of the signed area.
    int orientation() const;
    double area() const;
    double width() const;
    double height() const;

    // The boundary from sample `from` forward to sample `to`; computed once per
    // pair and kept, so the reference stays valid until assignFutures or destruction.
    const Path& subPath(d1::IntervalIndex from, d1::IntervalIndex to) const;

    // A point inside the polygon, away from its boundary (see interiorPoint in polygonpredicates.h).
    Point2d interiorPoint() const;

    // The boundary sample nearest to p (the first of equals); 0 without samples.
    d1::IntervalIndex closestPointIndex(const Point2d& p) const;
    // Sample steps between i and j in the shorter direction.
    std::uint32_t indexDistance(d1::IntervalIndex i, d1::IntervalIndex j) const;
    // The runs of boundary samples nearest to p.
    d1::IntervalVector closestPointIntervals(const Point2d& p) const;
    d1::IntervalVector nearestSampleIntervals(const Point2d& p) const { return closestPointIntervals(p); }
    // The segment the boundary sample lies on: at a vertex, the segment that starts there.
    const Segment& segmentAt(d1::IntervalIndex i) const;
    const Segment& incomingSegment(d1::IntervalIndex i) const;
    const Segment& outgoingSegment(d1::IntervalIndex i) const;
    Vector2d incomingDirection(d1::IntervalIndex i) const;
    Vector2d outgoingDirection(d1::IntervalIndex i) const;
    // The directions differ by less than 3 degrees.
    bool isSmooth(d1::IntervalIndex i) const;
    bool isSmoothAt(d1::IntervalIndex i) const { return isSmooth(i); }
    // The largest finite double where not smooth.
    double curvature(d1::IntervalIndex i) const;
    bool isConcave(d1::IntervalIndex i) const;
    bool isConvex(d1::IntervalIndex i) const;
    bool isConvexAt(d1::IntervalIndex i) const { return isConvex(i); }

    // How often each derived value (in the order of the accessors) was computed for the current geometry.
    std::array<unsigned, 7> computationCounts() const;

private:
    const detail::PolygonDerived& derived() const;

    std::shared_ptr<detail::PolygonDerived> m_derived;
    mutable std::unordered_map<std::pair<d1::IntervalIndex, d1::IntervalIndex>, Path, detail::IndexPairHash>
        subPathCache;
    std::unique_ptr<std::mutex> subPathMutex;
};

bool operator==(const Polygon& a, const Polygon& b);

double circumference(const Polygon& polygon);
bool isAlmostEqual(const Polygon& a, const Polygon& b, double tol);
// The four lines p1, (p1.x, p2.y), p2, (p2.x, p1.y): clockwise for lower left p1.
Polygon createRectangle(const Point2d& p1, const Point2d& p2);
Polygon translate(const Vector2d& v, const Polygon& polygon);
Polygon rotate(double theta, const Polygon& polygon);
// The stretches of boundary between narrow places: where the boundary comes
// closer than `gap` to a part of itself at least `minLength` away along it.
d1::IntervalVector intervalsBetweenNarrowPlaces(const Polygon& polygon, double minLength, double gap);
// The boundary samples of a path's segments, plus the path's end when it is open.
std::vector<Point2d> samplePoints(const Path& path);

} // namespace nkgeo::d2
