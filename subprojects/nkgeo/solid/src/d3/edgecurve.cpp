/*
 * Passes edge queries and curve construction on to the kit functions, adding only the lift of 2D
 * line ends into space.
 */
#include <nkgeo/d3/edgecurve.h>

namespace nkgeo::d3 {

Point3d edgeCurvePoint(const kit::IndexedBody& body, std::uint32_t edge, double t)
{
    return kit::edgePoint(body, edge, t);
}

Vector3d edgeCurveDerivative(const kit::IndexedBody& body, std::uint32_t edge, double t)
{
    return kit::edgeDerivative(body, edge, t);
}

double edgeCurveLength(const kit::IndexedBody& body, std::uint32_t edge)
{
    return kit::edgeLength(body, edge);
}

EdgeCircle classifyEdgeCurve(const kit::IndexedBody& body, std::uint32_t edge)
{
    return kit::classifyEdgeCurve(body, edge);
}

// Both ends get z = 0, so the line lies in the xy plane: (1, 2) becomes (1, 2, 0).
kit::Curve lineCurve(const Point2d& a, const Point2d& b)
{
    return kit::lineCurve(Point3d(a.x(), a.y(), 0.0), Point3d(b.x(), b.y(), 0.0));
}

kit::Curve segmentCurve(const d2::Segment& segment)
{
    return kit::segmentCurve(segment);
}

// The list of points goes on by non-const reference, so the call may change the caller's copy.
kit::Curve interpolatedCurve(std::vector<Point3d>& points, const std::vector<Vector3d>& tangents, double tolerance)
{
    return kit::interpolatedCurve(points, tangents, tolerance);
}

} // namespace nkgeo::d3
