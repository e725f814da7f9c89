// The chain walk that divides a measurement graph at one vertex.
#include <nkcad/bendgraph/measurementsplit.h>
#include <nkcore/nkgraph/graph.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Chains = std::pair<std::vector<nkgraph::Vertex>, std::vector<nkgraph::Vertex>>;
using Graph = nkgraph::Graph<int, int, int>;

// Edges are added in the order listed, and the expected chains depend on that order. The endpoints
// must be below the vertex count, since they are used directly as vertex handles.
Graph graphOf(std::size_t vertices, const std::vector<std::pair<nkgraph::Vertex, nkgraph::Vertex>>& edges)
{
    Graph graph;
    for (std::size_t i = 0; i < vertices; ++i) {
        graph.addVertex();
    }
    for (const auto& [u, v] : edges) {
        graph.addEdge(u, v);
    }
    return graph;
}

TEST(MeasurementSplit, ChainsFollowTheIncidenceOrder)
{
    // Fixing the underlying type to the vertex type lets the names stand for the handles 0 to 4 in
    // the tables below.
    enum : nkgraph::Vertex { a, b, c, d, e };
    struct Case {
        const char* name;
        std::size_t vertices;
        std::vector<std::pair<nkgraph::Vertex, nkgraph::Vertex>> edges;
        nkgraph::Vertex at;
        Chains expected;
    };
    // The order of the two chains comes from the edges at the split vertex. With c-d listed before
    // b-c, splitting at c gives d, e first and b, a second. In the cycle the first chain already
    // takes b and c, so the second stays empty.
    const std::vector<Case> cases = {
        { "no edges", 1, {}, a, { {}, {} } },
        { "path split at its end", 5, { { a, b }, { b, c }, { c, d }, { d, e } }, a, { { b, c, d, e }, {} } },
        { "path split in the middle", 5, { { a, b }, { b, c }, { c, d }, { d, e } }, c, { { b, a }, { d, e } } },
        { "other edge order", 5, { { a, b }, { c, d }, { b, c }, { d, e } }, c, { { d, e }, { b, a } } },
        { "cycle", 3, { { a, b }, { b, c }, { c, a } }, a, { { b, c }, {} } },
        // s = a, b = b, x = c, y = d, z = e: the branch y-z is not taken.
        { "branch", 5, { { a, b }, { b, c }, { b, d }, { d, e } }, a, { { b, c }, {} } },
        { "loop at the split vertex", 2, { { a, a }, { a, b } }, a, { { b }, {} } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Graph graph = graphOf(testCase.vertices, testCase.edges);
        EXPECT_EQ(nkcad::split(graph, testCase.at), testCase.expected);
    }
}

} // namespace
