#pragma once
// Depth of the surface components of one sheet side (outermost 1), and the
// surface graph rebuilt without the regions that features swallowed.

#include <nkcad/features/componentenclosuregraph.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <cstdint>
#include <deque>

namespace nkcad {

struct LevelledEnclosures {
    ComponentEnclosureGraph enclosures;
    // Per surface-graph vertex: the component that holds it.
    nkstd::vector<std::uint64_t> componentOf;
};

struct ReducedSurfaceGraph {
    nkgeo::d3::graph::FaceGraph graph;
    // Per input vertex: its id in graph, all ones when it was removed.
    nkstd::vector<std::uint64_t> newIndex;
};

LevelledEnclosures levelledComponentEnclosures(const nkgeo::d3::graph::FaceGraph& graph, const nkgeo::d3::Brep& brep);

// Level 1 for a component nothing encloses, else one more than the highest
// level among its direct enclosers. The queue starts with the components
// without enclosers; a component whose enclosers are not all done yet goes to
// the back again.
void assignComponentLevels(
    ComponentEnclosureGraph& enclosures, std::deque<nkgraph::Vertex> queue, nkstd::vector<std::uint64_t>& componentOf);

// Survivors are numbered densely in ascending order of their old ids; every
// surviving edge is added once, from its later end. `removed` is ascending.
ReducedSurfaceGraph removeSurfaceVertices(
    const nkgeo::d3::graph::FaceGraph& graph, const nkstd::vector<nkgraph::Vertex>& removed);

} // namespace nkcad
