#pragma once
// A finished nesting as LST creation reads it, and the contours of one of its
// sheet layouts in sheet coordinates, as the part handler takes them.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/polygon.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelo::cam {

struct NestingPlacement {
    std::uint32_t partIndex = 0;
    nkgeo::CoordinateSystem2d placement;
};

struct NestingLayout {
    std::vector<NestingPlacement> placements;
    // The number of identical sheets to produce.
    std::int32_t multiplicity = 1;
};

struct LstNesting {
    std::vector<nkgeo::d2::InnerOuterPolygon> parts;
    nkgeo::d2::Polygon sheet;
    std::vector<NestingLayout> layouts;
};

// One contour of a placed part with its initial vendor data.
struct PlacedContour {
    nkgeo::d2::Polygon polygon;
    // 2 or 1: an outer contour counter-clockwise or clockwise; a hole the other way round.
    std::int32_t orientationCode = 0;
    // 1 for the outer contour of a part, 0 for a hole.
    std::int32_t innerOuterHint = 0;
    // The placement the contour belongs to.
    std::uint32_t placement = 0;
};

struct PartHandlerInput {
    // The contours of each placement together, the outer contour first.
    std::vector<PlacedContour> contours;
    std::string sheetLoadProgram = "SHL-1";
    std::string sheetTechProgram = "SHT-1";
};

PartHandlerInput partHandlerInput(const NestingLayout& layout, const LstNesting& nesting);

} // namespace kelo::cam
