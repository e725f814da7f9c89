/*
 * Draws a flat representation as a 2D scene. Without nestings it shows the bare polygons;
 * otherwise each nesting becomes a layer of sheet outline, multiplicity label and placed parts,
 * and the layers are stacked along y. The indices of a nesting are checked before its layer is
 * built, and a bad one ends the whole call with an exception.
 */
#include <kelo/base/cam/camexception.h>
#include <kelo/base/cam/nestingscene.h>
#include <nkgeo/d2/scenetransform.h>

#include <cstddef>
#include <string>

namespace kelo::cam {

namespace {

using nkgeo::d2::scene::Color;

nkgeo::d2::scene::Style style(Color color, double strokeWidth)
{
    nkgeo::d2::scene::Style s;
    s.strokeColor = color;
    s.strokeWidth = strokeWidth;
    return s;
}

nkgeo::d2::scene::ObjectData atZ(double z)
{
    nkgeo::d2::scene::ObjectData data;
    data.zValue = z;
    return data;
}

// Behind the parts, so that the sheet never hides what is placed on it.
constexpr double sheetZ = -1.0;
// Above the parts, which lie at 0, so that they do not cover the label.
constexpr double labelZ = 2.0;
// A quarter of a sheet's height between consecutive sheets.
constexpr double stackFactor = 1.25;

} // namespace

nkgeo::d2::Scene createNestingScene(const TwoDimRepresentation& rep, double strokeWidth)
{
    nkgeo::d2::Scene result;
    const auto& nestingResult = rep.nestingResult;
    if (nestingResult.nestings.empty()) {
        for (const auto& iop : rep.innerOuterPolygons) {
            result.add(iop, style(Color::black, strokeWidth), atZ(0.0));
        }
        return result;
    }

    // A stored nesting is read as it was written: an index it does not hold
    // is refused, never read past the end of its list.
    const auto refuse = [](std::size_t nesting, const char* what, std::size_t index, std::size_t count) {
        // Reads, for example, "Nesting 0 names part 7, the nesting result holds 5".
        throw Exception("Nesting " + std::to_string(nesting) + " names " + what + " " + std::to_string(index)
            + ", the nesting result holds " + std::to_string(count));
    };
    double offset = 0.0;
    for (std::size_t n = 0; n < nestingResult.nestings.size(); ++n) {
        const auto& nesting = nestingResult.nestings[n];
        // An index equal to the count is refused too, since the last valid one is count - 1.
        if (nesting.targetBoundaryIndex >= nestingResult.boundaries.size()) {
            refuse(n, "sheet outline", nesting.targetBoundaryIndex, nestingResult.boundaries.size());
        }
        for (const auto& placed : nesting.nestedParts) {
            if (placed.partIndex >= nestingResult.parts.size()) {
                refuse(n, "part", placed.partIndex, nestingResult.parts.size());
            }
        }
        nkgeo::d2::Scene layer;
        const nkgeo::d2::Polygon sheet(nestingResult.boundaries[nesting.targetBoundaryIndex].polygon.segments);
        const nkgeo::Box2d box = sheet.boundingBox();
        layer.add(sheet, style(Color::blue, strokeWidth), atZ(sheetZ));

        nkgeo::d2::Text label;
        label.text = std::to_string(nesting.multiplicity) + " x";
        // In sheet coordinates, like the parts: the shift of the layer below moves outline, label
        // and parts together.
        label.position = box.lower;
        layer.add(std::move(label), style(Color::black, 1.0), atZ(labelZ));

        for (const auto& placed : nesting.nestedParts) {
            layer.add(nkgeo::d2::transform(nestingResult.parts[placed.partIndex].iop, placed.transformation),
                style(Color::black, strokeWidth), atZ(0.0));
        }
        result.append(nkgeo::d2::translate(nkgeo::Vector2d { 0.0, offset }, layer));
        // Uses the height of the sheet just drawn. Sheets 1000 and 500 high put the next layers at
        // 1250 and 1875.
        offset += stackFactor * (box.upper.y() - box.lower.y());
    }
    return result;
}

} // namespace kelo::cam
