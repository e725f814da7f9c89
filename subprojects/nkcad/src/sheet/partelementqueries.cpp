#include <nkcad/sheet/partelementqueries.h>

#include <algorithm>

namespace nkcad {

nkstd::vector<nkgeo::d3::FaceUseDescriptor> protrusionFaceUses(const Protrusion& protrusion)
{
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> uses;
    const auto& graph = protrusion.protrusionGraph_;
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        const auto& faces = graph[v].upwardFaces;
        uses.insert(uses.end(), faces.begin(), faces.end());
    }
    std::sort(uses.begin(), uses.end());
    return uses;
}

} // namespace nkcad
