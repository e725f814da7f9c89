/*
 * Collects the face uses of protrusions, countersinkings and beadings from the vertices of their
 * graphs. The lists come back sorted, but only that of a beading, which joins two protrusions, is
 * also cleared of duplicates.
 */
#include <nkcad/sheet/beading.h>
#include <nkcad/sheet/partelementqueries.h>

#include <algorithm>

namespace nkcad {

namespace {

using FaceUses = nkstd::vector<nkgeo::d3::FaceUseDescriptor>;

FaceUses graphFaceUses(const nkgeo::d3::graph::FaceGraph& graph)
{
    FaceUses uses;
    // Only vertices are visited; nothing is taken from the graph's edges.
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        const auto& faces = graph[v].upwardFaces;
        uses.insert(uses.end(), faces.begin(), faces.end());
    }
    std::sort(uses.begin(), uses.end());
    return uses;
}

} // namespace

FaceUses protrusionFaceUses(const Protrusion& protrusion)
{
    return graphFaceUses(protrusion.protrusionGraph_);
}

FaceUses Countersinking::faces() const
{
    return graphFaceUses(protrusionGraph_);
}

// A face use on both sides of the bead is one face of it.
FaceUses Beading::faces() const
{
    FaceUses uses = protrusionFaceUses(upper);
    const FaceUses more = protrusionFaceUses(lower);
    uses.insert(uses.end(), more.begin(), more.end());
    std::sort(uses.begin(), uses.end());
    uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
    return uses;
}

} // namespace nkcad
