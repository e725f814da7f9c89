#include <nkgeo/d2/polygontransform.h>

#include <nkcam/manufacturer/trumpf/lst/nestinginput.h>

namespace kelo::cam {

PartHandlerInput partHandlerInput(const NestingLayout& layout, const LstNesting& nesting)
{
    PartHandlerInput input;
    input.contours.reserve(layout.placements.size());
    for (std::uint32_t p = 0; p < layout.placements.size(); ++p) {
        const NestingPlacement& placement = layout.placements[p];
        const nkgeo::d2::InnerOuterPolygon& part = nesting.parts.at(placement.partIndex);
        nkgeo::d2::Polygon outer = nkgeo::d2::transform(part.outerPolygon, placement.placement);
        // The codes follow the placed polygons, so a mirroring placement flips them.
        const std::int32_t outerCode = outer.isClockwise() ? 1 : 2;
        input.contours.push_back(PlacedContour { std::move(outer), outerCode, 1, p });
        for (const nkgeo::d2::Polygon& hole : part.innerPolygons) {
            nkgeo::d2::Polygon placed = nkgeo::d2::transform(hole, placement.placement);
            const std::int32_t code = placed.isClockwise() ? 2 : 1;
            input.contours.push_back(PlacedContour { std::move(placed), code, 0, p });
        }
    }
    return input;
}

} // namespace kelo::cam
