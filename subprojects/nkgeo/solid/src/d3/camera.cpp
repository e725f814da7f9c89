/*
 * Derives a default viewpoint from an assembly's bounding box and turns a camera into an
 * orthonormal viewing frame. defaultViewAxes picks three perpendicular directions with c = a × b,
 * falling back to fixed diagonal ones when there is no usable box. computeDefaultCamera combines a
 * and b into eye, target and up vector. orthonormalFrame depends on neither and works from the
 * camera alone.
 */
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/camera.h>

#include <cmath>

namespace nkgeo::d3 {
namespace {

double dot(const Vector3d& a, const Vector3d& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

Vector3d cross(const Vector3d& a, const Vector3d& b)
{
    return Vector3d(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
}

// A zero vector comes back unchanged instead of being divided by its zero length.
Vector3d unit(const Vector3d& v)
{
    const double length = std::sqrt(dot(v, v));
    return length > 0.0 ? Vector3d(v.x() / length, v.y() / length, v.z() / length) : v;
}

Vector3d scaled(const Vector3d& v, double s)
{
    return Vector3d(v.x() * s, v.y() * s, v.z() * s);
}
Vector3d sum(const Vector3d& a, const Vector3d& b)
{
    return Vector3d(a.x() + b.x(), a.y() + b.y(), a.z() + b.z());
}

ViewAxes defaultAxes()
{
    return ViewAxes { Point3d(0, 0, 0), Vector3d(0.5773502691896257, 0.5773502691896257, 0.5773502691896257),
        Vector3d(-0.408248290463863, -0.408248290463863, 0.816496580927726),
        Vector3d(0.7071067811865475, -0.7071067811865475, 0) };
}

} // namespace

// Builds the transform from world to camera coordinates: e1 is up, e2 points from the target back
// to the eye, and e0 = e1 × e2. With the eye at (0, 0, 5), the centre at the origin and up (0, 1,
// 0), d is (0, 0, -1), e0 is (1, 0, 0) and the frame's origin is (0, 0, -5).
CoordinateSystem3d orthonormalFrame(const Camera3& camera)
{
    const Point3d& p0 = camera.eye;
    const Vector3d d
        = unit(Vector3d(camera.center.x() - p0.x(), camera.center.y() - p0.y(), camera.center.z() - p0.z()));
    Vector3d r = sum(camera.up, scaled(d, -dot(camera.up, d)));
    // An up vector almost along the view leaves too little to normalise, so a world axis replaces
    // it. When the view is near z the x axis is taken, because z would fail in the same way.
    if (dot(r, r) < 1e-4) {
        const Vector3d substitute = std::abs(d.z()) > 0.9 ? Vector3d(1, 0, 0) : Vector3d(0, 0, 1);
        r = sum(substitute, scaled(d, -dot(substitute, d)));
    }
    const Vector3d e1 = unit(r);
    const Vector3d e2 = scaled(d, -1.0);
    const Vector3d e0 = cross(e1, e2);
    const Vector3d p = p0.toVector();
    CoordinateSystem3d frame;
    frame.origin = Vector3d(-dot(e0, p), -dot(e1, p), -dot(e2, p));
    frame.rotationMatrix = Matrix<double, 3, 3>(e0.x(), e1.x(), e2.x(), e0.y(), e1.y(), e2.y(), e0.z(), e1.z(), e2.z());
    return frame;
}

ViewAxes defaultViewAxes(const std::shared_ptr<const Assembly>& assembly)
{
    if (!assembly) {
        return defaultAxes();
    }
    const Box3d box = boundingBox(*assembly);
    if (isEmpty(box)) {
        return defaultAxes();
    }
    const double dx = box.upper.x() - box.lower.x();
    const double dy = box.upper.y() - box.lower.y();
    const double dz = box.upper.z() - box.lower.z();
    if (dx < 1e-6 || dy < 1e-6 || dz < 1e-6) {
        return defaultAxes();
    }
    ViewAxes axes;
    // The centre in the coordinates of the topmost ancestor (the assembly's own placement included).
    axes.p = toGlobalPoint(Point3d((box.lower.x() + box.upper.x()) / 2, (box.lower.y() + box.upper.y()) / 2,
                               (box.lower.z() + box.upper.z()) / 2),
        assembly.get());
    const double xy = dx * dy;
    const double xz = dx * dz;
    const double yz = dy * dz;
    // The side of largest area decides a: a 4 × 2 × 1 box has areas 8, 4 and 2, so a is z. On a
    // tie the earlier branch wins.
    if (xy >= xz && xy >= yz) {
        axes.a = Vector3d(0, 0, 1);
        axes.b = dx > dy ? Vector3d(0, 1, 0) : Vector3d(1, 0, 0);
        axes.c = dx > dy ? Vector3d(-1, 0, 0) : Vector3d(0, 1, 0);
    } else if (xz >= xy && xz >= yz) {
        axes.a = Vector3d(0, 1, 0);
        axes.b = dx > dz ? Vector3d(0, 0, 1) : Vector3d(1, 0, 0);
        axes.c = dx > dz ? Vector3d(1, 0, 0) : Vector3d(0, 0, -1);
    } else {
        axes.a = Vector3d(1, 0, 0);
        axes.b = dy > dz ? Vector3d(0, 1, 0) : Vector3d(0, 0, 1);
        axes.c = dy > dz ? Vector3d(0, 0, 1) : Vector3d(0, -1, 0);
    }
    return axes;
}

Camera3 computeDefaultCamera(const std::shared_ptr<const Assembly>& assembly)
{
    const ViewAxes axes = defaultViewAxes(assembly);
    // Both b and a × b are perpendicular to a, so w is too, which makes d and u perpendicular. The
    // eye ends up one unit from the centre whatever the size of the assembly.
    const Vector3d w = unit(sum(axes.b, scaled(cross(axes.a, axes.b), -1.0)));
    const Vector3d d = unit(sum(axes.a, scaled(w, -1.0)));
    const Vector3d u = unit(sum(axes.a, w));
    return Camera3 { Point3d(axes.p.x() + d.x(), axes.p.y() + d.y(), axes.p.z() + d.z()), axes.p, u };
}

} // namespace nkgeo::d3
