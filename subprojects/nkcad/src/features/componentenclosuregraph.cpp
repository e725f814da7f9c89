/*
 * Groups the faces of a face graph into components and records which component encloses which.
 * Faces joined along outer loops form one component; a border that runs along inner loops on one
 * side, such as the rim of a hole, becomes an arc from the enclosing component to the enclosed
 * one. OuterLoopEdgeFilter decides which of the two roles an edge plays. If the arcs form a cycle,
 * the components on it are merged, so the returned graph can be processed level by level.
 */
#include "features/featurecommon.h"

#include <nkcad/features/componentenclosuregraph.h>

#include <algorithm>
#include <optional>

namespace nkcad {

namespace {

using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::graph::FaceGraph;

// An empty list counts as all-inner.
bool isAllInner(const nkstd::vector<EdgeUseDescriptor>& side, const Brep& brep)
{
    return std::all_of(side.begin(), side.end(), [&](EdgeUseDescriptor eu) { return isOnInnerLoop(eu, brep); });
}

// The first edge use stands for the whole side. An empty side gives no vertex.
std::optional<nkgraph::Vertex> vertexOfFirst(
    const nkstd::vector<EdgeUseDescriptor>& side, const FaceGraph& graph, const Brep& brep)
{
    if (side.empty()) {
        return std::nullopt;
    }
    return features::vertexOf(graph, brep.faceUseOf(side.front()));
}

} // namespace

bool isOnInnerLoop(EdgeUseDescriptor edgeUse, const Brep& brep)
{
    // An edge use lies on exactly one loop use of its face use, so comparing
    // that loop with the outer one answers the membership question.
    return brep.loopUseOf(edgeUse) != brep.outerLoopUse(brep.faceUseOf(edgeUse));
}

// The filter shares ownership of the brep through shared_from_this, so the brep must already be
// held by a shared_ptr.
OuterLoopEdgeFilter::OuterLoopEdgeFilter(bool joinedAlongOuterLoops, const FaceGraph& graph, const Brep& brep)
    : m_joinedAlongOuterLoops(joinedAlongOuterLoops)
    , m_graph(graph)
    , m_brep(brep.shared_from_this())
{
}

// The two modes are exact opposites, so an edge passes either the joining filter or the other one.
// One side that is all inner is enough to keep an edge from joining its faces.
bool OuterLoopEdgeFilter::operator()(const nkgraph::Edge& edge) const
{
    const auto& block = m_graph[edge];
    const bool inner = isAllInner(block.boundaryEUsFrom, *m_brep) || isAllInner(block.boundaryEUsTo, *m_brep);
    return m_joinedAlongOuterLoops ? !inner : inner;
}

ComponentEnclosureGraph calculateComponentEnclosures(const FaceGraph& graph, const Brep& brep)
{
    ComponentEnclosureGraph result;
    const std::size_t n = graph.numVertices();
    const OuterLoopEdgeFilter outerJoins(true, graph, brep);
    const OuterLoopEdgeFilter others(false, graph, brep);

    // Phase 1: components along outer joins, numbered by their lowest vertex.
    nkstd::vector<std::uint64_t> componentOf(n, 0);
    std::vector<bool> assigned(n, false);
    nkstd::vector<std::shared_ptr<nkstd::vector<nkgraph::Vertex>>> componentMembers;
    for (nkgraph::Vertex root = 0; root < n; ++root) {
        if (assigned[root]) {
            continue;
        }
        auto members = std::make_shared<nkstd::vector<nkgraph::Vertex>>();
        nkstd::vector<nkgraph::Vertex> pending { root };
        // Vertices are marked when they are queued, not when they are taken out, so none can enter
        // the pending list twice.
        assigned[root] = true;
        while (!pending.empty()) {
            const nkgraph::Vertex u = pending.back();
            pending.pop_back();
            members->push_back(u);
            for (const nkgraph::Edge e : graph.outEdges(u)) {
                const nkgraph::Vertex w = e.target();
                if (w < n && !assigned[w] && outerJoins(e)) {
                    assigned[w] = true;
                    pending.push_back(w);
                }
            }
        }
        std::sort(members->begin(), members->end());
        // The level keeps its default here, because levels can be worked out only once all arcs
        // are known. The member list is shared with componentMembers, which must grow in step with
        // the vertices since it is indexed by component number below.
        const nkgraph::Vertex c = result.addVertex(SurfaceComponent { SurfaceComponent {}.level, members });
        for (const nkgraph::Vertex m : *members) {
            componentOf[m] = c;
        }
        componentMembers.push_back(members);
    }

    // Phase 2: an arc from the side whose border runs along inner loops only.
    for (const nkgraph::Edge e : graph.edges()) {
        if (!others(e)) {
            continue;
        }
        const auto& block = graph[e];
        const bool fromInner = isAllInner(block.boundaryEUsFrom, brep);
        const bool toInner = isAllInner(block.boundaryEUsTo, brep);
        // With inner loops on both sides neither one encloses the other, so no arc is made.
        if (fromInner && toInner) {
            continue;
        }
        // Outer refers to the enclosing component, whose edge uses are the ones on inner loops.
        // For a plate with a recess, the plate's side of the rim lies on an inner loop, so the arc
        // runs from plate to recess. An empty side counts as inner and is picked here, then yields
        // no vertex and is dropped below.
        const auto& outerSide = fromInner ? block.boundaryEUsFrom : block.boundaryEUsTo;
        const auto& innerSide = fromInner ? block.boundaryEUsTo : block.boundaryEUsFrom;
        const auto a = vertexOfFirst(outerSide, graph, brep);
        const auto b = vertexOfFirst(innerSide, graph, brep);
        // A border that names no region of the graph cannot place the arc.
        if (!a || !b || *a >= n || *b >= n) {
            continue;
        }
        result.addArc(componentOf[*a], componentOf[*b]);
    }

    if (result.isAcyclic()) {
        return result;
    }

    // Components that enclose each other are one component.
    const auto strong = result.componentSubGraphs();
    ComponentEnclosureGraph condensed;
    // Maps the old component numbers to the merged ones. The merged graph is numbered in the order
    // of the strong components, so the numbering by lowest vertex need not hold any more.
    nkstd::vector<nkgraph::Vertex> mergedInto(result.numVertices(), 0);
    for (const auto& view : strong) {
        auto members = std::make_shared<nkstd::vector<nkgraph::Vertex>>();
        for (const nkgraph::Vertex c : view->vertices()) {
            members->insert(members->end(), componentMembers[c]->begin(), componentMembers[c]->end());
        }
        // The lists are joined one after another, so the order within the merged list has to be
        // restored.
        features::sortUnique(*members);
        const nkgraph::Vertex k = condensed.addVertex(SurfaceComponent { SurfaceComponent {}.level, members });
        for (const nkgraph::Vertex c : view->vertices()) {
            mergedInto[c] = k;
        }
    }
    for (const auto a : result.edges()) {
        const nkgraph::Vertex s = mergedInto[a.source()];
        const nkgraph::Vertex t = mergedInto[a.target()];
        // Arcs between components that were merged would become loops on the new vertex and bring
        // back a cycle.
        if (s != t) {
            condensed.addArc(s, t);
        }
    }
    return condensed;
}

} // namespace nkcad
