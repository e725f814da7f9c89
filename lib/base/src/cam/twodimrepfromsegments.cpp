/*
 * Turns loose cutting and engraving segments into a flat part representation, or into a result
 * that says which kind of input failed and, where known, at which point. The cutting segments are
 * joined into an outline and scaled first. The engravings are then checked against that outline,
 * and only if they pass are outline and engravings stored together.
 */
#include <kelo/base/cam/twodimrepfromsegments.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentintersection.h>

#include <limits>

namespace kelo::cam {

namespace {

// Independent of the closing tolerance: engravings are checked against the finished outline.
constexpr double engravingTolerance = 1e-4;

nkgeo::d2::scene::Style engravingStyle()
{
    nkgeo::d2::scene::Style style;
    style.strokeColor = nkgeo::d2::scene::Color::engraving;
    style.strokeStyle = nkgeo::d2::scene::StrokeStyle::continuous;
    style.strokeWidth = 1.0;
    return style;
}

} // namespace

TwoDimImportResult twoDimRepFromSegments(const std::vector<nkgeo::d2::Segment>& cuttingSegments,
    const std::vector<nkgeo::d2::Segment>& engravingSegments, double tolerance, double factor)
{
    if (cuttingSegments.empty()) {
        return TwoDimImportPartInvalid {};
    }
    // The largest double marks a point that buildInnerOuterPolygons has not filled in; one changed
    // coordinate is enough for the failure to be reported with a position.
    constexpr double unset = std::numeric_limits<double>::max();
    nkgeo::Point2d point { unset, unset };
    auto outline = nkgeo::d2::buildInnerOuterPolygons(cuttingSegments, tolerance, &point);
    if (outline) {
        outline = nkgeo::d2::scaled(factor, *outline);
    }
    if (!outline) {
        if (point.x() != unset || point.y() != unset) {
            return TwoDimImportPartInvalid { point };
        }
        return TwoDimImportPartInvalid {};
    }

    const nkgeo::d2::Polygon& outer = outline->outerPolygon;
    // Off-part engravings are looked for over all of them first, so that one
    // is reported even when an earlier engraving crosses the contour.
    for (const auto& engraving : engravingSegments) {
        if (!nkgeo::d2::touches(engraving, outer, engravingTolerance)) {
            return TwoDimImportEngravingInvalid { engraving.from };
        }
    }
    for (const auto& engraving : engravingSegments) {
        if (!nkgeo::d2::intersects(engraving, outer, true, engravingTolerance)) {
            continue;
        }
        // The crossing reported is the first one in edge order, and only edges of the outer
        // contour are tested here.
        for (const auto& edge : outer.segments) {
            if (nkgeo::d2::intersects(engraving, edge, false, false, engravingTolerance)) {
                return TwoDimImportEngravingInvalid { nkgeo::d2::lineIntersectionPoint(engraving, edge) };
            }
        }
    }

    outline->normalizeOrientation();
    auto rep = std::make_shared<TwoDimRepresentation>();
    // The reference outer points into the outline that is moved from here, so the contour checks
    // and the orientation step have to come before.
    rep->innerOuterPolygons.push_back(std::move(*outline));
    for (const auto& engraving : engravingSegments) {
        rep->engravings.add(engraving, engravingStyle(), nkgeo::d2::scene::ObjectData {});
    }
    return TwoDimImportSuccess { std::move(rep) };
}

} // namespace kelo::cam
