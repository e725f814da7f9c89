#pragma once
// Growth of the candidate graph of one feature: breadth first across the edges
// from an inner loop of a surface region, stopping at the sheet's own faces.

#include <nkcad/sheet/sheetsurfaceproperty.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <deque>
#include <memory>

namespace nkcad {

struct FeatureGrowthContext {
    const nkgeo::d3::Brep& brep;
    // The sheet's relations extended by the bend surfaces.
    const std::shared_ptr<SurfaceRelations>& relations;
    // The surface graph being searched.
    const nkgeo::d3::graph::FaceGraph& graph;
    // The sheet's classified face uses, ascending.
    const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& classified;
};

// Adds to `feature` (which holds the start face) every face reached across the
// work list's edge uses that may belong to a feature, joined by one edge per
// pair of touching faces. The work list is consumed. Throws std::out_of_range
// ("Unable to find key in unordered_map.") when the anchor's first face use has
// no entry in the relations; the feature graph is then unchanged.
void growFeatureGraph(const FeatureGrowthContext& context, nkgeo::d3::graph::FaceGraph& feature,
    std::deque<nkgeo::d3::EdgeUseDescriptor>& work, nkgraph::Vertex anchor);

} // namespace nkcad
