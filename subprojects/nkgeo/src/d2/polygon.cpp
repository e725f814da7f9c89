/*
 * Keeps a contour of line and arc segments, repairs it on construction and works out its samples
 * and measures on demand. A Polygon owns the segments and a shared PolygonDerived that points at
 * them; the value queries go through derived(), which has the path copied first, and then run a
 * callback that computes the result. Sparse samples build on boundary samples, signed area on the
 * polyline, and the centroid on polyline and area, so these dependencies must stay free of cycles.
 * Whenever the segments are replaced, assignFutures() has to run, or values of the old contour
 * would be returned.
 */
#include "d2/detail/polygonderived.h"

#include <nkcore/nkexception.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentnear.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace nkgeo::d2 {

namespace detail {

namespace {

// The comparison is strict, so points exactly the coincidence distance apart count as distinct;
// polyline() keeps points by the matching >= test.
bool within(const Point2d& a, const Point2d& b)
{
    return nkgeo::squaredDistance(a, b) < coincidenceSquaredDistance;
}

// Start points are found again by exact coordinate equality.
struct PointLess {
    // A tolerance here would break the strict weak ordering that std::set relies on.
    bool operator()(const Point2d& a, const Point2d& b) const
    {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    }
};

} // namespace

// Lists the samples of all segments in order, then filters them so that a corner shared by two
// segments appears once. For a square A, B, C, D with two samples per side the raw list is A B, B
// C, C D, D A. A and B are accepted from side 0, the second B equals prev and is dropped, C comes
// from side 1 and D from side 2. The closing A is dropped because the next raw point, after
// wrapping round, is the start A. A shared corner thus carries the index of the side that ends
// there.
BoundarySamples boundarySamplesOf(const Path& segments)
{
    struct Raw {
        Point2d point;
        std::uint64_t segment;
    };
    std::vector<Raw> raw;
    std::set<Point2d, PointLess> starts;
    // Counted before anything is sampled, so that an absurd contour fails fast and small.
    std::size_t total = 0;
    for (const auto& s : segments) {
        total += s.discretizeCount() - 1;
        if (total > maxSampleCount) {
            throw NKexception("Too many boundary sample points: the contour is longer than "
                + std::to_string(maxSampleCount / 10) + " units");
        }
    }
    raw.reserve(total);
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        // An arc with more than two samples stays even when its ends coincide, as those of a full
        // circle do.
        if (s.discretizeCount() == 2 && within(s.from, s.to)) {
            continue;
        }
        const auto d = s.discretize();
        starts.insert(d.front());
        for (const auto& p : d) {
            raw.push_back({ p, k });
        }
    }
    BoundarySamples result;
    result.points.reserve(raw.size());
    result.segmentIndices.reserve(raw.size());
    auto remaining = starts;
    // The first raw point is the front of a discretized segment and so is in remaining; prev is
    // assigned before it is first compared.
    Point2d prev(99999.99999999999, 99999.99999999999);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Raw& r = raw[i];
        bool accept;
        // The first sample equal to a start is kept even if it lies close to prev. Erasing it
        // makes later copies pass the distance tests like other samples.
        if (auto it = remaining.find(r.point); it != remaining.end()) {
            remaining.erase(it);
            accept = true;
        } else if (within(r.point, prev)) {
            accept = false;
        } else {
            // A sample just short of a start gives way to the exact start point. The test asks
            // starts, not remaining, because the start that closes the contour was already taken
            // at the beginning.
            const Point2d& t = raw[(i + 1) % raw.size()].point;
            accept = !(within(r.point, t) && starts.count(t) > 0);
        }
        if (accept) {
            result.points.push_back(r.point);
            result.segmentIndices.push_back(r.segment);
            prev = r.point;
        }
    }
    result.points.values().shrink_to_fit();
    result.segmentIndices.values().shrink_to_fit();
    return result;
}

// Only the first call copies through m_source, so the path it points at must still exist then.
void PolygonDerived::takeSnapshot() const
{
    std::call_once(m_snapshotOnce, [this] { m_snapshot = std::make_shared<const Path>(*m_source); });
}

const BoundarySamples& PolygonDerived::boundarySamples() const
{
    return m_boundarySamples.get([this] {
        ++m_counts[0];
        return boundarySamplesOf(path());
    });
}

// Takes every 32nd boundary sample, and also the sample where a segment of length 0.2 or more
// begins. A contour of one segment with 70 samples gives the indices 0, 32 and 64, which refer to
// boundarySamples().
const SparseSamples& PolygonDerived::sparseSamples() const
{
    return m_sparseSamples.get([this] {
        ++m_counts[1];
        const BoundarySamples& b = boundarySamples();
        SparseSamples r;
        std::uint64_t marker = 0;
        const std::size_t n = b.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const d1::IntervalIndex index(static_cast<std::uint32_t>(i));
            bool emit = false;
            if (i % 32 == 0) {
                emit = true;
            } else if (b.segmentIndices[index] != marker) {
                // Set for short segments too, so the length is looked up once per change of
                // segment and not again at each further sample.
                marker = b.segmentIndices[index];
                emit = path()[marker].length >= 0.2;
            }
            if (emit) {
                r.points.push_back(b.points[index]);
                r.indices.push_back(index);
            }
        }
        return r;
    });
}

const nkstd::vector<Point2d>& PolygonDerived::polyline() const
{
    return m_polyline.get([this] {
        ++m_counts[2];
        nkstd::vector<Point2d> points;
        for (const auto& s : path()) {
            if (s.isLine()) {
                points.push_back(s.from);
                continue;
            }
            const auto d = s.discretize();
            // The last sample is left out because the next segment adds it as its own start: an
            // arc with 5 samples gives at most 4 points. The edge back to the first point is
            // implied, and the area and centroid loops wrap round for it.
            const std::size_t take = std::max<std::size_t>(d.size(), 2) - 1;
            Point2d last = d[0];
            points.push_back(last);
            for (std::size_t i = 1; i < take; ++i) {
                if (nkgeo::squaredDistance(d[i], last) >= coincidenceSquaredDistance) {
                    points.push_back(d[i]);
                    last = d[i];
                }
            }
        }
        points.shrink_to_fit();
        return points;
    });
}

const Box2d& PolygonDerived::boundingBox() const
{
    return m_boundingBox.get([this] {
        ++m_counts[3];
        Box2d b;
        for (const auto& s : path()) {
            extend(b, s.boundingBox());
        }
        return b;
    });
}

// Weights each edge's summed ends by its cross product. For the corners (0,0), (0,2), (4,2), (4,0)
// the signed area is -8, sx is -96 and sy is -48, so f is -1/48 and the result is (2,1). The sign
// cancels, so the direction of the contour does not matter, but the signed area has to be used,
// not its absolute value.
const Point2d& PolygonDerived::centroid() const
{
    return m_centroid.get([this] {
        ++m_counts[4];
        const auto& p = polyline();
        const double a = signedArea();
        const std::size_t c = p.size();
        if (c == 0) {
            return Point2d(0, 0);
        }
        double sx = 0;
        double sy = 0;
        for (std::size_t k = 0; k < c; ++k) {
            const Point2d& u = p[k];
            const Point2d& v = p[(k + 1) % c];
            const double w = u.x() * v.y() - v.x() * u.y();
            sx += (u.x() + v.x()) * w;
            sy += (u.y() + v.y()) * w;
        }
        const double f = 0.16666666666666666 / a;
        return Point2d(sx * f, sy * f);
    });
}

// Decided by type and centre alone: every segment must be an arc of the first one's type with a
// coincident centre.
const bool& PolygonDerived::isCircle() const
{
    return m_isCircle.get([this] {
        ++m_counts[5];
        const Path& s = path();
        if (s.empty() || !s.front().isArc()) {
            return false;
        }
        return std::all_of(s.begin(), s.end(),
            [&](const Segment& x) { return x.type == s.front().type && within(x.center, s.front().center); });
    });
}

// Half the sum of the cross products over the polyline, so arcs count through their samples. An
// empty polyline gives 0.
const double& PolygonDerived::signedArea() const
{
    return m_signedArea.get([this] {
        ++m_counts[6];
        const auto& p = polyline();
        const std::size_t c = p.size();
        double sum = 0;
        for (std::size_t k = 0; k < c; ++k) {
            const Point2d& u = p[k];
            const Point2d& v = p[(k + 1) % c];
            sum += u.x() * v.y() - v.x() * u.y();
        }
        return 0.5 * sum;
    });
}

// The slots are, from 0 to 6: boundary samples, sparse samples, polyline, bounding box, centroid,
// circle test, signed area. The counters rise inside the callbacks, so they count computations and
// not calls.
std::array<unsigned, 7> PolygonDerived::computationCounts() const
{
    std::array<unsigned, 7> r {};
    for (std::size_t i = 0; i < r.size(); ++i) {
        r[i] = m_counts[i].load();
    }
    return r;
}

} // namespace detail

namespace {

bool within(const Point2d& a, const Point2d& b)
{
    return nkgeo::squaredDistance(a, b) < coincidenceSquaredDistance;
}

// An arc whose ends stay is kept as it is: built again, its centre would be
// repaired anew and could move in the last bits.
Segment fromTo(const Segment& s, const Point2d& from, const Point2d& to)
{
    if (s.from == from && s.to == to && s.isArc()) {
        return s;
    }
    if (s.isArc()) {
        return Segment(from, to, s.center, s.type);
    }
    return Segment(from, to);
}

// Works in two passes: the first joins neighbouring ends exactly, the second drops segments too
// small to matter and bridges the gaps they leave. If all are dropped, the result is empty.
Path cleaned(const Path& input)
{
    const std::size_t m = input.size();
    Path out;
    out.reserve(m);
    for (std::size_t k = 0; k < m; ++k) {
        out.push_back(input[k]);
        // The previous end may have been moved or left alone below; starting from it leaves no gap
        // in either case.
        if (k > 0) {
            out.back() = fromTo(out.back(), out[k - 1].to, out.back().to);
        }
        const Point2d c = out.back().from;
        const Point2d& q = input[(k + 1) % m].from;
        // The end moves to the next start only if that does not change whether the segment's ends
        // coincide. An arc closed on itself thus stays closed when the next segment begins
        // elsewhere, and that segment's start is moved instead. For the last segment q is the
        // start of the first, which closes the contour.
        if (within(c, q) == within(c, out.back().to)) {
            out.back() = fromTo(out.back(), c, q);
        }
    }
    Path kept;
    kept.reserve(out.size());
    Point2d g;
    bool pending = false;
    for (const auto& s : out) {
        if (!pending) {
            // Arcs are judged by length and radius, since a full circle has coinciding ends
            // without being small.
            const bool degenerate = s.isLine() ? within(s.from, s.to) : (s.length < 1e-4 || s.radius < 1e-4);
            if (degenerate) {
                g = s.from;
                pending = true;
            } else {
                kept.push_back(s);
            }
            continue;
        }
        if (s.isLine()) {
            // Measured against g, the start of the dropped run, as well: many tiny steps that
            // together lead away from g end in one segment from g instead of vanishing.
            if (within(s.from, s.to) && within(s.to, g)) {
                continue;
            }
        } else if ((s.length <= 1e-4 || s.radius <= 1e-4) && within(s.to, g)) {
            continue;
        }
        kept.push_back(fromTo(s, g, s.to));
        pending = false;
    }
    // A run dropped at the end of the path leads into the first kept segment, so that one takes
    // over its start.
    if (pending && !kept.empty()) {
        kept.front() = fromTo(kept.front(), g, kept.front().to);
    }
    kept.shrink_to_fit();
    return kept;
}

} // namespace

Polygon::Polygon()
    : subPathMutex(std::make_unique<std::mutex>())
{
    assignFutures();
}

Polygon::Polygon(const Path& path)
    : segments(cleaned(path))
    , subPathMutex(std::make_unique<std::mutex>())
{
    assignFutures();
}

Polygon::Polygon(const Polygon& other)
    : segments(other.segments)
    , subPathMutex(std::make_unique<std::mutex>())
{
    assignFutures();
}

// The derived object is not taken over from other, because it points at other's segments member.
Polygon::Polygon(Polygon&& other) noexcept
    : segments(std::move(other.segments))
    , subPathMutex(std::make_unique<std::mutex>())
{
    other.segments.clear();
    assignFutures();
}

Polygon& Polygon::operator=(const Polygon& other)
{
    if (this != &other) {
        segments = other.segments;
        assignFutures();
    }
    return *this;
}

Polygon& Polygon::operator=(Polygon&& other) noexcept
{
    if (this != &other) {
        segments = std::move(other.segments);
        other.segments.clear();
        assignFutures();
    }
    return *this;
}

Polygon::~Polygon() = default;

// Must follow every change of segments. Nothing is computed here, and handles given out earlier
// keep the previous PolygonDerived.
void Polygon::assignFutures()
{
    m_derived = std::make_shared<detail::PolygonDerived>(&segments);
    if (subPathMutex) {
        const std::lock_guard lock(*subPathMutex);
        subPathCache.clear();
    }
}

const detail::PolygonDerived& Polygon::derived() const
{
    m_derived->takeSnapshot();
    return *m_derived;
}

const BoundarySamples& Polygon::boundarySamples() const
{
    return derived().boundarySamples();
}
const SparseSamples& Polygon::sparseSamples() const
{
    return derived().sparseSamples();
}
const nkstd::vector<Point2d>& Polygon::polyline() const
{
    return derived().polyline();
}
const Box2d& Polygon::boundingBox() const
{
    return derived().boundingBox();
}
const Point2d& Polygon::centroid() const
{
    return derived().centroid();
}
bool Polygon::isCircle() const
{
    return derived().isCircle();
}
double Polygon::signedArea() const
{
    return derived().signedArea();
}

// A handle is given the shared m_derived. The call to derived() comes first so that the path is
// copied while this polygon's segments still exist.
#define NKGEO_HANDLE(T, name)                                                                                          \
    Derived<T> Polygon::name##Handle() const                                                                           \
    {                                                                                                                  \
        derived();                                                                                                     \
        return Derived<T>(m_derived, [](const detail::PolygonDerived& d) -> const T& { return d.name(); });            \
    }
NKGEO_HANDLE(BoundarySamples, boundarySamples)
NKGEO_HANDLE(SparseSamples, sparseSamples)
NKGEO_HANDLE(nkstd::vector<Point2d>, polyline)
NKGEO_HANDLE(Box2d, boundingBox)
NKGEO_HANDLE(Point2d, centroid)
NKGEO_HANDLE(bool, isCircle)
NKGEO_HANDLE(double, signedArea)
#undef NKGEO_HANDLE

int Polygon::orientation() const
{
    // Areas below 1e-4 in size count as having no direction.
    const double a = signedArea();
    if (std::abs(a) < 1e-4) {
        return 0;
    }
    return a < 0 ? -1 : 1;
}

double Polygon::area() const
{
    return std::abs(signedArea());
}

double Polygon::width() const
{
    const Box2d& b = boundingBox();
    return b.upper.x() - b.lower.x();
}

double Polygon::height() const
{
    const Box2d& b = boundingBox();
    return b.upper.y() - b.lower.y();
}

// Reads m_derived directly, so asking for the counts does not trigger the copy of the path.
std::array<unsigned, 7> Polygon::computationCounts() const
{
    return m_derived->computationCounts();
}

bool operator==(const Polygon& a, const Polygon& b)
{
    return a.segments == b.segments;
}

double circumference(const Polygon& polygon)
{
    return length(polygon.segments);
}

bool isAlmostEqual(const Polygon& a, const Polygon& b, double tol)
{
    return isAlmostEqual(a.segments, b.segments, tol);
}

// The direction depends on which corners are given: (0,0) and (4,2) run through (0,2) first and
// give area -8, while (0,2) and (4,0) give +8.
Polygon createRectangle(const Point2d& p1, const Point2d& p2)
{
    const Point2d a(p1.x(), p2.y());
    const Point2d b(p2.x(), p1.y());
    return Polygon(Path { Segment(p1, a), Segment(a, p2), Segment(p2, b), Segment(b, p1) });
}

// Building through the Path constructor cleans the moved segments again, which rejoins ends that
// rounding has set apart.
Polygon translate(const Vector2d& v, const Polygon& polygon)
{
    Path path;
    path.reserve(polygon.segments.size());
    for (const auto& s : polygon.segments) {
        path.push_back(translate(v, s));
    }
    return Polygon(path);
}

Polygon rotate(double theta, const Polygon& polygon)
{
    Path path;
    path.reserve(polygon.segments.size());
    for (const auto& s : polygon.segments) {
        path.push_back(rotate(theta, s));
    }
    return Polygon(path);
}

std::vector<Point2d> samplePoints(const Path& path)
{
    // The front and back of the path are read below, which needs at least one segment.
    if (path.empty()) {
        return {};
    }
    auto samples = detail::boundarySamplesOf(path);
    std::vector<Point2d> points = std::move(samples.points.values());
    if (!within(path.back().to, path.front().from)) {
        points.push_back(path.back().to);
    }
    return points;
}

} // namespace nkgeo::d2
