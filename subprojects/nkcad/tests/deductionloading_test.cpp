// Reading deduction bend graphs from damaged bytes, and bend graph connectivity.
#include <kelo/testing/archivebytes.h>
#include <nkcad/bendgraph/connectivity.h>
#include <nkcad/bendgraph/deductionbendgraphstored.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using nkcad::bendgraph::BendGraph;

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
        EXPECT_TRUE(graph.bendGraph()) << "kept as it was";
    }
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(nkcad::bendgraph::DeductionBendGraph(BendGraph {}, false));
    }
    std::string bytes = out.str();
    bytes.back() = 7;
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive archive(in);
    nkcad::bendgraph::DeductionBendGraph graph;
    archive(graph);
    EXPECT_TRUE(graph.improveShape());
}

} // namespace
