#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/primitives.h>

#include <cmath>

namespace nkgeo::d2 {
namespace {

void appendCurves(std::vector<kit::Curve>& curves, const Polygon& polygon)
{
    for (const auto& s : polygon.segments) {
        // A refused segment stays an empty entry, which the area creation skips.
        curves.push_back(kit::segmentCurve(s));
    }
}

void appendCurves(std::vector<kit::Curve>& curves, const InnerOuterPolygon& region)
{
    appendCurves(curves, region.outerPolygon);
    for (const auto& inner : region.innerPolygons) {
        appendCurves(curves, inner);
    }
}

} // namespace

Area createArea(const InnerOuterPolygon& region)
{
    std::vector<kit::Curve> curves;
    appendCurves(curves, region);
    return createAreaFromCurves(std::move(curves), 1e-4);
}

Area createArea(const std::vector<InnerOuterPolygon>& regions)
{
    std::vector<kit::Curve> curves;
    for (const auto& region : regions) {
        appendCurves(curves, region);
    }
    return createAreaFromCurves(std::move(curves), 1e-4);
}

Area createArea(const Box2d& box)
{
    if (box.lower.x() > box.upper.x()) {
        return Area();
    }
    const double w = box.upper.x() - box.lower.x(), h = box.upper.y() - box.lower.y();
    // NaN counts as zero here.
    if (box.lower.y() > box.upper.y() || !(h * w != 0.0) || std::isnan(h * w)) {
        return Area();
    }
    Area area(1e-4);
    (void)kit::addRectangleFace(*area.body(), box.lower, w, h);
    return area;
}

Area createArea(const std::array<Point2d, 3>& triangle)
{
    const Vector2d a = triangle[1] - triangle[0], b = triangle[2] - triangle[0];
    const double cross = a.x() * b.y() - a.y() * b.x();
    if (!(cross != 0.0)) {
        return Area();
    }
    std::vector<kit::Curve> curves;
    for (int i = 0; i < 3; ++i) {
        const Point2d& p = triangle[i];
        const Point2d& q = triangle[(i + 1) % 3];
        curves.push_back(kit::lineCurve(Point3d(p.x(), p.y(), 0.0), Point3d(q.x(), q.y(), 0.0)));
    }
    return createAreaFromCurves(std::move(curves), 1e-4);
}

Area createArea(double radius, const Point2d& center)
{
    Area area(1e-4);
    (void)kit::addDiscFace(*area.body(), center, radius);
    return area;
}

} // namespace nkgeo::d2
