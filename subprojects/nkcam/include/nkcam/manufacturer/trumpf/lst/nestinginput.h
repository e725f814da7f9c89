#pragma once
// A finished nesting as LST creation reads it, and the contours of one of its
// sheet layouts in sheet coordinates, as the part handler takes them.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/polygon.h>

#include <nkcam/manufacturer/trumpf/laser/parthandler.h>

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

// The record the part handler of a sheet layout is constructed from: every
// contour of every placed part in sheet coordinates with its (empty) list and
// its initial vendor data, the placements in layout order and the contours of
// each together, the outer contour first; three empty mark lists; and the
// vendor extra data naming the sheet-load and sheet-technology sub-programs.
using PartHandlerInput = nkcam::manufacturer::trumpf::laser::PartHandler::Input;

PartHandlerInput partHandlerInput(const NestingLayout& layout, const LstNesting& nesting);

} // namespace kelo::cam
