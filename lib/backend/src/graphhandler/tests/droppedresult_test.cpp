// A task result whose node was replaced while the task ran is dropped, and
// the run still goes on to its one end.

#include "handlertesting.h"

#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>

#include <gtest/gtest.h>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::partNode;
using kelo::testing::ScriptFolder;
using State = GraphNodeProcessingState;

// Counts the source steps of cutting nodes.
class CountingCode : public FakeWorkStepCode {
public:
    mutable std::atomic<int> cuttingSources { 0 };

    kelo::cam::SourceDescription sourcesOf(const kelo::cam::WorkStep& workStep) const override
    {
        if (workStep.type == WorkStepType::sheetCutting) {
            ++cuttingSources;
        }
        return FakeWorkStepCode::sourcesOf(workStep);
    }
};

class DroppedResult : public ::testing::TestWithParam<bool> { };

// The first cutting node's source hook writes deduced data into the second
// one, whose own source step has run already: that node is replaced, its
// result has no node to go to any more, and the replacement runs the step
// again.
TEST_P(DroppedResult, ReplacedNodeRunsAgainAndTheRunEndsOnce)
{
    ScriptFolder scripts;
    scripts.writeStandardHooks();
    scripts.write("src/backend_hooks_node_post_processing.js",
        "export function createWorkStep(v) {\n"
        "  return { processType: 'manufacturing', processId: 'p1', userData: { k: 1 } };\n"
        "}\n"
        "export function updateWorkStep(v) { return undefined; }\n"
        "export function createSources(v) {\n"
        "  if (v.vertex === 0) {\n"
        "    return { source: { vertex: 1, documentGraph: v.documentGraph }, deducedDataOfSource: { by: 0 } };\n"
        "  }\n"
        "  return { source: v, deducedDataOfSource: { own: true } };\n"
        "}\n");
    auto code = std::make_shared<CountingCode>();
    code->sleepy = GetParam();
    HandlerRun run(GetParam(), scripts.path(), code);

    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto first = partNode(WorkStepType::sheetCutting);
    auto second = partNode(WorkStepType::sheetCutting);
    for (const auto& n : { first, second }) {
        n->processingState = State::CreateSources;
        graph->addVertex(n);
    }
    run.handler->setInitialDocumentGraph(graph);
    run.wait();
    run.drain();
    EXPECT_EQ(run.finishedValues, std::vector<bool> { true });
    EXPECT_EQ(run.threadSum, 0);
    if (!GetParam()) {
        // Launched in order, delivered in order: the second node's first
        // result is the one dropped.
        EXPECT_EQ(code->cuttingSources.load(), 3);
    }
    const auto& g = run.graph();
    EXPECT_TRUE(kelo::isConsistent(g));
    ASSERT_EQ(g.numVertices(), 4u);
    for (const auto v : g.vertices()) {
        EXPECT_EQ(g[v]->processingState, State::Finished);
    }
    for (const auto& n : { first, second }) {
        const auto v = *kelo::vertexFromRootId(g, n->rootId);
        const auto ins = g.inArcs(v);
        ASSERT_EQ(std::distance(ins.begin(), ins.end()), 1);
        EXPECT_EQ(g[(*ins.begin()).source()]->workStep.type, WorkStepType::sheet);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DroppedResult, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pool" : "SingleThread"; });

} // namespace
