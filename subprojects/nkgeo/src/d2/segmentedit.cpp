/*
 * Splits, joins, moves, turns and maps single segments. Results are built through the Segment
 * constructors, so radius and length always fit the new points. Joining takes two steps: canJoin
 * checks that b continues a, and merged then builds the result without checking again.
 */
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentnear.h>

#include <cmath>

namespace nkgeo::d2 {

namespace {

Segment rebuilt(const Segment& s, const Point2d& from, const Point2d& to, const Point2d& center)
{
    if (s.isArc()) {
        return Segment(from, to, center, s.type);
    }
    if (s.isLine()) {
        return Segment(from, to);
    }
    return s;
}

} // namespace

std::pair<Segment, Segment> split(const Point2d& p, const Segment& s)
{
    // p is taken as given. If it coincides with an end of an arc, that part gets coincident ends
    // and so becomes a full circle.
    return { rebuilt(s, s.from, p, s.center), rebuilt(s, p, s.to, s.center) };
}

bool canJoin(const Segment& a, const Segment& b, double tol)
{
    if (a.type != b.type || !(squaredDistance(a.to, b.from) < tol * tol)) {
        return false;
    }
    if (a.isLine()) {
        if (coincide(a.from, b.to)) {
            return false;
        }
        // The shared point must lie on the direct line between the outer ends, which rules out
        // bends and a b that doubles back.
        return isNear(a.to, Segment(a.from, b.to), 1e-4, 1e-4);
    }
    if (!a.isArc()) {
        return false;
    }
    if (coincide(a.from, a.to) || coincide(b.from, b.to) || !(std::abs(a.radius - b.radius) < tol)
        || !(squaredDistance(a.center, b.center) < tol * tol)) {
        return false;
    }
    // The two arcs together close the circle, or b comes back to where a ends; both are settled
    // here because the test below would refuse them.
    if (squaredDistance(b.to, a.from) < tol * tol || squaredDistance(b.to, a.to) < tol * tol) {
        return true;
    }
    // If b ends on a, the arcs overlap and a single arc cannot describe them.
    return !isNear(b.to, a, tol, 1e-4);
}

Segment merged(const Segment& a, const Segment& b)
{
    if (a.isLine()) {
        return Segment(a.from, b.to);
    }
    if (coincide(a.from, b.to)) {
        // Using a.from twice makes the ends exactly equal, which the constructor reads as a full
        // circle.
        return Segment(a.from, a.from, a.center, a.type);
    }
    return Segment(a.from, b.to, a.center, a.type);
}

Segment translate(const Vector2d& v, const Segment& s)
{
    return rebuilt(s, s.from + v, s.to + v, s.center + v);
}

Segment rotate(double theta, const Segment& s)
{
    return rebuilt(s, rotated(s.from, theta), rotated(s.to, theta), rotated(s.center, theta));
}

Segment transform(const Segment& s, const CoordinateSystem2d& cs)
{
    // A negative determinant mirrors the plane, and mirroring turns counter-clockwise arcs into
    // clockwise ones.
    if (s.isArc() && determinant(cs.rotationMatrix) < 0) {
        return Segment(apply(cs, s.from), apply(cs, s.to), apply(cs, s.center),
            s.type == Segment::Type::arcCcw ? Segment::Type::arcCw : Segment::Type::arcCcw);
    }
    return rebuilt(s, apply(cs, s.from), apply(cs, s.to), apply(cs, s.center));
}

} // namespace nkgeo::d2
