/*
 * Checks how graphs are edited: adding vertices, arcs and edges, removing them, and copying or
 * moving the whole. Vertices are numbered without gaps, so removing one shifts the higher numbers
 * down and makes numbers taken earlier stale, while the data of the remaining arcs stays at the
 * same address. Many tests label vertices and arcs by their original numbers, then compare labels
 * under the new numbers to see that data stayed with its owner. Order matters in the comparisons,
 * since the lists keep the order of addition.
 */
#include "graphtesting.h"

#include <nkcore/nkgraph/digraph.h>
#include <nkcore/nkgraph/graph.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using nkgraph::Arc;
using namespace graphtesting;
using Labelled = nkgraph::DiGraph<std::string, std::string, int>;

// Vertex i is labelled "v<i>", the arc a->b "a>b" (labels of the original numbering).
Labelled labelledGraph(std::size_t n, const Ends& arcs)
{
    Labelled g;
    for (std::size_t i = 0; i < n; ++i) {
        g.addVertex(std::string("v").append(std::to_string(i)));
    }
    for (const auto& [a, b] : arcs) {
        g.addArc(a, b, std::to_string(a) + ">" + std::to_string(b));
    }
    return g;
}

TEST(DiGraphEditing, VerticesAreNumberedInOrderOfAddition)
{
    Labelled g;
    EXPECT_EQ(g.addVertex("a"), 0u);
    EXPECT_EQ(g.addVertex("b"), 1u);
    EXPECT_EQ(g.numVertices(), 2u);
    EXPECT_EQ(g[Vertex { 1 }], "b");
}

TEST(DiGraphEditing, AddArcKeepsOneArcPerOrderedPair)
{
    Labelled g = labelledGraph(2, {});
    const auto [first, added] = g.addArc(0, 1);
    EXPECT_TRUE(added);
    EXPECT_EQ(g[first], "") << "a new arc gets default data";

    const auto [again, addedAgain] = g.addArc(0, 1);
    EXPECT_FALSE(addedAgain);
    EXPECT_EQ(again.dataPosition(), first.dataPosition());
    EXPECT_EQ(g.numEdges(), 1u);

    // A repeated add with data overwrites the stored value in place, so the earlier handle reads
    // the new text.
    const auto [replaced, addedWithData] = g.addArc(0, 1, "new");
    EXPECT_FALSE(addedWithData);
    EXPECT_EQ(replaced.dataPosition(), first.dataPosition());
    EXPECT_EQ(g[first], "new");

    EXPECT_TRUE(g.addArc(1, 0).second) << "direction counts";
    EXPECT_TRUE(g.addArc(1, 1, "loop").second) << "an arc to itself is accepted";
    EXPECT_EQ(g.numEdges(), 3u);
}

TEST(DiGraphEditing, ArcDataStaysInPlaceWhileOtherArcsComeAndGo)
{
    Labelled g = labelledGraph(4, { { 0, 1 }, { 1, 2 } });
    const Arc kept = *g.arc(1, 2);
    const std::string* data = &g[kept];
    // Only the first round adds 2->3; each round also adds a vertex and an arc from 0 to it, so
    // both lists grow.
    for (int i = 0; i < 100; ++i) {
        g.addArc(2, 3, "x");
        g.addVertex("extra");
        g.addArc(0, static_cast<Vertex>(g.numVertices() - 1));
    }
    // Takes 0->1 and the hundred arcs to the extra vertices with it. Old 1->2 is now 0->1, so the
    // arc has to be looked up again: kept still holds the old ends.
    g.removeVertices({ 0 });
    EXPECT_EQ(data, &g[*g.arc(0, 1)]);
    EXPECT_EQ(*data, "1>2");
}

// One graph and the list of vertices to take out, with what must remain. The labels keep the
// numbers from before the removal, the remaining ends use the new ones.
struct RemovalCase {
    const char* name;
    std::size_t n;
    Ends arcs;
    nkstd::vector<Vertex> remove;
    std::vector<std::string> vertices; // labels of the remaining vertices in order
    Ends remainingArcs; // in the arc-list order
    std::vector<std::string> arcData; // in the arc-list order
};

TEST(DiGraphEditing, RemoveVerticesRenumbersAndDropsTheirArcs)
{
    // A vertex's new number is its old one less the count of removed vertices below it: with 1 and
    // 3 gone, 4 becomes 4 - 2 = 2 and arc 2->4 becomes 1->2. An arc with a removed end goes too,
    // so the row removing 0, 4 and 2 keeps two vertices and no arcs.
    const std::vector<RemovalCase> cases {
        { "empty list", 3, { { 0, 1 }, { 1, 2 } }, {}, { "v0", "v1", "v2" }, { { 0, 1 }, { 1, 2 } }, { "0>1", "1>2" } },
        { "the worked example", 5, { { 0, 2 }, { 2, 4 }, { 1, 3 } }, { 1, 3 }, { "v0", "v2", "v4" },
            { { 0, 1 }, { 1, 2 } }, { "0>2", "2>4" } },
        { "highest index", 4, { { 0, 3 }, { 1, 2 }, { 3, 1 } }, { 3 }, { "v0", "v1", "v2" }, { { 1, 2 } }, { "1>2" } },
        { "self-loop", 3, { { 1, 1 }, { 0, 1 }, { 1, 2 }, { 0, 2 } }, { 1 }, { "v0", "v2" }, { { 0, 1 } }, { "0>2" } },
        { "list in any order", 5, { { 4, 0 }, { 3, 2 }, { 2, 1 } }, { 0, 4, 2 }, { "v1", "v3" }, {}, {} },
        { "everything", 2, { { 0, 1 }, { 1, 0 } }, { 1, 0 }, {}, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Labelled g = labelledGraph(c.n, c.arcs);
        g.removeVertices(c.remove);
        std::vector<std::string> labels;
        for (const Vertex v : g.vertices()) {
            labels.push_back(g[v]);
        }
        EXPECT_EQ(labels, c.vertices);
        EXPECT_EQ(endsOf(g.edges()), c.remainingArcs);
        std::vector<std::string> data;
        for (const Arc a : g.edges()) {
            data.push_back(g[a]);
        }
        EXPECT_EQ(data, c.arcData);
    }
}

TEST(DiGraphEditing, RemovalKeepsEveryListInOrderOfAddition)
{
    // Vertex 3 has out-arcs to 0, 5, 1, 4 and in-arcs from 5, 2, 0, in this order.
    Labelled g = labelledGraph(6, { { 3, 0 }, { 5, 3 }, { 3, 5 }, { 2, 3 }, { 3, 1 }, { 0, 3 }, { 3, 4 } });
    // Vertex 3 loses its out-arc to 0 and its in-arcs from 2 and 0; the entries left in its lists
    // must close up without changing order.
    g.removeVertices({ 2, 0 });
    // Old 1, 3, 4, 5 are now 0, 1, 2, 3.
    EXPECT_EQ(endsOf(g.outArcs(1)), (Ends { { 1, 3 }, { 1, 0 }, { 1, 2 } }));
    EXPECT_EQ(endsOf(g.inArcs(1)), (Ends { { 3, 1 } }));
    EXPECT_EQ(endsOf(g.edges()), (Ends { { 3, 1 }, { 1, 3 }, { 1, 0 }, { 1, 2 } }));
    EXPECT_EQ(g[*g.arc(1, 2)], "3>4");
}

TEST(DiGraphEditing, GraphDataIsCreatedWithTheGraphAndCopiedWithIt)
{
    nkgraph::DiGraph<std::shared_ptr<const int>, nkgraph::detail::Empty, std::string> g;
    EXPECT_EQ(g.graphData(), "");
    g.graphData() = "job";
    g.addVertex(std::make_shared<const int>(7));
    const auto copy = g;
    EXPECT_EQ(copy.graphData(), "job");
    EXPECT_EQ(copy[Vertex { 0 }].get(), g[Vertex { 0 }].get()) << "copies share their node objects";
}

TEST(DiGraphEditing, CopiesKeepEveryListInOrderAndMovesKeepArcDataInPlace)
{
    nkgraph::DiGraph<int, int, int> g;
    for (int i = 0; i < 5; ++i) {
        g.addVertex(10 * i);
    }
    // The data of an arc is 10a + b, so it still tells the original ends after renumbering: 41
    // marks 4->1.
    for (const auto& [a, b] : Ends { { 4, 1 }, { 1, 2 }, { 0, 1 }, { 3, 1 }, { 1, 4 }, { 2, 1 }, { 1, 0 } }) {
        g.addArc(a, b, static_cast<int>(10 * a + b));
    }
    // Drops 3->1 and turns 4 into 3, so the copies are taken from a graph that has already been
    // renumbered.
    g.removeVertices({ 3 });
    g.graphData() = 99;

    const auto copy = g;
    EXPECT_EQ(endsOf(copy.edges()), endsOf(g.edges()));
    for (const Vertex v : g.vertices()) {
        EXPECT_EQ(endsOf(copy.outArcs(v)), endsOf(g.outArcs(v)));
        EXPECT_EQ(endsOf(copy.inArcs(v)), endsOf(g.inArcs(v)));
        EXPECT_EQ(copy[v], g[v]);
    }
    EXPECT_EQ(copy[*copy.arc(3, 1)], 41);
    EXPECT_EQ(copy.graphData(), 99);

    const Arc arc = *g.arc(1, 2);
    // Compares addresses, not values: a move must take over the arc storage, so pointers to arc
    // data stay valid.
    const int* data = &g[arc];
    auto moved = std::move(g);
    EXPECT_EQ(&moved[*moved.arc(1, 2)], data);
    EXPECT_EQ(moved.graphData(), 99);
    // The moved-from g gets a full value again before it serves as the source of a move
    // assignment.
    g = copy;
    EXPECT_EQ(endsOf(g.edges()), endsOf(copy.edges()));
    moved = std::move(g);
    EXPECT_EQ(moved[*moved.arc(3, 1)], 41);
}

TEST(GraphEditing, AddEdgeKeepsOneEdgePerPairInEitherOrder)
{
    nkgraph::Graph<int, std::string> g;
    for (int i = 0; i < 3; ++i) {
        g.addVertex(i);
    }
    const auto [first, added] = g.addEdge(0, 1, "a");
    EXPECT_TRUE(added);
    // The reversed pair finds the same edge and replaces its data, and the returned handle names
    // the ends as the caller gave them.
    const auto [reversed, addedReversed] = g.addEdge(1, 0, "b");
    EXPECT_FALSE(addedReversed);
    EXPECT_EQ(reversed.source(), 1u) << "the edge names its first vertex first";
    EXPECT_EQ(reversed, first);
    EXPECT_EQ(g[first], "b");
    EXPECT_EQ(g.numEdges(), 1u);

    EXPECT_TRUE(g.addEdge(2, 2, "loop").second);
    EXPECT_FALSE(g.addEdge(2, 2).second);
    EXPECT_EQ(g.outEdges(2).size(), 2u) << "an edge to itself stands twice in its vertex's list";
    EXPECT_EQ(g.numEdges(), 2u);
}

TEST(GraphEditing, RemoveEdgeTakesOnlyThatEdgeAndKeepsTheNumbering)
{
    nkgraph::Graph<int, std::string> g;
    for (int i = 0; i < 4; ++i) {
        g.addVertex(i);
    }
    const Edge ab = g.addEdge(0, 1, "0-1").first;
    g.addEdge(1, 2, "1-2");
    const Edge ca = g.addEdge(2, 0, "2-0").first;
    const std::string* kept = &g[ca];

    g.removeEdge(ab);
    EXPECT_EQ(g.numVertices(), 4u);
    EXPECT_EQ(g.numEdges(), 2u);
    EXPECT_FALSE(g.edge(0, 1));
    EXPECT_FALSE(g.edge(1, 0)) << "gone from both incidence lists";
    EXPECT_EQ(endsOf(g.outEdges(0)), (Ends { { 0, 2 } }));
    EXPECT_EQ(endsOf(g.outEdges(1)), (Ends { { 1, 2 } }));
    EXPECT_EQ(&g[*g.edge(0, 2)], kept) << "other edges' data stays in place";

    // A handle naming the ends the other way round is the same edge.
    g.removeEdge(Edge(0, 2, ca.dataPosition()));
    EXPECT_EQ(endsOf(g.edges()), (Ends { { 1, 2 } }));
}

TEST(GraphEditing, RemoveVertexDropsItsEdgesAndRenumbersTheRest)
{
    nkgraph::Graph<int, std::string> g;
    for (int i = 0; i < 5; ++i) {
        g.addVertex(i * 10);
    }
    g.addEdge(0, 2, "0-2");
    g.addEdge(1, 3, "1-3");
    g.addEdge(2, 4, "2-4");
    g.addEdge(4, 1, "4-1");
    g.addEdge(1, 1, "1-1");

    // Old 2, 3 and 4 become 1, 2 and 3, so 0-2 is now 0-1 and 2-4 is now 1-3. The other three
    // edges touch vertex 1 and go.
    g.removeVertex(1);
    // Stops the test on a wrong count, since the lines below index up to vertex 3.
    ASSERT_EQ(g.numVertices(), 4u);
    EXPECT_EQ(g[Vertex { 0 }], 0);
    EXPECT_EQ(g[Vertex { 1 }], 20);
    EXPECT_EQ(g[Vertex { 3 }], 40);
    EXPECT_EQ(g.numEdges(), 2u) << "the edge to itself goes once, with the others at the vertex";
    EXPECT_EQ(endsOf(g.edges()), (Ends { { 0, 1 }, { 1, 3 } }));
    EXPECT_EQ(g[*g.edge(3, 1)], "2-4");
    EXPECT_EQ(endsOf(g.outEdges(1)), (Ends { { 1, 0 }, { 1, 3 } })) << "incidence order kept";

    // The newest vertex, without edges: nothing else changes.
    const Vertex added = g.addVertex(99);
    g.removeVertex(added);
    EXPECT_EQ(g.numVertices(), 4u);
    EXPECT_EQ(endsOf(g.edges()), (Ends { { 0, 1 }, { 1, 3 } }));
}

TEST(GraphWrapper, CanReferToAnAdjacencyListThatLivesElsewhere)
{
    nkgraph::detail::UndirectedAdjacency<int, int, nkgraph::detail::Empty> adjacency(3);
    boost::add_edge(0, 2, 7, adjacency);
    // The wrapper works on adjacency itself, not on a copy: the edge 0-1 added below raises its
    // count to 2. So adjacency has to outlive the wrapper, which the order of declaration ensures.
    const nkgraph::detail::GraphWrapper<decltype(adjacency), false> wrapper(std::in_place, adjacency);
    ASSERT_TRUE(wrapper.edge(2, 0));
    EXPECT_EQ(wrapper[*wrapper.edge(2, 0)], 7);
    boost::add_edge(0, 1, 8, adjacency);
    EXPECT_EQ(wrapper.numEdges(), 2u);
}

} // namespace
