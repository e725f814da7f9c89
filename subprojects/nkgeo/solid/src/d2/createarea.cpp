#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/primitives.h>

#include <cmath>
#include <optional>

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

// A valid region (closed loops that neither cross nor touch one another, the
// holes inside the outer loop, as the region's own check finds them) is one
// face as it stands, in time linear in its segments. Nothing for any other
// region: that one goes through the search for loops and their nesting.
std::optional<Area> faceOfValidRegion(const InnerOuterPolygon& region)
{
    std::vector<Segment> segments = region.outerPolygon.segments;
    for (const auto& inner : region.innerPolygons) {
        segments.insert(segments.end(), inner.segments.begin(), inner.segments.end());
    }
    const std::size_t count = segments.size();
    const auto valid = buildInnerOuterPolygons(std::move(segments), 1e-4, nullptr);
    if (!valid) {
        return std::nullopt;
    }
    const InnerOuterPolygon checked = normalized(*valid);
    std::vector<std::vector<Segment>> loops { checked.outerPolygon.segments };
    std::size_t checkedCount = checked.outerPolygon.segments.size();
    for (const auto& inner : checked.innerPolygons) {
        loops.push_back(inner.segments);
        checkedCount += inner.segments.size();
    }
    // The check dropped or joined segments (duplicates, degenerate ones): the search decides then.
    if (checkedCount != count) {
        return std::nullopt;
    }
    Area area(1e-4);
    if (!kit::addFaceFromLoops(*area.body(), loops, 1e-4)) {
        return std::nullopt;
    }
    return area;
}

} // namespace

Area createArea(const InnerOuterPolygon& region)
{
    if (auto area = faceOfValidRegion(region)) {
        return std::move(*area);
    }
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
