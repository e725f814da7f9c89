#pragma once
// Bend graphs of old documents turned into current ones.

#include <nkcad/bendgraph/bendgraph.h>

namespace nkcad::bendgraph {

// Vertex i stays vertex i, with the legacy region and no feature outlines;
// bends and graph data are taken over (part and vertex maps shared), each
// legacy edge as an edge of its own, also where two join the same flanges.
// std::out_of_range for an edge end that is not a legacy vertex.
BendGraph deductionBendGraphFromLegacy(const LegacyBendGraph& legacy);

} // namespace nkcad::bendgraph
