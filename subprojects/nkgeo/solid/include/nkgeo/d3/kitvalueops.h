#pragma once
// Polylines of edge curves and placements of kit objects.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/kit/body.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/indexedbody.h>

#include <vector>

namespace nkgeo::d3 {

// The points of the edge between the normalised parameters t0 and t1 within the
// chord tolerance (reversed when t0 > t1); segments no longer than maxStep when
// that is below the largest double, else the curve's own tessellation.
std::vector<Point3d> edgeCurvePolyline(
    const kit::IndexedBody& body, std::uint32_t edge, double t0, double t1, double tolerance, double maxStep);
// Maps the curve by p -> origin + p.x X + p.y Y + p.z (X x Y). False when the kit refuses.
bool transformKitCurve(kit::Curve& curve, const CoordinateSystem3d& frame);

} // namespace nkgeo::d3

namespace nkgeo::d2 {

std::vector<Point2d> edgeCurvePolyline(
    const kit::IndexedBody& body, std::uint32_t edge, double t0, double t1, double tolerance, double maxStep);
// Moves a body by a 2D frame lifted to z = 0. False when the kit refuses.
bool transformKitObject(kit::Body& body, const CoordinateSystem2d& frame);

} // namespace nkgeo::d2

namespace nkgeo::d3 {

// The same x and y polyline, also offered beside the 3D edge queries.
inline std::vector<Point2d> edgePolyline2d(
    const kit::IndexedBody& body, std::uint32_t edge, double t0, double t1, double tolerance, double maxStep)
{
    return d2::edgeCurvePolyline(body, edge, t0, t1, tolerance, maxStep);
}

} // namespace nkgeo::d3
