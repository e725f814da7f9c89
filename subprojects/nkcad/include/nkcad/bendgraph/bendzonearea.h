#pragma once
// The zone of one bend of a sheet's surface graph developed into the plane.

#include <nkcad/sheet/sheetgraph.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/area.h>

#include <optional>

namespace nkcad::bendgraph {

// The bend's zone faces unbent with the zone's signed radius and united, in
// the x-y coordinates of `frame`. Empty (with a warning, except for a bend
// without zone faces) when there is no frame, when a tangent edge is not
// straight and parallel to the first one, or for a single planar zone face.
nkgeo::d2::Area area(
    const nkgraph::Edge& edge, const SurfaceGraph& surfaceGraph, const std::optional<nkgeo::CoordinateSystem3d>& frame);

} // namespace nkcad::bendgraph
