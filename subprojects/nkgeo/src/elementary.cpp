/*
 * Small geometric queries on points, segments, triangles and frames, written out in plain dot and
 * cross products. The functions keep no state and report degenerate input through their return
 * value where they test for it. Tolerances are absolute numbers, so they depend on the scale of
 * the coordinates.
 */
#include <nkgeo/elementary.h>

#include <cmath>

namespace nkgeo {
namespace {

double dot3(const Vector3d& a, const Vector3d& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

Vector3d cross3(const Vector3d& a, const Vector3d& b)
{
    return Vector3d { a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x() };
}

} // namespace

Point3d closestPoint(const Point3d& p, const LineSegment3d& segment)
{
    const Vector3d e = segment.to - segment.from;
    const Vector3d a = segment.from.toVector(), b = segment.to.toVector(), q = p.toVector();
    // Comparing projections onto e settles the two ends before any division; what remains lies
    // between them. The ends must differ, because the last step divides by the squared length of
    // e.
    if (dot3(a, e) > dot3(q, e)) {
        return segment.from;
    }
    if (dot3(q, e) > dot3(b, e)) {
        return segment.to;
    }
    return segment.from + e * (dot3(p - segment.from, e) / dot3(e, e));
}

Point3d closestPoint(const Point3d& p, const Triangle3d& triangle)
{
    const Point3d corners[3] = { triangle.p0, triangle.p1, triangle.p2 };
    const Vector3d n = cross3(triangle.p1 - triangle.p0, triangle.p2 - triangle.p0);
    // n is not of unit length, hence the division by n·n. With n = (0,0,2), p at z = 3 and the
    // plane at z = 0 the factor is -6 / 4 = -1.5, which moves p by -3 in z onto the plane.
    const Point3d q = p + n * ((dot3(n, triangle.p0.toVector()) - dot3(n, p.toVector())) / dot3(n, n));
    for (int i = 0; i < 3; ++i) {
        const Point3d& a = corners[i];
        const Point3d& b = corners[(i + 1) % 3];
        const Point3d& other = corners[(i + 2) % 3];
        // Sides of the edge line within the plane: signs of the normal components.
        const double sq = dot3(cross3(b - a, q - a), n);
        const double so = dot3(cross3(b - a, other - a), n);
        if ((sq < 0.0 && so > 0.0) || (sq > 0.0 && so < 0.0)) {
            return closestPoint(q, LineSegment3d { a, b });
        }
    }
    return q;
}

Point3d closestPointOnLine(const LineSegment3d& l1, const LineSegment3d& l2)
{
    const Vector3d d1 = l1.to - l1.from, d2 = l2.to - l2.from;
    const Vector3d n = cross3(d1, d2);
    // This also guards the division below, since d2·m equals -n·n.
    if (dot3(n, n) < 1e-5) {
        return l1.from;
    }
    // m is the normal of the plane through l1 that contains n, and the result is where the line of
    // l2 meets it, possibly beyond the ends of l2. For l1 from (0,0,0) to (1,0,0) and l2 from
    // (2,-1,5) to (2,1,5) the factor is -2 / -4 = 0.5, giving (2,0,5).
    const Vector3d m = cross3(d1, n);
    return l2.from + d2 * (dot3(l1.from - l2.from, m) / dot3(d2, m));
}

bool segmentsIntersect(const Point2d& a0, const Point2d& a1, const Point2d& b0, const Point2d& b1)
{
    Point2d p0 = a0, p1 = a1, q0 = b0, q1 = b1;
    // t is later found from y, so the first segment must not be level. The swap is harmless as the
    // question is symmetric; two level segments report false even when they overlap.
    if (std::abs(p1.y() - p0.y()) < 1e-6) {
        if (std::abs(q1.y() - q0.y()) < 1e-6) {
            return false;
        }
        std::swap(p0, q0);
        std::swap(p1, q1);
    }
    const Vector2d d1 = p1 - p0, d2 = q1 - q0;
    const double c = d1.x() * d2.y() - d1.y() * d2.x();
    if (std::abs(c) < 1e-6) {
        return false;
    }
    // s = sc / c and t = tc / (d1.y c): compared after multiplying by c^2 and d1.y^2 c^2.
    const double sc = d1.x() * (p0.y() - q0.y()) + d1.y() * (q0.x() - p0.x());
    const double c2 = c * c;
    const double s = sc * c;
    if (s < -1e-6 * c2 || s > 1.000001 * c2) {
        return false;
    }
    // For (0,0) to (0,4) against (-1,1) to (3,1), c = -16 and sc = -4, so s is 64 of 256. Then tc
    // = -16 and t is 1024 of 4096: both parameters are 0.25.
    const double tc = (q0.y() - p0.y()) * c + sc * d2.y();
    const double t = tc * d1.y() * c;
    const double w = d1.y() * d1.y() * c2;
    return t >= -1e-6 * w && t <= 1.000001 * w;
}

CoordinateSystem2d coordinateSystem(const Point2d& origin, const Vector2d& xAxis, const Vector2d& yAxis)
{
    return CoordinateSystem2d(origin, xAxis, yAxis);
}

// Transposing inverts the matrix only while its columns are perpendicular unit vectors; a scaled
// frame would give a wrong result. A quarter turn about z with origin (1,2,0) yields the origin
// (-2,1,0).
CoordinateSystem3d inverted(const CoordinateSystem3d& frame)
{
    CoordinateSystem3d result;
    const auto& m = frame.rotationMatrix;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            result.rotationMatrix(r, c) = m(c, r);
        }
    }
    const Vector3d o = frame.origin;
    const Vector3d x { m(0, 0), m(1, 0), m(2, 0) }, y { m(0, 1), m(1, 1), m(2, 1) }, z { m(0, 2), m(1, 2), m(2, 2) };
    result.origin = Vector3d { -dot3(o, x), -dot3(o, y), -dot3(o, z) };
    return result;
}

} // namespace nkgeo
