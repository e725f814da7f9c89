#pragma once
// The bend lines of a flat part: per bend the straight line along which it is
// bent, in the coordinates of the turned flat representation, and the pieces
// of such a line that lie on the material.

#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/segment.h>

#include <optional>
#include <vector>

namespace nkcad::bendgraph {
class BendGraph;
}

namespace kelo::cam {

// One entry per bend in edge order; empty where no line could be made. `turn`
// maps the plane of the graph's flange 0 into the representation.
std::vector<std::optional<nkgeo::d2::Segment>> createBendLines(
    const nkcad::bendgraph::BendGraph& graph, const nkgeo::CoordinateSystem2d& turn);

// The line through the middle of `box` (bend frame) along the bend axis, from
// where it enters the outer contours of `zone` to where it leaves them, or one
// unit beyond the box when it meets none; mapped by `placement`. None, with the
// warning "Could not create bend line.", for a box that is empty or not taller
// than 0.5.
std::optional<nkgeo::d2::Segment> bendLine(const nkgeo::Box2d& box,
    const std::vector<nkgeo::d2::InnerOuterPolygon>& zone, const nkgeo::CoordinateSystem2d& placement);

// The pieces of `line` on the material of `contours`, joined where they
// follow each other. A line crossing no contour comes back whole.
nkgeo::d2::Path clipBendLine(const nkgeo::d2::Segment& line, const std::vector<nkgeo::d2::InnerOuterPolygon>& contours);

} // namespace kelo::cam
