// Arc requests: all or nothing, and what an accepted change restarts.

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

struct Arcs : kelo::testing::HandlerModes {
    ScriptFolder scripts;
    // The comma expression writes the hooks before the handler is given their folder; scripts must
    // therefore be declared first.
    HandlerRun run { async(), (scripts.writeStandardHooks(), scripts.path()), makeCode() };
    std::shared_ptr<kelo::DocumentGraph> graph = std::make_shared<kelo::DocumentGraph>();
    // Vertex numbers follow this order, with a as 0, which the replacement of vertex 0 in a test
    // below counts on.
    std::shared_ptr<kelo::GraphNode> a = add(WorkStepType::sheetBending);
    std::shared_ptr<kelo::GraphNode> b = add(WorkStepType::sheetBending);
    std::shared_ptr<kelo::GraphNode> j = add(WorkStepType::joining);
    std::shared_ptr<kelo::GraphNode> k = add(WorkStepType::joining);

    std::shared_ptr<kelo::GraphNode> add(WorkStepType type)
    {
        auto n = partNode(type);
        n->processingState = State::Finished;
        graph->addVertex(n);
        return n;
    }
    // Tests that alter nodes do so before this call, which hands the graph to the handler.
    void start()
    {
        run.handler->setInitialDocumentGraph(graph);
        ASSERT_EQ(run.finishedValues, std::vector<bool> { true });
    }
    // Looks up the present state of a node by root id, as the members still point to the nodes of
    // the initial graph.
    const kelo::GraphNode& now(const std::shared_ptr<kelo::GraphNode>& n) const
    {
        return *run.graph()[*kelo::vertexFromRootId(run.graph(), n->rootId)];
    }
};

TEST_P(Arcs, RefusedRequestsChangeNothing)
{
    start();
    // In turn: a node onto itself, one bending step onto another, the same arc twice in a request,
    // deleting an arc that is not there, and two arcs that close a loop.
    run.handler->onAddArc(a->nodeId, a->nodeId);
    run.handler->onAddArc(a->nodeId, b->nodeId);
    run.handler->onAddArcs({ { a->nodeId, j->nodeId }, { a->nodeId, j->nodeId } });
    run.handler->onDeleteArc(a->nodeId, j->nodeId);
    // A cycle: refused before articles are looked at on it.
    run.handler->onAddArcs({ { j->nodeId, k->nodeId }, { k->nodeId, j->nodeId } });
    // The first value is the start, the other five are the refusals.
    EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, false, false, false, false, false }));
    EXPECT_EQ(run.graphs.size(), 1u);
}

TEST_P(Arcs, TwoSourcesMakeTheTargetANewArticleAndDeletionRefills)
{
    start();
    run.handler->onAddArcs({ { a->nodeId, j->nodeId }, { b->nodeId, j->nodeId } });
    run.wait(2);
    const auto& installed = *run.graphs.at(1);
    const auto jv = *kelo::vertexFromRootId(installed, j->rootId);
    EXPECT_EQ(installed[jv]->processingState, State::FillFromSources);
    // j was the first node of its article and had attributes: they stay.
    EXPECT_EQ(installed[jv]->articleAttributes, j->articleAttributes);
    // Processing has gone on since: the target was refilled and is finished again.
    EXPECT_EQ(now(j).processingState, State::Finished);
    // The present count is the index of the next graph, the one the deletion installs.
    const auto graphsBefore = run.graphs.size();
    run.handler->onDeleteArc(now(b).nodeId, now(j).nodeId);
    run.wait(3);
    const auto& afterDeletion = *run.graphs.at(graphsBefore);
    const auto j2 = *kelo::vertexFromRootId(afterDeletion, j->rootId);
    EXPECT_EQ(afterDeletion[j2]->processingState, State::FillFromSources);
    EXPECT_FALSE(afterDeletion.arc(*kelo::vertexFromRootId(afterDeletion, b->rootId), j2));
}

TEST_P(Arcs, SingleSourceSharesACopyOfTheSourceAttributes)
{
    auto attributes = std::make_shared<kelo::ArticleAttributes>();
    attributes->userData["article"] = "A";
    auto replacement = kelo::cloneGraphNode(*a);
    replacement->articleAttributes = attributes;
    (*graph)[0] = replacement;
    // a has to follow the replacement, as its ids are read below.
    a = replacement;
    start();
    run.handler->onAddArc(a->nodeId, j->nodeId);
    run.wait(2);
    EXPECT_EQ(now(j).articleAttributes->userData.value("article").toString(), "A");
    // Equal content, but a separate object.
    EXPECT_NE(now(j).articleAttributes, attributes);
}

INSTANTIATE_TEST_SUITE_P(Modes, Arcs, ::testing::Values(false, true), kelo::testing::modeName);

} // namespace
