/*
 * Copies a graph view into a new FaceGraph, recording in vertexMap which new vertex stands for
 * each old one.
 */
#include <nkgeo/d3/graph/surfacegraphconversion.h>

namespace nkgeo::d3::graph {

FaceGraph faceGraphFromSurfaceGraph(const std::weak_ptr<const Brep>& brep, const FaceGraphBase::View& view,
    std::map<nkgraph::Vertex, nkgraph::Vertex>& vertexMap)
{
    // Building a shared_ptr from an expired weak_ptr throws std::bad_weak_ptr.
    FaceGraph graph { std::shared_ptr<const Brep>(brep) };
    for (const auto v : view.vertices()) {
        vertexMap.insert_or_assign(v, graph.addVertex(view[v].upwardFaces));
    }
    for (const nkgraph::Edge e : view.edges()) {
        graph.addEdge(vertexMap.at(e.source()), vertexMap.at(e.target()), view[e]);
    }
    return graph;
}

} // namespace nkgeo::d3::graph
