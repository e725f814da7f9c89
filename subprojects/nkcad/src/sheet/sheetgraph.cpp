/*
 * Looks up vertices, edges and their faces in a surface graph and copes with ones the graph does
 * not have. An unknown vertex or face use gives an empty result, and a missing edge gives an empty
 * optional or, in edgeBlock, an exception.
 */
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/sheetgraph.h>

namespace nkcad {

std::optional<nkgraph::Edge> resolvedEdge(const SurfaceGraph& graph, const nkgraph::Edge& edge)
{
    // An edge that carries a data position is returned unchecked, so it must come from this graph.
    // One without is looked up by its two end vertices.
    if (edge.dataPosition() != nullptr) {
        return edge;
    }
    if (edge.source() >= graph.numVertices() || edge.target() >= graph.numVertices()) {
        return std::nullopt;
    }
    return graph.edge(edge.source(), edge.target());
}

const nkgeo::d3::graph::EdgeBlock& edgeBlock(const SurfaceGraph& graph, const nkgraph::Edge& edge)
{
    const auto found = resolvedEdge(graph, edge);
    if (!found) {
        throw Exception("No such edge in the surface graph");
    }
    return graph[*found];
}

const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& vertexFaceUses(const SurfaceGraph& graph, nkgraph::Vertex v)
{
    // The empty list is static because a reference to it is returned and must outlive the call.
    static const nkstd::vector<nkgeo::d3::FaceUseDescriptor> none;
    if (v >= graph.numVertices()) {
        return none;
    }
    return graph[v].upwardFaces;
}

std::optional<nkgraph::Vertex> vertexOf(const SurfaceGraph& graph, nkgeo::d3::FaceUseDescriptor faceUse)
{
    const auto& map = graph.faceUseToVertex();
    const auto found = map.find(faceUse);
    if (found == map.end()) {
        return std::nullopt;
    }
    return found->second;
}

nkstd::vector<nkgraph::Edge> incidentEdges(const SurfaceGraph& graph, nkgraph::Vertex v)
{
    nkstd::vector<nkgraph::Edge> edges;
    if (v >= graph.numVertices()) {
        return edges;
    }
    for (const nkgraph::Edge e : graph.outEdges(v)) {
        edges.push_back(e);
    }
    return edges;
}

std::size_t degree(const SurfaceGraph& graph, nkgraph::Vertex v)
{
    if (v >= graph.numVertices()) {
        return 0;
    }
    std::size_t n = 0;
    for (const auto e : graph.outEdges(v)) {
        static_cast<void>(e);
        ++n;
    }
    return n;
}

} // namespace nkcad
