#pragma once
// The bend angles of a drawing: an arc about the virtual sharp with two
// arrowheads and a label placed clear of what the scene holds.

#include <nkcad/bendmeasurement/dimensionprimitives.h>
#include <nkcad/bendmeasurement/measurementgraph.h>
#include <nkcad/bendmeasurement/viewrenderer.h>
#include <nkgeo/d2/scene.h>

namespace nkcad {

// Right, straight and folded-flat bends get no dimension, nor does a bend
// whose leg falls onto its vertex in the view.
void addBendAngleDimensions(nkgeo::d2::Scene& scene, const MeasurementGraph& graph, const ViewRenderer& renderer,
    double fontSize, double scale);
// Adds label, start arrowhead, arc and end arrowhead in this order.
void emitAngleDimension(nkgeo::d2::Scene& scene, double fontSize, nkgeo::d2::Text label, nkgeo::d2::Polygon startArrow,
    nkgeo::d2::Segment arc, nkgeo::d2::Polygon endArrow);
// The outline a label must keep clear of, per kind of object; empty for kinds never probed.
nkgeo::d2::Path objectOutline(const nkgeo::d2::Text& text, double fontSize, double scale);
nkgeo::d2::Path objectOutline(const nkgeo::Point2d& point);
nkgeo::d2::Path objectOutline(const nkgeo::d2::Segment& segment);
nkgeo::d2::Path objectOutline(const nkgeo::d2::Polygon& polygon);

} // namespace nkcad
