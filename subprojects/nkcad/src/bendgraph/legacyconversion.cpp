#include <nkcad/bendgraph/legacyconversion.h>

#include <map>

namespace nkcad::bendgraph {

BendGraph deductionBendGraphFromLegacy(const LegacyBendGraph& legacy)
{
    BendGraph result;
    std::map<nkgraph::Vertex, nkgraph::Vertex> vertexMap;
    for (nkgraph::Vertex i = 0; i < legacy.numVertices(); ++i) {
        vertexMap[i] = result.addVertex(VertexData(nkgeo::d2::Area(legacy[i]), {}));
    }
    for (const auto& edge : legacy.edges()) {
        const auto source = vertexMap.at(edge.source());
        const auto target = vertexMap.at(edge.target());
        // A bend split in two (a relief notch) joins the same two flanges
        // twice: both bends stay in the flat pattern and its bend lines.
        result.addParallelEdge(source, target, legacy[edge]);
    }
    result.graphData() = legacy.graphData();
    return result;
}

} // namespace nkcad::bendgraph
