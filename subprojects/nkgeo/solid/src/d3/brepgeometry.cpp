/*
 * Measures whole solids, faces and edges, and recognises planes and cylinders. Values of the whole
 * body come from results in the shared data that are computed on first demand and then kept, while
 * face and edge queries go to the kit's indexed body each time. Face positions are given as
 * normalised (u, v) and mapped to the face's own parameter range before the kit sees them. Surface
 * recognition samples a face on a grid, fits both shapes and keeps the better one; its result is
 * what isSameShape compares.
 */
#include <nkgeo/d3/bodycomparison.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/edgecurve.h>
#include <nkgeo/d3/facequeries.h>
#include <nkgeo/kit/faceoverlap.h>

#include <cmath>
#include <future>
#include <limits>

namespace nkgeo::d3 {
namespace {

const kit::IndexedBody& indexed(const Brep& brep)
{
    return brep.topology().indexed();
}

// The parameter of normalised (u, v) in the range `d`.
Point2d parameterIn(const Box2d& d, double u, double v)
{
    // With x running from 2 to 6, u = 0.25 gives 3. Values outside 0 to 1 are not clamped and land
    // outside the range.
    return Point2d(d.lower.x() + (d.upper.x() - d.lower.x()) * u, d.lower.y() + (d.upper.y() - d.lower.y()) * v);
}

// The surface parameter of normalised (u, v).
Point2d surfaceParameter(const Brep& brep, FaceDescriptor f, double u, double v)
{
    return parameterIn(kit::faceParameterBox(indexed(brep), f.value()), u, v);
}

double dot3(const Vector3d& a, const Vector3d& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

Vector3d cross3(const Vector3d& a, const Vector3d& b)
{
    return Vector3d { a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x() };
}

Vector3d unit(const Vector3d& v)
{
    // A zero vector would make the factor infinite and the result NaN, so callers have to rule it
    // out first.
    return v * (1.0 / std::sqrt(dot3(v, v)));
}

double squaredDistance(const Point3d& a, const Point3d& b)
{
    const Vector3d d = a - b;
    return dot3(d, d);
}

// Returned by the closest-point queries when the kit finds no point.
const Point3d undefinedPoint(undefinedValue, undefinedValue, undefinedValue);

// A result of the shared data, waited for.
template <class T> const T& sharedResult(const std::shared_future<T>& result)
{
    // Calling get() on a future without state is undefined in the standard, so the case is turned
    // into a definite exception.
    if (!result.valid()) {
        throw std::future_error(std::future_errc::no_state);
    }
    return result.get();
}

// The circle through three points, with the plane frame in which distances
// from its axis are measured.
struct Circle {
    Point3d center;
    Point3d axisPoint;
    double squaredRadius = 0.0;
    Point3d origin;
    Vector3d e1, e2;
    double cx = 0.0, cy = 0.0;

    double squaredAxisDistance(const Point3d& x) const
    {
        // Both frame vectors are perpendicular to the axis, so the part of x along the axis drops
        // out: this is the distance to the axis line, not to the centre.
        const double a = dot3(e1, x - origin) - cx, b = dot3(e2, x - origin) - cy;
        return a * a + b * b;
    }
};

// The points must be distinct and not collinear, otherwise w is zero and det vanishes. For
// (0,0,0), (2,0,0), (0,2,0) the frame is the x and y axes, det is 8, the centre (1,1,0) and the
// squared radius 2.
Circle circleThrough(const Point3d& p1, const Point3d& p2, const Point3d& p3)
{
    Circle c;
    const Vector3d d2 = p2 - p1, d3 = p3 - p1;
    c.e1 = unit(d2);
    const Vector3d w = d3 - d2 * (dot3(d3, d2) / dot3(d2, d2));
    const Vector3d n = unit(cross3(c.e1, unit(w)));
    c.e2 = unit(cross3(n, c.e1));
    c.origin = p1;
    const double bx = dot3(c.e1, d2), by = dot3(c.e2, d2);
    const double qx = dot3(c.e1, d3), qy = dot3(c.e2, d3);
    // Perpendicular bisectors of (0,0)-(bx,by) and (0,0)-(qx,qy):
    // 2 bx cx + 2 by cy = bx^2 + by^2 and 2 qx cx + 2 qy cy = qx^2 + qy^2.
    const double det = 2.0 * (bx * qy - by * qx);
    const double rb = bx * bx + by * by, rq = qx * qx + qy * qy;
    c.cx = (rb * qy - by * rq) / det;
    c.cy = (bx * rq - rb * qx) / det;
    c.center = p1 + c.e1 * c.cx + c.e2 * c.cy;
    c.axisPoint = c.center + n;
    c.squaredRadius = c.cx * c.cx + c.cy * c.cy;
    return c;
}

} // namespace

// The first call may mesh the whole body.
const PolyBrep& polyBrep(const Brep& brep)
{
    return brep.sharedData()->mesh();
}

double area(const Brep& brep)
{
    return sharedResult(brep.sharedData()->areaVolumeCentroid).area;
}

double volume(const Brep& brep)
{
    return sharedResult(brep.sharedData()->areaVolumeCentroid).volume;
}

// The reference points into the stored result and is valid only as long as that result is kept.
const Point3d& centroid(const Brep& brep)
{
    return sharedResult(brep.sharedData()->areaVolumeCentroid).centroid;
}

Box3d boundingBox(const Brep& brep)
{
    return sharedResult(brep.sharedData()->boundingBox);
}

Box3d tightBoundingBox(const Brep& brep)
{
    return sharedResult(brep.sharedData()->tightBoundingBox);
}

bool hasFiniteExtent(const Brep& brep)
{
    // A body without faces is answered before its box is asked for. Below, an inverted box counts
    // as having no extent, and NaN fails the finiteness test.
    if (brep.faceCount() == 0) {
        return false;
    }
    const Box3d box = boundingBox(brep);
    for (std::size_t c = 0; c < 3; ++c) {
        if (!std::isfinite(box.lower[c]) || !std::isfinite(box.upper[c]) || box.lower[c] > box.upper[c]) {
            return false;
        }
    }
    return true;
}

double polyFaceArea(const Brep& brep, FaceDescriptor f)
{
    const PolyBrep& mesh = polyBrep(brep);
    double sum = 0.0;
    // A stored mesh may list fewer faces than the body has; a face beyond the list has area 0.
    if (f.value() < mesh.faceDescriptorToPolyTriangleDescriptors.size()) {
        for (const auto t : mesh.faceDescriptorToPolyTriangleDescriptors[f.value()]) {
            sum += mesh.triangleArea(t);
        }
    }
    return sum;
}

double polyVolume(const Brep& brep)
{
    return polyBrep(brep).volume();
}

double tolerance(const Brep& brep)
{
    return brep.topology().iwBrep().tolerance();
}

bool isPlanar(const Brep& brep, FaceDescriptor f)
{
    return brep.topology().facePlanar[f.value()];
}

namespace {

// The point of the face's surface at normalised (u, v) of its stored parameter range.
Point3d surfacePoint(const Brep& brep, FaceDescriptor f, double u, double v)
{
    const Point2d p = surfaceParameter(brep, f, u, v);
    return kit::facePoint(indexed(brep), f.value(), p.x(), p.y());
}

} // namespace

// The point lies on the face's surface but not necessarily within its loops: the middle of a plate
// can fall into a hole.
Point3d facePoint(const Brep& brep, FaceDescriptor f, double u, double v)
{
    return surfacePoint(brep, f, u, v);
}

Vector3d faceNormal(const Brep& brep, FaceDescriptor f, double u, double v)
{
    const Point2d p = surfaceParameter(brep, f, u, v);
    return kit::faceNormal(indexed(brep), f.value(), p.x(), p.y());
}

double faceArea(const Brep& brep, FaceDescriptor f)
{
    return kit::faceArea(indexed(brep), f.value(), 1e-4);
}

std::pair<Vector3d, Vector3d> faceDerivatives(const Brep& brep, FaceDescriptor f, double u, double v)
{
    const Point2d p = surfaceParameter(brep, f, u, v);
    // The derivatives are passed on as the kit gives them, not scaled by the size of the parameter
    // range.
    return kit::faceDerivatives(indexed(brep), f.value(), p.x(), p.y());
}

Point3d closestFacePoint(const Brep& brep, FaceDescriptor f, const Point3d& p)
{
    const auto at = kit::closestFaceParameter(indexed(brep), f.value(), p);
    return at ? kit::facePoint(indexed(brep), f.value(), at->x(), at->y()) : undefinedPoint;
}

Vector3d faceNormalAtClosestPoint(const Brep& brep, FaceDescriptor f, const Point3d& p)
{
    // A plane has one normal: no point of it need be searched for.
    if (kit::isPlaneSurface(indexed(brep), f.value())) {
        return kit::faceNormal(indexed(brep), f.value(), 0.0, 0.0);
    }
    // Unlike closestFacePoint, a failed search gives a default vector here, not the undefined
    // values.
    const auto at = kit::closestFaceParameter(indexed(brep), f.value(), p);
    return at ? kit::faceNormal(indexed(brep), f.value(), at->x(), at->y()) : Vector3d {};
}

SurfaceShape surfaceShape(const Brep& brep, FaceDescriptor f, double d)
{
    // The parameter range walks every edge of the face: taken once, not for
    // each of the hundred samples (a plate of thousands of holes has a face
    // of tens of thousands of edges).
    const Box2d box = kit::faceParameterBox(indexed(brep), f.value());
    const auto P = [&](double u, double v) {
        const Point2d p = parameterIn(box, u, v);
        return kit::facePoint(indexed(brep), f.value(), p.x(), p.y());
    };
    const double d2 = d * d;
    // Two rows and two columns of three samples each, kept away from the border of the range.
    // Their straightness decides which shapes are tried.
    const Point3d r1[3] = { P(0.25, 0.33), P(0.5, 0.33), P(0.75, 0.33) };
    const Point3d r2[3] = { P(0.25, 0.67), P(0.5, 0.67), P(0.75, 0.67) };
    // Neighbouring samples closer than 1e-4 (1e-8 squared) mean the surface collapses in this
    // direction, and no shape is reported.
    if (squaredDistance(r1[0], r1[1]) < 1e-8) {
        return std::nullopt;
    }
    const Point3d c1[3] = { P(0.33, 0.25), P(0.33, 0.5), P(0.33, 0.75) };
    const Point3d c2[3] = { P(0.67, 0.25), P(0.67, 0.5), P(0.67, 0.75) };
    if (squaredDistance(c1[0], c1[1]) < 1e-8) {
        return std::nullopt;
    }
    const auto collinear = [](const Point3d(&p)[3], double within) { return areCollinear(p[0], p[1], p[2], within); };
    constexpr double none = std::numeric_limits<double>::max();

    SurfaceShape plane;
    double v = none;
    const Point3d& A = r1[0];
    const Point3d& B = r1[1];
    const Point3d& C = c1[0];
    // A plane needs all four sample lines straight. A, B and C must in addition span a triangle,
    // or the cross product below would have no direction.
    if (collinear(r1, d) && collinear(r2, d) && collinear(c1, d) && collinear(c2, d) && !areCollinear(A, B, C, 1e-4)) {
        const Vector3d n = unit(cross3(B - A, C - A));
        double error = 0.0;
        for (int i = 1; i <= 9; ++i) {
            for (int j = 1; j <= 9; ++j) {
                // The height is squared at once, so the sign of n does not matter here.
                const double h = dot3(n, P(i * 0.1, j * 0.1) - A);
                error = std::max(error, h * h);
            }
        }
        if (error <= d2) {
            v = error;
            // Unlike n, this normal is stored and its sign counts. On an evenly parametrised plane
            // it points along the u direction crossed with the v direction. The offset satisfies
            // normal · x + offset = 0: the plane z = 3 with normal (0,0,1) has offset -3.
            const Vector3d normal = unit(cross3(r2[2] - A, c2[2] - A));
            plane = PlaneShape { normal, -dot3(normal, A.toVector()) };
        }
    }

    SurfaceShape cylinder;
    double F = none;
    const bool r1Line = collinear(r1, 1e-4), r2Line = collinear(r2, 1e-4);
    const bool c1Line = collinear(c1, 1e-4), c2Line = collinear(c2, 1e-4);
    const Point3d(*k1)[3] = nullptr;
    const Point3d(*k2)[3] = nullptr;
    // A cylinder is straight in exactly one parameter direction. k1 and k2 pick the two lines
    // across it, which are arcs; any other mix leaves them null and the cylinder untried. As
    // neither arc is collinear, circleThrough gets valid points.
    if (r1Line && r2Line && !c1Line && !c2Line) {
        k1 = &c1;
        k2 = &c2;
    } else if (!r1Line && !r2Line && c1Line && c2Line) {
        k1 = &r1;
        k2 = &r2;
    }
    if (k1) {
        const Circle K1 = circleThrough((*k1)[0], (*k1)[1], (*k1)[2]);
        const Circle K2 = circleThrough((*k2)[0], (*k2)[1], (*k2)[2]);
        // Both arcs must have the same radius and lie about the same axis; K2's centre and axis
        // point are both tested against K1's axis.
        if (std::abs(K1.squaredRadius - K2.squaredRadius) <= d2
            && areCollinear(K1.center, K1.axisPoint, K2.center, 1e-4)
            && areCollinear(K1.center, K1.axisPoint, K2.axisPoint, 1e-4)) {
            double error = 0.0;
            for (int i = 1; i <= 9; ++i) {
                for (int j = 1; j <= 9; ++j) {
                    // This is a difference of squared distances, about 2 · radius · deviation, so
                    // large radii are held to smaller deviations: at radius 10, a point 0.001 off
                    // already gives about 0.02.
                    error = std::max(error, std::abs(K1.squaredAxisDistance(P(i * 0.1, j * 0.1)) - K1.squaredRadius));
                }
            }
            if (error <= d2) {
                F = error;
                cylinder = CylinderShape { K1.center, K1.axisPoint, K1.squaredRadius };
            }
        }
    }
    // A shape that did not fit keeps the error none and stays empty. If both failed, the empty
    // plane is returned; on a tie the plane wins.
    return v <= F ? plane : cylinder;
}

IntersectionPoints intersectFaces(const Brep& brep, FaceDescriptor i, FaceDescriptor j)
{
    const auto found = kit::intersectFaces(indexed(brep), i.value(), indexed(brep), j.value(), 1e-6);
    // At most one pair of points is reported, even where the faces meet along a curve.
    return found ? IntersectionPoints { found->first, found->second, 1 } : IntersectionPoints {};
}

bool overlapsAfterOffset(const Brep& brep, FaceDescriptor i, FaceDescriptor j)
{
    const double dist = distanceBetweenParallelFaces(nullptr, brep, i, nullptr, brep, j);
    const Vector3d n = faceNormal(brep, i, 0.5, 0.5);
    const double length = std::sqrt(n.x() * n.x() + n.y() * n.y() + n.z() * n.z());
    // Dividing by the length makes the shift exactly dist long, whatever the normal's length:
    // normal (0,0,2) and dist 3 give (0,0,3). A zero normal gives no shift instead of a division
    // by zero.
    const Vector3d offset = length > 0.0 ? (dist / length) * n : Vector3d {};
    // A count of 0 is still an answer and returns false; the intersection test runs only when the
    // kit gives no count at all.
    if (const auto edges = kit::commonEdgeCountAfterOffset(indexed(brep), i.value(), j.value(), offset)) {
        return *edges == 4;
    }
    return intersectFaces(brep, i, j).found != 0;
}

Point3d closestEdgePoint(const Brep& brep, EdgeDescriptor e, const Point3d& p)
{
    return kit::closestEdgePoint(indexed(brep), e, p, 1e-6).value_or(undefinedPoint);
}

IntersectionPoints intersectEdges(const Brep& brep, EdgeDescriptor a, EdgeDescriptor b)
{
    const auto found = kit::intersectEdges(indexed(brep), a, indexed(brep), b, 1e-4);
    return found ? IntersectionPoints { found->first, found->second, 1 } : IntersectionPoints {};
}

Vector3d faceNormal(const Brep& brep, FaceUseDescriptor fu, double u, double v)
{
    const Vector3d n = faceNormal(brep, Brep::faceOf(fu), u, v);
    // The kit knows one normal per face; the back side sees it reversed.
    return Brep::isFrontSide(fu) ? n : n * -1.0;
}

// The face queries here take normalised parameters, so to callers each face ranges over the unit
// square.
Box2d faceParameterBox(const Brep&, FaceDescriptor)
{
    return Box2d { Point2d(0, 0), Point2d(1, 1) };
}

// Curved faces answer false for both sides, and a point exactly on the plane is in front of both.
// For the plane z = 2 with normal (0,0,1), a point at z = 5 is in front of the front side only.
bool isPointInFront(const Brep& brep, FaceUseDescriptor fu, const Point3d& p)
{
    const FaceDescriptor f = Brep::faceOf(fu);
    if (!isPlanar(brep, f)) {
        return false;
    }
    const Vector3d n = faceNormal(brep, f, 0.5, 0.5);
    const Point3d q = facePoint(brep, f, 0.5, 0.5);
    const double np = dot3(n, p.toVector()), nq = dot3(n, q.toVector());
    return Brep::isFrontSide(fu) ? np >= nq : nq >= np;
}

Point3d edgePoint(const Brep& brep, EdgeDescriptor e, double t)
{
    return edgeCurvePoint(indexed(brep), e, t);
}

Vector3d edgeTangent(const Brep& brep, EdgeDescriptor e, double t)
{
    return edgeCurveDerivative(indexed(brep), e, t);
}

double edgeLength(const Brep& brep, EdgeDescriptor e)
{
    return edgeCurveLength(indexed(brep), e);
}

bool isLinear(const Brep& brep, EdgeDescriptor e)
{
    return kit::isLinearEdge(indexed(brep), e, 1e-4);
}

bool isCircular(const Brep& brep, EdgeDescriptor e)
{
    return d3::classifyEdgeCurve(indexed(brep), e).isCircle;
}

// The radius is returned without looking at isCircle, and the curve is classified anew on each
// call.
double circleRadius(const Brep& brep, EdgeDescriptor e)
{
    return d3::classifyEdgeCurve(indexed(brep), e).radius;
}

// What is returned is the centre of the circle.
Point3d circleVector(const Brep& brep, EdgeDescriptor e)
{
    return d3::classifyEdgeCurve(indexed(brep), e).center;
}

std::vector<Point3d> tessellateEdge(const Brep& brep, EdgeDescriptor e, double t0, double t1, double tolerance)
{
    return kit::discretizeEdge(indexed(brep), e, t0, t1, tolerance, std::numeric_limits<double>::max());
}

bool isEqual(const Brep& a, const Brep& b)
{
    return bodiesEqual(indexed(a), indexed(b));
}

bool isEqual(const Brep& a, const Brep& b, double distance)
{
    return bodiesEqual(indexed(a), indexed(b), distance);
}

// a and b must differ, or this divides zero by zero. (3,4,0) on the line from the origin to
// (10,0,0) gives factor 30 / 100 and the point (3,0,0).
Point3d projectPointOntoLine(const Point3d& p, const Point3d& a, const Point3d& b)
{
    const Vector3d ab = b - a;
    return a + ab * (dot3(p - a, ab) / dot3(ab, ab));
}

bool areCollinear(const Point3d& p1, const Point3d& p2, const Point3d& p3, double d)
{
    const double d2 = d * d;
    const auto close = [d2](const Point3d& x, const Point3d& y) {
        const Vector3d v = x - y;
        return dot3(v, v) < d2;
    };
    // Coinciding points count as collinear. Leaving here also keeps the projections below from
    // getting a line of no length.
    if (close(p1, p2) || close(p1, p3) || close(p2, p3)) {
        return true;
    }
    if (!close(p1, projectPointOntoLine(p1, p2, p3))) {
        return false;
    }
    // Each point is held against the line through the other two, so the order of the points does
    // not decide. For (0,0,0), (10,0,0), (5,1,0) the third is 1 from its line but the first about
    // 1.96, so d = 1.5 is not enough.
    return close(p1, projectPointOntoLine(p1, p3, p2)) && close(p2, projectPointOntoLine(p2, p3, p1))
        && close(p2, projectPointOntoLine(p2, p1, p3)) && close(p3, projectPointOntoLine(p3, p1, p2))
        && close(p3, projectPointOntoLine(p3, p2, p1));
}

bool isSameShape(const SurfaceShape& s1, const SurfaceShape& s2, double d)
{
    // An unrecognised surface equals nothing, not even another unrecognised one.
    if (!s1 || !s2 || s1->index() != s2->index()) {
        return false;
    }
    if (const auto* a = std::get_if<PlaneShape>(&*s1)) {
        const auto& b = std::get<PlaneShape>(*s2);
        const Vector3d dn = a->normal - b.normal;
        const double doff = a->offset - b.offset;
        // The sign of the normal matters: z = 3 stored as (0,0,1), -3 and as (0,0,-1), 3 gives 4 +
        // 36 and counts as different.
        return dot3(dn, dn) + doff * doff < d * d;
    }
    const auto& a = std::get<CylinderShape>(*s1);
    const auto& b = std::get<CylinderShape>(*s2);
    // Only the radius and the axis line are compared. Centres may sit anywhere along the axis, and
    // the axis may point either way.
    return std::abs(a.squaredRadius - b.squaredRadius) < d * d && areCollinear(a.center, a.axisPoint, b.center, 1e-4)
        && areCollinear(a.center, a.axisPoint, b.axisPoint, 1e-4);
}

} // namespace nkgeo::d3
