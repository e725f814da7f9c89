// Addressing positions on a polygon's boundary by sample index.
#include <nkgeo/d2/junction.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segmentintersection.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkgeo::d2 {

namespace {

// The tangent at the end of an arc is the end radius turned by a quarter: to the left for a
// counterclockwise arc, to the right otherwise. A counterclockwise arc around the origin that ends
// at (1, 0) has r = (1, 0) and so ends in direction (0, 1).
Vector2d endTangent(const Segment& s)
{
    if (s.isArc()) {
        const Vector2d r = normalized(s.to - s.center);
        return s.type == Segment::Type::arcCcw ? Vector2d(-r.y(), r.x()) : Vector2d(r.y(), -r.x());
    }
    return normalized(s.to - s.from);
}

std::uint32_t count(const Polygon& p)
{
    return static_cast<std::uint32_t>(p.boundarySamples().points.size());
}

// Sample indices form a ring, so the index after n - 1 is 0.
d1::IntervalIndex next(d1::IntervalIndex i, std::uint32_t n)
{
    return d1::IntervalIndex(i.value() + 1 == n ? 0 : i.value() + 1);
}

d1::IntervalIndex prev(d1::IntervalIndex i, std::uint32_t n)
{
    return d1::IntervalIndex(i.value() == 0 ? n - 1 : i.value() - 1);
}

} // namespace

d1::IntervalIndex Polygon::closestPointIndex(const Point2d& p) const
{
    return d1::IntervalIndex(static_cast<std::uint32_t>(nearestPointIndex(p, boundarySamples().points.values())));
}

// Takes the shorter way round the ring: with n = 10, samples 1 and 9 give d = 8 and the result 2.
// Both indices must be below n, or the unsigned n - d could wrap round.
std::uint32_t Polygon::indexDistance(d1::IntervalIndex i, d1::IntervalIndex j) const
{
    const std::uint32_t n = count(*this);
    const std::uint32_t d = i.value() > j.value() ? i.value() - j.value() : j.value() - i.value();
    return std::min(d, n - d);
}

d1::IntervalVector Polygon::closestPointIntervals(const Point2d& p) const
{
    return nearestRuns(p, boundarySamples().points.values());
}

const Segment& Polygon::segmentAt(d1::IntervalIndex i) const
{
    return segments[boundarySamples().segmentIndices[i]];
}

// The path from the previous sample to i ends with the piece that arrives at i, so at a corner
// this is the segment before the corner. The reference points into the path cached by subPath, and
// the piece may be a cut part of the polygon's own segment.
const Segment& Polygon::incomingSegment(d1::IntervalIndex i) const
{
    return subPath(prev(i, count(*this)), i).back();
}

const Segment& Polygon::outgoingSegment(d1::IntervalIndex i) const
{
    return subPath(i, next(i, count(*this))).front();
}

Vector2d Polygon::incomingDirection(d1::IntervalIndex i) const
{
    return endTangent(incomingSegment(i));
}

Vector2d Polygon::outgoingDirection(d1::IntervalIndex i) const
{
    return outgoingSegment(i).startDirection();
}

// Compares the directions of arrival and departure, so a sample in the middle of a segment passes
// and a sharp corner fails.
bool Polygon::isSmooth(d1::IntervalIndex i) const
{
    // The squared chord of 3 degrees between unit vectors.
    return squaredNorm(incomingDirection(i) - outgoingDirection(i)) < 0.0027409304908522516;
}

double Polygon::curvature(d1::IntervalIndex i) const
{
    // A corner has no finite curvature. The largest double stands for it, so that it compares
    // above the curvature of ordinary arcs.
    if (!isSmooth(i)) {
        return std::numeric_limits<double>::max();
    }
    const Segment& in = incomingSegment(i);
    const Segment& out = outgoingSegment(i);
    // Where two arcs meet, the result is the reciprocal of their mean radius: radii 1 and 3 give 2
    // / 4 = 0.5. The value has no sign, so it does not tell which way the boundary bends.
    if (in.isArc() && out.isArc()) {
        return 2.0 / (in.radius + out.radius);
    }
    // Between a line and an arc the arc decides, whichever of the two comes first.
    if (out.isArc()) {
        return 1.0 / out.radius;
    }
    if (in.isArc()) {
        return 1.0 / in.radius;
    }
    return 0.0;
}

// A positive cross product is a left turn. On a loop with negative signed area, which runs
// clockwise, a left turn points into the polygon, so the test flips with the sign of the area.
// Where the boundary goes straight on, c is 0 and the sample is neither concave nor convex.
bool Polygon::isConcave(d1::IntervalIndex i) const
{
    const double c = cross(incomingDirection(i), outgoingDirection(i));
    return signedArea() < 0 ? c > 0 : c < 0;
}

bool Polygon::isConvex(d1::IntervalIndex i) const
{
    const double c = cross(incomingDirection(i), outgoingDirection(i));
    return signedArea() < 0 ? c < 0 : c > 0;
}

// Looks for pairs of samples on different segments that are closer than the gap although at least
// minSteps apart along the boundary, and returns the index intervals left between them. The
// interval from 0 to 0 stands for the whole boundary and is returned when nothing is cut.
d1::IntervalVector intervalsBetweenNarrowPlaces(const Polygon& polygon, double minLength, double gap)
{
    const d1::IntervalVector whole { { d1::IntervalIndex(0), d1::IntervalIndex(0) } };
    const Path& segs = polygon.segments;
    if (segs.size() <= 1) {
        return whole;
    }
    const auto& points = polygon.boundarySamples().points;
    const std::uint32_t n = static_cast<std::uint32_t>(points.size());
    if (n == 0) {
        return whole;
    }
    // int(10 minLength), kept within the index range for absurd lengths.
    const double steps = 10.0 * minLength;
    // The negated test also sends NaN to 0, and the bound n keeps the cast within range. With
    // minSteps = n no pair can qualify, since indexDistance is at most n / 2.
    const std::uint32_t minSteps = !(steps > 0) ? 0u : steps >= n ? n : static_cast<std::uint32_t>(steps);
    std::vector<Box2d> boxes;
    boxes.reserve(segs.size());
    for (const auto& s : segs) {
        boxes.push_back(s.boundingBox());
    }
    // Walks forward from the sample nearest the segment's start to the one nearest its end, both
    // included, passing from n - 1 to 0 if it must.
    const auto samplesOf = [&](const Segment& s) {
        std::vector<d1::IntervalIndex> r;
        d1::IntervalIndex i = polygon.closestPointIndex(s.from);
        const d1::IntervalIndex last = polygon.closestPointIndex(s.to);
        r.push_back(i);
        while (i != last) {
            i = next(i, n);
            r.push_back(i);
        }
        return r;
    };
    std::vector<std::uint32_t> cuts;
    for (std::size_t a = 0; a < segs.size(); ++a) {
        for (std::size_t b = a + 1; b < segs.size(); ++b) {
            // Boxes farther apart than the gap hold no pair of points closer than it.
            const Box2d& x = boxes[a];
            const Box2d& y = boxes[b];
            if (x.lower.x() - y.upper.x() >= gap || y.lower.x() - x.upper.x() >= gap || x.lower.y() - y.upper.y() >= gap
                || y.lower.y() - x.upper.y() >= gap) {
                continue;
            }
            if (!(distance(segs[a], segs[b], 1e-4) < gap)) {
                continue;
            }
            const auto si = samplesOf(segs[a]);
            const auto sj = samplesOf(segs[b]);
            for (const auto o : sj) {
                // Drops samples of the second segment that are too far from the whole first
                // segment, which saves the inner loop over its samples.
                if (!(std::sqrt(squaredDistance(points[o], segs[a], 1e-4)) < gap)) {
                    continue;
                }
                for (const auto k : si) {
                    // Without the index distance, samples on both sides of a shared corner would
                    // count as a narrow place.
                    if (polygon.indexDistance(k, o) >= minSteps && nkgeo::distance(points[k], points[o]) < gap) {
                        cuts.push_back(k.value());
                        cuts.push_back(o.value());
                    }
                }
            }
        }
    }
    if (cuts.empty()) {
        return whole;
    }
    // The walk below needs the cuts ascending and without duplicates.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    d1::IntervalVector result;
    d1::IntervalIndex o(0);
    // With n = 10 and cuts 3, 4 and 8, this adds (0, 2) and (5, 7): cut 4 follows 3 directly and
    // leaves nothing between. A gap of one sample is also passed over. The step after the loop
    // then adds (9, 0), which meets the first interval at index 0.
    for (const auto c : cuts) {
        const d1::IntervalIndex cut(c);
        if (o != cut && o != prev(cut, n)) {
            result.emplace_back(o, prev(cut, n));
        }
        o = next(cut, n);
    }
    if (cuts.back() != n - 1) {
        result.emplace_back(d1::IntervalIndex(cuts.back() + 1), d1::IntervalIndex(0));
    }
    d1::mergeIntervals(result);
    std::erase_if(
        result, [&](const d1::IndexInterval& iv) { return polygon.indexDistance(iv.first, iv.second) < minSteps; });
    return result;
}

} // namespace nkgeo::d2
