/*
 * Gives every enclosure component its nesting depth, and copies a face graph without selected
 * vertices. Components that nothing encloses start the queue at level 1, and each further one gets
 * one more than its deepest encloser. The same pass notes for each face graph vertex which
 * component it belongs to. removeSurfaceVertices works independently of the levels and returns the
 * old-to-new vertex numbers along with the copy.
 */
#include "features/featurecommon.h"

#include <nkcad/features/componentlevels.h>

#include <algorithm>
#include <limits>

namespace nkcad {

namespace {
// Serves as the level of a component not handled yet and as the new index of a vertex that is not
// in the copy.
constexpr std::uint64_t unassigned = std::numeric_limits<std::uint64_t>::max();
} // namespace

LevelledEnclosures levelledComponentEnclosures(const nkgeo::d3::graph::FaceGraph& graph, const nkgeo::d3::Brep& brep)
{
    LevelledEnclosures result { calculateComponentEnclosures(graph, brep), {} };
    result.componentOf.assign(graph.numVertices(), 0);
    std::deque<nkgraph::Vertex> queue;
    for (const nkgraph::Vertex c : result.enclosures.vertices()) {
        if (result.enclosures.inArcs(c).empty()) {
            queue.push_back(c);
        }
    }
    assignComponentLevels(result.enclosures, std::move(queue), result.componentOf);
    return result;
}

// The graph must be free of cycles and the queue must start with every component that has no
// incoming arc; otherwise a component could wait for its encloser forever. With arcs 0 to 1, 0 to
// 2 and 1 to 2, the levels become 1, 2 and 3, in whatever order 1 and 2 are queued.
void assignComponentLevels(
    ComponentEnclosureGraph& enclosures, std::deque<nkgraph::Vertex> queue, nkstd::vector<std::uint64_t>& componentOf)
{
    while (!queue.empty()) {
        const nkgraph::Vertex c = queue.front();
        queue.pop_front();
        std::uint64_t level = 1;
        if (!enclosures.inArcs(c).empty()) {
            std::uint64_t highest = 0;
            for (const auto a : enclosures.inArcs(c)) {
                highest = std::max(highest, enclosures[a.source()].level);
            }
            // One encloser without a level is enough to make the maximum equal to the marker, so
            // the component goes to the back of the queue. Going on would also make highest + 1
            // wrap round to 0.
            if (highest == unassigned) {
                queue.push_back(c);
                continue;
            }
            level = highest + 1;
        }
        SurfaceComponent& component = enclosures[c];
        // A component handled again gets the same level (its enclosers' levels
        // are final), so queueing its successors once more would only repeat
        // work; on a graph of many diamonds that repetition grows exponentially.
        const bool again = component.level == level;
        component.level = level;
        if (component.members) {
            for (const nkgraph::Vertex x : *component.members) {
                if (x < componentOf.size()) {
                    componentOf[x] = c;
                }
            }
        }
        if (again) {
            continue;
        }
        for (const auto a : enclosures.outArcs(c)) {
            queue.push_back(a.target());
        }
    }
}

// The list of removed vertices must be sorted, as it is searched with containsSorted. Removed
// vertices keep the unassigned marker in newIndex.
ReducedSurfaceGraph removeSurfaceVertices(
    const nkgeo::d3::graph::FaceGraph& graph, const nkstd::vector<nkgraph::Vertex>& removed)
{
    ReducedSurfaceGraph result { nkgeo::d3::graph::FaceGraph(graph.brep()), {} };
    result.newIndex.assign(graph.numVertices(), unassigned);
    const auto isRemoved = [&](nkgraph::Vertex v) { return features::containsSorted(removed, v); };
    bool baseEdges = false;
    for (const nkgraph::Vertex v : graph.vertices()) {
        if (isRemoved(v)) {
            continue;
        }
        result.newIndex[v] = result.graph.addVertex(graph[v].upwardFaces);
        for (const nkgraph::Edge e : graph.outEdges(v)) {
            const nkgraph::Vertex w = e.target();
            // An edge is copied from whichever end is visited later, when both ends have new
            // numbers. With vertices visited in ascending order, edge 2-3 is passed over at 2,
            // since 3 has no number yet, and added at 3. This keeps it from being inserted twice.
            if (isRemoved(w) || result.newIndex[w] == unassigned) {
                continue;
            }
            const auto existing = graph.edge(v, w);
            const auto& block = graph[existing ? *existing : e];
            if (block.boundaryEUsFrom.empty() || block.boundaryEUsTo.empty()) {
                // The face graph's own edge insertion needs an edge use on
                // either side; take such an edge over as it is.
                static_cast<nkgeo::d3::graph::FaceGraphBase&>(result.graph)
                    .addEdge(result.newIndex[v], result.newIndex[w], block);
                baseEdges = true;
            } else {
                result.graph.addEdge(result.newIndex[v], result.newIndex[w], block);
            }
        }
    }
    // Edges added through the base class bypass the face graph's own insertion, so its index is
    // rebuilt once after the last of them.
    if (baseEdges) {
        result.graph.rebuildIndex();
    }
    return result;
}

} // namespace nkcad
