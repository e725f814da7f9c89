// Reading deduction bend graphs from damaged bytes and over a graph in use,
// and bend graph connectivity.
#include <kelo/testing/archivebytes.h>
#include <nkcad/bendgraph/connectivity.h>
#include <nkcad/bendgraph/deductionbendgraphstored.h>
#include <nkgeo/d2/createarea.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using nkcad::bendgraph::BendGraph;

// An empty graph counts as not connected, so a caller cannot take "connected" to hold for a graph
// without flanges; one vertex alone is enough. Two vertices need the edge between them.
TEST(BendGraphConnectivity, OneComponentOnly)
{
    BendGraph empty;
    EXPECT_FALSE(nkcad::bendgraph::isConnected(empty));
    BendGraph single;
    single.addVertex();
    EXPECT_TRUE(nkcad::bendgraph::isConnected(single));
    BendGraph apart;
    apart.addVertex();
    apart.addVertex();
    EXPECT_FALSE(nkcad::bendgraph::isConnected(apart));
    apart.addEdge(0, 1, nkcad::bendgraph::Bend {});
    EXPECT_TRUE(nkcad::bendgraph::isConnected(apart));
}

TEST(DeductionBendGraphLoading, NullLegacyGraphFailsAndAnyNonZeroFlagIsSet)
{
    for (const std::uint32_t version : { 0u, 1u }) {
        kelo::testing::ArchiveBytes bytes;
        // The bytes follow the order of reading: the class version, then a shared pointer id,
        // where cereal takes 0 for null, then one flag byte. With versions 0 and 1 the pointer is
        // read as a legacy graph, which the message checked below names.
        bytes.u32(version).u32(0).u8(1);
        std::istringstream in(bytes.str());
        cereal::PortableBinaryInputArchive archive(in);
        nkcad::bendgraph::DeductionBendGraph graph;
        try {
            archive(graph);
            ADD_FAILURE() << "read without failure";
        } catch (const NKCerealException& e) {
            EXPECT_EQ(e.what(), "DeductionBendGraph::serialize(): LegacyBendGraph invalid");
        }
    }
    // Version 2: a null bend graph is refused (deriving would read it); a
    // damaged flag byte reads as set.
    {
        kelo::testing::ArchiveBytes bytes;
        bytes.u32(2).u32(0).u8(1);
        std::istringstream in(bytes.str());
        cereal::PortableBinaryInputArchive archive(in);
        nkcad::bendgraph::DeductionBendGraph graph;
        EXPECT_THROW(archive(graph), NKCerealException);
        // The default constructed object already holds a bend graph, and the refused read must not
        // have put the null pointer in its place.
        EXPECT_TRUE(graph.bendGraph()) << "kept as it was";
    }
    std::ostringstream out;
    {
        // The inner scope destroys the archive before the stream's bytes are taken, since cereal
        // promises complete output only from then on.
        cereal::PortableBinaryOutputArchive archive(out);
        archive(nkcad::bendgraph::DeductionBendGraph(BendGraph {}, false));
    }
    std::string bytes = out.str();
    // The flag is the last byte of the stream. It was written as false and becomes 7, neither 0
    // nor 1, so the check below holds only if reading turns a nonzero byte into true.
    bytes.back() = 7;
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive archive(in);
    nkcad::bendgraph::DeductionBendGraph graph;
    archive(graph);
    EXPECT_TRUE(graph.improveShape());
}

// One vertex and no bends: nothing is deducted, so the flat pattern must measure exactly length by
// width.
BendGraph oneFlange(double length, double width)
{
    BendGraph graph;
    graph.addVertex(
        nkcad::bendgraph::VertexData(nkgeo::d2::createArea(nkgeo::Box2d { { 0, 0 }, { length, width } }), {}));
    return graph;
}

// A graph read into a deduction graph whose flat pattern was already made
// (or assigned to it) gets the flat pattern of the new graph, not the old one.
TEST(DeductionBendGraphLoading, AGraphReadOverOneInUseHasItsOwnFlatPattern)
{
    // The lambda returns void because ASSERT_TRUE leaves by a plain return; that ends only the
    // lambda, and the test goes on after it.
    const auto expectExtent = [](const nkcad::bendgraph::DeductionBendGraph& graph, double length, double width) {
        const auto flat = graph.flatDeductedBendGraph();
        ASSERT_TRUE(flat);
        const auto box = (*flat)[0].area.tightBoundingBox();
        EXPECT_NEAR(box.upper[0] - box.lower[0], length, 1e-6);
        EXPECT_NEAR(box.upper[1] - box.lower[1], width, 1e-6);
    };
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(nkcad::bendgraph::DeductionBendGraph(oneFlange(4, 3), false));
    }
    nkcad::bendgraph::DeductionBendGraph graph(oneFlange(10, 5), false);
    // Asking for the flat pattern here makes it before the read. Without this call there would be
    // no old 10 x 5 pattern that the read could wrongly leave in place.
    expectExtent(graph, 10, 5);
    const auto before = graph.flatDeductedBendGraph();
    std::istringstream in(out.str());
    cereal::PortableBinaryInputArchive archive(in);
    archive(graph);
    expectExtent(graph, 4, 3);
    EXPECT_EQ(before->numVertices(), 1u) << "a reader of the old pattern keeps it";

    graph = nkcad::bendgraph::DeductionBendGraph(oneFlange(7, 2), false);
    expectExtent(graph, 7, 2);
    graph = nkcad::bendgraph::DeductionBendGraph();
    EXPECT_FALSE(graph.flatDeductedBendGraph()) << "no flanges, no flat pattern";
}

} // namespace
