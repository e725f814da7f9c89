#pragma once
// Walks from the border of a surface across bend faces: to the next surface
// (bend candidates of a growing graph) or, across smoothly continuing faces,
// to the first kink (open bends).

#include <nkcad/sheet/sheetgraph.h>
#include <nkcad/sheet/sheetsurfaceproperty.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/edgeblock.h>

namespace nkcad {

struct BendCandidate {
    // The face uses of the surface the walk reached; empty for an open bend.
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> targetFaces;
    nkgeo::d3::graph::EdgeBlock block;
};

// The edge uses of the vertex's faces whose partners lie outside them, in loop order.
nkstd::vector<nkgeo::d3::EdgeUseDescriptor> borderEdgeUses(const SurfaceGraph& graph, nkgraph::Vertex v);

nkstd::vector<BendCandidate> bendCandidates(
    const SurfaceRelations& relations, nkgraph::Vertex v, const SurfaceGraph& graph);
// The walks keep their own stack and a step budget, so no body can exhaust
// the call stack; a walk past the budget throws nkcad::Exception.
nkstd::vector<BendCandidate> followBendFaces(const SurfaceRelations& relations, const nkgeo::d3::Brep& brep,
    nkgeo::d3::EdgeUseDescriptor border, nkgeo::d3::graph::EdgeBlock block);
nkstd::vector<BendCandidate> followSmoothFaces(const SurfaceRelations& relations, const SurfaceGraph& graph,
    const nkgeo::d3::Brep& brep, nkgeo::d3::EdgeUseDescriptor border, nkgeo::d3::graph::EdgeBlock block);
// 0: the walk goes on across m, 1: it ends at m, 2: no candidate.
int classifyNextFace(const SurfaceRelations& relations, const SurfaceGraph& graph, nkgeo::d3::FaceUseDescriptor m,
    nkgeo::d3::EdgeUseDescriptor entered);

} // namespace nkcad
