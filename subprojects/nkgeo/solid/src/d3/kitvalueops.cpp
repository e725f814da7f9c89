/*
 * Thin adapters that hand edge discretization and frame transforms to the kit functions, in 3D and
 * in the plane.
 */
#include <nkgeo/d3/kitvalueops.h>
#include <nkgeo/kit/bodyops.h>

namespace nkgeo::d3 {

// Parameters pass through unchanged; the 2D overload below calls this one and drops z.
std::vector<Point3d> edgeCurvePolyline(
    const kit::IndexedBody& body, std::uint32_t edge, double t0, double t1, double tolerance, double maxStep)
{
    return kit::discretizeEdge(body, edge, t0, t1, tolerance, maxStep);
}

bool transformKitCurve(kit::Curve& curve, const CoordinateSystem3d& frame)
{
    // Columns 0 and 1 of the rotation are the images of the x and y axes; the third column is not
    // passed.
    const auto& m = frame.rotationMatrix;
    return kit::transformCurve(curve, Point3d::fromVector(frame.origin), Vector3d { m(0, 0), m(1, 0), m(2, 0) },
        Vector3d { m(0, 1), m(1, 1), m(2, 1) });
}

} // namespace nkgeo::d3

namespace nkgeo::d2 {

std::vector<Point2d> edgeCurvePolyline(
    const kit::IndexedBody& body, std::uint32_t edge, double t0, double t1, double tolerance, double maxStep)
{
    std::vector<Point2d> points;
    for (const auto& p : d3::edgeCurvePolyline(body, edge, t0, t1, tolerance, maxStep)) {
        points.emplace_back(p.x(), p.y());
    }
    return points;
}

bool transformKitObject(kit::Body& body, const CoordinateSystem2d& frame)
{
    // Same column convention as in 3D, with two-component axes.
    const auto& m = frame.rotationMatrix;
    return kit::transformInPlane(body, Point2d(frame.origin.x(), frame.origin.y()), Vector2d { m(0, 0), m(1, 0) },
        Vector2d { m(0, 1), m(1, 1) });
}

} // namespace nkgeo::d2
