#pragma once
// The flanges whose measured extent lies on the convex outline of a drawing,
// and the thickness lines of the end flanges.

#include <nkcad/bendmeasurement/measurementgraph.h>
#include <nkcad/bendmeasurement/viewrenderer.h>
#include <nkgeo/d2/scene.h>

#include <cstdint>
#include <vector>

namespace nkcad {

// A flange once per side on the outline, upper before lower; empty for a graph
// without vertices. nkcad::Exception when a side's far point and foot fall onto
// one point of the view (a camera looking along the flange).
std::vector<std::uint64_t> outlineFlanges(const MeasurementGraph& graph, const ViewRenderer& renderer);
// For every flange with exactly one bend, the lines joining its sides' far
// points and its sides' feet.
void addFlangeEndLines(nkgeo::d2::Scene& scene, const MeasurementGraph& graph, const ViewRenderer& renderer);

} // namespace nkcad
