/*
 * Checks the read-only questions a graph answers: lookup by ends, neighbours of a vertex, walks
 * along and against the arcs, and the reverse topological order. Results are compared as ordered
 * lists, because their order depends on the order in which arcs were added. The table-driven tests
 * build a new graph for each row and name the row in failure messages.
 */
#include "graphtesting.h"

#include <nkcore/nkexception.h>
#include <nkcore/nkgraph/digraph.h>
#include <nkcore/nkgraph/graph.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace graphtesting;
using Order = nkstd::vector<Vertex>;
using Directed = nkgraph::DiGraph<>;

TEST(GraphQueries, ArcAndEdgeLookup)
{
    const Directed g = directed(3, { { 1, 0 }, { 1, 2 }, { 0, 1 }, { 1, 1 } });
    ASSERT_TRUE(g.arc(1, 2));
    EXPECT_EQ(g.arc(1, 2)->source(), 1u);
    EXPECT_EQ(g.arc(1, 2)->target(), 2u);
    EXPECT_FALSE(g.arc(2, 1)) << "only the arc from 1 to 2 exists";
    EXPECT_TRUE(g.arc(1, 1));
    EXPECT_EQ(endsOf(g.outArcs(1)), (Ends { { 1, 0 }, { 1, 2 }, { 1, 1 } }));
    EXPECT_EQ(endsOf(g.inArcs(1)), (Ends { { 0, 1 }, { 1, 1 } }));

    nkgraph::Graph<int, std::string> u;
    for (int i = 0; i < 4; ++i) {
        u.addVertex(i);
    }
    u.addEdge(2, 0, "a");
    u.addEdge(0, 3, "b");
    // Lookup works from either end, and the edge found names its ends as asked, whichever way it
    // was added.
    for (const auto& [a, b] : Ends { { 0, 2 }, { 2, 0 } }) {
        const auto e = u.edge(a, b);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->source(), a);
        EXPECT_EQ(e->target(), b);
        EXPECT_EQ(u[*e], "a");
    }
    EXPECT_FALSE(u.edge(2, 3));
    EXPECT_EQ(endsOf(u.outEdges(0)), (Ends { { 0, 2 }, { 0, 3 } })) << "each edge names its vertex first";
}

TEST(GraphQueries, AdjacentVerticesInStoredOrderWithTheirEdges)
{
    nkgraph::Graph<int, std::string> u;
    for (int i = 0; i < 5; ++i) {
        u.addVertex(i);
    }
    u.addEdge(2, 0, "a");
    u.addEdge(0, 3, "b");
    u.addEdge(1, 0, "c");
    u.addEdge(0, 0, "loop");
    // Generic in the graph, so the same check serves the graph and its view. It uses EXPECT_EQ
    // because the fatal ASSERT_ macros need a function that returns void.
    const auto list = [&](const auto& graph, Vertex v) {
        std::vector<std::pair<Vertex, std::string>> entries;
        for (const nkgraph::Adjacent a : graph.adjacentVertices(v)) {
            EXPECT_EQ(a.edge.source(), v) << "the edge names the listed vertex first";
            EXPECT_EQ(a.edge.target(), a.vertex);
            entries.emplace_back(a.vertex, graph[a.edge]);
        }
        return entries;
    };
    using Entries = std::vector<std::pair<Vertex, std::string>>;
    EXPECT_EQ(list(u, 0), (Entries { { 2, "a" }, { 3, "b" }, { 1, "c" }, { 0, "loop" }, { 0, "loop" } }))
        << "an edge from a vertex to itself stands twice in its list";
    EXPECT_EQ(list(u, 3), (Entries { { 0, "b" } }));
    EXPECT_TRUE(u.adjacentVertices(4).empty());
    EXPECT_EQ(u.adjacentVertices(0).size(), 5u);

    // A view lists only what it shows; the listed vertex itself is not tested.
    const auto view = u.filteredView(edgeFilter(false, { { 3, 0 } }), VertexFilter(false, { 1 }));
    // Edge 0-3 is hidden by the edge filter and 1 by the vertex filter. The hidden vertex 1 can
    // still be asked for its own neighbours.
    EXPECT_EQ(list(*view, 0), (Entries { { 2, "a" }, { 0, "loop" }, { 0, "loop" } }));
    EXPECT_EQ(list(*view, 1), (Entries { { 0, "c" } }));
}

struct WalkCase {
    const char* name;
    std::size_t n;
    Ends arcs;
    Vertex start;
    Order reaching;
    Order reachable;
};

TEST(GraphQueries, ReachingAndReachableInDiscoveryOrder)
{
    // The walk is breadth-first: in the row on first discovery, 2 and 1 come before 3, where
    // depth-first would give 2, 3, 1. The start is listed only when it lies on a cycle, and then
    // first; in the last row that gives 1, then its direct targets 3 and 2, then 0.
    const std::vector<WalkCase> cases {
        { "alone", 2, { { 0, 1 } }, 0, {}, { 1 } },
        { "sink", 2, { { 0, 1 } }, 1, { 0 }, {} },
        { "self-loop keeps the start in front", 2, { { 0, 0 }, { 0, 1 } }, 0, { 0 }, { 0, 1 } },
        { "cycle", 3, { { 0, 1 }, { 1, 2 }, { 2, 0 } }, 0, { 0, 2, 1 }, { 0, 1, 2 } },
        { "diamond from the source", 4, { { 0, 1 }, { 0, 2 }, { 1, 3 }, { 2, 3 } }, 0, {}, { 1, 2, 3 } },
        { "diamond from the sink", 4, { { 0, 1 }, { 0, 2 }, { 1, 3 }, { 2, 3 } }, 3, { 1, 2, 0 }, {} },
        { "first discovery counts", 4, { { 0, 2 }, { 0, 1 }, { 1, 2 }, { 2, 3 }, { 1, 3 } }, 0, {}, { 2, 1, 3 } },
        { "cycle beside the start", 4, { { 0, 1 }, { 1, 2 }, { 2, 1 }, { 3, 0 } }, 0, { 3 }, { 1, 2 } },
        { "start on a longer cycle", 4, { { 0, 1 }, { 1, 3 }, { 3, 0 }, { 1, 2 } }, 1, { 1, 0, 3 }, { 1, 3, 2, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Directed g = directed(c.n, c.arcs);
        EXPECT_EQ(g.reaching(c.start), c.reaching);
        EXPECT_EQ(g.reachable(c.start), c.reachable);
    }
}

struct OrderCase {
    const char* name;
    std::size_t n;
    Ends arcs;
    bool acyclic;
    Order order; // when acyclic
};

TEST(GraphQueries, AcyclicityAndReverseTopologicalOrder)
{
    // The order is that in which a depth-first walk finishes its vertices, so targets come before
    // sources. In the diamond, 0 leads to 1 and 1 to 3; 3 finishes first, then 1, then 2 and last
    // 0.
    const std::vector<OrderCase> cases {
        { "empty", 0, {}, true, {} },
        { "no arcs", 3, {}, true, { 0, 1, 2 } },
        { "diamond", 4, { { 0, 1 }, { 0, 2 }, { 1, 3 }, { 2, 3 } }, true, { 3, 1, 2, 0 } },
        { "roots in ascending number", 3, { { 2, 0 }, { 1, 2 } }, true, { 0, 2, 1 } },
        { "out-arcs in stored order", 4, { { 0, 3 }, { 0, 1 }, { 1, 2 } }, true, { 3, 2, 1, 0 } },
        { "self-loop", 2, { { 0, 1 }, { 1, 1 } }, false, {} },
        { "cycle", 4, { { 3, 0 }, { 0, 1 }, { 1, 2 }, { 2, 0 } }, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Directed g = directed(c.n, c.arcs);
        EXPECT_EQ(g.isAcyclic(), c.acyclic);
        if (c.acyclic) {
            EXPECT_EQ(g.reverseTopologicalOrder(), c.order);
        } else {
            // A graph with a cycle has no such order, so the call must throw; getting past it
            // counts as a failure.
            try {
                g.reverseTopologicalOrder();
                ADD_FAILURE() << "no exception";
            } catch (const nkgraph::NotAcyclic& e) {
                EXPECT_EQ(e.what(), "");
            }
        }
    }
}

} // namespace
