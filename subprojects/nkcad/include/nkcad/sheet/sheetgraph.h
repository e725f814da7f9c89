#pragma once
// Small reads of a surface graph that every sheet query needs: the block of an
// edge, the face uses of a vertex, the vertex of a face use.

#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <optional>

namespace nkcad {

using SurfaceGraph = nkgeo::d3::graph::FaceGraph;

// The block of an edge of the graph: through its data position when it has
// one, else the first edge between its ends; nkcad::Exception when there is none.
const nkgeo::d3::graph::EdgeBlock& edgeBlock(const SurfaceGraph& graph, const nkgraph::Edge& edge);
// The same edge with its data position, or nothing when the ends are not joined.
std::optional<nkgraph::Edge> resolvedEdge(const SurfaceGraph& graph, const nkgraph::Edge& edge);

// The face uses of a vertex; empty for a vertex the graph does not have.
const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& vertexFaceUses(const SurfaceGraph& graph, nkgraph::Vertex v);
std::optional<nkgraph::Vertex> vertexOf(const SurfaceGraph& graph, nkgeo::d3::FaceUseDescriptor faceUse);
// The edges at a vertex in the order of its adjacency list, each naming v first.
nkstd::vector<nkgraph::Edge> incidentEdges(const SurfaceGraph& graph, nkgraph::Vertex v);
std::size_t degree(const SurfaceGraph& graph, nkgraph::Vertex v);

} // namespace nkcad
