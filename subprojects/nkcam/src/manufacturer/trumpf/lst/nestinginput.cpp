#include <nkgeo/d2/polygontransform.h>

#include <nkcam/manufacturer/trumpf/lst/nestinginput.h>

namespace kelo::cam {

namespace {

using nkcam::manufacturer::trumpf::laser::polygonHandling::VendorPolygonData;

// The vendor data a placed contour starts with: everything not yet set, but
// the orientation code and the inner/outer hint.
VendorPolygonData initialData(std::int32_t orientationCode, std::int32_t hint)
{
    VendorPolygonData data;
    data.orientationCode = orientationCode;
    data.laserCorrectionSide = -1;
    data.kindCode = -1;
    data.contourTypeCode = -1;
    data.reserved = {};
    data.hint = hint;
    data.value7 = 0;
    data.value8 = -1;
    data.value9 = 0;
    data.value10 = -1.0;
    data.partNumber = -2;
    data.value12 = 0;
    data.leadInArcRadiusLimit = -1.0;
    return data;
}

} // namespace

PartHandlerInput partHandlerInput(const NestingLayout& layout, const LstNesting& nesting)
{
    PartHandlerInput input;
    input.contours.reserve(layout.placements.size());
    for (const NestingPlacement& placement : layout.placements) {
        const nkgeo::d2::InnerOuterPolygon& part = nesting.parts.at(placement.partIndex);
        nkgeo::d2::Polygon outer = nkgeo::d2::transform(part.outerPolygon, placement.placement);
        // The codes follow the placed polygons, so a mirroring placement flips them.
        const std::int32_t outerCode = outer.isClockwise() ? 1 : 2;
        input.contours.push_back({ std::move(outer), {}, initialData(outerCode, 1) });
        for (const nkgeo::d2::Polygon& hole : part.innerPolygons) {
            nkgeo::d2::Polygon placed = nkgeo::d2::transform(hole, placement.placement);
            const std::int32_t code = placed.isClockwise() ? 2 : 1;
            input.contours.push_back({ std::move(placed), {}, initialData(code, 0) });
        }
    }
    input.extraData.sheetLoadProgram = "SHL-1";
    input.extraData.sheetTechProgram = "SHT-1";
    return input;
}

} // namespace kelo::cam
