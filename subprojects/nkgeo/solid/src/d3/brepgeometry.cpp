#include <nkgeo/d3/bodycomparison.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/edgecurve.h>

#include <limits>

namespace nkgeo::d3 {
namespace {

const kit::IndexedBody& indexed(const Brep& brep)
{
    return brep.topology().indexed();
}

// The surface parameter of normalised (u, v).
Point2d surfaceParameter(const Brep& brep, FaceDescriptor f, double u, double v)
{
    const Box2d d = kit::faceParameterBox(indexed(brep), f.value());
    return Point2d(d.lower.x() + (d.upper.x() - d.lower.x()) * u, d.lower.y() + (d.upper.y() - d.lower.y()) * v);
}

double dot3(const Vector3d& a, const Vector3d& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

} // namespace

double tolerance(const Brep& brep)
{
    return brep.topology().iwBrep().tolerance();
}

bool isPlanar(const Brep& brep, FaceDescriptor f)
{
    return brep.topology().facePlanar[f.value()];
}

Point3d facePoint(const Brep& brep, FaceDescriptor f, double u, double v)
{
    const Point2d p = surfaceParameter(brep, f, u, v);
    return kit::facePoint(indexed(brep), f.value(), p.x(), p.y());
}

Vector3d faceNormal(const Brep& brep, FaceDescriptor f, double u, double v)
{
    const Point2d p = surfaceParameter(brep, f, u, v);
    return kit::faceNormal(indexed(brep), f.value(), p.x(), p.y());
}

Vector3d faceNormal(const Brep& brep, FaceUseDescriptor fu, double u, double v)
{
    const Vector3d n = faceNormal(brep, Brep::faceOf(fu), u, v);
    return Brep::isFrontSide(fu) ? n : n * -1.0;
}

Box2d faceParameterBox(const Brep&, FaceDescriptor)
{
    return Box2d { Point2d(0, 0), Point2d(1, 1) };
}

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

double circleRadius(const Brep& brep, EdgeDescriptor e)
{
    return d3::classifyEdgeCurve(indexed(brep), e).radius;
}

Point3d circleCenter(const Brep& brep, EdgeDescriptor e)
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
    if (close(p1, p2) || close(p1, p3) || close(p2, p3)) {
        return true;
    }
    if (!close(p1, projectPointOntoLine(p1, p2, p3))) {
        return false;
    }
    return close(p1, projectPointOntoLine(p1, p3, p2)) && close(p2, projectPointOntoLine(p2, p3, p1))
        && close(p2, projectPointOntoLine(p2, p1, p3)) && close(p3, projectPointOntoLine(p3, p1, p2))
        && close(p3, projectPointOntoLine(p3, p2, p1));
}

} // namespace nkgeo::d3
