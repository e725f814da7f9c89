// Cutting a ring of faces open for the unrolling of a tube bent from a sheet.
#include <kelo/base/cam/bentsheettube.h>
#include <kelo/base/cam/rectangularprofile.h>

#include <gtest/gtest.h>

namespace {

using kelo::cam::openFaceGraph;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::EdgeBlock;
using nkgeo::d3::graph::FaceGraph;

// Faces 0..n-1 holding face uses 2i; edge k joins the given pair and is told
// apart by its edge uses 10k and 10k + 1.
FaceGraph graphOf(unsigned faces, const std::vector<std::pair<unsigned, unsigned>>& edges)
{
    FaceGraph graph(nullptr);
    for (unsigned i = 0; i < faces; ++i) {
        graph.addVertex({ FaceUseDescriptor(2 * i) });
    }
    for (std::size_t k = 0; k < edges.size(); ++k) {
        EdgeBlock block;
        block.boundaryEUsFrom = { nkgeo::d3::EdgeUseDescriptor(static_cast<std::uint32_t>(10 * k)) };
        block.boundaryEUsTo = { nkgeo::d3::EdgeUseDescriptor(static_cast<std::uint32_t>(10 * k + 1)) };
        graph.addEdge(edges[k].first, edges[k].second, block);
    }
    return graph;
}

struct EdgeSeen {
    nkgraph::Vertex source;
    nkgraph::Vertex target;
    std::uint32_t tag;
    friend bool operator==(const EdgeSeen&, const EdgeSeen&) = default;
};

std::vector<EdgeSeen> edgesOf(const FaceGraph& graph)
{
    std::vector<EdgeSeen> seen;
    for (const auto& e : graph.edges()) {
        seen.push_back(
            { e.source(), e.target(), static_cast<std::uint32_t>(graph[e].boundaryEUsFrom.front().value()) });
    }
    return seen;
}

TEST(BentSheetTube, RingIsCutOpenAtTheLastBend)
{
    // The ring 0-1-2-3-0 listed from the bend 2-3 on.
    const auto ring = graphOf(4, { { 2, 3 }, { 3, 0 }, { 0, 1 }, { 1, 2 } });
    const auto open = openFaceGraph(ring, 0);
    ASSERT_EQ(open.numVertices(), 5u);
    EXPECT_TRUE(open[4].upwardFaces.empty());
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(open[i].upwardFaces, ring[i].upwardFaces);
    }
    // From the first bend leaving 0; the last one hangs on a fresh vertex.
    const std::vector<EdgeSeen> expected { { 0, 1, 20 }, { 1, 2, 30 }, { 2, 3, 0 }, { 3, 4, 10 } };
    EXPECT_EQ(edgesOf(open), expected);
    EXPECT_EQ(open.connectedComponents().size(), 1u);
}

TEST(BentSheetTube, TreeKeepsItsBendsAndUnknownStartKeepsTheOrder)
{
    const auto chain = graphOf(3, { { 1, 2 }, { 0, 1 } });
    const auto open = openFaceGraph(chain, 0);
    EXPECT_EQ(open.numVertices(), 3u);
    const std::vector<EdgeSeen> rotated { { 0, 1, 10 }, { 1, 2, 0 } };
    EXPECT_EQ(edgesOf(open), rotated);

    // Start 2 is only a target: the list starts with the edge ending there.
    const std::vector<EdgeSeen> asTarget { { 1, 2, 0 }, { 0, 1, 10 } };
    EXPECT_EQ(edgesOf(openFaceGraph(chain, 2)), asTarget);
    // A start no edge names leaves the order as it was.
    EXPECT_EQ(edgesOf(openFaceGraph(chain, 7)), asTarget);
}

TEST(BentSheetTube, SidesAlongTheFrameAreNotOblique)
{
    const nkgeo::Vector2d u { 1, 0 }, v { 0, 1 };
    using nkgeo::Point2d;
    using nkgeo::d2::Segment;
    EXPECT_FALSE(kelo::cam::isOblique(u, v, Segment(Point2d(0, 0), Point2d(5, 0))));
    EXPECT_FALSE(kelo::cam::isOblique(u, v, Segment(Point2d(0, 0), Point2d(0, -5))));
    // Within about 0.256 degrees still parallel; 0.3 degrees is oblique.
    EXPECT_FALSE(kelo::cam::isOblique(u, v, Segment(Point2d(0, 0), Point2d(100, 0.4))));
    EXPECT_TRUE(kelo::cam::isOblique(u, v, Segment(Point2d(0, 0), Point2d(100, 0.53))));
    EXPECT_TRUE(kelo::cam::isOblique(u, v, Segment(Point2d(0, 0), Point2d(1, 1))));
}

} // namespace
