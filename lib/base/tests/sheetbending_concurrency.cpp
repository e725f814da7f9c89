// Bending steps of one shared part made and given dies on several threads at
// once, as the graph handler's pool does for nodes of the same part.
#include <kelo/base/cam/benddiechoice.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/testing/fixtures.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using kelo::cam::WorkStep;
using kelo::cam::WorkStepType;

// Extent along x of the first piece only; at() throws if the flat part has no piece.
double flatLength(const kelo::cam::TwoDimRepresentation& rep)
{
    const auto box = rep.innerOuterPolygons.at(0).outerPolygon.boundingBox();
    return box.upper[0] - box.lower[0];
}

TEST(SheetBendingConcurrency, OnePartBentAndGivenDiesOnSeveralThreads)
{
    const auto text = kelo::testing::readFixture("generated/U90.step");
    if (text.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/U90.step");
    }
    auto assembly = nkgeo::d3::readStep(text);
    ASSERT_TRUE(assembly);
    // All bodies are made and put into the tree on this one thread, before a worker starts to read
    // the assembly.
    for (const auto& pre : assembly->collectPreBreps()) {
        pre->brep();
    }
    nkgeo::d3::finalize(*assembly, nullptr);
    WorkStep source;
    source.inputAssembly = assembly;
    source.part = kelo::cam::detectPart(*assembly, { WorkStepType::sheetBending });
    ASSERT_TRUE(source.part);
    // One step shared by every thread's die choice besides each thread's own step.
    const auto shared = kelo::cam::createWorkStep(source, WorkStepType::sheetBending, std::nullopt).workStep;
    ASSERT_EQ(shared.type, WorkStepType::sheetBending);
    // The die choice needs one entry per bend; each has a round deduction of -1 and an inner
    // radius of 2.
    const std::vector<kelo::cam::BendDeduction> dies(shared.internalDetails.bendGraph->numEdges(), { -1.0, 2.0 });

    constexpr int threadCount = 4;
    // Sized before the threads start, so each thread writes only its own element and no lock is
    // needed.
    std::vector<double> own(threadCount);
    std::vector<double> common(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        // The index is captured by value because the loop goes on changing it; the references hold
        // because the threads are joined before these locals end.
        threads.emplace_back([&, i] {
            auto step = kelo::cam::createWorkStep(source, WorkStepType::sheetBending, std::nullopt).workStep;
            step.content = kelo::cam::WorkStepDataContent<WorkStepType::sheetBending> { dies };
            own[i] = flatLength(*kelo::cam::updateBendDieChoice(step).workStep.twoDimRep);
            // The copy has its own dies but points to the same bend graph as the other threads'
            // copies, so the die choices read that graph at the same time.
            WorkStep copy = shared;
            copy.content = step.content;
            common[i] = flatLength(*kelo::cam::updateBendDieChoice(copy).workStep.twoDimRep);
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Thread 0's own step is the reference for both lists: this shows that the threads agree, not
    // that the length is right.
    for (int i = 0; i < threadCount; ++i) {
        EXPECT_NEAR(own[i], own[0], 1e-9);
        EXPECT_NEAR(common[i], own[0], 1e-9);
    }
}

} // namespace
