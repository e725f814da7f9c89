#pragma once
// The flat region of one flange and the outlines of the features on it, in
// the flange's face frame.

#include <nkcad/bendgraph/projectedfeature.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheetgraph.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/polygon.h>

#include <optional>

namespace nkcad::bendgraph {

// The flange's faces without the openings of pockets, and each countersink on
// the flange closed down to its hole circle. Empty for a flange without faces.
nkgeo::d2::Area flangeArea(const SurfaceGraph& surfaceGraph, nkgraph::Vertex v, const Part& part,
    const std::optional<nkgeo::CoordinateSystem3d>& frame);

// The pockets and countersinkings on the flange and side, in part order.
nkstd::vector<ProjectedFeature> projectFeatures(const Part& part, nkgraph::Vertex v, bool firstSide);

// The centre of the circle through the polygon's corners and arc middles (a
// least-squares fit); an arc's own centre when the polygon is one full circle.
nkgeo::Point2d circleCentre(const nkgeo::d2::Polygon& polygon);

} // namespace nkcad::bendgraph
