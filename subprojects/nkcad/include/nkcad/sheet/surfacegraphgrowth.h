#pragma once
// Growth of the surface graph of one side of a sheet over its body, of the
// other side's graph against it, and of the open bends of a finished graph.

#include <nkcad/sheet/sheetgraph.h>
#include <nkcad/sheet/sheetsurfaceproperty.h>
#include <nkgeo/d3/brep.h>

#include <memory>

namespace nkcad {

// Flanges as vertices, bends as edges, grown depth first from the seed
// (vertex 0). The body must be owned by a shared pointer (std::bad_weak_ptr).
SurfaceGraph growSurfaceGraph(const std::shared_ptr<const SurfaceRelations>& relations, const nkgeo::d3::Brep& brep,
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> seed);
// As above, admitting only vertices and edges that mirror those of `mirror`.
SurfaceGraph growOppositeSurfaceGraph(const std::shared_ptr<const SurfaceRelations>& relations,
    const nkgeo::d3::Brep& brep, nkstd::vector<nkgeo::d3::FaceUseDescriptor> seed, const SurfaceGraph& mirror);
// A copy with one faceless vertex and one edge for every bend that leaves a
// flange and ends in no surface of that side.
SurfaceGraph completeOpenBends(const std::shared_ptr<const SurfaceRelations>& relations, const SurfaceGraph& graph);

} // namespace nkcad
