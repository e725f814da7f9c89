// The linear cycle search against the straightforward one: prune leaves pass by pass,
// then test every edge for being a bridge with a view that hides it and a
// component walk. Both must give the same bridges, filters and shown graph.

#include "graphtesting.h"

#include <nkcore/nkgraph/cyclicpart.h>
#include <nkcore/nkgraph/graph.h>
#include <nkcore/nkgraph/pruneleaves.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace graphtesting;

struct MultiGraph : nkgraph::Graph<int, int> {
    void addParallelEdge(Vertex a, Vertex b) { boost::add_edge(a, b, 0, mutableBoostGraph()); }
};

template <class ViewT> std::unique_ptr<ViewT> passByPassPruneLeaves(std::unique_ptr<ViewT> view)
{
    for (;;) {
        const auto first = view->firstVertexOfDegreeBelowTwo();
        const auto shown = view->vertices();
        if (first == shown.end()) {
            return view;
        }
        Vertices collected;
        for (auto it = first; it != shown.end(); ++it) {
            if (view->outEdges(*it).size() < 2) {
                collected.push_back(*it);
            }
        }
        view->applyFilters(EdgeFilter(), VertexFilter(false, collected));
    }
}

template <class ViewT> nkstd::vector<Edge> edgeByEdgeBridges(const ViewT& view)
{
    nkstd::vector<Edge> bridges;
    bridges.reserve(view.edges().size());
    for (const Edge e : view.edges()) {
        const auto probe = view.filteredView(EdgeFilter(false, { e }), VertexFilter());
        probe->applyConnectedComponentFilter(e.source());
        bool found = false;
        for (const Vertex v : probe->vertices()) {
            found = found || v == e.target();
        }
        if (!found) {
            bridges.push_back(e);
        }
    }
    std::stable_sort(
        bridges.begin(), bridges.end(), [](const Edge& a, const Edge& b) { return orderKey(a) < orderKey(b); });
    return bridges;
}

Ends exactEnds(const nkstd::vector<Edge>& edges)
{
    Ends ends;
    for (const Edge& e : edges) {
        ends.emplace_back(e.source(), e.target());
    }
    return ends;
}

template <class ViewT> void expectSameView(const ViewT& actual, const ViewT& expected)
{
    EXPECT_EQ(actual.vertexFilter().include(), expected.vertexFilter().include());
    EXPECT_EQ(actual.vertexFilter().items(), expected.vertexFilter().items());
    EXPECT_EQ(actual.edgeFilter().include(), expected.edgeFilter().include());
    EXPECT_EQ(exactEnds(actual.edgeFilter().items()), exactEnds(expected.edgeFilter().items()));
    Vertices a;
    Vertices b;
    for (const Vertex v : actual.vertices()) {
        a.push_back(v);
    }
    for (const Vertex v : expected.vertices()) {
        b.push_back(v);
    }
    EXPECT_EQ(a, b);
    Ends ea;
    Ends eb;
    for (const Edge e : actual.edges()) {
        ea.emplace_back(e.source(), e.target());
    }
    for (const Edge e : expected.edges()) {
        eb.emplace_back(e.source(), e.target());
    }
    EXPECT_EQ(ea, eb);
}

// Small graphs of the kinds that matter: cycles, trees hanging off them,
// bridges between cycles, isolated vertices, self-loops and parallel edges,
// in random numbering and edge order.
struct RandomGraph {
    MultiGraph graph;
    std::string description;
};

RandomGraph randomGraph(std::mt19937& random)
{
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::size_t n = pick(15);
    Ends edges;
    std::vector<Vertex> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), random);
    std::size_t next = 0;
    const auto take = [&] { return order[next++]; };
    while (next < n) {
        const std::size_t room = n - next;
        switch (pick(5)) {
        case 0: { // a cycle of 3 or more, or what room allows
            const std::size_t length = std::min(room, 3 + pick(4));
            const Vertex first = take();
            Vertex previous = first;
            for (std::size_t i = 1; i < length; ++i) {
                const Vertex v = take();
                edges.emplace_back(previous, v);
                previous = v;
            }
            if (length > 1) {
                edges.emplace_back(previous, first);
            }
            break;
        }
        case 1: // a vertex hanging on an earlier one (trees, appendages)
        case 2:
            if (next > 0) {
                const Vertex parent = order[pick(next)];
                edges.emplace_back(parent, take());
            } else {
                take();
            }
            break;
        case 3: // an isolated vertex
            take();
            break;
        default: // an edge between two earlier vertices
            take();
            if (next > 1) {
                edges.emplace_back(order[pick(next)], order[pick(next)]);
            }
            break;
        }
    }
    // A few self-loops and parallel edges.
    if (n > 0) {
        for (std::size_t i = pick(3); i > 0; --i) {
            const Vertex v = pick(n);
            edges.emplace_back(v, v);
        }
        for (std::size_t i = pick(3); i > 0 && !edges.empty(); --i) {
            const auto [a, b] = edges[pick(edges.size())];
            edges.emplace_back(pick(2) == 0 ? std::pair { a, b } : std::pair { b, a });
        }
    }
    std::shuffle(edges.begin(), edges.end(), random);

    RandomGraph result;
    std::ostringstream text;
    text << n << " vertices:";
    for (std::size_t i = 0; i < n; ++i) {
        result.graph.addVertex(static_cast<int>(i));
    }
    for (const auto& [a, b] : edges) {
        result.graph.addParallelEdge(a, b);
        text << ' ' << a << '-' << b;
    }
    result.description = text.str();
    return result;
}

TEST(CyclicPartEquivalence, MatchesTheEdgeByEdgeSearchOnRandomGraphs)
{
    std::mt19937 random(20240517);
    int withBridges = 0;
    int withCycles = 0;
    for (int round = 0; round < 3000; ++round) {
        const RandomGraph r = randomGraph(random);
        SCOPED_TRACE(r.description);
        const MultiGraph& g = r.graph;

        auto reference = passByPassPruneLeaves(g.filteredView({}, {}));
        auto pruned = nkgraph::pruneLeaves(g.filteredView({}, {}));
        expectSameView(*pruned, *reference);

        const auto expectedBridges = edgeByEdgeBridges(*reference);
        EXPECT_EQ(exactEnds(nkgraph::detail::sortedBridges(*pruned)), exactEnds(expectedBridges));
        withBridges += expectedBridges.empty() ? 0 : 1;

        reference->applyFilters(EdgeFilter(false, expectedBridges), VertexFilter());
        reference = passByPassPruneLeaves(std::move(reference));
        const auto actual = nkgraph::cyclicPart(g);
        expectSameView(*actual, *reference);
        withCycles += actual->numVertices() > 0 ? 1 : 0;
        if (HasFailure()) {
            return;
        }
    }
    // The generator must produce both kinds in fair numbers for the comparison to mean much.
    EXPECT_GT(withBridges, 500);
    EXPECT_GT(withCycles, 1000);
}

TEST(CyclicPartEquivalence, MatchesOnViewsWithFiltersOfTheirOwn)
{
    std::mt19937 random(99);
    for (int round = 0; round < 1000; ++round) {
        const RandomGraph r = randomGraph(random);
        SCOPED_TRACE(r.description);
        const MultiGraph& g = r.graph;
        const std::size_t n = g.numVertices();

        // A base view hiding a few vertices and edges, its lists in any order.
        Vertices hidden;
        for (std::size_t i = random() % 3; i > 0 && n > 0; --i) {
            hidden.push_back(random() % n);
        }
        nkstd::vector<Edge> hiddenEdges;
        for (const Edge e : g.edges()) {
            if (random() % 6 == 0) {
                hiddenEdges.push_back(e);
            }
        }
        std::reverse(hiddenEdges.begin(), hiddenEdges.end());
        const auto base = g.filteredView(EdgeFilter(false, hiddenEdges), VertexFilter(false, hidden));

        // Pruning a view whose own filter is unsorted or of include mode.
        Vertices listed;
        for (std::size_t v = 0; v < n; ++v) {
            if (random() % 4 != 0) {
                listed.push_back(v);
            }
        }
        std::shuffle(listed.begin(), listed.end(), random);
        const bool include = round % 2 == 0;
        expectSameView(
            *nkgraph::pruneLeaves(base->filteredView(EdgeFilter(false, hiddenEdges), VertexFilter(include, listed))),
            *passByPassPruneLeaves(base->filteredView(EdgeFilter(false, hiddenEdges), VertexFilter(include, listed))));

        auto reference = passByPassPruneLeaves(base->filteredView({}, {}));
        reference->applyFilters(EdgeFilter(false, edgeByEdgeBridges(*reference)), VertexFilter());
        reference = passByPassPruneLeaves(std::move(reference));
        expectSameView(*nkgraph::cyclicPart(*base), *reference);
        if (HasFailure()) {
            return;
        }
    }
}

} // namespace

// Graphs of the size of real face graphs and beyond, each in one linear search:
// a 200 x 200 grid and a triangle joined by a path of 100,000 bridges, and a
// path of 200,000 vertices to prune. Testing every edge with a view of its own,
// or pruning one pair of ends per pass, would take hours on these.
TEST(CyclicPartEquivalence, LargeGraphsInOneSearch)
{
    constexpr std::size_t side = 200;
    constexpr std::size_t pathLength = 100000;
    nkgraph::Graph<> g;
    for (std::size_t i = 0; i < side * side; ++i) {
        g.addVertex();
    }
    for (std::size_t r = 0; r < side; ++r) {
        for (std::size_t c = 0; c < side; ++c) {
            const Vertex v = r * side + c;
            if (c + 1 < side) {
                g.addEdge(v, v + 1);
            }
            if (r + 1 < side) {
                g.addEdge(v, v + side);
            }
        }
    }
    const std::size_t gridEdges = g.numEdges();
    Vertex previous = side * side - 1;
    for (std::size_t i = 0; i < pathLength; ++i) {
        const Vertex v = g.addVertex();
        g.addEdge(previous, v);
        previous = v;
    }
    const Vertex a = g.addVertex();
    const Vertex b = g.addVertex();
    g.addEdge(previous, a);
    g.addEdge(a, b);
    g.addEdge(b, previous);

    const auto cyclic = nkgraph::cyclicPart(g);
    EXPECT_EQ(cyclic->numVertices(), side * side + 3);
    EXPECT_EQ(cyclic->numEdges(), gridEdges + 3);
    EXPECT_EQ(cyclic->edgeFilter().items().size(), pathLength);
    const Vertices vertices = shown(*cyclic);
    EXPECT_EQ(vertices[side * side], previous);
    EXPECT_EQ(vertices.back(), b);

    nkgraph::Graph<> path;
    path.addVertex();
    for (std::size_t i = 1; i < 2 * pathLength; ++i) {
        path.addEdge(path.addVertex(), i - 1);
    }
    EXPECT_EQ(nkgraph::pruneLeaves(path.filteredView({}, {}))->numVertices(), 0u);
}
