/*
 * Answers questions about chains of line and arc segments: whether they join up, how long they
 * are, what they meet or lie near, and where a walk along them ends. Most functions loop over the
 * segments and hand the geometry to the overload for a single segment, so the path-to-path
 * versions run through the segment-to-path ones. The joint tests go through near2, whose tolerance
 * is a distance although it compares squares. Paths are taken as they come: a caller that needs a
 * connected or closed one has to ask isConnected or isClosed first.
 */
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentnear.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace nkgeo::d2 {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// The comparison is strict, so with t = 0 not even identical points count as near, and a NaN
// coordinate gives false.
bool near2(const Point2d& a, const Point2d& b, double t)
{
    return nkgeo::squaredDistance(a, b) < t * t;
}

Point2d turned(const Point2d& c, const Point2d& center, double theta)
{
    return center + rotated(c - center, theta);
}

} // namespace

// A single segment is trivially connected, so it is closed when its own two ends are within t, as
// those of a full circle are.
bool isClosed(const Path& path, double t)
{
    if (path.empty()) {
        return false;
    }
    if (!isConnected(path, t)) {
        return false;
    }
    return near2(path.front().from, path.back().to, t);
}

bool isConnected(const Path& path, double t)
{
    // Writing i + 1 < size() keeps an empty path from wrapping size() - 1 round to a huge number;
    // empty and single-segment paths are connected.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (!near2(path[i].to, path[i + 1].from, t)) {
            return false;
        }
    }
    return true;
}

double length(const Path& path)
{
    double sum = 0;
    for (const auto& s : path) {
        sum += s.length;
    }
    return sum;
}

std::vector<Point2d> pathVertices(const Path& path)
{
    std::vector<Point2d> vertices;
    if (path.empty()) {
        return vertices;
    }
    vertices.reserve(path.size() + 1);
    for (const auto& s : path) {
        vertices.push_back(s.from);
    }
    // The last end is added only if it lies at least 1e-4 from the first start (1e-8 squared).
    // Four sides of a closed square give four vertices, three sides of it give four as well.
    if (nkgeo::squaredDistance(path.back().to, path.front().from) >= 1e-8) {
        vertices.push_back(path.back().to);
    }
    return vertices;
}

// Segments are compared pairwise by index, so the same closed outline begun at another segment is
// not equal.
bool isAlmostEqual(const Path& a, const Path& b, double tol)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!isAlmostEqual(a[i], b[i], tol)) {
            return false;
        }
    }
    return true;
}

bool isTranslatedCopy(const Vector2d& v, const Path& a, const Path& b, double tol)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!isTranslatedCopy(v, a[i], b[i], tol)) {
            return false;
        }
    }
    return true;
}

bool isOnPath(const Point2d& p, const Path& path, double tol)
{
    return std::any_of(path.begin(), path.end(), [&](const Segment& s) { return isNear(p, s, tol); });
}

bool isNear(const Point2d& p, const Path& path, double d)
{
    return isOnPath(p, path, d);
}

bool isNear(const Point2d& p, const Path& path, double d, double c)
{
    return std::any_of(path.begin(), path.end(), [&](const Segment& s) { return isNear(p, s, d, c); });
}

bool isNear(const Segment& s, const Path& path, double d, double c)
{
    return std::any_of(path.begin(), path.end(), [&](const Segment& t) { return isNear(s, t, d, c); });
}

bool isNear(const Path& a, const Path& b, double d, double c)
{
    return std::any_of(a.begin(), a.end(), [&](const Segment& s) { return isNear(s, b, d, c); });
}

bool intersects(const Segment& s, const Path& path, bool e, double tol)
{
    return std::any_of(path.begin(), path.end(), [&](const Segment& t) { return intersects(s, t, e, false, tol); });
}

bool intersects(const Path& a, const Path& b, double tol)
{
    return std::any_of(a.begin(), a.end(), [&](const Segment& s) { return intersects(s, b, false, tol); });
}

// Tests segments that are not neighbours. Neighbours share a joint and would always meet there, so
// they are skipped, counting round from last to first even when the path is open; with up to three
// segments there is thus no pair to test. The other pairs come up in both orders, (i, j) and (j,
// i).
bool isSelfIntersectionFree(const Path& path)
{
    const std::size_t n = path.size();
    if (n <= 1) {
        return true;
    }
    std::vector<Box2d> boxes;
    boxes.reserve(n);
    for (const auto& s : path) {
        Box2d b = s.boundingBox();
        // Grow by the tolerance so that the box pre-test never hides a near meeting.
        b.lower -= Vector2d(2e-4, 2e-4);
        // Both boxes of a pair grow, so gaps of just under 4e-4 along an axis still overlap, well
        // above the 1e-4 given to the exact test.
        b.upper += Vector2d(2e-4, 2e-4);
        boxes.push_back(b);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t prev = (i + n - 1) % n;
        const std::size_t next = (i + 1) % n;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || j == prev || j == next) {
                continue;
            }
            // NaN boxes never overlap but must still reach the exact test.
            if (!overlaps(boxes[i], boxes[j]) && !isEmpty(boxes[i]) && !isEmpty(boxes[j])) {
                continue;
            }
            if (intersects(path[i], path[j], true, false, 1e-4)) {
                return false;
            }
        }
    }
    return true;
}

// Takes the minimum of the squares and one root at the end. An empty path therefore gives the root
// of the largest double, about 1.3e154, while the two overloads below return the largest double
// itself.
double distance(const Point2d& p, const Path& path, double tol)
{
    double best = std::numeric_limits<double>::max();
    for (const auto& s : path) {
        best = std::min(best, squaredDistance(p, s, tol));
    }
    return std::sqrt(best);
}

double distance(const Segment& s, const Path& path, double tol)
{
    double best = std::numeric_limits<double>::max();
    for (const auto& t : path) {
        best = std::min(best, distance(s, t, tol));
    }
    return best;
}

double distance(const Path& a, const Path& b, double tol)
{
    double best = std::numeric_limits<double>::max();
    if (b.empty()) {
        return best;
    }
    for (const auto& s : a) {
        best = std::min(best, distance(s, b, tol));
    }
    return best;
}

// The path must not be empty, since its first segment supplies the starting values. The strict
// comparisons keep the earliest segment's point on a tie.
std::pair<Point2d, Point2d> extremePoints(const Path& path, const Vector2d& u)
{
    auto [lo, hi] = extremePoints(path.front(), u);
    double loKey = dot(lo.toVector(), u);
    double hiKey = dot(hi.toVector(), u);
    for (std::size_t i = 1; i < path.size(); ++i) {
        const auto [l, h] = extremePoints(path[i], u);
        if (const double k = dot(l.toVector(), u); k < loKey) {
            lo = l;
            loKey = k;
        }
        if (const double k = dot(h.toVector(), u); k > hiKey) {
            hi = h;
            hiKey = k;
        }
    }
    return { lo, hi };
}

// An arc at index 0 is only a placeholder that the first segment not an arc replaces. The result
// is also 0 for an empty path or one of arcs alone, so the caller must check what it points to.
// Equal lengths keep the first.
std::size_t longestLineSegmentIndex(const Path& path)
{
    std::size_t candidate = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i].isArc()) {
            continue;
        }
        const Segment& c = path[candidate];
        if (c.isArc() || nkgeo::squaredDistance(path[i].from, path[i].to) > nkgeo::squaredDistance(c.from, c.to)) {
            candidate = i;
        }
    }
    return candidate;
}

Path reversed(Path path)
{
    std::reverse(path.begin(), path.end());
    for (auto& s : path) {
        std::swap(s.from, s.to);
        // With its ends swapped, an arc must also turn the other way: a counterclockwise quarter
        // left as it was would become the other three quarters of the circle.
        if (s.type == Segment::Type::arcCcw) {
            s.type = Segment::Type::arcCw;
        } else if (s.type == Segment::Type::arcCw) {
            s.type = Segment::Type::arcCcw;
        }
    }
    return path;
}

Path concatenated(const Path& a, const Path& b)
{
    Path r;
    r.reserve(a.size() + b.size());
    r.insert(r.end(), a.begin(), a.end());
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

// Walks the distance s from p, forwards if positive and backwards if negative. If p is on no
// segment within t, it comes back unchanged. Each round either ends inside the current segment or
// takes the covered length off s and moves c to the next segment's near end.
Point2d movePointAlongPath(const Point2d& p, const Path& path, double s, bool closed, double t)
{
    if (std::abs(s) < 1e-4 || path.empty()) {
        return p;
    }
    const std::size_t n = path.size();
    // An open walk that runs out of chain stops at the chain's end; a
    // non-finite distance stops after one round of a closed chain.
    std::size_t steps = 0;
    const std::size_t maxSteps = closed ? 2 * n + 2 : n + 1;
    if (s >= 0) {
        std::size_t i = 0;
        while (i < n && !isNear(p, path[i], t)) {
            ++i;
        }
        if (i == n) {
            return p;
        }
        Point2d c = p;
        // At a segment's end the walk belongs to the next one. A point near both ends, as on a
        // full circle, stays, because there the whole segment still lies ahead.
        if (near2(p, path[i].to, t) && !near2(p, path[i].from, t)) {
            if (i + 1 == n) {
                if (!closed) {
                    return path.back().to;
                }
                i = 0;
            } else {
                ++i;
            }
            // c stays p: the step on the next segment measures from its start.
        }
        while (steps++ < maxSteps) {
            const Segment& seg = path[i];
            if (seg.isArc()) {
                // The angle still ahead of c in the arc's own direction. A difference that is not
                // positive gets a full turn added, -6 becoming about 0.283, but not when c is near
                // the end, where rounding would turn nothing left into a whole circle.
                double u = seg.type == Segment::Type::arcCcw ? angle(seg.to - seg.center) - angle(c - seg.center)
                                                             : angle(c - seg.center) - angle(seg.to - seg.center);
                if (near2(c, seg.from, t) && near2(c, seg.to, t)) {
                    u = twoPi;
                } else if (u <= 0 && !near2(c, seg.to, t)) {
                    u += twoPi;
                }
                const double remaining = u * seg.radius;
                if (remaining - s >= -t) {
                    const double theta = s / seg.radius;
                    return turned(c, seg.center, seg.type == Segment::Type::arcCcw ? theta : -theta);
                }
                s -= remaining;
            } else {
                const double q = nkgeo::squaredDistance(c, seg.to);
                if (s * s <= q) {
                    return c + (seg.to - c) * (s / std::sqrt(q));
                }
            }
            if (i + 1 == n) {
                if (!closed) {
                    return seg.to;
                }
                i = 0;
            } else {
                ++i;
            }
            // seg is still the segment just walked, although i has moved on. A line is charged up
            // to the next segment's start, where c goes next, so a small gap at the joint is
            // counted; an arc was charged above.
            if (!seg.isArc()) {
                s -= nkgeo::distance(c, path[i].from);
            }
            c = path[i].from;
        }
        return c;
    }
    // Searching from the back finds the last segment that holds p. On a closed path begun at p
    // that is the one ending there, which is where a backward walk has to begin.
    std::size_t i = n;
    while (i > 0 && !isNear(p, path[i - 1], t)) {
        --i;
    }
    if (i == 0) {
        return p;
    }
    --i;
    Point2d c = p;
    if (near2(p, path[i].from, t) && !near2(p, path[i].to, t)) {
        if (i == 0) {
            if (!closed) {
                return path.front().from;
            }
            i = n - 1;
        } else {
            --i;
        }
    }
    while (steps++ < maxSteps) {
        const Segment& seg = path[i];
        if (seg.isArc()) {
            double u = seg.type == Segment::Type::arcCcw ? angle(c - seg.center) - angle(seg.from - seg.center)
                                                         : angle(seg.from - seg.center) - angle(c - seg.center);
            // At the arc's start nothing lies behind c, so u must not gain a full turn there,
            // unless the arc ends at that place too and is a whole circle.
            if (coincide(c, seg.from)) {
                if (coincide(c, seg.to)) {
                    u = twoPi;
                }
            } else if (u <= 0) {
                u += twoPi;
            }
            const double covered = u * seg.radius;
            if (-s <= covered) {
                // s is negative here and so is theta, which turns the point against the arc's
                // direction.
                const double theta = s / seg.radius;
                return turned(c, seg.center, seg.type == Segment::Type::arcCcw ? theta : -theta);
            }
            s += covered;
        } else {
            const double q = nkgeo::squaredDistance(c, seg.from);
            if (s * s <= q) {
                return c + (seg.from - c) * (-s / std::sqrt(q));
            }
        }
        if (i == 0) {
            if (!closed) {
                return seg.from;
            }
            i = n - 1;
        } else {
            --i;
        }
        if (!seg.isArc()) {
            s += nkgeo::distance(c, path[i].to);
        }
        c = path[i].to;
    }
    return c;
}

// Intersects the infinite lines through the segments' ends; the result may lie outside both, and
// an arc counts as its chord. For (0,0)-(1,0) and (2,-1)-(2,0), k is 1 and the point (2,0).
// Parallel lines divide by zero and give no finite point.
Point2d lineIntersectionPoint(const Segment& s1, const Segment& s2)
{
    const Point2d& a = s1.from;
    const Vector2d d = s1.to - s1.from;
    const Point2d& c = s2.from;
    const Vector2d e = s2.to - s2.from;
    const double k = (d.x() * (a.y() - c.y()) - d.y() * (a.x() - c.x())) / (d.x() * e.y() - d.y() * e.x());
    return c + e * k;
}

Segment withStart(const Point2d& p, const Segment& s)
{
    if (s.isArc()) {
        return Segment(p, s.to, s.center, s.type);
    }
    if (s.isLine()) {
        return Segment(p, s.to);
    }
    // Here only the start changes; the other fields, length among them, stay as copied.
    Segment r = s;
    r.from = p;
    return r;
}

// Whether a comes before b on the way along s; points within t of each other have no order. On an
// arc, the cross product with the start radius h tells which half turn a point is in, and the dot
// product how far along that half it is.
bool isBefore(const Segment& s, const Point2d& a, const Point2d& b, double t)
{
    if (near2(a, b, t)) {
        return false;
    }
    if (s.isLine()) {
        return nkgeo::squaredDistance(s.from, b) > nkgeo::squaredDistance(s.from, a);
    }
    if (!s.isArc()) {
        return false;
    }
    const Vector2d h = s.from - s.center;
    const auto place = [&](const Point2d& x, Vector2d& v, double& cr) {
        if (near2(x, s.from, t)) {
            v = h;
            cr = 0;
            return;
        }
        // The start is tested first, so the joint of a full circle counts as its start, not its
        // end.
        const Point2d y = near2(x, s.to, t) ? s.to : x;
        v = y - s.center;
        cr = cross(h, v);
    };
    Vector2d va;
    Vector2d vb;
    double l;
    double m;
    place(a, va, l);
    place(b, vb, m);
    // A cross product is the radius times the distance from the line through centre and start, so
    // r marks a band 2t wide on either side of that line, where the sign is not relied on.
    const double r = 2.0 * s.radius * t;
    const bool ccw = s.type == Segment::Type::arcCcw;
    // The points are in different halves. Counterclockwise from 0 degrees, a at 90 and b at 270
    // give l > 0 > m, so a comes first.
    if (l * m < -r * r) {
        return ccw ? l > 0 : l < 0;
    }
    const double da = dot(va, h);
    const double db = dot(vb, h);
    // Both are in the same half: the dot product falls along the first half and grows along the
    // second. Counterclockwise, 30 degrees comes before 60 as 0.5 is less than 0.87.
    if (std::abs(l) > r && std::abs(m) > r) {
        if (ccw) {
            return (l < 0 && db > da) || (l > 0 && db < da);
        }
        return (l > 0 && db > da) || (l < 0 && db < da);
    }
    // Here a is at the start, ahead of everything else, or opposite it, ahead of the second half
    // only. In the last case b is in the band, and a in the first half precedes it only if b is
    // opposite the start.
    if (std::abs(l) < r) {
        if (da > 0 && da != db) {
            return true;
        }
        return ccw ? m < -r : m > r;
    }
    return ccw ? (l > r && db < 0) : (l < -r && db < 0);
}

} // namespace nkgeo::d2
