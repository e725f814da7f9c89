#pragma once
// The surface components of one side of a sheet and the cut-outs they sit in:
// a directed acyclic graph with an arc from every enclosing component to every
// component that hangs in one of its inner loops.

#include <nkcore/nkgraph/digraph.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace nkcad {

struct SurfaceComponent {
    // All ones: not assigned yet.
    std::uint64_t level = std::numeric_limits<std::uint64_t>::max();
    // The surface-graph vertices of the component, ascending.
    std::shared_ptr<nkstd::vector<nkgraph::Vertex>> members;
};

using ComponentEnclosureGraph = nkgraph::DiGraph<SurfaceComponent>;

// True when the edge use does not run along the outer loop of its own face use.
bool isOnInnerLoop(nkgeo::d3::EdgeUseDescriptor edgeUse, const nkgeo::d3::Brep& brep);

// Lets through the bends joining two regions along outer loops on both sides
// (joinedAlongOuterLoops set), or exactly the others (clear). Holds the body,
// taken from its own shared owner (std::bad_weak_ptr when there is none).
class OuterLoopEdgeFilter {
public:
    OuterLoopEdgeFilter(
        bool joinedAlongOuterLoops, const nkgeo::d3::graph::FaceGraph& graph, const nkgeo::d3::Brep& brep);

    bool operator()(const nkgraph::Edge& edge) const;

private:
    bool m_joinedAlongOuterLoops;
    const nkgeo::d3::graph::FaceGraph& m_graph;
    std::shared_ptr<const nkgeo::d3::Brep> m_brep;
};

// Every vertex of the surface graph belongs to exactly one component; the
// result has no cycles, self-loops or parallel arcs, and every level unset.
// Throws std::bad_weak_ptr when the body is not held by a shared owner.
ComponentEnclosureGraph calculateComponentEnclosures(
    const nkgeo::d3::graph::FaceGraph& graph, const nkgeo::d3::Brep& brep);

} // namespace nkcad
