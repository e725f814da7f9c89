// Requests that delete several arcs, or delete and add arcs together: the
// deletions come first, tidy the articles, and the whole request is refused
// when any part of it fails.

#include "handlertesting.h"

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

// Two parts on a joining, a second joining without sources, and a sheet
// feeding one cutting node.
class ArcChanges : public ::testing::TestWithParam<bool> {
protected:
    ScriptFolder scripts;
    std::unique_ptr<HandlerRun> run;
    // Has to come before the nodes, whose initializers already add to it.
    std::shared_ptr<kelo::DocumentGraph> graph = std::make_shared<kelo::DocumentGraph>();
    // Declaration order sets the vertex numbers start() relies on: a 0, b 1, j 2, k 3, sheet 4,
    // cut 5.
    std::shared_ptr<kelo::GraphNode> a = add(WorkStepType::sheetBending);
    std::shared_ptr<kelo::GraphNode> b = add(WorkStepType::sheetBending);
    std::shared_ptr<kelo::GraphNode> j = add(WorkStepType::joining);
    std::shared_ptr<kelo::GraphNode> k = add(WorkStepType::joining);
    std::shared_ptr<kelo::GraphNode> sheet = add(WorkStepType::sheet);
    std::shared_ptr<kelo::GraphNode> cut = add(WorkStepType::sheetCutting);

    std::shared_ptr<kelo::GraphNode> add(WorkStepType type)
    {
        auto n = partNode(type);
        // Everything begins as finished, so any lower state seen later comes from the request.
        n->processingState = State::Finished;
        graph->addVertex(n);
        return n;
    }
    void start()
    {
        graph->addArc(0, 2);
        graph->addArc(1, 2);
        graph->addArc(4, 5);
        scripts.writeStandardHooks();
        auto code = std::make_shared<FakeWorkStepCode>();
        code->sleepy = GetParam();
        run = std::make_unique<HandlerRun>(GetParam(), scripts.path(), code);
        run->handler->setInitialDocumentGraph(graph);
        ASSERT_EQ(run->finishedValues, std::vector<bool> { true });
    }
    // Finds the node by root id, which holds across graphs even where a clone has replaced the
    // node; null if it is gone.
    static const kelo::GraphNode* in(const kelo::DocumentGraph& g, const std::shared_ptr<kelo::GraphNode>& n)
    {
        const auto v = kelo::vertexFromRootId(g, n->rootId);
        return v ? g[*v].get() : nullptr;
    }
    // Both ends must still be in g; for a node that may be gone, ask in() first.
    static bool hasArc(const kelo::DocumentGraph& g, const std::shared_ptr<kelo::GraphNode>& s,
        const std::shared_ptr<kelo::GraphNode>& t)
    {
        return g.arc(*kelo::vertexFromRootId(g, s->rootId), *kelo::vertexFromRootId(g, t->rootId)).has_value();
    }
    // The node id in the current graph, for requests that follow an earlier change.
    kelo::GraphNodeId id(const std::shared_ptr<kelo::GraphNode>& n) const { return in(run->graph(), n)->nodeId; }
};

TEST_P(ArcChanges, DeletingArcsRefillsTargetsAndDropsTheUnusedSheet)
{
    start();
    run->handler->onDeleteArcs({ { a->nodeId, j->nodeId }, { sheet->nodeId, cut->nodeId } });
    run->wait(2);
    EXPECT_EQ(run->finishedValues.back(), true);
    // Index 0 is the initial graph, 1 the one this request installed, before processing changes
    // the states again.
    const auto& g = *run->graphs.at(1);
    // Six nodes less the sheet, which fed only cut.
    EXPECT_EQ(g.numVertices(), 5u);
    EXPECT_FALSE(in(g, sheet));
    EXPECT_FALSE(hasArc(g, a, j));
    EXPECT_TRUE(hasArc(g, b, j));
    EXPECT_EQ(in(g, j)->processingState, State::FillFromSources);
    EXPECT_EQ(in(g, cut)->processingState, State::FillFromSources);
    // Only the targets of deleted arcs restart, not their sources.
    EXPECT_EQ(in(g, a)->processingState, State::Finished);

    // One pair names an arc that is gone: nothing of the request happens.
    const auto graphs = run->graphs.size();
    const auto before = run->handler->currentDocumentGraph();
    // b to j still exists and would be deletable alone; a to j went with the first request.
    run->handler->onDeleteArcs({ { id(b), id(j) }, { id(a), id(j) } });
    EXPECT_EQ(run->finishedValues.back(), false);
    EXPECT_EQ(run->graphs.size(), graphs);
    // The same graph object, not just an equal one.
    EXPECT_EQ(run->handler->currentDocumentGraph(), before);
}

TEST_P(ArcChanges, AddingAndDeletingMovesAPartToAnotherJoining)
{
    start();
    run->handler->onAddAndDeleteArcs({ { a->nodeId, k->nodeId } }, { { a->nodeId, j->nodeId } });
    run->wait(2);
    EXPECT_EQ(run->finishedValues.back(), true);
    const auto& g = *run->graphs.at(1);
    EXPECT_FALSE(hasArc(g, a, j));
    EXPECT_TRUE(hasArc(g, a, k));
    // Both joinings restart: j lost a source and k gained one.
    EXPECT_EQ(in(g, j)->processingState, State::FillFromSources);
    EXPECT_EQ(in(g, k)->processingState, State::FillFromSources);
    // k had no source: it gets a copy of its one new source's attributes.
    EXPECT_NE(in(g, k)->articleAttributes, in(g, a)->articleAttributes);
    ASSERT_TRUE(in(g, k)->articleAttributes);
}

TEST_P(ArcChanges, AdditionFromASheetTidiedAwayBySameRequestIsRefused)
{
    start();
    // cut is the sheet's only target. Deleting that arc first removes the sheet, so the added arc
    // starts at a node that no longer exists.
    run->handler->onAddAndDeleteArcs({ { sheet->nodeId, j->nodeId } }, { { sheet->nodeId, cut->nodeId } });
    // Refusals are there on return, without a wait.
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, false }));
    EXPECT_EQ(run->graphs.size(), 1u);
    // A bad deletion refuses the additions with it.
    run->handler->onAddAndDeleteArcs({ { b->nodeId, k->nodeId } }, { { a->nodeId, k->nodeId } });
    // a never had an arc to k, so the addition of b to k falls too.
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, false, false }));
    EXPECT_EQ(run->graphs.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, ArcChanges, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pool" : "SingleThread"; });

} // namespace
