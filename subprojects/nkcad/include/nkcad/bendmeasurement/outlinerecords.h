#pragma once
// The rectangles that the reference dimensions of a drawing measure: each
// around the points of an end flange and a flange on the drawing's outline,
// aligned with the second one.

#include <nkcad/bendmeasurement/measurementgeometry.h>

#include <vector>

namespace nkcad {

// Ordered by outline length (then area) with repeated shapes removed.
std::vector<OutlineRecord> outlineRecords(
    const nkgeo::d3::Brep& brep, const MeasurementGraph& graph, const ViewRenderer& renderer);

} // namespace nkcad
