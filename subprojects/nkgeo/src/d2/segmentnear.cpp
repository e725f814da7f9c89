/*
 * Decides whether points and segments lie within a tolerance of each other, and whether two
 * segments match. Point tests on arcs first check the distance from the circle and then the angle,
 * while most segment pairs are reduced to point tests on ends or sample points. Comparisons use
 * squared distances and are strict, so a distance equal to the tolerance does not count as near.
 */
#include <nkgeo/d2/segmentnear.h>

#include <numbers>

namespace nkgeo::d2 {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

bool nearPoint(const Point2d& p, const Point2d& q, double tol)
{
    return squaredDistance(p, q) < tol * tol;
}

// The annulus test of arcs: false when p is surely too far from the circle.
bool inAnnulus(const Point2d& p, const Segment& s, double tol)
{
    const double q = squaredDistance(p, s.center);
    const double r = s.radius;
    if (q >= (tol + r) * (tol + r)) {
        return false;
    }
    // The inner bound applies only if the tolerance is below the radius. With r = 1 and tol = 3,
    // (r - tol)² would be 4 and wrongly exclude the centre.
    return !(tol < r && q <= (r - tol) * (r - tol));
}

bool inAngularRange(const Point2d& p, const Segment& s)
{
    const double a0 = angle(s.from - s.center);
    double a1 = angle(s.to - s.center);
    double ap = angle(p - s.center);
    // Raising both angles above a0 measures them counterclockwise from the start. For an arc from
    // 0° to 90°, a point at 270° is outside the ccw arc (90 < 270) and inside the cw one.
    if (a0 > a1) {
        a1 += twoPi;
    }
    if (a0 > ap) {
        ap += twoPi;
    }
    return s.type == Segment::Type::arcCcw ? a1 >= ap : a1 <= ap;
}

bool anySampleNear(const Segment& sampled, const Segment& other, double tol, double cat)
{
    for (const auto& p : sampled.discretize()) {
        if (isNear(p, other, tol, cat)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isNear(const Point2d& p, const Segment& s, double tol, double cat)
{
    if (s.isLine()) {
        const Vector2d d = s.to - s.from;
        const Vector2d w = p - s.from;
        // t is the projection of p scaled by the length, so 0 to l spans the line; a line of
        // length zero gives t = 0 and is treated as its start point.
        const double t = dot(w, d);
        const double l = squaredNorm(d);
        if (t <= 0) {
            return nearPoint(p, s.from, tol);
        }
        if (t >= l) {
            return nearPoint(p, s.to, tol);
        }
        const double c = cross(w, d);
        // The distance test multiplied by l, which avoids a division. For (0, 0) to (10, 0), p =
        // (3, 0.5) and tol = 1, it compares 100 with 25: near.
        return tol * tol * l > c * c;
    }
    if (!s.isArc() || !inAnnulus(p, s, tol)) {
        return false;
    }
    // Ends closer than `cat` mean a full circle, for which the angular range would be almost
    // empty.
    if (cat * cat > squaredDistance(s.from, s.to)) {
        return true;
    }
    // The angular test has no tolerance, so points just past an end must be accepted here.
    if (nearPoint(p, s.from, tol) || nearPoint(p, s.to, tol)) {
        return true;
    }
    return inAngularRange(p, s);
}

bool isNear(const Point2d& p, const Segment& s, double tol)
{
    return isNear(p, s, tol, 1e-4);
}

// Points near either end are rejected first, so splitAtIntersections does not cut a segment at its
// own ends.
bool isNearInterior(const Point2d& p, const Segment& s, double tol)
{
    if (nearPoint(p, s.from, tol) || nearPoint(p, s.to, tol)) {
        return false;
    }
    if (s.isLine()) {
        const Vector2d d = s.to - s.from;
        const Vector2d w = p - s.from;
        const double t = dot(w, d);
        const double l = squaredNorm(d);
        if (t <= 0 || t >= l) {
            return false;
        }
        const double c = cross(w, d);
        return tol * tol * l > c * c;
    }
    if (!s.isArc() || !inAnnulus(p, s, tol)) {
        return false;
    }
    if (coincide(s.from, s.to)) {
        return true;
    }
    return inAngularRange(p, s);
}

bool isNear(const Segment& a, const Segment& b, double tol, double cat)
{
    if (a.isLine() && b.isLine()) {
        return isNear(b.from, a, tol, cat) || isNear(b.to, a, tol, cat) || isNear(a.from, b, tol, cat)
            || isNear(a.to, b, tol, cat);
    }
    if (a.isLine() && b.isArc()) {
        return anySampleNear(b, a, tol, cat);
    }
    if (a.isArc() && b.isLine()) {
        return anySampleNear(a, b, tol, cat);
    }
    if (a.isArc() && b.isArc()) {
        // Circles farther apart than this cannot come near each other, which saves the sampling.
        const double reach = b.radius + tol + a.radius;
        if (squaredDistance(a.center, b.center) >= reach * reach) {
            return false;
        }
        return anySampleNear(a, b, tol, cat);
    }
    return false;
}

// Direction counts: a segment and its reverse do not match.
bool isAlmostEqual(const Segment& a, const Segment& b, double tol)
{
    if (a.type != b.type || !nearPoint(a.from, b.from, tol) || !nearPoint(a.to, b.to, tol)) {
        return false;
    }
    return !a.isArc() || nearPoint(a.center, b.center, tol);
}

bool isTranslatedCopy(const Vector2d& v, const Segment& a, const Segment& b, double tol)
{
    const double t2 = tol * tol;
    // Tests whether a moved by v lands on b. The negated comparisons also reject NaN.
    if (a.type != b.type || !(squaredNorm(a.from - b.from + v) < t2) || !(squaredNorm(a.to - b.to + v) < t2)) {
        return false;
    }
    if (!a.isArc()) {
        return true;
    }
    // The centre's tolerance grows with the radius: 0.005 for radius 50 and tol 1e-4.
    const double ct = tol * a.radius;
    return squaredNorm(a.center - b.center + v) < ct * ct;
}

} // namespace nkgeo::d2
