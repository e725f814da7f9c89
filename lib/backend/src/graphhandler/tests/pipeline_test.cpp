// The handler's pipeline in single-thread and pool mode: processing to the
// end, starting, refusals, failing steps and stopped runs.

#include "handlertesting.h"

#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d3/assembly.h>

#include <QMetaMethod>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::partNode;
using kelo::testing::ScriptFolder;

// Tests written with TEST_P on this fixture run once per mode: async() is false for the single
// thread and true for the pool, as the instantiation further down lists them. Expectations must
// therefore hold in both modes unless a test branches on async().
class Pipeline : public kelo::testing::HandlerModes {
protected:
    std::shared_ptr<FakeWorkStepCode> code() const { return makeCode(); }
};

// Builds n separate nodes of one type without arcs, so the nodes do not depend on each other. With
// the standard hooks a sheetBending node ends up as three nodes, which is where the counts in the
// tests come from: 3 parts give 9 nodes, 6 give 18 and 40 give 120.
std::shared_ptr<const kelo::DocumentGraph> partsGraph(int n, WorkStepType type = WorkStepType::sheetBending)
{
    auto g = std::make_shared<kelo::DocumentGraph>();
    for (int i = 0; i < n; ++i) {
        g->addVertex(partNode(type));
    }
    return g;
}

// What must not depend on the mode: per node its type, state, statuses,
// degree and data, as a sorted list.
using NodeSummary = std::tuple<int, int, std::array<std::int32_t, 5>, std::size_t, std::size_t, QString, int>;
// Makes two runs comparable. Node and root ids are left out because they belong to one run's
// nodes, and the enums become ints so that the tuples can be ordered. Equal nodes stay as separate
// entries, so a missing or doubled node still shows.
std::vector<NodeSummary> summary(const kelo::DocumentGraph& g)
{
    std::vector<NodeSummary> out;
    for (const auto v : g.vertices()) {
        const auto& n = *g[v];
        const auto ins = g.inArcs(v);
        const auto outs = g.outArcs(v);
        // Arcs enter only as counts, since vertex numbers may differ between runs. A node without
        // "k" in its user data gives 0 here, which differs from the 1 the standard hook sets.
        out.emplace_back(static_cast<int>(n.workStep.type), static_cast<int>(n.processingState), n.stepStatuses,
            static_cast<std::size_t>(std::distance(ins.begin(), ins.end())),
            static_cast<std::size_t>(std::distance(outs.begin(), outs.end())), n.processId,
            n.userData.value("k").toInt());
    }
    // Vertex order depends on the order in which results come in, so it has to be removed before
    // two summaries are compared.
    std::sort(out.begin(), out.end());
    return out;
}

// Runs the same six parts in the mode under test and then in the opposite one. The first graph is
// checked node by node, and the second only has to match its summary.
TEST_P(Pipeline, PartsAreProcessedToTheEndWithSourcesAndHookData)
{
    ScriptFolder scripts;
    scripts.writeStandardHooks();
    HandlerRun run(async(), scripts.path(), code());
    run.handler->setInitialDocumentGraph(partsGraph(6));
    run.wait();
    // This stops the test if the run failed, as the graph checks below would then mean little. The
    // count is looked at again after drain(), so that a second, late finished report would be
    // noticed.
    ASSERT_EQ(run.finishedValues, std::vector<bool> { true });
    run.drain();
    EXPECT_EQ(run.finishedValues.size(), 1u);
    // The sum is above zero while tasks are in flight, so zero at the end means that each reported
    // start was balanced by a reported end.
    EXPECT_EQ(run.threadSum, 0);
    const auto& g = run.graph();
    // Six parts with two added source nodes each: 6 * 3 = 18.
    ASSERT_EQ(g.numVertices(), 18u);
    EXPECT_TRUE(g.isAcyclic());
    for (const auto v : g.vertices()) {
        const auto& n = *g[v];
        EXPECT_EQ(n.processingState, GraphNodeProcessingState::Finished);
        EXPECT_EQ(n.processId, "p1");
        EXPECT_EQ(n.userData.value("k").toInt(), 1);
    }
    // The same graph, up to vertex order, in the other mode.
    ScriptFolder otherScripts;
    otherScripts.writeStandardHooks();
    HandlerRun other(!async(), otherScripts.path(), code());
    other.handler->setInitialDocumentGraph(partsGraph(6));
    other.wait();
    EXPECT_EQ(summary(g), summary(other.graph()));
}

// Tasks that take no time come back many at a time and are integrated as
// one batch: the graphs their hooks install within the batch must all stay.
TEST(PipelineBatches, ResultsThatComeInTogetherKeepEveryHookResult)
{
    // Returns the run by pointer so that its graph outlives the lambda. The script folder is gone
    // by then, so callers may read results from the returned run but should not start new work on
    // it.
    const auto runJob = [](bool async) {
        ScriptFolder scripts;
        scripts.writeStandardHooks();
        auto run = std::make_unique<HandlerRun>(async, scripts.path(), std::make_shared<FakeWorkStepCode>());
        run->handler->setInitialDocumentGraph(partsGraph(40));
        run->wait();
        EXPECT_EQ(run->finishedValues, std::vector<bool> { true });
        run->drain();
        return run;
    };
    // Held in a variable because g below refers into the graph of this run.
    const auto pool = runJob(true);
    const auto& g = pool->graph();
    // 40 parts * 3 nodes = 120. If one result of a batch were integrated into an outdated graph,
    // the nodes or data added by another result would be lost, and this count or the values below
    // would be off.
    ASSERT_EQ(g.numVertices(), 120u);
    EXPECT_EQ(pool->threadSum, 0);
    int cuttings = 0;
    for (const auto v : g.vertices()) {
        const auto& n = *g[v];
        EXPECT_EQ(n.processingState, GraphNodeProcessingState::Finished);
        EXPECT_EQ(n.processId, "p1");
        EXPECT_EQ(n.userData.value("k").toInt(), 1);
        if (n.workStep.type == WorkStepType::sheetCutting) {
            ++cuttings;
            // Only the cutting nodes are checked for deduced data. It is written by a hook during
            // the run, so it shows that this hook's change survived the batch too.
            EXPECT_EQ(n.deducedData.value("d").toInt(), 1);
        }
    }
    // One cutting per part. Without this count the check inside the loop would also pass if there
    // were no cutting nodes at all.
    EXPECT_EQ(cuttings, 40);
    EXPECT_EQ(summary(g), summary(runJob(false)->graph()));
}

// There is no wait() before the expectations: with nothing left to process, the graph and the
// finished report must arrive while setInitialDocumentGraph() is still running. The call counter
// then shows that no work-step code was used.
TEST_P(Pipeline, FinishedStartGraphReportsAtOnceWithoutTasks)
{
    ScriptFolder scripts;
    auto c = code();
    HandlerRun run(async(), scripts.path(), c);
    auto g = std::make_shared<kelo::DocumentGraph>();
    auto node = partNode(WorkStepType::packaging);
    node->processingState = GraphNodeProcessingState::Finished;
    g->addVertex(node);
    run.handler->setInitialDocumentGraph(g);
    EXPECT_EQ(run.graphs.size(), 1u);
    EXPECT_EQ(run.finishedValues, std::vector<bool> { true });
    run.drain();
    EXPECT_EQ(c->calls, 0);
}

// A refused start leaves the handler without a usable graph, and that state lasts. The start
// reports false and publishes no graph, and a later request, though valid in itself, reports false
// again and adds nothing.
TEST_P(Pipeline, NullOrInconsistentStartRefusesEveryLaterRequest)
{
    auto cyclic = std::make_shared<kelo::DocumentGraph>();
    const auto a = cyclic->addVertex(partNode(WorkStepType::joining));
    const auto b = cyclic->addVertex(partNode(WorkStepType::joining));
    // The two arcs a to b and b to a form the smallest cycle between two nodes, which a document
    // graph must not contain.
    cyclic->addArc(a, b);
    cyclic->addArc(b, a);
    // Both entries are spelled out as pointers to const, because the loop deduces one element type
    // from the braced list and a bare nullptr or the non-const pointer would not match.
    for (const auto& start :
        { std::shared_ptr<const kelo::DocumentGraph>(), std::shared_ptr<const kelo::DocumentGraph>(cyclic) }) {
        ScriptFolder scripts;
        scripts.writeStandardHooks();
        HandlerRun run(async(), scripts.path(), code());
        run.handler->setInitialDocumentGraph(start);
        EXPECT_EQ(run.finishedValues, std::vector<bool> { false });
        EXPECT_TRUE(run.graphs.empty());
        run.handler->onAddGraphNode(partNode(WorkStepType::sheetBending));
        run.drain();
        EXPECT_EQ(run.finishedValues, (std::vector<bool> { false, false }));
        EXPECT_TRUE(run.graphs.empty());
        EXPECT_EQ(run.graph().numVertices(), 0u);
    }
}

// The exception is confined to one step of one node type: the run still reports true and each node
// reaches Finished. The failure is visible only in the step status.
TEST_P(Pipeline, ThrowingWorkStepCodeFailsOnlyThatStepAndKeepsSources)
{
    ScriptFolder scripts;
    scripts.writeStandardHooks();
    auto c = code();
    // Set before the run is built, so the fake is already armed when the first task uses it.
    c->throwingFill = { WorkStepType::sheetBending };
    HandlerRun run(async(), scripts.path(), c);
    run.handler->setInitialDocumentGraph(partsGraph(3));
    run.wait();
    ASSERT_EQ(run.finishedValues, std::vector<bool> { true });
    run.drain();
    EXPECT_EQ(run.threadSum, 0);
    const auto& g = run.graph();
    // Sources stay: a failed fill is no failed source creation.
    ASSERT_EQ(g.numVertices(), 9u);
    for (const auto v : g.vertices()) {
        const auto& n = *g[v];
        EXPECT_EQ(n.processingState, GraphNodeProcessingState::Finished);
        if (n.workStep.type == WorkStepType::sheetBending) {
            // The index is the step and the value its outcome: step 3 is the filling from sources,
            // and 2 marks a failed step.
            EXPECT_EQ(n.stepStatus(3), 2);
        }
    }
}

// A work-step call that throws fails the step of its node, which ends
// Finished; the node it feeds and the run go on.
TEST_P(Pipeline, ThrowingWorkStepCallFailsOnlyThatNodesStep)
{
    // The call name serves twice: it labels the trace and forms the expected log text, so it must
    // match the name the fake puts into its exception. failedStep is the index into the node's
    // five step statuses.
    struct Case {
        const char* call;
        WorkStepType type;
        int failedStep;
        std::function<void(FakeWorkStepCode&)> arm;
    };
    // The cases go through the steps in order: detection and creation fail step 0, the three
    // update calls fail step 1 and the source query fails step 2. The node type decides which
    // update call is reached, so each type has to fit its call.
    const Case cases[] = {
        { "detectPart", WorkStepType::undefined, 0, [](FakeWorkStepCode& c) { c.throwingDetect = true; } },
        { "createWorkStepOfType", WorkStepType::sheetBending, 0,
            [](FakeWorkStepCode& c) { c.throwingCreate = { WorkStepType::sheetBending }; } },
        { "updateSheetBendingWorkStep", WorkStepType::sheetBending, 1,
            [](FakeWorkStepCode& c) { c.throwingUpdate = { WorkStepType::sheetBending }; } },
        { "updateTubeWorkStep", WorkStepType::tube, 1,
            [](FakeWorkStepCode& c) { c.throwingUpdate = { WorkStepType::tube }; } },
        { "updateSheetWorkStep", WorkStepType::sheet, 1,
            [](FakeWorkStepCode& c) { c.throwingUpdate = { WorkStepType::sheet }; } },
        { "sourcesOf", WorkStepType::sheetBending, 2,
            [](FakeWorkStepCode& c) { c.throwingSources = { WorkStepType::sheetBending }; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ScriptFolder scripts;
        scripts.writeStandardHooks();
        // Tubes among the processes, and a nesting for every sheet.
        scripts.write("src/backend_hooks_node_pre_processing.js",
            "const row = (id, parent, type) => ({ identifier: id, parentIdentifier: parent, type: type, name: id,\n"
            "  costCenter: '', active: true, childrenActive: true, description: '' });\n"
            "const table = [ row('m', '', 'manufacturing'), row('s0', '', 'semiManufactured'),\n"
            "  row('sh', 's0', 'sheet'), row('tb', 's0', 'tube'), row('f', 'm', 'forming'),\n"
            "  row('bf', 'f', 'bendForming'), row('sb', 'bf', 'sheetBending'), row('c', 'm', 'cutting'),\n"
            "  row('ro', 'c', 'removalOperation'), row('sc', 'ro', 'sheetCutting'), row('p', 'm', 'packaging') ];\n"
            "export function createWorkStep(v) { return { processTable: table }; }\n"
            "const pt = (x, y) => ({ entries: [x, y] });\n"
            "const line = (a, b) => ({ type: 1, from: a, to: b, center: pt(0, 0), radius: -1, length: 1 });\n"
            "const sheet = { path: [ line(pt(0, 0), pt(100, 0)), line(pt(100, 0), pt(100, 50)),\n"
            "  line(pt(100, 50), pt(0, 50)), line(pt(0, 50), pt(0, 0)) ] };\n"
            "export function updateWorkStep(v) { return { nestorInput: { parts: [], targetBoundary: sheet,\n"
            "  nestingDistance: 0 }, nestorConfig: { timeout: 1, numRelevantNestings: 0 } }; }\n"
            "export function fillFromSources(v) { return null; }\n"
            "export function afterFillFromSources(v) { return undefined; }\n");
        auto fake = code();
        c.arm(*fake);
        kelo::testing::LogCapture log;
        HandlerRun run(async(), scripts.path(), fake);
        // The failing node feeds a packaging step, which is filled all the same.
        auto g = std::make_shared<kelo::DocumentGraph>();
        auto failing = partNode(c.type);
        failing->workStep.inputAssembly = nkgeo::d3::Assembly::create();
        auto healthy = partNode(WorkStepType::packaging);
        const auto f = g->addVertex(failing);
        const auto h = g->addVertex(healthy);
        g->addArc(f, h);
        // Nodes of one article must hold the same attributes object, or the start graph would
        // break that rule. Whether the two nodes form an article depends on their types and on the
        // arc, so this is asked only after the arc exists.
        if (kelo::isInArticle(*g, f, h)) {
            healthy->articleAttributes = failing->articleAttributes;
        }
        run.handler->setInitialDocumentGraph(g);
        run.wait();
        ASSERT_EQ(run.finishedValues, std::vector<bool> { true });
        run.drain();
        EXPECT_EQ(run.finishedValues.size(), 1u);
        EXPECT_EQ(run.threadSum, 0);
        const auto& result = run.graph();
        // Covers the nodes added during the run as well, not only the two from the start graph.
        for (const auto v : result.vertices()) {
            EXPECT_EQ(result[v]->processingState, GraphNodeProcessingState::Finished);
        }
        // The root id is used for the lookup because it stays with a node while its content
        // changes. A node id can be replaced, and the vertex number need not be the one from the
        // start graph.
        const auto& failed = *result[*kelo::vertexFromRootId(result, failing->rootId)];
        // Steps before the failing one must not be marked failed. For failedStep 2 this looks at
        // steps 0 and 1; for failedStep 0 the loop has nothing to do. Later steps are left open.
        for (int step = 0; step < c.failedStep; ++step) {
            EXPECT_NE(failed.stepStatus(step), 2) << step;
        }
        EXPECT_EQ(failed.stepStatus(c.failedStep), 2);
        const auto& other = *result[*kelo::vertexFromRootId(result, healthy->rootId)];
        // The failure must not spread along the arc: the packaging node keeps 0 in all five of its
        // statuses.
        EXPECT_EQ(other.stepStatuses, (std::array<std::int32_t, 5> { 0, 0, 0, 0, 0 }));
        const auto errors = log.messages(spdlog::level::err);
        const auto thrown = std::string("fake ") + c.call + " failed";
        // Only the end of the message is compared, since the handler may put its own text in
        // front. The size test must come first, because a shorter message would make the start
        // position wrap around. For "fake sourcesOf failed", 21 characters, a message of 30 is
        // compared from position 9.
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.size() >= thrown.size() && e.compare(e.size() - thrown.size(), thrown.size(), thrown) == 0;
        }));
    }
}

// Unlike a throwing work step, a createSources result without a real graph ends the whole run.
// Four parts are in progress, yet exactly one finished report, with false, may come.
TEST_P(Pipeline, UnusableCreateSourcesResultStopsTheRunWithOneFinished)
{
    ScriptFolder scripts;
    scripts.writeStandardHooks();
    scripts.write("src/backend_hooks_node_post_processing.js",
        "export function createWorkStep(v) { return { processType: 'manufacturing', processId: 'p', userData: {} }; }\n"
        "export function updateWorkStep(v) { return undefined; }\n"
        "export function createSources(v) { return { source: { vertex: 0, documentGraph: '0xdead' } }; }\n");
    kelo::testing::LogCapture log;
    HandlerRun run(async(), scripts.path(), code());
    run.handler->setInitialDocumentGraph(partsGraph(4));
    run.wait();
    // Counted at the moment the run ends and compared after drain(), so results of tasks that were
    // still under way must not publish another graph.
    const auto graphsAtEnd = run.graphs.size();
    run.drain();
    EXPECT_EQ(run.finishedValues, std::vector<bool> { false });
    EXPECT_EQ(run.graphs.size(), graphsAtEnd);
    EXPECT_EQ(run.threadSum, 0);
    const auto errors = log.messages(spdlog::level::err);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                  "createSources(): Invalid user data map submitted. Cannot update deduced data"),
        errors.end());
}

// The hook throws, so there is no result to take data from. The node keeps the user data it came
// with, step 0 is marked failed and the run still ends with true.
TEST_P(Pipeline, FailingCreateWorkStepHookKeepsUserData)
{
    ScriptFolder scripts;
    scripts.write("src/backend_hooks_node_post_processing.js",
        "export function createWorkStep(v) { kelo.throwError('no process'); }\n");
    kelo::testing::LogCapture log;
    HandlerRun run(async(), scripts.path(), code());
    auto g = std::make_shared<kelo::DocumentGraph>();
    auto node = partNode(WorkStepType::packaging);
    node->userData = { { "keep", 7 } };
    g->addVertex(node);
    run.handler->setInitialDocumentGraph(g);
    run.wait();
    ASSERT_EQ(run.finishedValues, std::vector<bool> { true });
    // The start graph has a single packaging node and the run adds no vertex before it, so index 0
    // is enough here.
    const auto& n = *run.graph()[0];
    EXPECT_EQ(n.userData.value("keep").toInt(), 7);
    EXPECT_EQ(n.stepStatus(0), 2);
    const auto errors = log.messages(spdlog::level::err);
    // rfind with position 0 only tests whether the message begins with this text. The rest, which
    // names the node, differs from run to run.
    EXPECT_NE(
        std::find_if(errors.begin(), errors.end(),
            [](const std::string& e) { return e.rfind("createWorkStep(): No usable hook result for node", 0) == 0; }),
        errors.end());
}

// A result that names its fields but cannot be used changes nothing the hook
// would set: the user data stays, the step fails, and the log names the hook
// and the field.
TEST_P(Pipeline, UnusableCreateWorkStepResultKeepsUserData)
{
    struct Case {
        const char* result;
        const char* field;
    };
    // Three kinds of bad value: a name that is no known process type, a value of the wrong type,
    // and a map field that holds text. The last case wraps the map in a list and must lead to the
    // same message as the bare map.
    const Case cases[] = {
        { "{ processType: 'noSuchProcess', processId: 'p', userData: { k: 1 } }",
            "\"processType\" names no process type" },
        { "{ processType: 3, processId: 'p', userData: { k: 1 } }", "\"processType\" is no text" },
        { "{ processType: 'manufacturing', processId: 7, userData: { k: 1 } }", "\"processId\" is no text" },
        { "{ processType: 'manufacturing', processId: 'p', userData: 'k=1' }", "\"userData\" is no map" },
        { "[ { processType: 'manufacturing', processId: 'p', userData: 'k=1' } ]", "\"userData\" is no map" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        ScriptFolder scripts;
        scripts.writeStandardHooks();
        scripts.write("src/backend_hooks_node_post_processing.js",
            QByteArray("export function createWorkStep(v) { return ") + c.result
                + "; }\n"
                  "export function updateWorkStep(v) { return undefined; }\n"
                  "export function createSources(v) { return undefined; }\n");
        kelo::testing::LogCapture log;
        HandlerRun run(async(), scripts.path(), code());
        auto g = std::make_shared<kelo::DocumentGraph>();
        auto node = partNode(WorkStepType::packaging);
        node->userData = { { "keep", 7 } };
        g->addVertex(node);
        run.handler->setInitialDocumentGraph(g);
        run.wait();
        ASSERT_EQ(run.finishedValues, std::vector<bool> { true });
        const auto& n = *run.graph()[0];
        // Compares the whole map, not just "keep". In the first three cases the hook's user data
        // is itself usable, so a partial takeover would show up here as an additional k.
        EXPECT_EQ(n.userData, (kelo::UserData { { "keep", 7 } }));
        // The same holds for the process id: 'p' is valid in four of the five cases and still must
        // not be stored.
        EXPECT_TRUE(n.processId.isEmpty());
        EXPECT_EQ(n.stepStatus(0), 2);
        const auto errors = log.messages(spdlog::level::err);
        // The message is checked at both ends because the node's id stands between them and is not
        // fixed.
        const std::string head = "createWorkStep(): Unusable hook result for node ";
        const std::string tail = std::string(": ") + c.field + ". User data left unchanged";
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.rfind(head, 0) == 0 && e.size() > tail.size()
                && e.compare(e.size() - tail.size(), tail.size(), tail) == 0;
        })) << ::testing::PrintToString(errors);
    }
}

// The handler's owner lets go in the middle of a run. The test records how often the object is
// destroyed and in which thread, and then gives leftover tasks the chance to cause a second or
// late destruction.
TEST_P(Pipeline, HandlerDroppedWhileTasksRunIsDestroyedInItsThread)
{
    ScriptFolder scripts;
    scripts.writeStandardHooks();
    // A weak pointer observes the handler without keeping it alive, which a shared one would do
    // and so spoil the test.
    std::weak_ptr<kelo::backend::DocumentGraphHandler> watched;
    // These outlive the inner block because the slot writes to them during destruction. They are
    // atomic since a wrong destruction could happen on a pool thread.
    std::atomic<QThread*> destroyedIn { nullptr };
    std::atomic<int> destructions { 0 };
    bool tasksInFlight = false;
    {
        HandlerRun run(async(), scripts.path(), code());
        watched = run.handler;
        // The direct connection runs the lambda in whichever thread destroys the handler, so
        // currentThread() gives the thread of interest. A queued call would have to be delivered
        // to an object that no longer exists.
        QObject::connect(
            run.handler.get(), &QObject::destroyed, run.handler.get(),
            [&destroyedIn, &destructions] {
                destroyedIn = QThread::currentThread();
                ++destructions;
            },
            Qt::DirectConnection);
        run.handler->setInitialDocumentGraph(partsGraph(8));
        QCoreApplication::processEvents();
        // Must be read inside the block, while the run still exists. If the run had already ended,
        // the test would prove nothing about dropping a busy handler, so this is expected to be
        // true below.
        tasksInFlight = run.finishedValues.empty() && run.threadSum > 0;
        // The destructor drops the only reference while tasks are in flight.
    }
    EXPECT_TRUE(tasksInFlight) << "the handler is dropped before its run ends";
    // Gone when its owner let go, once, in the thread it lives in, and not
    // later by a task on the pool.
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(destructions.load(), 1);
    EXPECT_EQ(destroyedIn.load(), QThread::currentThread());
    // Lets remaining pool tasks end and then delivers the events they posted. Only after both can
    // the count show that nothing touched the handler's lifetime later.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(destructions.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, Pipeline, ::testing::Values(false, true), kelo::testing::modeName);

// Stricter than the comparison between modes: the types are taken in vertex order without sorting,
// and the number of published graphs must match as well. This is asked only of the single-thread
// mode, where no task timing can change the order.
TEST(PipelineSingleThread, RunsAreDeterministic)
{
    auto typesInOrder = [] {
        ScriptFolder scripts;
        scripts.writeStandardHooks();
        HandlerRun run(false, scripts.path(), std::make_shared<FakeWorkStepCode>());
        run.handler->setInitialDocumentGraph(partsGraph(5));
        run.wait();
        std::vector<int> types;
        for (const auto v : run.graph().vertices()) {
            types.push_back(static_cast<int>(run.graph()[v]->workStep.type));
        }
        return std::make_pair(types, run.graphs.size());
    };
    EXPECT_EQ(typesInOrder(), typesInOrder());
}

// A suite of its own for requests made after the start. Being a separate fixture, it needs its own
// instantiation below for its tests to run in both modes.
class HandlerRequests : public kelo::testing::HandlerModes { };

// Adds the very node that is already in the graph. Accepting it unchanged would give two vertices
// with the same ids, and lookups by id would become ambiguous.
TEST_P(HandlerRequests, AddedNodeWithKnownIdsGetsFreshOnes)
{
    ScriptFolder scripts;
    scripts.writeStandardHooks();
    HandlerRun run(async(), scripts.path(), makeCode());
    auto g = std::make_shared<kelo::DocumentGraph>();
    auto node = partNode(WorkStepType::packaging);
    node->processingState = GraphNodeProcessingState::Finished;
    g->addVertex(node);
    run.handler->setInitialDocumentGraph(g);
    run.handler->onAddGraphNode(node);
    // Waits for two finished reports: the first comes from the start graph, which is already
    // Finished, and the second from the added node.
    run.wait(2);
    const auto& result = run.graph();
    ASSERT_EQ(result.numVertices(), 2u);
    EXPECT_NE(result[0]->rootId, result[1]->rootId);
    EXPECT_NE(result[0]->nodeId, result[1]->nodeId);
}

// The script decides from the old and new user data how far back a node must go. 'Finished' means
// no new processing, while an unknown state name or an exception falls back to the start, so that
// a broken hook costs time but not correctness.
TEST_P(HandlerRequests, UserDataChangeRestartsWhereTheHookSays)
{
    struct Case {
        const char* hook;
        GraphNodeProcessingState expectedLowest;
    };
    for (const Case& c : { Case { "return 'Finished';", GraphNodeProcessingState::Finished },
             Case { "return 'bogus';", GraphNodeProcessingState::CreateWorkStep },
             Case { "throw new Error('x');", GraphNodeProcessingState::CreateWorkStep } }) {
        ScriptFolder scripts;
        scripts.writeStandardHooks();
        scripts.write("lib/userdata_utils.js",
            QByteArray("export function computeNodeProcessingState(key, oldData, newData) { ") + c.hook + " }\n");
        auto code = makeCode();
        HandlerRun run(async(), scripts.path(), code);
        auto g = std::make_shared<kelo::DocumentGraph>();
        auto node = partNode(WorkStepType::packaging);
        node->processingState = GraphNodeProcessingState::Finished;
        g->addVertex(node);
        run.handler->setInitialDocumentGraph(g);
        // The baseline is taken after the start and before the request, so only calls caused by
        // the data change count.
        const auto before = code->calls.load();
        run.handler->onChangeUserData({ { node->nodeId, kelo::UserData { { "a", 1 } } } });
        run.wait(2);
        EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, true })) << c.hook;
        const bool reprocessed = code->calls.load() > before;
        // For 'bogus' the expected state is CreateWorkStep, so the right side is true and the fake
        // must have been called again. For 'Finished' both sides are false.
        EXPECT_EQ(reprocessed, c.expectedLowest != GraphNodeProcessingState::Finished) << c.hook;
        // Reprocessing from the start takes the user data the createWorkStep
        // hook gives.
        EXPECT_EQ(run.graph()[0]->userData.value(reprocessed ? "k" : "a").toInt(), 1) << c.hook;
    }
}

// An empty graph is a valid start and reports true, unlike a null one. The two requests after it
// are refused within the call itself, so the three reports are there without a wait().
TEST_P(HandlerRequests, UnknownIdOrEmptyListIsRefused)
{
    ScriptFolder scripts;
    HandlerRun run(async(), scripts.path(), makeCode());
    run.handler->setInitialDocumentGraph(std::make_shared<kelo::DocumentGraph>());
    run.handler->onChangeUserData({});
    // The graph has no nodes, so no id can be known to it. The large value still fits an unsigned
    // 32-bit number.
    run.handler->onChangeGraphNodeAttributes({ { kelo::GraphNodeId(4000000000u), {} } });
    EXPECT_EQ(run.finishedValues, (std::vector<bool> { true, false, false }));
}

INSTANTIATE_TEST_SUITE_P(Modes, HandlerRequests, ::testing::Values(false, true), kelo::testing::modeName);

// A hook the script folder lacks comes from the program's own modules.
TEST(HandlerHooks, NoHookAndModulesOfTheProgram)
{
    ScriptFolder scripts;
    HandlerRun run(false, scripts.path(), std::make_shared<FakeWorkStepCode>());
    // Created after the handler, so messages from its construction do not count against the
    // empty-log check below.
    kelo::testing::LogCapture log;
    // A module number without a hook gives an invalid value and stays silent; it is not treated as
    // an error.
    EXPECT_FALSE(run.handler->runScriptModule(15, {}).isValid());
    EXPECT_TRUE(log.lines().empty());
    // The first map has priority and the second only fills gaps: a stays 1 although the second map
    // says 2, and b is taken over as 3.
    const auto merged
        = run.handler->runScriptModule(3, { QVariantMap { { "a", 1 } }, QVariantMap { { "a", 2 }, { "b", 3 } } });
    EXPECT_EQ(merged.toMap(), (QVariantMap { { "a", 1 }, { "b", 3 } }));
    EXPECT_TRUE(log.messages(spdlog::level::err).empty());
}

// Requests reach the handler by name through queued connections; the table of
// its signals and slots keeps one order, the handler's own results last.
TEST(HandlerObject, SignalsAndSlotsComeInTheirTableOrder)
{
    // Each entry is a name with its parameter count, in the order of declaration, signals before
    // slots. A default argument on one of them would add another entry with fewer parameters, so
    // such a change also needs an update here.
    const std::vector<std::pair<std::string, int>> expected {
        { "backgroundThreadChange", 1 },
        { "documentGraphChanged", 1 },
        { "finished", 1 },
        { "addResult", 2 },
        { "printFunctionCallProfile", 0 },
        { "internalTablesChanged", 1 },
        { "externalTablesChanged", 1 },
        { "sharedDataChanged", 1 },
        { "documentGraphChangedInternally", 1 },
        { "onAddDocumentGraph", 2 },
        { "onAddAssembly", 2 },
        { "onAddConstAssembly", 1 },
        { "onAddConstAssemblyWithProcess", 3 },
        { "onAddTwoDimRep", 4 },
        { "onAddGraphNode", 1 },
        { "onDeleteGraphNodes", 1 },
        { "onDeleteReducibleComponent", 1 },
        { "onChangeInitialGraphNodeAttributes", 2 },
        { "onChangeThickness", 2 },
        { "onChangeArticleAttributes", 2 },
        { "onChangeImportGraphNodeAttributes", 1 },
        { "onChangeGraphData", 1 },
        { "onAddArc", 2 },
        { "onAddArcs", 1 },
        { "onDeleteArc", 2 },
        { "onDeleteArcs", 1 },
        { "onAddAndDeleteArcs", 2 },
        { "onInjectGraphNode", 3 },
        { "onChangeGraphNodeAttributes", 1 },
        { "onChangeUserData", 1 },
        { "onChangeWorkStepSpecificData", 1 },
        { "onChangeProcessId", 1 },
        { "onSetWorkStep", 2 },
        { "onSetCommands", 1 },
        { "onDoneFuture", 1 },
        { "onDoneFinalizeStep", 1 },
    };
    const auto& meta = kelo::backend::DocumentGraphHandler::staticMetaObject;
    std::vector<std::pair<std::string, int>> methods;
    // Starting at the offset skips the methods inherited from QObject, which also have entries in
    // the table.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const auto method = meta.method(i);
        methods.emplace_back(method.name().toStdString(), method.parameterCount());
    }
    EXPECT_EQ(methods, expected);
    // Falls back to Public for an unknown name, so a renamed or removed slot fails the two checks
    // for Private below and does not pass unnoticed.
    const auto access = [&](const char* name) {
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            if (meta.method(i).name() == name) {
                return meta.method(i).access();
            }
        }
        return QMetaMethod::Public;
    };
    EXPECT_EQ(access("onDoneFuture"), QMetaMethod::Private);
    EXPECT_EQ(access("onDoneFinalizeStep"), QMetaMethod::Private);
}

} // namespace
