/*
 * Orders segments and paths around a shared junction, decides whether a segment counts as crossing
 * a horizontal ray, and finds the points of a ring nearest to a point. JunctionOrder turns both
 * segments so that they leave the junction, corrects their directions for arc curvature and then
 * sorts clockwise from the reference segment, with isLeftOf settling near-tangent cases. The ray
 * test counts a vertex on the ray with the segment that starts there, so neighbours in a chain do
 * not both claim it.
 */
#include <nkgeo/d2/junction.h>
#include <nkgeo/d2/segmentedit.h>

#include <cmath>
#include <limits>

namespace nkgeo::d2 {

// Both segments are taken to leave one point in nearly the same direction; left is as seen in the
// direction of travel with y up. A line is compared with the other's chord: x along (1, 0) and y
// ending at offset (1, -0.2) give a cross product of -0.2, so x is left.
bool isLeftOf(const Segment& x, const Segment& y)
{
    if (x.isLine()) {
        return cross(x.startDirection(), y.to - y.from) < 0;
    }
    if (y.isLine()) {
        return cross(x.to - x.from, y.startDirection()) < 0;
    }
    if (x.type != y.type) {
        return x.type == Segment::Type::arcCcw;
    }
    // With equal bending the tighter arc turns away faster: counter-clockwise radius 1 lies left
    // of radius 2, clockwise it lies right.
    if (y.radius > x.radius) {
        return x.type == Segment::Type::arcCcw;
    }
    if (x.radius > y.radius) {
        return x.type == Segment::Type::arcCw;
    }
    return cross(x.startDirection(), y.startDirection()) < 0;
}

namespace {

// Gives the segment as travelled away from the junction. If its start is not within len of the
// junction, its end is taken to be there; swapping the ends must also flip the arc type, or the
// segment would describe the complementary arc.
Segment leaving(const Segment& s, const Point2d& junction, double len)
{
    if (nkgeo::squaredDistance(s.from, junction) < len * len) {
        return s;
    }
    Segment r = s;
    std::swap(r.from, r.to);
    if (r.type == Segment::Type::arcCcw) {
        r.type = Segment::Type::arcCw;
    } else if (r.type == Segment::Type::arcCw) {
        r.type = Segment::Type::arcCcw;
    }
    return r;
}

// The angle between an arc's start tangent and its chord of length len, negative for
// counter-clockwise: len 0.1 and radius 1 give about 0.05. The radius must be at least len / 2 to
// keep asin in its domain.
double chordTurn(const Segment& by, double len)
{
    if (by.type == Segment::Type::arcCcw) {
        return -std::asin(len / 2 / by.radius);
    }
    if (by.type == Segment::Type::arcCw) {
        return std::asin(len / 2 / by.radius);
    }
    return 0.0;
}

} // namespace

bool JunctionOrder::operator()(const Segment& a, const Segment& b) const
{
    const double len = m_len;
    if (!(len > 0)) {
        return false;
    }
    const Segment& r = m_reference;
    const Segment a1 = leaving(a, r.from, len);
    const Segment b1 = leaving(b, r.from, len);
    // Each segment is turned by the other's chord angle. The difference between the two directions
    // then equals that between the chords at distance len, so curvature counts without moving both
    // onto their chords.
    const Segment a2 = rotate(chordTurn(b1, len), a1);
    const Segment b2 = rotate(chordTurn(a1, len), b1);
    const Vector2d dir = r.startDirection();
    const Vector2d da = a2.startDirection();
    const Vector2d db = b2.startDirection();
    const auto along
        = [len](const Vector2d& u, const Vector2d& v) { return std::abs(cross(v, u)) < len && dot(v, u) > 0; };
    if ((a.isArc() || b.isArc()) && along(da, db)) {
        // Both nearly follow the reference but on different sides of it: the one just right of it
        // comes first in clockwise order, the one just left comes last.
        if (along(da, dir) && isLeftOf(r, a2) != isLeftOf(r, b2)) {
            return isLeftOf(r, a2);
        }
        return isLeftOf(a2, b2);
    }
    if (r.isArc()) {
        if (along(da, dir)) {
            return isLeftOf(r, a2);
        }
        if (along(db, dir)) {
            return !isLeftOf(r, b2);
        }
    }
    if (a.isArc() && along(da, dir)) {
        return isLeftOf(r, a2);
    }
    if (b.isArc() && along(db, dir)) {
        return !isLeftOf(r, b2);
    }
    // Lines in the same direction are equivalent, so neither may precede the other; a true here
    // would hold both ways and break sorting.
    if (along(da, db)) {
        return false;
    }
    if (along(da, dir)) {
        return true;
    }
    if (along(db, dir)) {
        return false;
    }
    const double cb = cross(dir, db);
    const double ca = cross(dir, da);
    // The right side of the reference precedes the left. For direction (1, 0), (0, -1) comes
    // before (0, 1); on the same side the final cross product continues clockwise.
    if (cb > 0 && ca < 0) {
        return true;
    }
    if (cb < 0 && ca > 0) {
        return false;
    }
    return cross(da, db) < 0;
}

bool JunctionOrder::operator()(const Path& p, const Path& q) const
{
    const auto atJunction = [this](const Path& path) -> const Segment* {
        if (path.empty()) {
            return nullptr;
        }
        // End points are matched exactly, without tolerance. A path that both starts and ends at
        // the junction is represented by its first segment, and one that does neither is left
        // unordered.
        if (path.front().from == m_reference.from) {
            return &path.front();
        }
        if (path.back().to == m_reference.from) {
            return &path.back();
        }
        return nullptr;
    };
    const Segment* a = atJunction(p);
    const Segment* b = atJunction(q);
    if (a == nullptr || b == nullptr) {
        return false;
    }
    return (*this)(*a, *b);
}

// True when the segment meets the ray from p towards +x an odd number of times, within tolerance
// t. An arc that cuts it twice therefore gives false, like one that misses it.
bool crossesRightwardRay(const Point2d& p, const Segment& s, double t)
{
    const auto inBand = [&](const Point2d& v) { return std::abs(v.y() - p.y()) < t; };
    const bool startOnRay = s.from.x() > p.x() - t && inBand(s.from);
    if (s.isLine()) {
        if (s.from.x() < p.x() - t && s.to.x() < p.x() - t) {
            return false;
        }
        if (startOnRay) {
            return true;
        }
        if (s.from.y() > p.y() - t && s.to.y() > p.y() - t) {
            return false;
        }
        if (s.from.y() < p.y() + t && s.to.y() < p.y() + t) {
            return false;
        }
        if (inBand(s.to)) {
            return false;
        }
        const Point2d& u = s.to.y() >= s.from.y() ? s.to : s.from;
        const Point2d& d = s.to.y() >= s.from.y() ? s.from : s.to;
        if (std::abs(u.x() - d.x()) < t) {
            return true;
        }
        // The ends now lie on opposite sides of the band, at least 2t apart in y, so the division
        // is sound for positive t. From (0, 0) to (4, 2) with p = (1, 1) the crossing is at x = 2,
        // right of p.
        return d.x() + (u.x() - d.x()) * (p.y() - d.y()) / (u.y() - d.y()) > p.x() - t;
    }
    if (!s.isArc()) {
        return false;
    }
    const Point2d& c = s.center;
    const double r = s.radius;
    const bool fullCircle = nkgeo::squaredDistance(s.from, s.to) < t * t;
    const auto commonRule = [&] {
        if (fullCircle) {
            return true;
        }
        if (s.to.x() >= p.x() && inBand(s.to)) {
            return false;
        }
        const bool ccw = s.type == Segment::Type::arcCcw;
        const Point2d& a = ccw ? s.from : s.to;
        const Point2d& b = ccw ? s.to : s.from;
        // Seen counter-clockwise from a to b, a negative cross product means the arc sweeps more
        // than half a turn around p and so takes in the ray. On the unit circle around p, (-0.6,
        // -0.8) to (0.6, -0.8) gives 0.96, the short arc below; the reverse gives -0.96, the long
        // one over the ray.
        const double cr = cross(a - p, b - p);
        if (p.y() >= a.y()) {
            return b.y() >= p.y() + t ? true : cr < 0;
        }
        return b.y() >= p.y() + t ? cr < 0 : false;
    };
    // The arc starts at the circle's top or bottom and the ray only grazes or misses that circle,
    // so nothing but the start itself can count.
    if (std::abs(c.x() - s.from.x()) < t && std::abs(c.y() - p.y()) > r - t) {
        return startOnRay;
    }
    // From outside, the ray cuts the circle twice or not at all; from inside, exactly once. The
    // two cases need different rules.
    if (nkgeo::squaredDistance(p, c) > r * r) {
        if (p.x() >= c.x()) {
            return startOnRay;
        }
        if (s.from.y() > p.y() + t && s.to.y() > p.y() + t) {
            return false;
        }
        if (s.from.y() < p.y() - t && s.to.y() < p.y() - t) {
            return false;
        }
        if (startOnRay) {
            if (fullCircle) {
                return false;
            }
            // The start is one crossing. Ending on the side the arc left towards keeps the count
            // at one; ending on the other side adds a second and makes it even.
            return leavesStartUpward(s, t) ? s.to.y() > p.y() - t : s.to.y() < p.y() + t;
        }
        if (inBand(s.to)) {
            // The end itself is not counted, so there is a crossing only if the arc started on the
            // side opposite to the one it arrives from.
            return arrivesAtEndFromAbove(s, t) ? p.y() > s.from.y() : p.y() < s.from.y();
        }
        if (s.type == Segment::Type::arcCcw) {
            if (p.y() > s.from.y()) {
                return s.to.y() > p.y();
            }
            if (p.y() > s.to.y()) {
                return true;
            }
        } else {
            if (s.from.y() > p.y()) {
                return p.y() > s.to.y();
            }
            if (s.to.y() > p.y()) {
                return true;
            }
        }
        return commonRule();
    }
    if (startOnRay) {
        return true;
    }
    return commonRule();
}

d1::IntervalVector nearestRuns(const Point2d& q, const std::vector<Point2d>& ring)
{
    d1::IntervalVector runs;
    if (ring.empty()) {
        return runs;
    }
    double m = std::numeric_limits<double>::infinity();
    for (const auto& p : ring) {
        m = std::min(m, nkgeo::squaredDistance(p, q));
    }
    // The margin applies to squared distances: with a nearest distance of 0 it admits points
    // within 0.01, with 10 only those up to about 10.000005.
    const double e = m + 1e-4;
    const auto near = [&](std::size_t i) { return nkgeo::squaredDistance(ring[i], q) < e; };
    const auto index = [](std::size_t i) { return d1::IntervalIndex(static_cast<std::uint32_t>(i)); };
    bool open = near(0);
    std::size_t start = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (near(i) && !open) {
            open = true;
            start = i;
        } else if (!near(i) && open) {
            runs.emplace_back(index(start), index(i));
            open = false;
        }
    }
    if (open) {
        // Runs are half-open, so one still open at the ring's end closes at index 0. With points
        // 0, 1 and 5 of six near, the runs before merging are (0, 2) and (5, 0).
        runs.emplace_back(index(start), index(0));
    }
    d1::mergeIntervals(runs);
    return runs;
}

// The lowest index wins among equal distances. An empty list also gives 0, so callers must check
// for that first.
std::size_t nearestPointIndex(const Point2d& q, const std::vector<Point2d>& points)
{
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = nkgeo::squaredDistance(points[i], q);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace nkgeo::d2
