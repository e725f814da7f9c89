#pragma once
// The block graph divided into the chains of blocks that one drawing can show:
// boundaries with straight, parallel bend lines that do not lie on one line.

#include <nkcad/bendmeasurement/measurementblockgraph.h>

#include <memory>
#include <vector>

namespace nkcad {

// A view of the block graph: the vertices of one chain and the edges between
// consecutive ones. It must not outlive the graph.
using MeasurementSubGraph = MeasurementBlockGraph::Graph::View;
using MeasurementSubGraphs = std::vector<std::unique_ptr<MeasurementSubGraph>>;

// The maximal chains, more vertices first; among equal counts in search order.
MeasurementSubGraphs measurementSubGraphs(const MeasurementBlockGraph& graph);
// The sub-graphs of all valid extensions of the path, depth first, neighbours
// in adjacency order. An invalid path is not extended further, since no
// extension of it can be valid.
MeasurementSubGraphs pathSubGraphs(const MeasurementBlockGraph& graph, const std::vector<nkgraph::Vertex>& path);
// Whether the boundary e may follow the boundary `previous` (null for the first
// of a path). A boundary without an upper target-end edge use cannot be.
bool isValidStep(
    const MeasurementBlockGraph& graph, const MeasurementEdgeBlock& e, const MeasurementEdgeBlock* previous);

} // namespace nkcad
