#pragma once
// Face graphs from filtered surface graphs of the legacy part model.

#include <nkcore/nkgraph/vertex.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <map>
#include <memory>

namespace nkgeo::d3::graph {

// Takes over the vertices and edges the view lets through, in index and edge
// order; vertexMap receives the face-graph vertex of every surface-graph
// vertex taken. Throws std::bad_weak_ptr when the body is gone.
FaceGraph faceGraphFromSurfaceGraph(const std::weak_ptr<const Brep>& brep, const FaceGraphBase::View& view,
    std::map<nkgraph::Vertex, nkgraph::Vertex>& vertexMap);

} // namespace nkgeo::d3::graph
