// Several target types are probed on one source at once: the creations wait
// on one deduction bend graph, whose derivation runs once.
#include "bendgraph_helpers.h"

#include <kelo/base/cam/sheetcuttingworkstep.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/base/cam/workstepqueries.h>
#include <nkcad/bendgraph/deductionbendgraph.h>

#include <gtest/gtest.h>

#include <numbers>
#include <thread>

namespace {

using namespace kelo::cam;

// Six workers start from one source whose graph has not been derived beforehand, so the first
// reads can coincide. A wrong status or a flat pattern that differs between workers shows that the
// creations disturbed each other.
TEST(SheetCuttingConcurrency, CreationsOnOneSourceShareItsDerivedGraph)
{
    const auto part = bendtest::platePart(2.0);
    ASSERT_TRUE(part);
    WorkStep source;
    source.type = WorkStepType::sheetBending;
    source.part = part;
    source.internalDetails.deductionBendGraph = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(
        bendtest::lGraph(50, 30, 40, std::numbers::pi / 2, 5, 10, part), false);

    constexpr int threads = 6;
    // Sized before a worker starts: each writes its own element, so the vector needs no lock and
    // never reallocates under them.
    std::vector<WorkStepResult> results(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            // Half of them through other types, as the availability probe does.
            results[i] = createWorkStep(source, WorkStepType::sheetCutting, std::nullopt);
            createWorkStep(
                source, i % 2 == 0 ? WorkStepType::tubeCutting : WorkStepType::userDefinedBase, std::nullopt);
        });
    }
    // The results may be read after the joins, not before; destroying a thread that is still
    // joinable would also end the program.
    for (auto& w : workers) {
        w.join();
    }
    for (const auto& r : results) {
        ASSERT_EQ(r.status, 1);
        EXPECT_EQ(*r.workStep.twoDimRep, *results.front().workStep.twoDimRep);
    }
    EXPECT_EQ(results.front().workStep.twoDimRep->innerOuterPolygons.size(), 1u);
}

} // namespace

namespace {

TEST(SheetCuttingConcurrency, DerivedGraphIsDerivedOnceForEveryReader)
{
    const auto part = bendtest::platePart(2.0);
    ASSERT_TRUE(part);
    WorkStep step;
    step.internalDetails.deductionBendGraph = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(
        bendtest::lGraph(50, 30, 40, std::numbers::pi / 2, 5, 10, part), false);
    // One slot per reader, again written without a lock.
    std::vector<std::shared_ptr<const nkcad::bendgraph::BendGraph>> seen(4);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        readers.emplace_back([&, i] { seen[i] = derivedBendGraph(step); });
    }
    for (auto& r : readers) {
        r.join();
    }
    for (const auto& s : seen) {
        // This compares pointers, not contents. A second derivation would give an equal graph at
        // another address and fail here.
        EXPECT_EQ(s, seen.front());
    }
    // The L has one bend, hence one edge.
    EXPECT_EQ(seen.front()->numEdges(), 1u);
}

} // namespace
