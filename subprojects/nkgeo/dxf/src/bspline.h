#pragma once
// Sampling of a DXF spline's B-spline curve.

#include <nkgeo/point.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nkgeo::d2::dxf::detail {

// The points of the B-spline, rational when `weights` is not empty, periodic when `periodic` is
// set and the knots hold one period (chord tolerance 0.1, at most 8 degrees between neighbours,
// thinned to a spacing of at least 0.1), at most `maxPoints` of them; empty when degree, knots
// and control points do not make a curve.
std::vector<Point2d> tessellateBspline(std::int32_t degree, const std::vector<Point3d>& controlPoints,
    const std::vector<double>& knots, const std::vector<double>& weights, bool periodic, std::size_t maxPoints);

} // namespace nkgeo::d2::dxf::detail
