#pragma once
// New node versions put into the vertices of a graph copy that nobody else
// holds yet. Only the node pointers of the listed vertices change; vertex
// order, arcs and graph data stay.

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnodeprocessingstate.h>
#include <nkcore/nkstd/vector.h>

#include <memory>
#include <vector>

namespace kelo::backend {

// Pairs the lists by position up to the shorter one; each node is moved into
// its vertex (a vertex listed twice ends with the later node). False, and
// nothing changed, for an empty vertex list. Vertices must be below the vertex
// count; an empty node pointer is not put in.
bool replaceGraphNodes(kelo::DocumentGraph& graph, const std::vector<nkgraph::Vertex>& vertices,
    std::vector<std::shared_ptr<kelo::GraphNode>> nodes);
bool replaceGraphNodes(kelo::DocumentGraph& graph, const std::vector<nkgraph::Vertex>& vertices,
    std::vector<std::shared_ptr<const kelo::GraphNode>> nodes);

// Moves each listed vertex's node back to the state given at the same
// position when that is earlier, as a new node version (fresh node id, same
// root id); every entry is compared with the node the graph held at the call.
// True when at least one node was lowered. A states list shorter than the
// vertex list lowers only the vertices that have a state.
bool lowerProcessingStates(kelo::DocumentGraph& graph, const std::vector<nkgraph::Vertex>& vertices,
    const std::vector<kelo::GraphNodeProcessingState>& states);

} // namespace kelo::backend
