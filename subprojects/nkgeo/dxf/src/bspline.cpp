#include "bspline.h"

#include <nkgeo/kit/bspline.h>

namespace nkgeo::d2::dxf::detail {

std::vector<Point2d> tessellateBspline(std::int32_t degree, const std::vector<Point3d>& controlPoints,
    const std::vector<double>& knots, const std::vector<double>& weights, bool periodic, std::size_t maxPoints)
{
    // Knots for a clamped or unclamped curve come first; a periodic spline may instead store one period.
    auto curve = kit::makeBsplineCurve(degree, controlPoints, knots, weights, false);
    if (curve.isNull() && periodic) {
        curve = kit::makeBsplineCurve(degree, controlPoints, knots, weights, true);
    }
    const auto points = kit::curvePoints(curve, 0.1, 8.0, maxPoints);
    // Thinned to a spacing of at least 0.1; a last point closer than that to the one before goes too.
    std::vector<Point2d> kept;
    kept.reserve(points.size());
    const Point3d* last = nullptr;
    for (const auto& p : points) {
        if (last) {
            const double dx = p.x() - last->x();
            const double dy = p.y() - last->y();
            const double dz = p.z() - last->z();
            if (dx * dx + dy * dy + dz * dz < 0.01) {
                continue;
            }
        }
        last = &p;
        kept.emplace_back(p.x(), p.y());
    }
    if (kept.size() < 2) {
        return {};
    }
    return kept;
}

} // namespace nkgeo::d2::dxf::detail
