// Requests that change nodes or graph data directly: what they restart, what
// they refuse.

#include "handlertesting.h"

#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::partNode;
using kelo::testing::ScriptFolder;
using State = GraphNodeProcessingState;

// A finished chain sheet -> sheetCutting -> userDefined step (an import
// node). No bending step: a finished bent part must agree with the flat
// drawing of its cutting step, which the fake work-step code has none of.
struct Chain {
    // The graph holds the same node objects as the pointers below, so a test can alter a node
    // through them before the graph is handed over. Later requests put new nodes into new graphs,
    // and these pointers then still show the old values.
    std::shared_ptr<kelo::DocumentGraph> graph = std::make_shared<kelo::DocumentGraph>();
    std::shared_ptr<kelo::GraphNode> sheet = partNode(WorkStepType::sheet);
    std::shared_ptr<kelo::GraphNode> cutting = partNode(WorkStepType::sheetCutting);
    std::shared_ptr<kelo::GraphNode> bending = partNode(WorkStepType::userDefined);

    Chain()
    {
        for (auto* n : { &sheet, &cutting, &bending }) {
            (*n)->processingState = State::Finished;
        }
        // One shared attributes object makes the two nodes one article, so a change requested on
        // one of them applies to both.
        cutting->articleAttributes = bending->articleAttributes;
        bending->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
        // Insertion order fixes the indices used below: sheet 0, cutting 1, bending 2.
        const auto s = graph->addVertex(sheet);
        const auto c = graph->addVertex(cutting);
        const auto b = graph->addVertex(bending);
        graph->addArc(s, c);
        graph->addArc(c, b);
    }
};

// Puts a handler on the finished chain. Reports gather in run.finishedValues, installed graphs in
// run.graphs, and code->calls counts calls into the work step code, so a test can tell a change
// that restarts processing from one that does not.
struct Fixture : kelo::testing::HandlerModes {
    ScriptFolder scripts;
    std::shared_ptr<FakeWorkStepCode> code = makeCode();
    // Members are built in order of declaration, so scripts and code must stand before run. The
    // comma expression writes the hook files before the folder's path goes to the handler.
    HandlerRun run { async(), (scripts.writeStandardHooks(), scripts.path()), code };
    Chain chain;

    // Changes to the chain belong before this call. With the nodes Finished there is nothing to
    // process, so the report is there without a wait. A test that lowers a state first has to set
    // the graph itself.
    void start()
    {
        run.handler->setInitialDocumentGraph(chain.graph);
        ASSERT_EQ(run.finishedValues, std::vector<bool> { true });
    }
    // Finds the node as it is now in the current graph, by the root id that survives changes. The
    // reference belongs to that graph, so a value needed across a further request should be
    // copied, as the tests do with node ids.
    const kelo::GraphNode& nodeOf(const std::shared_ptr<kelo::GraphNode>& n)
    {
        return *run.graph()[*kelo::vertexFromRootId(run.graph(), n->rootId)];
    }
};

TEST_P(Fixture, ImportMultiplicityRestartsUpstreamCuttingOnlyWhenChanged)
{
    start();
    // The chain starts with multiplicity 1, so this request changes nothing. It still reports
    // true, but the work step code must not be called.
    run.handler->onChangeImportGraphNodeAttributes({ { chain.bending->nodeId, { 1 } } });
    run.wait(2);
    EXPECT_EQ(code->calls, 0);
    // Read from the current graph because a request can give the node a new id even when its
    // values stay the same.
    const auto bendingId = nodeOf(chain.bending).nodeId;
    const auto before = code->calls.load();
    run.handler->onChangeImportGraphNodeAttributes({ { bendingId, { 2 } } });
    run.wait(3);
    EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, true, true }));
    EXPECT_GT(code->calls.load(), before);
    EXPECT_EQ(nodeOf(chain.bending).importAttributes->multiplicity, 2);
}

TEST_P(Fixture, ImportMultiplicityRefusals)
{
    start();
    run.handler->onChangeImportGraphNodeAttributes({});
    // The first entry alone would be valid, but the cutting node is no import node. The whole
    // request is refused, so the multiplicity stays 1 and not 3.
    run.handler->onChangeImportGraphNodeAttributes(
        { { chain.bending->nodeId, { 3 } }, { chain.cutting->nodeId, { 2 } } });
    EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, false, false }));
    EXPECT_EQ(run.graph()[2]->importAttributes->multiplicity, 1);
}

TEST_P(Fixture, ArticleAttributesNeverRaiseAState)
{
    // Both nodes are left unfinished at different steps, so a request that simply set one state
    // for the whole article would show.
    chain.cutting->processingState = State::FillFromSources;
    chain.bending->processingState = State::CreateWorkStep;
    run.handler->setInitialDocumentGraph(chain.graph);
    auto attributes = std::make_shared<const kelo::ArticleAttributes>();
    run.handler->onChangeArticleAttributes(chain.bending->nodeId, attributes);
    run.wait(1);
    // Both nodes of the article ran their remaining steps rather than being
    // marked done.
    EXPECT_GT(code->calls.load(), 0);
    // The article as the request installed it, before processing went on (the
    // bending step may recreate its cutting step under a new root id).
    const auto& installed = *run.graphs.at(1);
    for (const auto& n : { chain.bending, chain.cutting }) {
        const auto v = kelo::vertexFromRootId(installed, n->rootId);
        ASSERT_TRUE(v);
        // Pointers are compared: both nodes must hold the very object that was sent, which keeps
        // them one article.
        EXPECT_EQ(installed[*v]->articleAttributes, attributes);
        EXPECT_EQ(installed[*v]->processingState, n->processingState);
    }
    EXPECT_EQ(nodeOf(chain.bending).processingState, State::Finished);
}

TEST_P(Fixture, InitialAttributesGoWhereTheyAreHeld)
{
    // Only the cutting node holds initial attributes. They are set before start() so that the
    // initial graph already has them.
    chain.cutting->initialAttributes = kelo::InitialGraphNodeAttributes {};
    start();
    kelo::InitialGraphNodeAttributes same;
    // Equal to what the node holds, and here that is a refusal, whereas an unchanged multiplicity
    // reports true.
    run.handler->onChangeInitialGraphNodeAttributes(chain.cutting->nodeId, same);
    EXPECT_EQ(run.finishedValues.back(), false);
    kelo::InitialGraphNodeAttributes other;
    other.createWorkStepOptions.flipSide = true;
    // Sent to the bending node, which holds none, so the change has to land on the cutting node
    // that feeds it.
    run.handler->onChangeInitialGraphNodeAttributes(chain.bending->nodeId, other);
    // Three reports: initial graph, the refused request and this one.
    run.wait(3);
    EXPECT_EQ(run.finishedValues.back(), true);
    EXPECT_TRUE(nodeOf(chain.cutting).initialAttributes->createWorkStepOptions.flipSide);
    EXPECT_FALSE(nodeOf(chain.bending).initialAttributes);
}

TEST_P(Fixture, InjectionTakesTheArcAndItsEntries)
{
    auto injected = partNode(WorkStepType::userDefined);
    chain.graph->addVertex(injected);
    // Setting the state after addVertex works because the graph holds the same object. The node
    // must be Finished, or start() would not find its report at once.
    injected->processingState = State::Finished;
    start();
    // The arc cutting to bending is replaced by cutting to injected and injected to bending, and
    // the injected node joins the article of the cutting node.
    run.handler->onInjectGraphNode(chain.cutting->nodeId, chain.bending->nodeId, injected->nodeId);
    run.wait(2);
    const auto& g = run.graph();
    const auto c = *kelo::vertexFromRootId(g, chain.cutting->rootId);
    const auto i = *kelo::vertexFromRootId(g, injected->rootId);
    const auto b = *kelo::vertexFromRootId(g, chain.bending->rootId);
    EXPECT_TRUE(g.arc(c, i));
    EXPECT_TRUE(g.arc(i, b));
    EXPECT_FALSE(g.arc(c, b));
    EXPECT_EQ(g[i]->articleAttributes, g[c]->articleAttributes);
    // Into an arc that is not there: refused.
    run.handler->onInjectGraphNode(chain.sheet->nodeId, g[b]->nodeId, g[i]->nodeId);
    EXPECT_EQ(run.finishedValues.back(), false);
}

TEST_P(Fixture, WorkStepAndGraphDataKeepStates)
{
    start();
    kelo::cam::WorkStep step;
    step.type = WorkStepType::userDefined;
    // The report is checked without a wait: setting a work step lowers no state, so nothing has to
    // be processed first.
    run.handler->onSetWorkStep(chain.bending->nodeId, step);
    EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, true }));
    // The same request a second time is refused.
    run.handler->onSetWorkStep(chain.bending->nodeId, step);
    EXPECT_EQ(run.finishedValues.back(), false);
    kelo::GraphData data;
    data.userData()["name"] = "job";
    run.handler->onChangeGraphData(data);
    EXPECT_EQ(run.finishedValues.back(), true);
    EXPECT_EQ(run.graph().graphData().userData().value("name").toString(), "job");
    // Stands for the whole test: neither the new work step nor the new graph data led to a call of
    // the work step code.
    EXPECT_EQ(code->calls, 0);
}

TEST_P(Fixture, SheetFilterChangeRestartsTheSheetUpdate)
{
    using Sheet = kelo::WorkStepSpecificContent<WorkStepType::sheet>;
    // The sheet starts with an empty filter, so the request differs from it just by the id s1.
    chain.sheet->workStepSpecificData = Sheet {};
    start();
    run.handler->onChangeWorkStepSpecificData({ { chain.sheet->nodeId, Sheet { { { "s1" } } } } });
    run.wait(2);
    EXPECT_GT(code->calls.load(), 0);
    const auto* filter = std::get_if<Sheet>(&nodeOf(chain.sheet).workStepSpecificData);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->sheetFilter.ids, std::vector<QString> { "s1" });
}

TEST_P(Fixture, CommandsGoToTransformNodesOnly)
{
    // The userDefined end node becomes a transform step fed by the cutting step.
    auto transform = kelo::cloneGraphNode(*chain.bending);
    // Type and details have to change together, since the commands are read below from the
    // transform alternative of the details.
    transform->workStep.type = WorkStepType::transform;
    transform->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::transform> {};
    (*chain.graph)[2] = transform;
    start();
    kelo::cam::CommandContent<kelo::cam::CommandType::setColor> red;
    red.color = nkgeo::Vector3d(1, 0, 0);
    kelo::testing::LogCapture log;
    // Mixes a node that takes no commands with one that does. The unfit entry is logged and
    // skipped, and the request goes on with the other.
    run.handler->onSetCommands({ { chain.cutting->nodeId, { red } }, { transform->nodeId, { red, red } } });
    // Taken before waiting, so it shows the state set by the request and not the one after
    // processing.
    const auto& installed = *run.graphs.back();
    const auto& changed = *installed[2];
    EXPECT_EQ(changed.processingState, State::FillFromSources);
    const auto& commands
        = std::get<kelo::cam::WorkStepDataContent<WorkStepType::transform>>(changed.workStep.content).commands;
    EXPECT_EQ(commands.size(), 2u);
    // The node that takes no commands is left as it was.
    EXPECT_EQ(installed[1], chain.cutting);
    const auto errors = log.messages(spdlog::level::err);
    // The count must be exactly one, for the single unfit entry.
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                  "DocumentGraphHandler::onSetCommands(): Expecting node of WorkStepType transform"),
        1);
    run.wait(2);
    EXPECT_EQ(run.finishedValues.back(), true);

    const auto graphs = run.graphs.size();
    // Three requests that must not install a graph: an empty map, a map with just an unfit node,
    // and one that pairs an empty command list with an id that is not in the graph.
    run.handler->onSetCommands({});
    run.handler->onSetCommands({ { chain.sheet->nodeId, { red } } });
    run.handler->onSetCommands({ { nodeOf(transform).nodeId, {} }, { kelo::GraphNodeId(999999), {} } });
    EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, true, false, false, false }));
    EXPECT_EQ(run.graphs.size(), graphs);
}

// A forced process that stays as it is restarts nothing; any difference in
// process type or process id text builds the work step anew.
TEST_P(Fixture, ForcedProcessRestartsOnlyWhenItChanges)
{
    start();
    struct Case {
        kelo::GraphNodeAttributes forced;
        bool restarts;
    };
    // The cases build on each other, as each is compared with what the one before left. The third
    // repeats the second, the fourth changes the id text from p to q, and the fifth changes just
    // the type.
    const Case cases[] = {
        { {}, false },
        { { kelo::ProcessType::manufacturing, "p" }, true },
        { { kelo::ProcessType::manufacturing, "p" }, false },
        { { kelo::ProcessType::manufacturing, "q" }, true },
        { { kelo::ProcessType::sheetCutting, "q" }, true },
    };
    for (const auto& c : cases) {
        const auto label = QString::number(static_cast<int>(c.forced.processType)).toStdString() + " "
            + c.forced.processId.toStdString();
        // Both counts are taken before the request, so run.graphs[installed] is the first graph
        // that this request installs.
        const auto installed = run.graphs.size();
        const auto finished = run.finishedValues.size();
        const auto id = nodeOf(chain.bending).nodeId;
        run.handler->onChangeGraphNodeAttributes({ { id, c.forced } });
        run.wait(finished + 1);
        ASSERT_EQ(run.finishedValues.size(), finished + 1) << label;
        EXPECT_TRUE(run.finishedValues.back()) << label;
        ASSERT_GT(run.graphs.size(), installed) << label;
        const auto& first = *run.graphs[installed];
        const auto& changed = *first[*kelo::vertexFromRootId(first, chain.bending->rootId)];
        EXPECT_EQ(changed.processingState, c.restarts ? State::CreateWorkStep : State::Finished) << label;
        // The node gets a new id even in the cases that restart nothing, which is why the id is
        // read afresh in each round.
        EXPECT_NE(changed.nodeId, id) << label;
        // Checked on the current graph after processing, so the steps must not have dropped the
        // forced process.
        EXPECT_EQ(nodeOf(chain.bending).attributes, c.forced) << label;
        // The step upstream is not touched.
        EXPECT_EQ(first[*kelo::vertexFromRootId(first, chain.cutting->rootId)]->processingState, State::Finished)
            << label;
    }
}

// A node sent back to CreateWorkStep lowers what it feeds one arc per
// installed graph: its consumer to FillFromSources in the next graph, that
// consumer's consumer in the graph after.
TEST_P(Fixture, LoweringTravelsOneArcPerInstalledGraph)
{
    start();
    const auto installed = run.graphs.size();
    run.handler->onChangeGraphNodeAttributes(
        { { nodeOf(chain.sheet).nodeId, { kelo::ProcessType::sheet, "another sheet" } } });
    // No wait comes before this check: the three graphs are there when the request returns, so the
    // states in them are those before any step has run.
    ASSERT_GE(run.graphs.size(), installed + 3);
    // Lists the states of sheet, cutting and bending in the i-th graph since the request. With i =
    // 1 the cutting node is lowered and the bending node is still Finished.
    const auto states = [&](std::size_t i) {
        const auto& g = *run.graphs[installed + i];
        std::vector<State> out;
        for (const auto& n : { chain.sheet, chain.cutting, chain.bending }) {
            out.push_back(g[*kelo::vertexFromRootId(g, n->rootId)]->processingState);
        }
        return out;
    };
    EXPECT_EQ(states(0), (std::vector<State> { State::CreateWorkStep, State::Finished, State::Finished }));
    EXPECT_EQ(states(1), (std::vector<State> { State::CreateWorkStep, State::FillFromSources, State::Finished }));
    EXPECT_EQ(
        states(2), (std::vector<State> { State::CreateWorkStep, State::FillFromSources, State::FillFromSources }));
    // However many graphs a request installs, it gives one report: one for the initial graph and
    // one for this change make two.
    run.wait(2);
    EXPECT_EQ(run.finishedValues.size(), 2u);
}

// Both modes must give the same states and reports, so a new test here should not rest on which
// thread runs a step.
INSTANTIATE_TEST_SUITE_P(Modes, Fixture, ::testing::Values(false, true), kelo::testing::modeName);

} // namespace
