// The derived graph of a deduction bend graph read from several threads at
// once: one derivation, one shared result.
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkgeo/d2/createarea.h>

#include <gtest/gtest.h>

#include <numbers>
#include <thread>
#include <vector>

namespace {

using namespace nkcad::bendgraph;

TEST(DeductionBendGraphConcurrency, ReadersShareOneDerivation)
{
    constexpr double pi = std::numbers::pi;
    BendGraph graph;
    graph.addVertex(VertexData(nkgeo::d2::createArea(nkgeo::Box2d { { 0, 0 }, { 10, 5 } }), {}));
    graph.addVertex(VertexData(nkgeo::d2::createArea(nkgeo::Box2d { { 0, 0 }, { 8, 5 } }), {}));
    Bend bend;
    bend.data = BendDataStandard(2.0, -pi / 2, nkgeo::d2::createArea(nkgeo::Box2d { { 0, 0 }, { pi, 5 } }), -0.3);
    bend.vertexBendData[0] = { 0, makeFrame2d(10, 0, 1, 0, 0, 1) };
    bend.vertexBendData[1] = { 1, makeFrame2d(-pi, 0, 1, 0, 0, 1) };
    graph.addEdge(0, 1, std::move(bend));
    const DeductionBendGraph shared(std::move(graph), false);

    std::vector<std::shared_ptr<const BendGraph>> seen(6);
    std::vector<std::thread> threads;
    for (auto& s : seen) {
        threads.emplace_back([&s, &shared] { s = shared.deductedBendGraph(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto& s : seen) {
        EXPECT_EQ(s, seen[0]);
    }
    ASSERT_NE(seen[0], shared.bendGraph());
    const auto flat = flatArea(*seen[0], flatLayout(*seen[0]));
    EXPECT_NEAR(flat->tightBoundingBox().upper[0], 18 + pi - 0.3, 1e-6);
}

} // namespace
