/*
 * Finds out whether two segments meet, at which one or two points, and how far apart they are.
 * Each question is split by line and arc: the crossing of the full lines or circles is computed
 * first and then kept only if it lies on both segments within the tolerance. Parallel lines and
 * arcs on one circle have no single crossing, so there the end points decide. The distance
 * functions use intersects with long helper lines through arc centres to learn whether an arc
 * faces a given direction.
 */
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentnear.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace nkgeo::d2 {

namespace {

// dot(da, db)^2 >= this * |da|^2 |db|^2: an angle below about 15.18 degrees.
constexpr double nearlyParallelFactor = 0.9314189814506112;

bool onSeg(const Point2d& p, const Segment& s, double tol)
{
    return isNear(p, s, tol, 1e-4);
}

// Accepts x only if it lies on both segments. A set flag ea or eb excludes the end points of a or
// b, so x must then be in that segment's interior too.
bool counts(const Point2d& x, const Segment& a, bool ea, const Segment& b, bool eb, double tol)
{
    return onSeg(x, a, tol) && onSeg(x, b, tol) && (!ea || isNearInterior(x, a, tol))
        && (!eb || isNearInterior(x, b, tol));
}

Point2d lineLineIntersection(const Segment& a, const Segment& b, double c)
{
    const Vector2d db = b.to - b.from;
    // The parameter along b where the endless lines cross; c is the cross product of the two
    // directions and must not be 0. For a from (0, 0) to (4, 4) and b from (0, 4) to (4, 0), c =
    // -32 and lambda = -16 / -32 = 0.5, which gives (2, 2).
    const double lambda = cross(a.to - a.from, a.from - b.from) / c;
    return b.from + db * lambda;
}

// The end-point tests shared by parallel lines and concentric arcs.
bool endPointsMeet(const Segment& a, bool ea, const Segment& b, bool eb, double tol)
{
    // One exclusive flag is enough to demand that an end lies in the other segment's interior;
    // segments that only touch end to end then do not count.
    if (ea || eb) {
        return isNearInterior(b.from, a, tol) || isNearInterior(b.to, a, tol) || isNearInterior(a.from, b, tol)
            || isNearInterior(a.to, b, tol);
    }
    return onSeg(b.from, a, tol) || onSeg(b.to, a, tol) || onSeg(a.from, b, tol) || onSeg(a.to, b, tol);
}

bool lineMeetsArc(const Point2d& p, const Point2d& q, const Segment& arc, double tol)
{
    return intersects(Segment(p, q), arc, false, false, tol);
}

double minEndPointDistance(const Segment& a, const Segment& b, double tol)
{
    return std::min({ squaredDistance(a.from, b, tol), squaredDistance(a.to, b, tol), squaredDistance(b.from, a, tol),
        squaredDistance(b.to, a, tol) });
}

double minEndToEnd(const Segment& a, const Segment& b)
{
    return std::min({ nkgeo::squaredDistance(a.from, b.from), nkgeo::squaredDistance(a.from, b.to),
        nkgeo::squaredDistance(a.to, b.from), nkgeo::squaredDistance(a.to, b.to) });
}

IntersectionPoints lineLineIntersections(const Segment& a, const Segment& b, double tol)
{
    IntersectionPoints r;
    const double d2 = nkgeo::squaredDistance(a.from, b.from);
    // Cheap way out: if the segments shared a point, their starts could be no further apart than
    // both lengths together.
    if (d2 > (a.length + b.length) * (a.length + b.length)) {
        return r;
    }
    const Vector2d da = a.to - a.from;
    const Vector2d db = b.to - b.from;
    struct Entry {
        bool flag;
        Point2d point;
        double key;
    };
    // The four ends, each flagged if it lies on the other line.
    std::array<Entry, 4> e { { { onSeg(a.from, b, tol), a.from, 0 }, { onSeg(a.to, b, tol), a.to, 0 },
        { onSeg(b.from, a, tol), b.from, 0 }, { onSeg(b.to, a, tol), b.to, 0 } } };
    const double dd = dot(da, db);
    const bool anyOn = e[0].flag || e[1].flag || e[2].flag || e[3].flag;
    // Lines without length have no direction to sort along; they take the crossing rule.
    const bool sized = squaredNorm(da) > 0 && squaredNorm(db) > 0;
    // Overlapping lines are handled by their ends, since a crossing computed from nearly parallel
    // directions is unstable. Squaring the dot product lets opposite directions pass as well.
    if (sized && anyOn && dd * dd >= nearlyParallelFactor * squaredNorm(da) * squaredNorm(db)) {
        const Vector2d ua = da / norm(da);
        const Vector2d ub = db / norm(db);
        // Turns ub round for opposite lines, so that the unit vectors add up to a common direction
        // instead of cancelling out.
        const double sigma = dot(ua, ub) > 0 ? 1.0 : (dot(ua, ub) < 0 ? -1.0 : 0.0);
        const Vector2d m = ua + ub * sigma;
        for (auto& entry : e) {
            entry.key = dot(entry.point.toVector(), m);
        }
        // Stable insertion sort of the four entries.
        for (std::size_t i = 1; i < e.size(); ++i) {
            for (std::size_t j = i; j > 0 && e[j].key < e[j - 1].key; --j) {
                std::swap(e[j], e[j - 1]);
            }
        }
        // After sorting along the common direction, the two middle ends bound the overlap. Lines
        // from 0 to 6 and from 4 to 10 on the x axis sort as 0, 4, 6, 10 and give 4 and 6.
        const Entry& e1 = e[1];
        const Entry& e2 = e[2];
        if (!e1.flag) {
            // Two middle ends closer together than tol, or only one that is on the other line,
            // count as a single point.
            r.first = e2.point;
        } else if (!e2.flag || nkgeo::squaredDistance(e1.point, e2.point) < tol * tol) {
            r.first = e1.point;
        } else {
            r.first = e1.point;
            r.second = e2.point;
        }
        return r;
    }
    if (intersects(a, b, false, false, tol)) {
        const double c = cross(da, db);
        // Must match the limit in intersects, so that a crossing is computed only where that test
        // used one too.
        if (std::abs(c) >= 1e-6) {
            r.first = lineLineIntersection(a, b, c);
        } else {
            // Parallel lines that meet only at an end point (the overlap rule needs length).
            for (const auto& entry : e) {
                if (entry.flag) {
                    r.first = entry.point;
                    break;
                }
            }
        }
    }
    return r;
}

// Runs at most twice, the second time with a and b exchanged, so that the branch for arcs on one
// circle needs to handle only one way of containment.
IntersectionPoints arcArcIntersections(const Segment& a0, const Segment& b0, double tol)
{
    const Segment* a = &a0;
    const Segment* b = &b0;
    for (int round = 0; round < 2; ++round) {
        IntersectionPoints r;
        const double d2 = nkgeo::squaredDistance(a->from, b->from);
        // Two points of one circle are at most a diameter apart, so touching arcs have starts no
        // further apart than both diameters.
        if (d2 > 4.0 * (a->radius + b->radius) * (a->radius + b->radius)) {
            return r;
        }
        bool complete = false;
        bool restart = false;
        if (intersects(*a, *b, false, false, tol)) {
            // Distinct centres: the circles' crossings are the candidates. Otherwise the arcs lie
            // on practically the same circle and their ends bound the shared stretch.
            if (nkgeo::squaredDistance(a->center, b->center) >= tol * tol) {
                const auto [x1, x2] = circleIntersections(a->center, a->radius, b->center, b->radius);
                const bool x1On = onSeg(x1, *a, tol) && onSeg(x1, *b, tol);
                const bool x2On = onSeg(x2, *a, tol) && onSeg(x2, *b, tol);
                if (x1On) {
                    r.first = x1;
                    if (x2On && nkgeo::squaredDistance(x1, x2) >= tol * tol) {
                        r.second = x2;
                        complete = true;
                    }
                } else if (x2On) {
                    r.first = x2;
                }
            } else if (onSeg(b->from, *a, tol) || onSeg(a->to, *b, tol) || onSeg(a->from, *b, tol)
                || onSeg(b->to, *a, tol)) {
                const bool afIn = isNearInterior(a->from, *b, tol);
                const bool atIn = isNearInterior(a->to, *b, tol);
                if (afIn || atIn) {
                    const bool bfIn = isNearInterior(b->from, *a, tol);
                    const bool btIn = isNearInterior(b->to, *a, tol);
                    if (!bfIn && !btIn) {
                        // An end of a is inside b but no end of b is inside a, so a lies within b.
                        // After the swap the branch below returns both ends of the contained arc:
                        // for 10 to 20 degrees inside 0 to 90 these are the points at 10 and 20.
                        restart = true;
                    } else {
                        // Partial overlap: the shared stretch runs from the end of one arc to the
                        // end of the other.
                        r.first = afIn ? a->from : a->to;
                        r.second = bfIn ? b->from : b->to;
                        complete = true;
                    }
                } else if (onSeg(b->from, *a, tol) && onSeg(b->to, *a, tol)) {
                    r.first = b->from;
                    r.second = b->to;
                    complete = true;
                } else {
                    r.first = onSeg(b->from, *a, tol) ? b->from : b->to;
                }
            }
        }
        if (restart && round == 0) {
            std::swap(a, b);
            continue;
        }
        // With fewer than two points settled, ends that touch the other arc may still fill the
        // gap. Those closer than tol to the first point are skipped, so the same spot is not
        // reported twice.
        if (!complete) {
            const std::pair<const Point2d*, const Segment*> scan[]
                = { { &a->from, b }, { &a->to, b }, { &b->from, a }, { &b->to, a } };
            for (const auto& [p, other] : scan) {
                if (r.first && nkgeo::squaredDistance(*p, *r.first) < tol * tol) {
                    continue;
                }
                if (onSeg(*p, *other, tol)) {
                    if (!r.first) {
                        r.first = *p;
                    } else {
                        r.second = *p;
                        break;
                    }
                }
            }
        }
        return r;
    }
    return {};
}

} // namespace

bool intersects(const Segment& a0, const Segment& b0, bool ea0, bool eb0, double tol)
{
    const Segment* a = &a0;
    const Segment* b = &b0;
    bool ea = ea0;
    bool eb = eb0;
    // Puts the arc first in a mixed pair, so only one order needs code below. The flags must be
    // swapped along with the segments they belong to.
    if (a->isLine() && !b->isLine()) {
        std::swap(a, b);
        std::swap(ea, eb);
    }
    if (a->isLine() && b->isLine()) {
        const Vector2d da = a->to - a->from;
        const Vector2d db = b->to - b->from;
        const double c = cross(da, db);
        // The limit applies to the bare cross product, which grows with both lengths, and is
        // therefore no fixed angle. Below it the lines are treated as parallel.
        if (std::abs(c) >= 1e-6) {
            return counts(lineLineIntersection(*a, *b, c), *a, ea, *b, eb, tol);
        }
        return endPointsMeet(*a, ea, *b, eb, tol);
    }
    if (!a->isArc()) {
        return false;
    }
    if (b->isLine()) {
        const auto points = lineArcIntersections(*a, *b, tol);
        return (points.first && counts(*points.first, *a, ea, *b, eb, tol))
            || (points.second && counts(*points.second, *a, ea, *b, eb, tol));
    }
    if (!b->isArc()) {
        return false;
    }
    const double ra = a->radius;
    const double rb = b->radius;
    const double w = nkgeo::squaredDistance(a->center, b->center);
    // The circles are further apart than their radii and the tolerance can bridge.
    if (w >= (tol + ra + rb) * (tol + ra + rb)) {
        return false;
    }
    // The circles just touch from outside, within tol. The ends decide here instead of computed
    // crossings, and with both ends excluded such a touch does not count.
    if (w > (ra + rb - tol) * (ra + rb - tol)) {
        if (ea && eb) {
            return false;
        }
        if (ea) {
            return isNearInterior(b->from, *a, tol) || isNearInterior(b->to, *a, tol);
        }
        if (eb) {
            return isNearInterior(a->from, *b, tol) || isNearInterior(a->to, *b, tol);
        }
        return onSeg(b->from, *a, tol) || onSeg(b->to, *a, tol);
    }
    // A point shared by both arcs is rb away from b's centre, so that centre cannot be further
    // than rb from arc a, and likewise the other way round. The tolerance is added only if the
    // ends count.
    if (!isNear(b->center, *a, ea ? rb : rb + tol, tol) || !isNear(a->center, *b, eb ? ra : ra + tol, tol)) {
        return false;
    }
    // One circle lies wholly inside the other.
    if (w < (ra - rb) * (ra - rb)) {
        return false;
    }
    // Centres this close get past the previous test only if the radii also differ by less than
    // tol, so both arcs lie on nearly one circle and their crossings would be meaningless.
    if (w < tol * tol) {
        return endPointsMeet(*a, ea, *b, eb, tol);
    }
    const auto [x1, x2] = circleIntersections(a->center, ra, b->center, rb);
    return counts(x1, *a, ea, *b, eb, tol) || counts(x2, *a, ea, *b, eb, tol);
}

// Solves for the parameter t along the line, 0 at from and 1 at to. For radius 5 about (0, 0) and
// the line from (-10, 3) to (10, 3): g = 400, h = 60, disc = 6400, tc = 200, so t is 120 / 400 =
// 0.3 and 280 / 400 = 0.7, giving (-4, 3) and (4, 3). The line needs a length, since g is a
// divisor.
IntersectionPoints lineArcIntersections(const Segment& arc, const Segment& line, double tol)
{
    const Vector2d d = line.to - line.from;
    const double g = squaredNorm(d);
    const double h = cross(d, line.from - arc.center);
    const double disc = arc.radius * arc.radius * g - h * h;
    IntersectionPoints r;
    // disc / g is the squared radius minus the squared distance of the centre from the line. A
    // line that misses slightly is let through, because its root is cut to 0 below and the
    // tolerance tests in valid then judge the nearest point.
    if (-0.1 * g > disc) {
        return r;
    }
    const double tc = dot(arc.center - line.from, d);
    const double s = std::sqrt(std::max(0.0, disc));
    const double t1 = (tc - s) / g;
    const double t2 = (tc + s) / g;
    const Point2d p1 = line.from + d * t1;
    const Point2d p2 = line.from + d * t2;
    const auto valid = [&](double t, const Point2d& p) {
        // Slightly wider than 0 to 1, so rounding does not lose a hit at a line end.
        return -1e-5 < t && t < 1.00001 && onSeg(p, arc, tol) && onSeg(p, line, tol);
    };
    const bool v1 = valid(t1, p1);
    const bool v2 = valid(t2, p2);
    if (v1 && v2) {
        // A line that grazes the arc gives two almost equal points, reported as one.
        if (nkgeo::squaredDistance(p1, p2) >= tol * tol) {
            r.first = p1;
            r.second = p2;
        } else {
            r.first = p2;
        }
    } else if (v1) {
        r.first = p1;
    } else if (v2) {
        r.first = p2;
    }
    return r;
}

IntersectionPoints intersections(const Segment& a, const Segment& b, double tol)
{
    if (a.isLine() && b.isLine()) {
        return lineLineIntersections(a, b, tol);
    }
    if (a.isLine() != b.isLine()) {
        const Segment& arc = a.isLine() ? b : a;
        const Segment& line = a.isLine() ? a : b;
        if (!arc.isArc()) {
            return {};
        }
        const double d2 = nkgeo::squaredDistance(a.from, b.from);
        // Any point of the arc is within a diameter of its start, so a larger gap than this
        // between the starts rules out contact.
        const double reach = 2.0 * arc.radius + line.length;
        if (d2 > reach * reach) {
            return {};
        }
        return lineArcIntersections(arc, line, tol);
    }
    if (a.isArc() && b.isArc()) {
        return arcArcIntersections(a, b, tol);
    }
    return {};
}

// Compares squares, which saves the roots and treats opposite directions as parallel. Arcs are
// judged by their chords, and a segment with coincident ends at zero length counts as parallel to
// everything.
bool isNearlyParallel(const Segment& a, const Segment& b)
{
    const Vector2d da = a.to - a.from;
    const Vector2d db = b.to - b.from;
    const double d = dot(da, db);
    return d * d >= nearlyParallelFactor * squaredNorm(da) * squaredNorm(db);
}

// Returns the lowest and the highest point of the segment along v, in this order. Besides the
// ends, an arc can be extreme only where a line through its centre along v crosses it. That helper
// line reaches 2 * radius * |v| to each side, so v should be about a unit vector.
std::pair<Point2d, Point2d> extremePoints(const Segment& s, const Vector2d& v)
{
    std::array<Point2d, 4> candidates;
    std::size_t n = 0;
    candidates[n++] = s.from;
    candidates[n++] = s.to;
    if (s.isArc()) {
        const Segment ray(s.center - v * (2.0 * s.radius), s.center + v * (2.0 * s.radius));
        const auto points = lineArcIntersections(s, ray, 1e-4);
        if (points.first) {
            candidates[n++] = *points.first;
        }
        if (points.second) {
            candidates[n++] = *points.second;
        }
    }
    std::size_t lo = 0;
    std::size_t hi = 0;
    double loKey = dot(candidates[0].toVector(), v);
    double hiKey = loKey;
    for (std::size_t i = 1; i < n; ++i) {
        const double key = dot(candidates[i].toVector(), v);
        // On equal keys the first candidate stays lowest while the last becomes highest. A line at
        // right angles to v thus returns both its ends and not one of them twice.
        if (key < loKey) {
            lo = i;
            loKey = key;
        }
        if (key >= hiKey) {
            hi = i;
            hiKey = key;
        }
    }
    return { candidates[lo], candidates[hi] };
}

double squaredDistance(const Point2d& p, const Segment& s, double tol)
{
    if (s.isArc()) {
        // From the centre the whole arc is equally far, and there would be no direction for the
        // ray below.
        if (nkgeo::squaredDistance(p, s.center) < tol * tol) {
            return s.radius * s.radius;
        }
        // Runs from the centre through p and far beyond, so it crosses the circle even when p lies
        // well inside. If it hits the arc, the shortest way is along the radius; if not, an end is
        // nearest.
        const Segment ray(s.center, p + (p - s.center) * (20000.0 * s.radius));
        if (intersects(ray, s, false, false, tol)) {
            const double d = distance(p, s.center) - s.radius;
            return d * d;
        }
        return std::min(nkgeo::squaredDistance(p, s.from), nkgeo::squaredDistance(p, s.to));
    }
    const Vector2d d = s.to - s.from;
    const Vector2d w = p - s.from;
    // The foot of p on the line, scaled by the squared length l, so no division is needed to
    // compare it with the ends. A line without length gives t = 0 and leaves at once, before l
    // could divide. For p = (3, 4) and the line from (0, 0) to (10, 0): t = 30, l = 100, c = -40,
    // and 1600 / 100 = 16.
    const double t = dot(w, d);
    if (t <= 0) {
        return nkgeo::squaredDistance(p, s.from);
    }
    const double l = squaredNorm(d);
    if (t >= l) {
        return nkgeo::squaredDistance(p, s.to);
    }
    const double c = cross(w, d);
    return c * c / l;
}

double distance(const Segment& a, const Segment& b, double tol)
{
    if (a.isLine() && b.isLine()) {
        return std::sqrt(minEndPointDistance(a, b, tol));
    }
    if (a.isLine() != b.isLine()) {
        const Segment& line = a.isLine() ? a : b;
        const Segment& arc = a.isLine() ? b : a;
        const Vector2d d = line.to - line.from;
        const double l = squaredNorm(d);
        // f becomes the point of the line nearest to the arc's centre, held between the line's
        // ends.
        double t = l > 0 ? dot(arc.center - line.from, d) / l : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const Point2d f = line.from + d * t;
        // If the way from f to the centre crosses the arc, the gap is measured along it: radius 2
        // about (0, 0) and a line from (-5, 6) to (5, 6) give f = (0, 6) and 6 - 2 = 4. An f on
        // the centre itself has no such way.
        if (nkgeo::squaredDistance(f, arc.center) >= tol * tol && lineMeetsArc(f, arc.center, arc, tol)) {
            return std::max(0.0, nkgeo::distance(f, arc.center) - arc.radius);
        }
        return std::sqrt(minEndPointDistance(arc, line, tol));
    }
    const Point2d& ca = a.center;
    const Point2d& cb = b.center;
    const double ra = a.radius;
    const double rb = b.radius;
    const double g = nkgeo::squaredDistance(ca, cb);
    // Common centre: where the arcs share a direction, their gap is the difference of the radii.
    // Trying the ends of a and then those of b also covers an arc whose angles lie wholly within
    // the other's.
    if (g < tol * tol) {
        for (const Point2d* e : { &a.from, &a.to }) {
            // The end is ra from the centre, so this line is ra + 2 * rb long and sure to pass b's
            // circle.
            if (lineMeetsArc(*e + (*e - ca) * (2.0 * rb / ra), ca, b, tol)) {
                return std::abs(ra - rb);
            }
        }
        for (const Point2d* e : { &b.from, &b.to }) {
            if (lineMeetsArc(*e + (*e - cb) * (20000.0 * ra), cb, a, tol)) {
                return std::abs(ra - rb);
            }
        }
        return std::sqrt(minEndToEnd(a, b));
    }
    const double dc = std::sqrt(g);
    // Both arcs face each other across the line between the centres, so the gap is what the radii
    // leave of it; overlapping circles would make it negative, hence the 0.
    if (lineMeetsArc(ca, cb, a, tol) && lineMeetsArc(ca, cb, b, tol)) {
        return std::max(0.0, dc - ra - rb);
    }
    // Smallest candidate so far. If none is found, o * o overflows to infinity below and the
    // closest pair of ends wins.
    double o = std::numeric_limits<double>::max();
    {
        const Point2d far1 = cb + (cb - ca) * (20000.0 * rb);
        const Point2d far2 = ca - (cb - ca) * (20000.0 * ra);
        if ((lineMeetsArc(ca, far1, a, tol) && lineMeetsArc(ca, far1, b, tol))
            || (lineMeetsArc(cb, far2, a, tol) && lineMeetsArc(cb, far2, b, tol))) {
            o = std::abs(rb - ra) + dc;
        }
    }
    const std::pair<const Segment*, const Segment*> pairs[] = { { &a, &b }, { &b, &a } };
    // Measures the ends of each arc against the other arc, once in either role.
    for (const auto& [p, q] : pairs) {
        const Point2d& cp = p->center;
        const double rp = p->radius;
        for (const Point2d* e : { &q->from, &q->to }) {
            if (nkgeo::squaredDistance(*e, cp) >= tol * tol) {
                // An end outside the circle looks inwards at the arc, one inside looks outwards.
                // With rp = 5, an end 8 from the centre gives 3 and one 3 from the centre gives 2.
                if (lineMeetsArc(*e, cp, *p, tol)) {
                    o = std::min(o, nkgeo::distance(*e, cp) - rp);
                } else if (lineMeetsArc(cp, *e + (*e - cp) * (20000.0 * rp), *p, tol)) {
                    o = std::min(o, rp - nkgeo::distance(*e, cp));
                }
            } else {
                // An end on the centre is one radius from the whole arc.
                o = std::min(o, rp);
            }
        }
    }
    const double ends = minEndToEnd(a, b);
    // Compared as squares, so the root is taken only when the ends are closer than the other
    // candidates.
    if (ends < o * o) {
        o = std::sqrt(ends);
    }
    return std::max(0.0, o);
}

} // namespace nkgeo::d2
