#pragma once
// Whether the flanges of a bend graph hang together through bends.

#include <nkcad/bendgraph/bendgraph.h>

namespace nkcad::bendgraph {

// Exactly one connected component; a graph without flanges is not connected.
bool isConnected(const BendGraph& graph);

} // namespace nkcad::bendgraph
