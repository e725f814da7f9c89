/*
 * Evaluates one face at a list of normalised parameters, giving points or normals. The parameter
 * box is fetched once per call, and both functions map through surfaceParameter, so the same uv
 * list yields points and normals that match index by index.
 */
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/d3/facesamples.h>
#include <nkgeo/kit/indexedbody.h>

namespace nkgeo::d3 {
namespace {

// The surface parameter of normalised (u, v), as facePoint maps it.
Point2d surfaceParameter(const Box2d& d, const Point2d& uv)
{
    // Linear between the box's bounds: with x from 2 to 6, u = 0.25 gives 3. Values outside 0 to 1
    // are not clamped and land outside the box.
    return Point2d(
        d.lower.x() + (d.upper.x() - d.lower.x()) * uv.x(), d.lower.y() + (d.upper.y() - d.lower.y()) * uv.y());
}

} // namespace

std::vector<Point3d> facePoints(const Brep& brep, FaceDescriptor f, std::span<const Point2d> uv)
{
    const kit::IndexedBody& body = brep.topology().indexed();
    const Box2d box = kit::faceParameterBox(body, f.value());
    std::vector<Point3d> points;
    points.reserve(uv.size());
    for (const Point2d& at : uv) {
        const Point2d p = surfaceParameter(box, at);
        points.push_back(kit::facePoint(body, f.value(), p.x(), p.y()));
    }
    return points;
}

std::vector<Vector3d> faceNormals(const Brep& brep, FaceDescriptor f, std::span<const Point2d> uv)
{
    const kit::IndexedBody& body = brep.topology().indexed();
    const Box2d box = kit::faceParameterBox(body, f.value());
    std::vector<Vector3d> normals;
    normals.reserve(uv.size());
    for (const Point2d& at : uv) {
        const Point2d p = surfaceParameter(box, at);
        normals.push_back(kit::faceNormal(body, f.value(), p.x(), p.y()));
    }
    return normals;
}

} // namespace nkgeo::d3
