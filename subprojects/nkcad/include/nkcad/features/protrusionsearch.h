#pragma once
// The search for features in the cut-outs of one side of a sheet.

#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheetsurfaceproperty.h>
#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <cstdint>
#include <memory>

namespace nkcad {

struct ProtrusionSearchResult {
    nkstd::vector<Protrusion> protrusions;
    // The side's graph without the regions that features swallowed; every
    // protrusion's vertex indexes it (all ones for an anchor that a later
    // feature swallowed).
    nkgeo::d3::graph::FaceGraph surfaceGraph;
};

// Searches every inner loop of every face of every region, components from
// the outside in. Throws std::bad_weak_ptr when the sheet's body has no shared
// owner, std::out_of_range when an anchor has no entry in the relations.
ProtrusionSearchResult findProtrusions(const nkgeo::d3::graph::FaceGraph& graph,
    const std::shared_ptr<SurfaceRelations>& relations, const Sheet& sheet, std::int32_t upper);

// Both border chains of a candidate's edge run straight along one line, the
// two chains parallel; false for an edge without border edge uses.
bool isStraightJoint(const nkgeo::d3::graph::FaceGraph& feature, const nkgraph::Edge& edge);

// The candidate with its faces of one region or one bend of the searched graph
// merged into one vertex.
nkgeo::d3::graph::FaceGraph coarsenedFeatureGraph(
    const nkgeo::d3::graph::FaceGraph& feature, const nkgeo::d3::graph::FaceGraph& graph);

} // namespace nkcad
