/*
 * Grows a feature's face graph outward from edge uses queued by the caller, crossing from face to
 * face over shared edges. The feature must already hold the faces those edge uses belong to, since
 * others are dropped. Growth stays on the main shell and stops at the opposite surface, at
 * classified faces and at the anchor's own region.
 */
#include "features/featurecommon.h"

#include <nkcad/features/featuregrowth.h>

#include <algorithm>

namespace nkcad {

using nkgeo::d3::FaceUseDescriptor;

namespace {

// The face uses of the surface across the material from the anchor; none when
// the anchor has no surface or its partner is gone.
nkstd::vector<FaceUseDescriptor> oppositeFaceUses(const FeatureGrowthContext& context, nkgraph::Vertex anchor)
{
    // An anchor without faces returns before the relations are needed, so missing relations throw
    // only for an anchor that has faces.
    if (!features::hasVertex(context.graph, anchor) || context.graph[anchor].upwardFaces.empty()) {
        return {};
    }
    const FaceUseDescriptor s = context.graph[anchor].upwardFaces.front();
    if (!context.relations) {
        throw std::out_of_range("Unable to find key in unordered_map.");
    }
    const auto& surface = requiredRelation(*context.relations, s);
    if (!surface) {
        return {};
    }
    const auto opposite = surface->opposite.lock();
    if (!opposite) {
        return {};
    }
    auto faces = opposite->faceUses;
    std::sort(faces.begin(), faces.end());
    return faces;
}

nkstd::vector<FaceUseDescriptor> mainShellFaceUses(const nkgeo::d3::Brep& brep)
{
    nkstd::vector<FaceUseDescriptor> faces;
    // An empty result stops all growth, because growFeatureGraph crosses only to faces in this
    // list.
    if (brep.regionCount() == 0 || brep.regionShells(0).empty()) {
        return faces;
    }
    for (const auto raw : brep.shellFaceUses(brep.regionShells(0).front())) {
        faces.emplace_back(raw);
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

} // namespace

void growFeatureGraph(const FeatureGrowthContext& context, nkgeo::d3::graph::FaceGraph& feature,
    std::deque<nkgeo::d3::EdgeUseDescriptor>& work, nkgraph::Vertex anchor)
{
    const auto opposite = oppositeFaceUses(context, anchor);
    const auto shell = mainShellFaceUses(context.brep);
    const auto& brep = context.brep;

    while (!work.empty()) {
        const auto edgeUse = work.front();
        work.pop_front();
        const auto a = features::vertexOf(feature, brep.faceUseOf(edgeUse));
        if (!a) {
            continue;
        }
        const auto partner = brep.partnerEdgeUse(edgeUse);
        const FaceUseDescriptor across = brep.faceUseOf(partner);
        if (!features::containsSorted(shell, across) || features::containsSorted(opposite, across)) {
            continue;
        }
        // This test comes before the two below: a start face from the anchor's region would be
        // dropped there, losing the joints that lead back to it.
        if (const auto b = features::vertexOf(feature, across)) {
            feature.addEdge(*a, *b, {}, edgeUse, partner);
            continue;
        }
        if (features::containsSorted(context.classified, across)) {
            continue;
        }
        if (const auto region = features::vertexOf(context.graph, across); region && *region == anchor) {
            continue;
        }
        // Only a new face queues more edge uses, and a face becomes a vertex once, so the queue
        // runs dry.
        const auto b = feature.addVertex({ across });
        feature.addEdge(*a, b, {}, edgeUse, partner);
        for (const auto eu : brep.edgeUses(brep.outerLoopUse(across))) {
            work.push_back(eu);
        }
        for (const auto loop : brep.loopUses(across)) {
            for (const auto eu : brep.edgeUses(loop)) {
                work.push_back(eu);
            }
        }
    }
}

} // namespace nkcad
