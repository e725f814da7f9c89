// Deleting nodes through the handler: reducible components, dissolved
// intermediate steps, and the requests that must fail as a whole.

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

// Starting from Finished makes a restart visible: any lower state later on was set by the request.
std::shared_ptr<kelo::GraphNode> finishedNode(WorkStepType type)
{
    auto n = partNode(type);
    n->processingState = State::Finished;
    return n;
}

// Two parts (cutting -> a step of their own) on one shared sheet.
struct TwoParts {
    std::shared_ptr<kelo::DocumentGraph> graph = std::make_shared<kelo::DocumentGraph>();
    std::shared_ptr<kelo::GraphNode> sheet = finishedNode(WorkStepType::sheet);
    std::shared_ptr<kelo::GraphNode> cutA = finishedNode(WorkStepType::sheetCutting);
    std::shared_ptr<kelo::GraphNode> bendA = finishedNode(WorkStepType::userDefined);
    std::shared_ptr<kelo::GraphNode> cutB = finishedNode(WorkStepType::sheetCutting);
    std::shared_ptr<kelo::GraphNode> bendB = finishedNode(WorkStepType::userDefined);

    TwoParts()
    {
        // A cutting node and the step after it share one attributes object, as nodes of one part
        // do here; the other part has its own.
        cutA->articleAttributes = bendA->articleAttributes;
        cutB->articleAttributes = bendB->articleAttributes;
        const auto s = graph->addVertex(sheet);
        const auto ca = graph->addVertex(cutA);
        const auto ba = graph->addVertex(bendA);
        const auto cb = graph->addVertex(cutB);
        const auto bb = graph->addVertex(bendB);
        graph->addArc(s, ca);
        graph->addArc(ca, ba);
        graph->addArc(s, cb);
        graph->addArc(cb, bb);
    }
};

struct Deletion : kelo::testing::HandlerModes {
    ScriptFolder scripts;
    HandlerRun run { async(), (scripts.writeStandardHooks(), scripts.path()), makeCode() };

    void start(const std::shared_ptr<kelo::DocumentGraph>& graph)
    {
        // A refusal must come from the request, not from a start graph that was inconsistent
        // already.
        ASSERT_TRUE(kelo::isConsistent(*graph));
        run.handler->setInitialDocumentGraph(graph);
        ASSERT_EQ(run.finishedValues, std::vector<bool> { true });
    }
    // The graph the request installed, before any processing.
    const kelo::DocumentGraph& installed() const { return *run.graphs.at(1); }
    // Root ids are compared, so a node replaced by a clone still counts as present.
    static bool has(const kelo::DocumentGraph& g, const std::shared_ptr<kelo::GraphNode>& n)
    {
        return kelo::vertexFromRootId(g, n->rootId).has_value();
    }
    static State stateOf(const kelo::DocumentGraph& g, const std::shared_ptr<kelo::GraphNode>& n)
    {
        return g[*kelo::vertexFromRootId(g, n->rootId)]->processingState;
    }
};

TEST_P(Deletion, RefusedRequestsLeaveTheGraph)
{
    TwoParts parts;
    start(parts.graph);
    // An empty list, a sheet whose parts remain, and a mixed list. The last has five ids for a
    // graph of five nodes, so comparing the counts alone would take it for the whole graph.
    const std::vector<nkstd::vector<kelo::GraphNodeId>> refused {
        {},
        { parts.sheet->nodeId },
        // One foreign id among the others must not empty the graph.
        { parts.sheet->nodeId, parts.cutA->nodeId, parts.bendA->nodeId, parts.cutB->nodeId,
            kelo::GraphNodeId(4000000000u) },
    };
    for (const auto& ids : refused) {
        run.handler->onDeleteGraphNodes(ids);
        EXPECT_EQ(run.finishedValues.back(), false);
    }
    // Still only the initial graph: no refused request installed one.
    EXPECT_EQ(run.graphs.size(), 1u);
    EXPECT_EQ(run.graph().numVertices(), 5u);
}

TEST_P(Deletion, EveryNodeNamedGivesAnEmptyGraph)
{
    TwoParts parts;
    parts.graph->graphData().userData()["name"] = "job";
    start(parts.graph);
    // bendB is named twice, giving six ids for five nodes; a repeated id must not keep the request
    // from covering the graph.
    run.handler->onDeleteGraphNodes({ parts.sheet->nodeId, parts.cutA->nodeId, parts.bendA->nodeId, parts.cutB->nodeId,
        parts.bendB->nodeId, parts.bendB->nodeId });
    EXPECT_EQ(run.finishedValues.back(), true);
    EXPECT_EQ(run.graph().numVertices(), 0u);
    // The job's own data goes with the last node.
    EXPECT_TRUE(run.graph().graphData().userData().isEmpty());
}

TEST_P(Deletion, PartGoesWithItsSharedSheetAndTheOtherPartRecreatesItsSources)
{
    TwoParts parts;
    start(parts.graph);
    // Naming one node of part A is enough: its next step goes along, and so does the sheet,
    // although part B was using it.
    run.handler->onDeleteGraphNodes({ parts.cutA->nodeId });
    run.wait(2);
    const auto& g = installed();
    EXPECT_FALSE(has(g, parts.cutA));
    EXPECT_FALSE(has(g, parts.bendA));
    EXPECT_FALSE(has(g, parts.sheet));
    // cutB lost its sheet and must go back at least as far as creating sources; an even lower
    // state is fine.
    EXPECT_LE(stateOf(g, parts.cutB), State::CreateSources);
    // The step behind cutB is not restarted by the request itself.
    EXPECT_EQ(stateOf(g, parts.bendB), State::Finished);
    EXPECT_EQ(run.finishedValues.back(), true);
}

TEST_P(Deletion, IntermediateStepIsDissolvedIntoAnArc)
{
    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto cut = finishedNode(WorkStepType::sheetCutting);
    auto step = finishedNode(WorkStepType::userDefined);
    auto bend = finishedNode(WorkStepType::packaging);
    // All three nodes share one attributes object, so the step lies within a single part.
    cut->articleAttributes = bend->articleAttributes;
    step->articleAttributes = bend->articleAttributes;
    const auto c = graph->addVertex(cut);
    const auto u = graph->addVertex(step);
    const auto b = graph->addVertex(bend);
    graph->addArc(c, u);
    graph->addArc(u, b);
    start(graph);
    run.handler->onDeleteGraphNodes({ step->nodeId });
    run.wait(2);
    const auto& g = installed();
    ASSERT_EQ(g.numVertices(), 2u);
    // cut to step to bend has become cut to bend, and bend restarts because its source is a
    // different node now.
    EXPECT_TRUE(g.arc(*kelo::vertexFromRootId(g, cut->rootId), *kelo::vertexFromRootId(g, bend->rootId)));
    EXPECT_EQ(stateOf(g, bend), State::FillFromSources);
}

TEST_P(Deletion, ImportJoiningHandsItsMultiplicityToItsParts)
{
    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto shared = finishedNode(WorkStepType::sheetBending);
    auto own = finishedNode(WorkStepType::sheetBending);
    auto joining = finishedNode(WorkStepType::joining);
    auto other = finishedNode(WorkStepType::joining);
    // The values differ so that a 3 found later can only stem from the deleted joining, not from
    // the one that stays with 1.
    joining->importAttributes = kelo::ImportGraphNodeAttributes { 3 };
    other->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
    const auto s = graph->addVertex(shared);
    const auto o = graph->addVertex(own);
    const auto j = graph->addVertex(joining);
    const auto x = graph->addVertex(other);
    // own feeds only joining, shared feeds both joinings, and that decides which of the two is
    // duplicated.
    graph->addArc(s, j);
    graph->addArc(o, j);
    graph->addArc(s, x);
    start(graph);
    run.handler->onDeleteGraphNodes({ joining->nodeId });
    run.wait(2);
    const auto& g = installed();
    EXPECT_FALSE(has(g, joining));
    // Used by nothing else: the part becomes the import node itself.
    EXPECT_EQ(g[*kelo::vertexFromRootId(g, own->rootId)]->importAttributes->multiplicity, 3);
    // Shared: a duplicate under a new root id takes the import.
    EXPECT_FALSE(g[*kelo::vertexFromRootId(g, shared->rootId)]->importAttributes);
    // The duplicate's root id is new and unknown here, so it is found by exclusion: neither of the
    // two parts, an import, and of type sheetBending, which rules out the other joining.
    bool duplicateFound = false;
    for (const auto v : g.vertices()) {
        const auto& n = *g[v];
        if (n.rootId != shared->rootId && n.rootId != own->rootId && n.importAttributes
            && n.workStep.type == WorkStepType::sheetBending) {
            duplicateFound = n.importAttributes->multiplicity == 3;
        }
    }
    EXPECT_TRUE(duplicateFound);
}

TEST_P(Deletion, TopLevelJoiningThatIsNoImportCannotGo)
{
    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto part = finishedNode(WorkStepType::sheetBending);
    auto joining = finishedNode(WorkStepType::joining);
    const auto p = graph->addVertex(part);
    const auto j = graph->addVertex(joining);
    graph->addArc(p, j);
    start(graph);
    // Unlike in the test above, joining has no import attributes to hand to its part, so the
    // request fails, and does so at once.
    run.handler->onDeleteGraphNodes({ joining->nodeId });
    EXPECT_EQ(run.finishedValues.back(), false);
}

INSTANTIATE_TEST_SUITE_P(Modes, Deletion, ::testing::Values(false, true), kelo::testing::modeName);

} // namespace
