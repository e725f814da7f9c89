/*
 * Runs the graph algorithms on small hand-made graphs whose results can be checked by eye, plus
 * long chains that would expose deep recursion. Undirected cases mostly go through MultiGraph,
 * which can hold parallel edges; directed ones come from the directed() helper or are built arc by
 * arc. Copying, pruning and the cycle search work with filtered views, so the tests compare what a
 * view shows and, for the last two, the filters it ends up with. A copy renumbers its vertices
 * from 0, while a view keeps the numbers of its graph.
 */
#include "graphtesting.h"

#include <nkcore/nkexception.h>
#include <nkcore/nkgraph/cyclicpart.h>
#include <nkcore/nkgraph/digraph.h>
#include <nkcore/nkgraph/graph.h>
#include <nkcore/nkgraph/isconnected.h>
#include <nkcore/nkgraph/levels.h>
#include <nkcore/nkgraph/neighbours.h>
#include <nkcore/nkgraph/pruneleaves.h>
#include <nkcore/nkgraph/reduciblecomponent.h>
#include <nkcore/nkgraph/tograph.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace graphtesting;

// An undirected graph that may also hold parallel edges, as a stored graph can.
struct MultiGraph : nkgraph::Graph<int, std::string> {
    MultiGraph(std::size_t n, const Ends& edges)
    {
        for (std::size_t i = 0; i < n; ++i) {
            addVertex(static_cast<int>(i));
        }
        for (const auto& [a, b] : edges) {
            addParallelEdge(a, b);
        }
    }
    void addParallelEdge(Vertex a, Vertex b)
    {
        // Goes to the Boost graph directly because addEdge keeps one edge per pair and would merge
        // the second one. The data spells the ends in the order given, so 5-2 and 2-5 can be told
        // apart although they join the same vertices.
        boost::add_edge(a, b, std::to_string(a) + "-" + std::to_string(b), mutableBoostGraph());
    }
};

TEST(ToGraph, CopiesWhatTheViewShowsWithNewNumbers)
{
    MultiGraph g(6, { { 2, 3 }, { 5, 2 }, { 0, 5 } });
    const auto view = g.filteredView({}, VertexFilter(true, { 2, 5 }));
    const nkgraph::Graph<int, std::string> copy = nkgraph::toGraph(*view);
    EXPECT_EQ(shown(copy), (Vertices { 0, 1 }));
    EXPECT_EQ(copy[Vertex { 0 }], 2);
    EXPECT_EQ(copy[Vertex { 1 }], 5);
    // Vertices 2 and 5 become 0 and 1, so the stored edge 5-2 turns into 1-0 with its data
    // unchanged. 2-3 and 0-5 are dropped because one end is hidden.
    EXPECT_EQ(endsOf(copy.edges()), (Ends { { 1, 0 } }));
    EXPECT_EQ(copy[*copy.edge(0, 1)], "5-2");

    // Parallel edges join into one edge carrying the data of the last.
    g.addParallelEdge(2, 5);
    const auto joined = nkgraph::toGraph(*g.filteredView({}, {}));
    EXPECT_EQ(joined.numEdges(), 3u);
    EXPECT_EQ(joined[*joined.edge(2, 5)], "2-5");

    // An include filter with an empty list shows nothing, unlike the default filter {}, which
    // shows everything.
    EXPECT_EQ(nkgraph::toGraph(*g.filteredView({}, VertexFilter(true, {}))).numVertices(), 0u);
}

TEST(ToGraph, DirectedCopySharesNodeObjectsAndCopiesGraphData)
{
    nkgraph::DiGraph<std::shared_ptr<const int>, std::string, std::string> g;
    for (int i = 0; i < 4; ++i) {
        g.addVertex(std::make_shared<const int>(i));
    }
    g.addArc(3, 1, "a");
    g.addArc(0, 2, "b");
    g.addArc(1, 3, "c");
    g.addArc(2, 3, "d");
    g.graphData() = "job";
    const auto copy = nkgraph::toGraph(*g.filteredView({}, VertexFilter(false, { 0 })));
    static_assert(
        std::is_same_v<decltype(copy), const nkgraph::DiGraph<std::shared_ptr<const int>, std::string, std::string>>);
    ASSERT_EQ(copy.numVertices(), 3u);
    // Hiding 0 moves 1, 2 and 3 down to 0, 1 and 2. Equal pointers prove that the node objects are
    // shared, not cloned.
    EXPECT_EQ(copy[Vertex { 0 }].get(), g[Vertex { 1 }].get());
    EXPECT_EQ(copy[Vertex { 2 }].get(), g[Vertex { 3 }].get());
    EXPECT_EQ(endsOf(copy.edges()), (Ends { { 2, 0 }, { 0, 2 }, { 1, 2 } }));
    EXPECT_EQ(copy[*copy.arc(1, 2)], "d");
    EXPECT_EQ(copy.graphData(), "job");
}

TEST(IsConnected, OnePieceOrNot)
{
    struct Case {
        const char* name;
        std::size_t n;
        Ends edges;
        bool connected;
    };
    const std::vector<Case> cases {
        { "empty", 0, {}, true },
        { "one vertex", 1, {}, true },
        { "two apart", 2, {}, false },
        { "path", 3, { { 0, 1 }, { 1, 2 } }, true },
        { "isolated first vertex", 3, { { 1, 2 } }, false },
        { "leaf on the way", 4, { { 0, 1 }, { 1, 2 }, { 0, 3 } }, true },
        { "self-loop only", 2, { { 0, 0 } }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nkgraph::isConnected(MultiGraph(c.n, c.edges)), c.connected);
    }
}

TEST(IsConnected, DeepGraphsNeedNoDeepStack)
{
    nkgraph::Graph<> path;
    // A recursive walk could need a stack frame per vertex here, 300,000 deep. The lone vertex
    // added at the end must flip the answer.
    constexpr std::size_t n = 300000;
    path.addVertex();
    for (std::size_t i = 1; i < n; ++i) {
        path.addEdge(path.addVertex(), i - 1);
    }
    EXPECT_TRUE(nkgraph::isConnected(path));
    path.addVertex();
    EXPECT_FALSE(nkgraph::isConnected(path));
}

TEST(ReducibleComponent, GrowsByWhatHangsOnlyOnTheSet)
{
    // a=0, b=1, c=2, d=3, e=4: a->b, b->c, d->c, d->e
    const auto g = directed(5, { { 0, 1 }, { 1, 2 }, { 3, 2 }, { 3, 4 } });
    // Vertex 1 joins because its only out-arc ends in the set, and then 0 for the same reason.
    // Vertex 3 stays out: it also points to 4, which is outside.
    EXPECT_EQ(nkgraph::reducibleComponent(g, { 2 }), (Vertices { 2, 1, 0 }));
    EXPECT_EQ(nkgraph::inNeighbours(g, { 2 }), (Vertices { 1, 3 }));
    EXPECT_EQ(nkgraph::outNeighbours(g, { 3 }), (Vertices { 2, 4 }));
    EXPECT_EQ(nkgraph::inNeighbours(g, { 0, 1 }), Vertices {}) << "no in-arcs from outside";
    EXPECT_EQ(nkgraph::inNeighbours(directed(3, { { 2, 0 }, { 2, 1 } }), { 1, 0 }), Vertices { 2 }) << "listed once";

    // Out-neighbours join too: 0->1, 0->2, 1->3 from {0}: 1 and 2 come in (all
    // their in-arcs start in the set), then 3.
    EXPECT_EQ(
        nkgraph::reducibleComponent(directed(4, { { 0, 1 }, { 0, 2 }, { 1, 3 } }), { 0 }), (Vertices { 0, 1, 2, 3 }));
    // A candidate with an arc to itself never joins.
    EXPECT_EQ(nkgraph::reducibleComponent(directed(2, { { 1, 0 }, { 1, 1 } }), { 0 }), (Vertices { 0 }));
}

TEST(Levels, LongestPathFromAVertexWithoutInArcs)
{
    // Vertex 3 gets 2 by way of 0->1->3; the direct arc 0->3 alone would give only 1.
    EXPECT_EQ(nkgraph::levels(directed(4, { { 0, 1 }, { 0, 2 }, { 1, 3 }, { 2, 3 }, { 0, 3 } })),
        (nkstd::vector<std::int32_t> { 0, 1, 1, 2 }));
    // The chain 4->3->0 gives those vertices 0, 1 and 2, against their numbering, so one pass in
    // ascending order could not find the levels.
    EXPECT_EQ(nkgraph::levels(directed(5, { { 3, 0 }, { 4, 3 }, { 2, 1 } })),
        (nkstd::vector<std::int32_t> { 2, 1, 0, 1, 0 }));
    EXPECT_EQ(nkgraph::levels(directed(0, {})), nkstd::vector<std::int32_t> {});

    nkgraph::DiGraph<> chain;
    constexpr std::size_t n = 200000;
    chain.addVertex();
    for (std::size_t i = 1; i < n; ++i) {
        chain.addArc(chain.addVertex(), i - 1); // vertex 0 is the deepest
    }
    const auto deep = nkgraph::levels(chain);
    EXPECT_EQ(deep.front(), static_cast<std::int32_t>(n - 1));
    EXPECT_EQ(deep.back(), 0);
}

TEST(Levels, CycleIsReportedInsteadOfRecursingForever)
{
    for (const Ends& arcs :
        { Ends { { 0, 1 }, { 1, 2 }, { 2, 1 } }, Ends { { 3, 3 } }, Ends { { 1, 2 }, { 2, 3 }, { 3, 1 }, { 0, 1 } } }) {
        EXPECT_THROW(nkgraph::levels(directed(4, arcs)), nkgraph::NotAcyclic);
    }
}

TEST(PruneLeaves, LeavesOnlyVerticesWithTwoEdges)
{
    struct Case {
        const char* name;
        std::size_t n;
        Ends edges;
        Vertices kept;
        VertexFilter filter; // the view's own vertex filter afterwards
    };
    // A self-loop counts as two edges at its vertex, so 0 in that row stays after 2 and then 1 are
    // pruned. A graph with nothing to prune keeps the default vertex filter.
    const std::vector<Case> cases {
        { "path", 3, { { 0, 1 }, { 1, 2 } }, {}, VertexFilter(false, { 0, 1, 2 }) },
        { "triangle with a tail", 4, { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 2, 3 } }, { 0, 1, 2 },
            VertexFilter(false, { 3 }) },
        { "single vertex", 1, {}, {}, VertexFilter(false, { 0 }) },
        { "cycle", 3, { { 0, 1 }, { 1, 2 }, { 2, 0 } }, { 0, 1, 2 }, VertexFilter() },
        { "self-loops hold", 3, { { 0, 0 }, { 0, 1 }, { 1, 2 } }, { 0 }, VertexFilter(false, { 1, 2 }) },
        { "parallel edges hold", 3, { { 0, 1 }, { 1, 0 }, { 2, 0 } }, { 0, 1 }, VertexFilter(false, { 2 }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MultiGraph g(c.n, c.edges);
        const auto view = nkgraph::pruneLeaves(g.filteredView({}, {}));
        EXPECT_EQ(shown(*view), c.kept);
        EXPECT_EQ(view->vertexFilter(), c.filter);
        // Pruning filters vertices only; edges vanish from the view because an end is hidden.
        EXPECT_EQ(view->edgeFilter(), EdgeFilter());
    }
}

TEST(CyclicPart, ShowsWhatLiesOnCycles)
{
    struct Case {
        const char* name;
        std::size_t n;
        Ends edges;
        Vertices vertices;
        Ends shownEdges;
    };
    // In the last row 6 and 7 have two edges each, so pruning leaves alone would keep them; they
    // go only once the bridges 1-6, 6-7 and 7-5 are hidden. Parallel edges, which hold under
    // pruneLeaves, do not count as a cycle here.
    const std::vector<Case> cases {
        { "two triangles joined by an edge", 6,
            { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 2, 3 }, { 3, 4 }, { 4, 5 }, { 5, 3 } }, { 0, 1, 2, 3, 4, 5 },
            { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 3, 4 }, { 4, 5 }, { 5, 3 } } },
        { "tree", 5, { { 0, 1 }, { 0, 2 }, { 2, 3 }, { 2, 4 } }, {}, {} },
        { "self-loop", 3, { { 0, 1 }, { 1, 1 }, { 1, 2 } }, { 1 }, { { 1, 1 } } },
        { "parallel edges are no cycle", 3, { { 0, 1 }, { 1, 0 }, { 1, 2 } }, {}, {} },
        { "bridge between cycles with a tail", 8,
            { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 1, 6 }, { 6, 7 }, { 7, 5 }, { 3, 4 }, { 4, 5 }, { 5, 3 } },
            { 0, 1, 2, 3, 4, 5 }, { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 3, 4 }, { 4, 5 }, { 5, 3 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MultiGraph g(c.n, c.edges);
        const auto view = nkgraph::cyclicPart(g);
        EXPECT_EQ(shown(*view), c.vertices);
        EXPECT_EQ(endsOf(view->edges()), c.shownEdges);
    }
    const MultiGraph joined(6, { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 3, 2 }, { 3, 4 }, { 4, 5 }, { 5, 3 } });
    // No vertex is pruned here, as each has two edges within its triangle. Hiding the one bridge
    // between 2 and 3 is enough to split the view into two components.
    EXPECT_EQ(nkgraph::cyclicPart(joined)->edgeFilter(), edgeFilter(false, { { 2, 3 } }));
    EXPECT_EQ(nkgraph::cyclicPart(joined)->componentSubGraphs().size(), 2u);
}

} // namespace
