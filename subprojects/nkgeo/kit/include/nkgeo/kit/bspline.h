#pragma once
// B-spline curves of the kit from their defining data, and their points.

#include <nkgeo/kit/curve.h>
#include <nkgeo/point.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace nkgeo::kit {

// The B-spline of `degree` over `poles` and the flat knot vector (each knot repeated by its
// multiplicity), rational when `weights` holds one positive weight per pole. Clamped or not,
// it needs poles + degree + 1 knots; a periodic one (`periodic`) poles + 1 knots, one period.
// Null when the data make no curve: knots not ascending or not finite, counts that do not
// match, a degree the kit does not take.
Curve makeBsplineCurve(int degree, const std::vector<Point3d>& poles, const std::vector<double>& knots,
    const std::vector<double>& weights = {}, bool periodic = false);

// Points from the start to the end of the curve: every chord within `chordTolerance` of the
// curve, neighbouring chords turning by at most `angleDegrees`. At most `maxPoints` points:
// a curve that would need more gets a proportionally coarser chord tolerance.
std::vector<Point3d> curvePoints(const Curve& curve, double chordTolerance, double angleDegrees, std::size_t maxPoints);

// The curve's parameter interval (first, last).
std::pair<double, double> curveParameterRange(const Curve& curve);
// The point at parameter t; absent when the kit cannot evaluate it there.
std::optional<Point3d> curveValue(const Curve& curve, double t);

} // namespace nkgeo::kit

namespace nkgeo::d3 {

// The two curve queries under the names the 3D geometry gives them.
inline std::pair<double, double> bsplineParameterRange(const kit::Curve& curve)
{
    return kit::curveParameterRange(curve);
}
inline std::optional<Point3d> evaluateBspline(const kit::Curve& curve, double t)
{
    return kit::curveValue(curve, t);
}

} // namespace nkgeo::d3
