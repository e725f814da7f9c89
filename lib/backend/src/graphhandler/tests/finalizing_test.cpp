// Adding imported STEP assemblies: their bodies are finished on the pool (or
// inline) before the part enters the graph.

#include "handlertesting.h"

#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/kit/step.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::readFixture;
using kelo::testing::ScriptFolder;

// Counts nodes that carry a finished body, so a body shared by two nodes counts twice. preBrepLeft
// is only ever raised, never reset: callers set it to false first, and one node still holding a
// pre-brep is enough to turn it true.
std::size_t countBodies(const nkgeo::d3::Assembly& assembly, bool& preBrepLeft)
{
    std::size_t bodies = 0;
    for (const auto& node : assembly.recursiveSubAssemblies()) {
        bodies += node->brep() ? 1 : 0;
        preBrepLeft = preBrepLeft || node->preBrep();
    }
    return bodies;
}

// The parameter chooses the mode, false for inline and true for the pool, and also makes the fake
// step code sleepy in the pool runs.
class Finalizing : public ::testing::TestWithParam<bool> { };

TEST_P(Finalizing, ImportedPartsEnterTheGraphWithFinishedBodies)
{
    for (const char* file : { "step/ns_cube_cylinder.step", "generated/L90.step" }) {
        const std::string text = readFixture(file);
        if (text.empty()) {
            // Fails and leaves the whole test, so with the first fixture absent the second one is
            // not tried.
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        auto assembly = nkgeo::d3::readStep(text);
        ASSERT_TRUE(assembly) << file;
        // Without pre-breps the add would finish inside the request, and the check below that
        // nothing has been added yet would not hold.
        ASSERT_FALSE(assembly->collectPreBreps().empty()) << file;
        ScriptFolder scripts;
        scripts.writeStandardHooks();
        auto code = std::make_shared<FakeWorkStepCode>();
        code->sleepy = GetParam();
        HandlerRun run(GetParam(), scripts.path(), code);
        // One entry per emission of addResult, so the size shows how often an add was reported and
        // not how many nodes it brought.
        std::vector<nkstd::vector<kelo::GraphNodeRootId>> added;
        QObject::connect(run.handler.get(), &kelo::backend::DocumentGraphHandler::addResult, &run.loop,
            [&](const QString& id, const nkstd::vector<kelo::GraphNodeRootId>& ids) {
                EXPECT_EQ(id, "tag");
                added.push_back(ids);
            });
        run.handler->setInitialDocumentGraph(std::make_shared<kelo::DocumentGraph>());
        run.handler->onAddAssembly(assembly, "tag");
        // The same assembly again while it is being finalized: ignored.
        run.handler->onAddAssembly(assembly, "tag");
        // Holds inline too: the result is reported only after the request has returned.
        EXPECT_TRUE(added.empty());
        run.wait(2);
        run.drain();
        // Three calls give two values: one for the initial graph, one for the first add. The
        // ignored repeat adds neither a value nor an entry in added.
        EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, true })) << file;
        EXPECT_EQ(run.threadSum, 0) << file;
        ASSERT_EQ(added.size(), 1u) << file;
        const auto& g = run.graph();
        ASSERT_EQ(g.numVertices(), 1u) << file;
        const auto& input = g[0]->workStep.inputAssembly;
        ASSERT_TRUE(input) << file;
        bool preBrepLeft = false;
        EXPECT_GT(countBodies(*input, preBrepLeft), 0u) << file;
        EXPECT_FALSE(preBrepLeft) << file;
        EXPECT_EQ(g[0]->importAttributes->multiplicity, 1);
        EXPECT_EQ(g[0]->processingState, GraphNodeProcessingState::Finished);
    }
}

// A body whose finishing throws, at any stage, is given up; the other body,
// the request and the count of running tasks are not.
TEST_P(Finalizing, ThrowingBodyStageGivesUpThatBodyOnly)
{
    const std::string text = readFixture("step/ns_cube_cylinder.step");
    if (text.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/ns_cube_cylinder.step");
    }
    // Each stage imports the file anew, since the throwing body is named by its address and must
    // belong to the assembly being added.
    for (const int stage : { 0, 1, 2 }) {
        SCOPED_TRACE(stage);
        auto assembly = nkgeo::d3::readStep(text);
        ASSERT_TRUE(assembly);
        const auto preBreps = assembly->collectPreBreps();
        // The count below rests on this: two bodies less the one given up leaves one.
        ASSERT_EQ(preBreps.size(), 2u);
        ScriptFolder scripts;
        scripts.writeStandardHooks();
        auto code = std::make_shared<FakeWorkStepCode>();
        code->sleepy = GetParam();
        code->throwingBody = preBreps.front().get();
        code->throwingBodyStage = stage;
        // Declared before run, so it is capturing before the handler exists and is destroyed after
        // it.
        kelo::testing::LogCapture log;
        HandlerRun run(GetParam(), scripts.path(), code);
        run.handler->setInitialDocumentGraph(std::make_shared<kelo::DocumentGraph>());
        run.handler->onAddAssembly(assembly, "tag");
        run.wait(2);
        run.drain();
        EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, true }));
        EXPECT_EQ(run.threadSum, 0);
        const auto& g = run.graph();
        ASSERT_EQ(g.numVertices(), 1u);
        ASSERT_TRUE(g[0]->workStep.inputAssembly);
        bool preBrepLeft = false;
        EXPECT_EQ(countBodies(*g[0]->workStep.inputAssembly, preBrepLeft), 1u);
        // The body given up leaves its node with neither a finished body nor a pre-brep.
        EXPECT_FALSE(preBrepLeft);
        // The whole message is compared, stage number included, so a throw at another stage would
        // not pass for the one asked for.
        const auto errors = log.messages(spdlog::level::err);
        EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "Finalizing an imported body failed: fake body stage " + std::to_string(stage) + " failed"),
            errors.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Finalizing, ::testing::Values(false, true), kelo::testing::modeName);

// With no body to finish, the add takes the direct way into the graph. One task is still counted
// when the request returns, and the count is back at zero after the second finish.
TEST(FinalizingSingleThread, AssemblyWithoutPreBrepsIsAddedAtOnce)
{
    ScriptFolder scripts;
    scripts.writeStandardHooks();
    HandlerRun run(false, scripts.path(), std::make_shared<FakeWorkStepCode>());
    run.handler->setInitialDocumentGraph(std::make_shared<kelo::DocumentGraph>());
    auto assembly = nkgeo::d3::Assembly::create();
    assembly->name = "empty";
    run.handler->onAddAssembly(assembly, "t");
    // Added inside the request: the graph is installed before control returns.
    EXPECT_EQ(run.graph().numVertices(), 1u);
    EXPECT_EQ(run.threadSum, 1);
    run.wait(2);
    EXPECT_EQ(run.threadSum, 0);
}

// The bodies are prepared heaviest first; bodies of equal weight keep the
// order of their addresses, and a body held by two nodes is prepared once.
TEST(FinalizingSingleThread, BodiesArePreparedHeaviestFirst)
{
    // Holds ties and a zero. By index the expected order is 1 and 3 (weight 5), 2 and 7 (3), 4
    // (2), 0 and 5 (1), then 6 (0), each pair ordered by address.
    const std::vector<int> weights { 1, 5, 3, 5, 2, 1, 0, 3 };
    auto assembly = nkgeo::d3::Assembly::create();
    std::vector<std::shared_ptr<nkgeo::d3::PreBrep>> bodies;
    for (const int weight : weights) {
        bodies.push_back(nkgeo::d3::PreBrep::create(std::make_shared<const nkgeo::kit::StepPrototype>(), weight));
    }
    // The third body is placed twice.
    for (const std::size_t k : { 0, 1, 2, 3, 2, 4, 5, 6, 7 }) {
        // Nine nodes share eight bodies; preparing per node would give a ninth entry in
        // preparedBodies.
        auto child = nkgeo::d3::Assembly::create(assembly);
        child->setPreBrep(bodies[k]);
        assembly->subAssemblies.push_back(child);
    }
    std::vector<const nkgeo::d3::PreBrep*> expected;
    for (const auto& body : bodies) {
        expected.push_back(body.get());
    }
    // The address order has to come first: the stable sort by weight then keeps it among equals.
    // Without it, ties would stay in order of creation, which need not match the addresses.
    std::sort(expected.begin(), expected.end());
    std::stable_sort(expected.begin(), expected.end(),
        [](const nkgeo::d3::PreBrep* a, const nkgeo::d3::PreBrep* b) { return a->weight() > b->weight(); });

    ScriptFolder scripts;
    scripts.writeStandardHooks();
    auto code = std::make_shared<FakeWorkStepCode>();
    HandlerRun run(false, scripts.path(), code);
    run.handler->setInitialDocumentGraph(std::make_shared<kelo::DocumentGraph>());
    run.handler->onAddAssembly(assembly, "t");
    // Every preparation has run inside the request, none of the later stages.
    EXPECT_EQ(code->preparedBodies, expected);
    run.wait(2);
    run.drain();
    EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, true }));
    // Checked again after the run, as the later stages must not prepare a body a second time.
    EXPECT_EQ(code->preparedBodies, expected);
    EXPECT_EQ(run.threadSum, 0);
}

} // namespace
