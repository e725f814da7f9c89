/*
 * Joins two points with given directions by a short path of arcs and a straight line.
 * connectingPath places a turning circle of radius r on either side of each end and tries the four
 * pairings of left and right turns, keeping the shortest candidate. The line of a candidate comes
 * from commonTangents; where circles on opposite sides lie too close for an inner tangent, sCurve
 * joins two arcs directly instead.
 */
#include <nkgeo/d2/connectingpath.h>

#include <cmath>
#include <optional>

namespace nkgeo::d2 {

namespace {

Vector2d leftNormal(const Vector2d& d)
{
    return { -d.y(), d.x() };
}

Vector2d rightNormal(const Vector2d& d)
{
    return { d.y(), -d.x() };
}

bool within(const Point2d& a, const Point2d& b, double t)
{
    return nkgeo::squaredDistance(a, b) < t * t;
}

Path tangentCandidate(const Point2d& s, const Point2d& c1, Segment::Type first, const Point2d& p1, const Point2d& p2,
    const Point2d& c2, Segment::Type second, const Point2d& t, double tol)
{
    Path path;
    // An arc or line shorter than the tolerance is dropped, and the line then starts at s or ends
    // at t itself, so that the path still meets both ends.
    if (!within(s, p1, tol)) {
        path.push_back(Segment(s, p1, c1, first));
    }
    const Point2d l1 = within(s, p1, tol) ? s : p1;
    const Point2d l2 = within(t, p2, tol) ? t : p2;
    if (!within(l1, l2, tol)) {
        path.push_back(Segment(l1, l2));
    }
    if (!within(t, p2, tol)) {
        path.push_back(Segment(p2, t, c2, second));
    }
    return path;
}

std::optional<Path> sCurve(const Point2d& s, const Vector2d& ns, Segment::Type first, const Point2d& t,
    const Vector2d& nt, Segment::Type second, double tol)
{
    // Looks for the radius z at which the two circles touch, |c1 - c2| = 2z, which is a quadratic
    // in z. For s = (0, 0), t = (4, 4), both directions along x and a left turn first, a is 0, b
    // is -16 and c is 32, so z = 2 and the arcs meet at (2, 2).
    const Vector2d dn = ns - nt;
    const Vector2d f = s - t;
    const double a = squaredNorm(dn) - 4;
    const double b = 2 * dot(f, dn);
    const double c = squaredNorm(f);
    double z;
    // With opposite unit normals the quadratic term vanishes and the equation is linear; dividing
    // by 2a would fail.
    if (a * a < 1e-10) {
        if (dot(f, dn) == 0) {
            return std::nullopt;
        }
        z = -c / b;
    } else {
        const double disc = b * b - 4 * a * c;
        // Written as a negation so that NaN is refused too.
        if (!(disc >= 0)) {
            return std::nullopt;
        }
        const double r1 = (-b + std::sqrt(disc)) / (2 * a);
        const double r2 = (-b - std::sqrt(disc)) / (2 * a);
        z = std::max(r1, r2);
    }
    if (!(z > tol)) {
        return std::nullopt;
    }
    const Point2d c1 = s + ns * z;
    const Point2d c2 = t + nt * z;
    const Point2d o = midPoint(c1, c2);
    const bool firstOmitted = within(s, o, tol);
    const bool secondOmitted = within(t, o, tol);
    Path path;
    if (!firstOmitted) {
        path.push_back(Segment(s, secondOmitted ? t : o, c1, first));
    }
    if (!secondOmitted) {
        path.push_back(Segment(firstOmitted ? s : o, t, c2, second));
    }
    return path;
}

} // namespace

// Left and right are as seen from c1 towards c2, and the centres must differ. Entries 0, 1 are the
// left outer tangent and 2, 3 the right one; 4, 5 run from the left of the first circle to the
// right of the second, 6, 7 the other way. Entries 4 to 7 keep their initial values when the
// circles touch or overlap.
CommonTangents commonTangents(const Point2d& c1, double r1, const Point2d& c2, double r2, double t)
{
    CommonTangents r {};
    const double l = nkgeo::distance(c1, c2);
    const Vector2d u = (c2 - c1) / l;
    const auto isLeft = [&](const Point2d& p) { return cross(u, p - c1) >= 0; };
    const auto split = [&](const std::pair<Point2d, Point2d>& points, Point2d& left, Point2d& right) {
        if (isLeft(points.first)) {
            left = points.first;
            right = points.second;
        } else {
            left = points.second;
            right = points.first;
        }
    };
    if (std::abs(r1 - r2) < t) {
        const Vector2d n = leftNormal(u);
        r[0] = c1 + n * r1;
        r[1] = c2 + n * r2;
        r[2] = c1 - n * r1;
        r[3] = c2 - n * r2;
    } else {
        // The outer tangents meet at h on the line of centres: radii 1 and 2 at distance 4 put it
        // 4 behind c1. The touching points lie on a circle about h whose radius is the tangent
        // length, here the root of 16 - 1.
        const double k = l / (r2 / r1 - 1);
        const Point2d h = c1 - u * k;
        split(circleIntersections(c1, r1, h, std::sqrt(k * k - r1 * r1)), r[0], r[2]);
        split(circleIntersections(c2, r2, h, std::sqrt((k + l) * (k + l) - r2 * r2)), r[1], r[3]);
    }
    if (r1 + r2 < l) {
        const double k = l / (r2 / r1 + 1);
        const Point2d i = c1 + u * k;
        split(circleIntersections(c1, r1, i, std::sqrt(k * k - r1 * r1)), r[4], r[6]);
        split(circleIntersections(c2, r2, i, std::sqrt((l - k) * (l - k) - r2 * r2)), r[7], r[5]);
    }
    return r;
}

Path connectingPath(const Point2d& s, const Vector2d& dS, const Point2d& t, const Vector2d& dT, double r, double tol)
{
    const double d2 = nkgeo::squaredDistance(s, t);
    // Ends closer than 0.4 are joined straight, whatever their directions.
    if (d2 < 0.4 * 0.4) {
        return d2 < tol * tol ? Path() : Path { Segment(s, t) };
    }
    constexpr auto ccw = Segment::Type::arcCcw;
    constexpr auto cw = Segment::Type::arcCw;
    std::optional<Path> best;
    const auto offer = [&](Path candidate) {
        if (candidate.empty()) {
            return;
        }
        if (!best || length(candidate) < length(*best)) {
            best = std::move(candidate);
        }
    };
    // Same side: left-line-left, then right-line-right.
    for (const bool left : { true, false }) {
        const Vector2d ns = left ? leftNormal(dS) : rightNormal(dS);
        const Vector2d nt = left ? leftNormal(dT) : rightNormal(dT);
        const Segment::Type type = left ? ccw : cw;
        const Point2d c1 = s + ns * r;
        const Point2d c2 = t + nt * r;
        // Coinciding circles need one arc and no line, and have no direction between centres to
        // build tangents from.
        if (within(c1, c2, tol)) {
            offer(Path { Segment(s, t, c1, type) });
            continue;
        }
        const auto tangents = commonTangents(c1, r, c2, r, tol);
        // A left turn keeps its circle on the left of the line, so the line touches the circles on
        // their right.
        const Point2d& p1 = left ? tangents[2] : tangents[0];
        const Point2d& p2 = left ? tangents[3] : tangents[1];
        offer(tangentCandidate(s, c1, type, p1, p2, c2, type, t, tol));
    }
    // Opposite sides: left-line-right, then right-line-left.
    for (const bool startLeft : { true, false }) {
        const Vector2d ns = startLeft ? leftNormal(dS) : rightNormal(dS);
        const Vector2d nt = startLeft ? rightNormal(dT) : leftNormal(dT);
        const Segment::Type first = startLeft ? ccw : cw;
        const Segment::Type second = startLeft ? cw : ccw;
        const Point2d c1 = s + ns * r;
        const Point2d c2 = t + nt * r;
        // The arcs of this curve have the radius that sCurve solves for, not r.
        if (nkgeo::squaredDistance(c1, c2) <= 4 * (r + tol) * (r + tol)) {
            if (auto curve = sCurve(s, ns, first, t, nt, second, tol)) {
                offer(std::move(*curve));
            }
            continue;
        }
        const auto tangents = commonTangents(c1, r, c2, r, tol);
        const Point2d& p1 = startLeft ? tangents[6] : tangents[4];
        const Point2d& p2 = startLeft ? tangents[7] : tangents[5];
        offer(tangentCandidate(s, c1, first, p1, p2, c2, second, t, tol));
    }
    if (!best) {
        return Path { Segment(s, t) };
    }
    return *best;
}

} // namespace nkgeo::d2
