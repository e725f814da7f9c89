#pragma once
// The flange lengths and the reference dimensions of a drawing, each placed
// clear of the scene, with its label and extension lines.

#include <nkcad/bendmeasurement/dimensionprimitives.h>
#include <nkcad/bendmeasurement/measurementgraph.h>
#include <nkcad/bendmeasurement/viewrenderer.h>
#include <nkgeo/d2/scene.h>

namespace nkcad {

// A flange without a bend, and one whose two points coincide in the view, gets none.
void addFlangeDimensions(nkgeo::d2::Scene& scene, const MeasurementGraph& graph, const ViewRenderer& renderer,
    double fontSize, double scale);
// Skips an outline without a side along the second flange's normal; an end
// without a partner point gets no extension line.
void addReferenceDimensions(nkgeo::d2::Scene& scene, const nkgeo::d3::Brep& brep, const MeasurementGraph& graph,
    const ViewRenderer& renderer, double fontSize, double scale);
// Label (moved up by one label height), start and end arrowheads, then the line.
void emitLinearDimension(nkgeo::d2::Scene& scene, LinearDimension d, double fontSize, double scale);

} // namespace nkcad
