// The derived graph of a deduction bend graph and its flat pattern read from
// several threads at once: one computation each, one shared result.
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkgeo/d2/createarea.h>

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using namespace nkcad::bendgraph;

constexpr double pi = std::numbers::pi;

// Two flanges, 10 and 8 long, joined by a quarter bend of radius 2.
BendGraph twoFlanges()
{
    BendGraph graph;
    graph.addVertex(VertexData(nkgeo::d2::createArea(nkgeo::Box2d { { 0, 0 }, { 10, 5 } }), {}));
    graph.addVertex(VertexData(nkgeo::d2::createArea(nkgeo::Box2d { { 0, 0 }, { 8, 5 } }), {}));
    Bend bend;
    bend.data = BendDataStandard(2.0, -pi / 2, nkgeo::d2::createArea(nkgeo::Box2d { { 0, 0 }, { pi, 5 } }), -0.3);
    bend.vertexBendData[0] = { 0, makeFrame2d(10, 0, 1, 0, 0, 1) };
    bend.vertexBendData[1] = { 1, makeFrame2d(-pi, 0, 1, 0, 0, 1) };
    graph.addEdge(0, 1, std::move(bend));
    return graph;
}

std::vector<std::shared_ptr<const BendGraph>> readAtOnce(const std::function<std::shared_ptr<const BendGraph>()>& read)
{
    std::vector<std::shared_ptr<const BendGraph>> seen(6);
    std::vector<std::thread> threads;
    for (auto& s : seen) {
        threads.emplace_back([&s, &read] { s = read(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    return seen;
}

TEST(DeductionBendGraphConcurrency, ReadersShareOneDerivation)
{
    const DeductionBendGraph shared(twoFlanges(), false);
    const auto seen = readAtOnce([&shared] { return shared.deductedBendGraph(); });
    for (const auto& s : seen) {
        EXPECT_EQ(s, seen[0]);
    }
    ASSERT_NE(seen[0], shared.bendGraph());
    const auto flat = flatArea(*seen[0], flatLayout(*seen[0]));
    EXPECT_NEAR(flat->tightBoundingBox().upper[0], 18 + pi - 0.3, 1e-6);
}

// Work steps read the flat pattern of one shared graph from pool threads,
// some before anyone asked for the derived graph: all get one object, the
// derived graph's flat pattern.
TEST(DeductionBendGraphConcurrency, ReadersShareOneFlatPattern)
{
    const DeductionBendGraph shared(twoFlanges(), false);
    const auto seen = readAtOnce([&shared] { return shared.flatDeductedBendGraph(); });
    ASSERT_TRUE(seen[0]);
    for (const auto& s : seen) {
        EXPECT_EQ(s, seen[0]);
    }
    ASSERT_EQ(seen[0]->numVertices(), 1u);
    EXPECT_EQ(seen[0]->numEdges(), 0u);
    const auto box = (*seen[0])[0].area.tightBoundingBox();
    EXPECT_NEAR(box.upper[0] - box.lower[0], 18 + pi - 0.3, 1e-6);
    EXPECT_NEAR(box.upper[1] - box.lower[1], 5, 1e-6);
    // A copy of the graph shares what was made.
    const DeductionBendGraph copy(shared);
    EXPECT_EQ(copy.flatDeductedBendGraph(), seen[0]);
}

} // namespace
