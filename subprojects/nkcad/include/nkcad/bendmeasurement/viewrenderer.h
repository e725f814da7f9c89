#pragma once
// The view record of one drawing: the frame from part to view coordinates, the
// line records of the part's edges and the view box it shares with its copies.

#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/point.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace nkcad {

struct ViewLine {
    nkgeo::Point3d from;
    nkgeo::Point3d to;
    std::uint32_t edge = 0;
    std::shared_ptr<const nkgeo::d3::Brep> brep;
};

// Copies are deep in their lines and share the box, which the view owns.
struct ViewRenderer {
    const nkgeo::Box2d* clipBox = nullptr;
    // Part to view: x, y in the drawing plane, z towards the eye.
    nkgeo::CoordinateSystem3d frame;
    std::vector<ViewLine> lines;
};

} // namespace nkcad
