/*
 * Finds how two polygons lie to each other and returns it as bits for overlapping, first in second
 * and second in first. The function relation settles the simple cases first: empty polygons, boxes
 * that are apart, two circles and equal loops. After that it collects the points where the
 * boundaries meet, takes a sample on the boundary between neighbouring points and tests on which
 * side of the other polygon each sample lies. This works only if the points are in order along the
 * boundary being sampled, which is what the two ordering functions are for. A result without bits
 * means that the polygons do not overlap.
 */
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/polygonrelation.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentnear.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {

namespace {

constexpr std::uint8_t allFlags
    = PolygonRelation::overlapping | PolygonRelation::firstInSecond | PolygonRelation::secondInFirst;

PolygonRelation flags(std::uint8_t bits)
{
    return PolygonRelation { bits };
}

// Samples halfway (by straight distance) from each meeting point to the next, along the boundary.
std::vector<Point2d> samplesBetween(const std::vector<Point2d>& points, const Path& boundary, double tol)
{
    std::vector<Point2d> q;
    const std::size_t n = points.size();
    q.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& next = points[(i + 1) % n];
        // Half the straight distance is walked along the boundary, so on a curve the sample falls
        // short of the middle. Between the ends of a half circle of radius 1 the chord is 2, and
        // the sample lies 1 along an arc of about 3.14. A single meeting point is its own
        // neighbour, with distance 0.
        q.push_back(movePointAlongPath(points[i], boundary, nkgeo::distance(points[i], next) / 2, true, tol));
    }
    return q;
}

// A point at a corner belongs to the segment with the lower index, and a point near no segment
// gets the number of segments.
std::size_t firstNearSegment(const Polygon& polygon, double tol, const Point2d& p)
{
    const Path& s = polygon.segments;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (isNear(p, s[i], tol)) {
            return i;
        }
    }
    return s.size();
}

} // namespace

// Tells whether a comes before b when walking along s. Points that coincide have no order, so the
// result is false both ways round.
bool isBeforeOnSegment(const Segment& s, const Point2d& a, const Point2d& b)
{
    if (nkgeo::squaredDistance(a, b) < coincidenceSquaredDistance) {
        return false;
    }
    if (s.isLine()) {
        return nkgeo::squaredDistance(s.from, b) > nkgeo::squaredDistance(s.from, a);
    }
    if (!s.isArc()) {
        return false;
    }
    // On an arc, both points are compared with g, the radius to the start. The cross product with
    // g tells whether a point is in the first or second half turn, and the dot product how far it
    // is from the start.
    const Vector2d g = s.from - s.center;
    const auto radiusVector = [&](const Point2d& x, Vector2d& v, double& c) {
        // Points that coincide with an end of the arc are replaced by it, so that rounding cannot
        // put the start just behind itself.
        if (coincide(x, s.from)) {
            v = g;
            c = 0;
            return;
        }
        v = (coincide(x, s.to) ? s.to : x) - s.center;
        c = cross(g, v);
    };
    Vector2d h;
    Vector2d bv;
    double l;
    double m;
    radiusVector(a, h, l);
    radiusVector(b, bv, m);
    // A cross product with g is the radius times the distance from the line through start and
    // centre. Comparing it with r therefore means comparing that distance with 2e-4, whatever the
    // radius.
    const double r = 2e-4 * s.radius;
    const bool ccw = s.type == Segment::Type::arcCcw;
    // The points are in different half turns, and the one in the first half comes first. On a
    // counterclockwise arc with a at 90 degrees and b at 270 degrees, l is positive and a is
    // before b.
    if (l * m < -r * r) {
        return ccw ? l > 0 : l < 0;
    }
    const double t = dot(g, bv);
    const double u = dot(g, h);
    // Within the first half turn the dot product falls along the arc, and within the second it
    // rises. On a counterclockwise unit arc, a at 30 degrees has u = 0.87 and b at 60 degrees has
    // t = 0.5, so a is before b.
    if (std::abs(l) > r && std::abs(m) > r) {
        return ccw ? (l > 0 && u > t) || (l < 0 && t > u) : (l < 0 && u > t) || (l > 0 && t > u);
    }
    // Here a is on the line through start and centre. With u > 0 it is at the start and precedes
    // b, and otherwise it is half a turn on, so b must be in the second half.
    if (-r < l && l < r) {
        if (u > 0 && u != t) {
            return true;
        }
        return ccw ? m < -r : m > r;
    }
    // Now b is on that line, and a can precede it only if b is opposite the start and a is in the
    // first half turn.
    return ccw ? (l > r && t < 0) : (l < -r && t < 0);
}

// The segment index decides first, and the order within a segment only if both points share it.
// Points near no segment sort after the others and have no order among themselves.
bool isBeforeOnBoundary(const Polygon& polygon, double tol, const Point2d& a, const Point2d& b)
{
    const std::size_t ia = firstNearSegment(polygon, tol, a);
    const std::size_t ib = firstNearSegment(polygon, tol, b);
    if (ia != ib) {
        return ia < ib;
    }
    if (ia == polygon.segments.size()) {
        return false;
    }
    return isBeforeOnSegment(polygon.segments[ia], a, b);
}

// Returns the meeting points in the order of first's boundary, segment by segment and sorted
// within each one.
std::vector<Point2d> intersectionPoints(const Polygon& first, const Polygon& second, double tol)
{
    std::vector<Point2d> result;
    const double t2 = tol * tol;
    const auto closeTo = [t2](const std::vector<Point2d>& in, const Point2d& p) {
        return std::any_of(in.begin(), in.end(), [&](const Point2d& q) { return nkgeo::squaredDistance(p, q) < t2; });
    };
    const Box2d& secondBox = second.boundingBox();
    for (const auto& sa : first.segments) {
        std::vector<Point2d> list;
        // A segment whose box lies 2 tol or more from the other polygon's box has no point within tol of both.
        const Box2d box = sa.boundingBox();
        const double gap = 2 * tol;
        if (!isEmpty(box) && !isEmpty(secondBox)
            && (box.lower.x() - secondBox.upper.x() >= gap || secondBox.lower.x() - box.upper.x() >= gap
                || box.lower.y() - secondBox.upper.y() >= gap || secondBox.lower.y() - box.upper.y() >= gap)) {
            continue;
        }
        for (const auto& sb : second.segments) {
            const auto points = intersections(sa, sb, tol);
            for (const auto& x : { points.first, points.second }) {
                if (x && !closeTo(list, *x)) {
                    list.push_back(*x);
                }
            }
        }
        // A meeting point at a corner is found on both adjoining segments. It is kept only for the
        // earlier one.
        std::erase_if(list, [&](const Point2d& p) { return closeTo(result, p); });
        // Insertion sort: the comparator is strict but not guaranteed transitive near the tolerance.
        for (std::size_t i = 1; i < list.size(); ++i) {
            for (std::size_t j = i; j > 0 && isBeforeOnSegment(sa, list[j], list[j - 1]); --j) {
                std::swap(list[j], list[j - 1]);
            }
        }
        result.insert(result.end(), list.begin(), list.end());
    }
    return result;
}

// Compares the loops regardless of where they start, but not regardless of direction, so relation
// calls it again with the reversed path. The second path is taken by value because it is rotated
// here.
bool isSameLoop(const Polygon& first, Path second, double tol)
{
    if (first.segments.empty() || first.segments.size() != second.size()) {
        return false;
    }
    const Point2d p0 = first.segments.front().from;
    std::vector<Point2d> candidates;
    for (const auto& s : second) {
        if (nkgeo::squaredDistance(s.from, p0) < tol * tol) {
            candidates.push_back(s.from);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Point2d& a, const Point2d& b) {
        return nkgeo::squaredDistance(a, p0) < nkgeo::squaredDistance(b, p0);
    });
    // Several corners may lie within tol of p0, so each is tried as the start, the nearest first.
    for (const auto& c : candidates) {
        const auto it = std::find_if(second.begin(), second.end(), [&](const Segment& s) { return s.from == c; });
        std::rotate(second.begin(), it, second.end());
        if (isAlmostEqual(first.segments, second, tol)) {
            return true;
        }
    }
    return false;
}

PolygonRelation relation(const Polygon& f, const Polygon& s, double tol)
{
    using R = PolygonRelation;
    // An empty polygon counts as inside the other one but never as overlapping it. Two empty
    // polygons are inside each other.
    if (f.segments.empty()) {
        return flags(s.segments.empty() ? R::firstInSecond | R::secondInFirst : R::firstInSecond);
    }
    if (s.segments.empty()) {
        return flags(R::secondInFirst);
    }
    if (areBoundingBoxesApart(f, s, tol)) {
        return flags(0);
    }
    if (f.segments.size() == 1 && s.segments.size() == 1) {
        const double r1 = f.segments[0].radius;
        const double r2 = s.segments[0].radius;
        const double d2 = nkgeo::squaredDistance(f.segments[0].center, s.segments[0].center);
        // The tolerance itself, not its square, is subtracted from the squared distance (kept as it always was).
        if ((r1 + r2) * (r1 + r2) <= d2) {
            return flags(0);
        }
        // The smaller circle is inside if the centres are no farther apart than the difference of
        // the radii. Radii 1 and 3 with d2 = 4 give 4 against 2 * 2, so the first is in the
        // second, while d2 = 9 leaves a plain overlap.
        if (r1 < r2 - tol) {
            return flags(d2 - tol <= (r2 - r1) * (r2 - r1) ? R::overlapping | R::firstInSecond : R::overlapping);
        }
        if (r1 > r2 + tol) {
            return flags(d2 - tol <= (r1 - r2) * (r1 - r2) ? R::overlapping | R::secondInFirst : R::overlapping);
        }
        return flags(d2 - tol <= (r1 - r2) * (r1 - r2) ? allFlags : std::uint8_t { R::overlapping });
    }
    if (f.segments.size() == s.segments.size()
        && (isSameLoop(f, s.segments, tol) || isSameLoop(f, reversed(s.segments), tol))) {
        return flags(allFlags);
    }
    const auto points = intersectionPoints(f, s, tol);
    // Boundaries that never meet leave each polygon wholly on one side of the other, so one corner
    // is enough to decide.
    if (points.empty()) {
        if (isInside(f.segments.front().from, s, 1e-4)) {
            return flags(R::overlapping | R::firstInSecond);
        }
        if (isInside(s.segments.front().from, f, 1e-4)) {
            return flags(R::overlapping | R::secondInFirst);
        }
        return flags(0);
    }
    const auto q = samplesBetween(points, f.segments, tol);
    // A sample that lies on the other boundary says nothing about sides, so only samples off it
    // are used.
    const auto off = [&](const Point2d& p, const Path& boundary) { return !isOnPath(p, boundary, tol); };
    std::size_t first = q.size();
    for (std::size_t i = 0; i < q.size(); ++i) {
        if (off(q[i], s.segments)) {
            first = i;
            break;
        }
    }
    bool alongS = false;
    if (first < q.size()) {
        const bool inside = isInside(q[first], s, 1e-4);
        for (std::size_t i = first; i < q.size(); ++i) {
            // The first usable sample sets the side. A later one on the other side shows that the
            // boundaries cross, so neither polygon contains the other.
            if (off(q[i], s.segments) && isInside(q[i], s, tol) != inside) {
                return flags(R::overlapping);
            }
        }
        if (inside) {
            return flags(R::overlapping | R::firstInSecond);
        }
        // All usable samples of f are outside s, so f is not in s. Whether s is in f or beside it
        // can only be seen from samples along s.
        alongS = true;
    } else {
        // The samples of f all lie on the boundary of s, so a corner of f away from the first
        // sample is asked instead.
        const Segment* v = nullptr;
        for (const auto& seg : f.segments) {
            if (nkgeo::squaredDistance(seg.from, q[0]) >= tol * tol) {
                v = &seg;
                break;
            }
        }
        if (v != nullptr) {
            if (isOnPath(v->from, s.segments, tol) || isInside(v->from, s, tol)) {
                return flags(R::overlapping | R::firstInSecond);
            }
            alongS = true;
        } else if (f.segments.size() > 1) {
            return flags(R::overlapping | R::firstInSecond);
        } else {
            // A single closed segment has no second corner, so the point half its length further
            // on is used.
            const Point2d w = movePointAlongPath(q[0], f.segments, f.segments[0].length / 2, false, 1e-4);
            if (isInside(w, s, tol)) {
                return flags(R::overlapping | R::firstInSecond);
            }
            alongS = true;
        }
    }
    if (alongS) {
        // The points are in the order of f's boundary and must be sorted along s before samples
        // between neighbours make sense there.
        auto sorted = points;
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            for (std::size_t j = i; j > 0 && isBeforeOnBoundary(s, tol, sorted[j], sorted[j - 1]); --j) {
                std::swap(sorted[j], sorted[j - 1]);
            }
        }
        const auto qs = samplesBetween(sorted, s.segments, tol);
        for (const auto& x : qs) {
            if (off(x, f.segments)) {
                return flags(isInside(x, f, tol) ? R::overlapping | R::secondInFirst : 0);
            }
        }
    }
    return flags(0);
}

bool overlaps(const Polygon& first, const Polygon& second, double tol)
{
    return relation(first, second, tol).has(PolygonRelation::overlapping);
}

} // namespace nkgeo::d2
