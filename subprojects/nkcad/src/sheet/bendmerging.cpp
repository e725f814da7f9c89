/*
 * Simplifies a surface graph by joining vertices that hang on the same bend of a common neighbour.
 * mergeGroupAt picks such a group, merged builds a new graph with the group as one vertex, and
 * mergeCommonBendNeighbors repeats the two until no group is found. mergeCyclicComponents applies
 * this to the cyclic components and then puts the rest of the graph back around each result.
 * Vertex numbers can change with a rebuild, so it matches vertices between graphs by their first
 * upward face. Bend validity is cached in a BendMemo, which serves one state of one graph.
 */
#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/sheet/bendmerging.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcore/nkgraph/cyclicpart.h>
#include <nkcore/nkgraph/istree.h>
#include <nkcore/nkgraph/tograph.h>
#include <nkgeo/d3/facequeries.h>

#include <algorithm>
#include <map>

namespace nkcad {

using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::EdgeBlock;

namespace {

// isValidBend is costly and asked many times for the same edges of one graph.
class BendMemo {
public:
    explicit BendMemo(const SurfaceGraph& graph)
        : m_graph(graph)
    {
    }
    bool valid(const nkgraph::Edge& e)
    {
        const auto resolved = resolvedEdge(m_graph, e);
        if (!resolved) {
            return false;
        }
        // The key is the address of the resolved edge's data, which means something only while the
        // graph stays unchanged. After a rebuild an old address could stand for another edge, so a
        // memo must not outlive the graph state it was made for.
        const auto [at, added] = m_valid.try_emplace(resolved->dataPosition(), false);
        if (added) {
            at->second = isValidBend(*resolved, m_graph);
        }
        return at->second;
    }
    // Two valid bends are the same when their first faces lie on one surface and their border
    // lines coincide, either from with from and to with to, or crosswise. If neither bend has
    // faces, the borders alone decide.
    bool same(const nkgraph::Edge& a, const nkgraph::Edge& b)
    {
        // This has to come first: valid refuses a bend with an empty border list, so the front()
        // calls in c have an element to read.
        if (!valid(a) || !valid(b)) {
            return false;
        }
        const auto& graph = m_graph;
        const EdgeBlock& b1 = edgeBlock(graph, a);
        const EdgeBlock& b2 = edgeBlock(graph, b);
        if (b1.upwardFaces.empty() != b2.upwardFaces.empty()) {
            return false;
        }
        const auto& brep = *graph.brep();
        if (!b1.upwardFaces.empty()) {
            const auto s1 = recognizeFaceUseSurface(brep, b1.upwardFaces.front());
            const auto s2 = recognizeFaceUseSurface(brep, b2.upwardFaces.front());
            if (!s1 || !s2 || !isSameSurface(s1, s2)) {
                return false;
            }
        }
        const auto c
            = [&](const auto& x, const auto& y) { return nkgeo::d3::areEdgesCollinear(brep, x.front(), y.front()); };
        if (c(b1.boundaryEUsFrom, b2.boundaryEUsFrom) && c(b1.boundaryEUsTo, b2.boundaryEUsTo)) {
            return true;
        }
        if (c(b1.boundaryEUsFrom, b2.boundaryEUsTo)) {
            return c(b1.boundaryEUsTo, b2.boundaryEUsFrom);
        }
        return false;
    }

private:
    const SurfaceGraph& m_graph;
    std::map<void*, bool> m_valid;
};

void addEdgeIfBordered(SurfaceGraph& graph, nkgraph::Vertex a, nkgraph::Vertex b, const EdgeBlock& block)
{
    if (!block.boundaryEUsFrom.empty() && !block.boundaryEUsTo.empty() && a != b) {
        graph.addEdge(a, b, block);
    }
}

// Vertices outside the group keep their order and the joined one comes last. With five vertices
// and the group {1, 3}, the old 0, 2 and 4 become 0, 1 and 2, and the joined vertex is 3. Edges
// between group members are dropped.
SurfaceGraph merged(const SurfaceGraph& graph, const std::vector<nkgraph::Vertex>& group)
{
    SurfaceGraph result(graph.brep());
    const auto inGroup = [&](nkgraph::Vertex v) { return std::find(group.begin(), group.end(), v) != group.end(); };
    std::map<nkgraph::Vertex, nkgraph::Vertex> mapped;
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        if (inGroup(v)) {
            continue;
        }
        const nkgraph::Vertex nv = result.addVertex(graph[v].upwardFaces);
        mapped[v] = nv;
        for (const nkgraph::Edge e : graph.outEdges(v)) {
            // A neighbour is in the map only once it has been visited, so an edge between two kept
            // vertices is added from its higher-numbered end and not a second time from the other.
            const auto w = mapped.find(e.target());
            if (w != mapped.end() && e.target() != v) {
                addEdgeIfBordered(result, nv, w->second, graph[e]);
            }
        }
    }
    nkstd::vector<FaceUseDescriptor> faces;
    for (const nkgraph::Vertex m : group) {
        faces.insert(faces.end(), graph[m].upwardFaces.begin(), graph[m].upwardFaces.end());
    }
    const nkgraph::Vertex joined = result.addVertex(std::move(faces));
    // Runs after the loop above because mapped.at throws for a kept vertex that has no new number
    // yet.
    for (const nkgraph::Vertex m : group) {
        for (const nkgraph::Edge e : graph.outEdges(m)) {
            if (!inGroup(e.target())) {
                addEdgeIfBordered(result, joined, mapped.at(e.target()), graph[e]);
            }
        }
    }
    return result;
}

// The vertices to merge at i, or nothing.
std::optional<std::vector<nkgraph::Vertex>> mergeGroupAt(const SurfaceGraph& graph, nkgraph::Vertex i, BendMemo& memo)
{
    nkstd::vector<nkgraph::Edge> edges;
    for (const nkgraph::Edge e : graph.outEdges(i)) {
        if (memo.valid(e)) {
            edges.push_back(e);
        }
    }
    // Each bend is compared with those before it, starting from the last. With e0, e1 and e2, the
    // set around e2 is tried before the one around e1; for e0 only the bend itself is left, so
    // that round is skipped.
    for (std::size_t k = edges.size(); k-- > 0;) {
        const nkgraph::Edge c = edges[k];
        std::vector<nkgraph::Edge> same;
        for (std::size_t j = 0; j < k; ++j) {
            if (memo.same(c, edges[j])) {
                same.push_back(edges[j]);
            }
        }
        same.push_back(c);
        if (same.size() < 2) {
            continue;
        }
        std::vector<nkgraph::Vertex> group;
        for (const auto& e : same) {
            // A bend leading back to i, or two bends leading to one target, rule out the whole
            // set, not just the one edge.
            if (e.target() == i || std::find(group.begin(), group.end(), e.target()) != group.end()) {
                group.clear();
                break;
            }
            group.push_back(e.target());
        }
        if (group.size() < 2) {
            continue;
        }
        std::vector<std::pair<nkgraph::Vertex, nkgraph::Vertex>> far;
        for (const nkgraph::Vertex m : group) {
            for (const nkgraph::Edge e : graph.outEdges(m)) {
                if (e.target() != i) {
                    far.emplace_back(m, e.target());
                }
            }
        }
        // Merging would turn the edges from two members to one far vertex into parallel edges of
        // the joined vertex, so they must be the same bend. If members 2 and 3 both reach 5, the
        // bends 2-5 and 3-5 are compared; a mismatch drops this group and the search goes on with
        // the next bend.
        bool consistent = true;
        for (std::size_t p = 0; p < far.size() && consistent; ++p) {
            for (std::size_t q = p + 1; q < far.size() && consistent; ++q) {
                if (far[q].second != far[p].second) {
                    continue;
                }
                const auto a = graph.edge(far[p].first, far[p].second);
                const auto b = graph.edge(far[q].first, far[q].second);
                consistent = a && b && memo.same(*a, *b);
            }
        }
        if (consistent) {
            return group;
        }
    }
    return std::nullopt;
}

// A surface graph of the view's vertices (renumbered ascending) and edges, on
// the graph's body. An edge from a vertex to itself, or one without edge uses on
// either side, joins no two flanges and is left out.
template <class View> SurfaceGraph copyView(const View& view, const SurfaceGraph& graph)
{
    nkstd::vector<nkgraph::Edge> unjoined;
    for (const nkgraph::Edge e : view.edges()) {
        const EdgeBlock& block = view[e];
        if (e.source() == e.target() || block.boundaryEUsFrom.empty() || block.boundaryEUsTo.empty()) {
            unjoined.push_back(e);
        }
    }
    std::stable_sort(
        unjoined.begin(), unjoined.end(), [](const auto& a, const auto& b) { return orderKey(a) < orderKey(b); });
    SurfaceGraph copy(graph.brep());
    // Only the base part is assigned, so copy keeps the body given to its constructor. The index
    // has to be rebuilt afterwards to match the new vertices and edges.
    static_cast<nkgeo::d3::graph::FaceGraphBase&>(copy)
        = nkgraph::toGraph(*view.filteredView(typename View::EdgeFilter(false, std::move(unjoined)), {}));
    copy.rebuildIndex();
    return copy;
}

std::optional<nkgraph::Vertex> firstFaceVertex(const SurfaceGraph& graph, const SurfaceGraph& in, nkgraph::Vertex v)
{
    const auto& faces = graph[v].upwardFaces;
    return faces.empty() ? std::nullopt : vertexOf(in, faces.front());
}

// Adds a flange of w to c with its edges to neighbours already there.
nkgraph::Vertex attach(const SurfaceGraph& w, nkgraph::Vertex i, SurfaceGraph& c)
{
    const nkgraph::Vertex nv = c.addVertex(w[i].upwardFaces);
    // Neighbours missing from c are passed over here; if they are attached later, their own call
    // adds the edge. The caller deals with faceless ones.
    for (const nkgraph::Edge e : w.outEdges(i)) {
        if (w[e.target()].upwardFaces.empty() || e.target() == i) {
            continue;
        }
        if (const auto there = firstFaceVertex(w, c, e.target()); there && *there != nv) {
            addEdgeIfBordered(c, nv, *there, w[e]);
        }
    }
    return nv;
}

} // namespace

bool isSameBend(const nkgraph::Edge& a, const nkgraph::Edge& b, const SurfaceGraph& graph)
{
    if (!graph.brep()) {
        return false;
    }
    BendMemo memo(graph);
    return memo.same(a, b);
}

SurfaceGraph mergeCommonBendNeighbors(SurfaceGraph graph)
{
    // A group takes i and at least two other vertices, so two vertices or fewer leave nothing to
    // merge.
    if (graph.numVertices() <= 2 || !graph.brep()) {
        return graph;
    }
    // Each merge removes at least one vertex, so the scans end.
    for (bool again = true; again;) {
        again = false;
        BendMemo memo(graph);
        for (nkgraph::Vertex i = 0; i < graph.numVertices(); ++i) {
            if (const auto group = mergeGroupAt(graph, i, memo)) {
                // This makes the memo and the current vertex numbers stale, hence the break and
                // the fresh BendMemo on the next pass.
                graph = merged(graph, *group);
                again = true;
                break;
            }
        }
    }
    return graph;
}

SurfaceGraph mergeCyclicComponents(const SurfaceGraph& graph)
{
    const auto core = nkgraph::cyclicPart(graph);
    if (core->numVertices() == 0 || !graph.brep()) {
        return graph;
    }
    SurfaceGraph working = graph;
    for (const auto& component : core->componentSubGraphs()) {
        SurfaceGraph c = mergeCommonBendNeighbors(copyView(*component, graph));
        // All or nothing: if one component does not become a tree, the input graph is returned,
        // even when earlier components were merged.
        if (!nkgraph::isTree(c)) {
            return graph;
        }
        // Adds to c what working has beyond the component. The lookup is by face in the growing c,
        // so a flange attached early for the sake of a faceless neighbour is not added again at
        // its own turn.
        for (nkgraph::Vertex i = 0; i < working.numVertices(); ++i) {
            if (!working[i].upwardFaces.empty()) {
                if (!firstFaceVertex(working, c, i)) {
                    attach(working, i, c);
                }
                continue;
            }
            // A faceless vertex cannot be looked up by face, so it is made anew as an end vertex,
            // joined by its first edge only.
            std::optional<nkgraph::Edge> first;
            for (const nkgraph::Edge e : working.outEdges(i)) {
                first = e;
                break;
            }
            // A faceless vertex hung on another faceless one has no flange to
            // be re-attached to; it is left out.
            if (!first || working[first->target()].upwardFaces.empty()) {
                continue;
            }
            const nkgraph::Vertex w = first->target();
            const auto there = firstFaceVertex(working, c, w);
            const nkgraph::Vertex wv = there ? *there : attach(working, w, c);
            const nkgraph::Vertex end = c.addVertex({});
            addEdgeIfBordered(c, wv, end, working[*first]);
        }
        // The next component builds on this result, so merges already made are kept.
        working = std::move(c);
    }
    return working;
}

} // namespace nkcad
