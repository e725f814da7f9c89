#pragma once
// Evaluation of edge curves at normalised parameters, the circle test, and
// kit curves from 2D geometry.

#include <nkgeo/d2/segment.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/indexedbody.h>

#include <vector>

namespace nkgeo::d3 {

using EdgeCircle = kit::EdgeCircle;

// The point at t0 + (t1 - t0) t of the edge's curve.
Point3d edgeCurvePoint(const kit::IndexedBody& body, std::uint32_t edge, double t);
// The first derivative there, with respect to the curve's own parameter (from below at a knot).
Vector3d edgeCurveDerivative(const kit::IndexedBody& body, std::uint32_t edge, double t);
// 0 when the kit cannot measure it.
double edgeCurveLength(const kit::IndexedBody& body, std::uint32_t edge);
// All zero when the curve is no circle or circular arc.
EdgeCircle classifyEdgeCurve(const kit::IndexedBody& body, std::uint32_t edge);

// The straight curve from a to b in the plane z = 0.
kit::Curve lineCurve(const Point2d& a, const Point2d& b);
// The curve of a segment in z = 0; a clockwise arc's curve runs against the segment.
kit::Curve segmentCurve(const d2::Segment& segment);
// A curve through the points (thinned where they lie within `tolerance` of a
// chord; the list is changed accordingly); null when all points are equal.
kit::Curve interpolatedCurve(std::vector<Point3d>& points, const std::vector<Vector3d>& tangents, double tolerance);

} // namespace nkgeo::d3
