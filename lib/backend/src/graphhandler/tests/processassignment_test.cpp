// Process assignment requests and the CreateWorkStep task's choice of work
// step from the process table.

#include "handlertesting.h"
#include "nodetasks.h"

#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/testing/logcapture.h>
#include <nkcore/nkexception.h>

#include <gtest/gtest.h>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::ProcessType;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::partNode;
using kelo::testing::ScriptFolder;
using State = GraphNodeProcessingState;

// The id also serves as the name, and childrenActive stays true, so a test can switch off just the
// row itself, not what lies below it.
QVariantMap row(const QString& id, const QString& parent, const char* type, bool active = true)
{
    return { { "identifier", id }, { "parentIdentifier", parent }, { "type", type }, { "name", id },
        { "costCenter", "" }, { "active", active }, { "childrenActive", true }, { "description", "" } };
}

// Accepts every type it is asked for, and records the order of the asks.
class RecordingCode : public FakeWorkStepCode {
public:
    // Mutable because the override that fills it is const.
    mutable std::vector<WorkStepType> asked;
    kelo::cam::WorkStepResult createWorkStepOfType(const kelo::cam::WorkStep& base, WorkStepType type,
        const std::optional<kelo::InitialGraphNodeAttributes>&) const override
    {
        asked.push_back(type);
        // The result is the base step with nothing but its type changed, so the type found on the
        // new node tells which candidate was accepted.
        kelo::cam::WorkStepResult r { 1, {}, base };
        r.workStep.type = type;
        return r;
    }
};

// Calls the task directly, without a handler or its hooks. The node is the graph's one vertex,
// hence the 0 passed as the vertex.
kelo::backend::DocumentGraphHandler::Result runTask(
    const kelo::cam::WorkStepCode& code, const std::shared_ptr<kelo::GraphNode>& node, const QVariantList& table)
{
    kelo::DocumentGraph graph;
    graph.addVertex(node);
    return kelo::backend::detail::createWorkStepTask(code, graph, 0, QVariantMap { { "processTable", table } });
}

// Each block makes its own code object and node, so the asks and the node state of one case cannot
// leak into the next.
TEST(CreateWorkStepTask, PriorityForcedProcessAndInvalidTrees)
{
    // The tree is m over f and j, f over bf, bf over sb. The bending row stands before the joining
    // row, so joining being asked first cannot come from the row order.
    const QVariantList table { row("m", "", "manufacturing"), row("f", "m", "forming"), row("bf", "f", "bendForming"),
        row("sb", "bf", "sheetBending"), row("j", "m", "joining") };
    {
        RecordingCode code;
        auto node = partNode(WorkStepType::undefined);
        // A leftover id, so that the empty processId expected below shows that the task cleared
        // it.
        node->processId = "old";
        const auto result = runTask(code, node, table);
        // Joining comes before bending; userDefined (manufacturing) last.
        ASSERT_FALSE(code.asked.empty());
        EXPECT_EQ(code.asked.front(), WorkStepType::joining);
        EXPECT_EQ(result.newNode->workStep.type, WorkStepType::joining);
        // A created step moves the node on to UpdateWorkStep with status 0; the invalid tree below
        // ends in Finished with status 2.
        EXPECT_EQ(result.newNode->processingState, State::UpdateWorkStep);
        EXPECT_EQ(result.newNode->stepStatus(0), 0);
        // Not forced: the post-processing hook chooses the process.
        EXPECT_TRUE(result.newNode->processId.isEmpty());
    }
    {
        RecordingCode code;
        auto node = partNode(WorkStepType::undefined);
        // The attributes force type and process id together. Unforced, this same table leads to
        // joining first; here sheetBending has to be the single ask, and the id stays on the node.
        node->attributes = { ProcessType::sheetBending, "sb" };
        node->processId = "sb";
        const auto result = runTask(code, node, table);
        EXPECT_EQ(code.asked, std::vector<WorkStepType> { WorkStepType::sheetBending });
        EXPECT_EQ(result.newNode->processId, "sb");
    }
    {
        // Forced to a process only an inactive row has: treated as not forced.
        RecordingCode code;
        auto node = partNode(WorkStepType::undefined);
        node->attributes = { ProcessType::packaging, "p" };
        QVariantList withInactive = table;
        // The row goes into a copy, and its type occurs in no other row. An active packaging row
        // would let the forced choice through.
        withInactive.push_back(row("p", "m", "packaging", false));
        runTask(code, node, withInactive);
        EXPECT_EQ(code.asked.front(), WorkStepType::joining);
    }
    {
        kelo::testing::LogCapture log;
        RecordingCode code;
        // Each row names the other as its parent, so the table has no root. The task must notice
        // this before it asks for any type, and must not loop.
        const QVariantList cyclic { row("a", "b", "manufacturing"), row("b", "a", "manufacturing") };
        const auto result = runTask(code, partNode(WorkStepType::undefined), cyclic);
        EXPECT_TRUE(code.asked.empty());
        EXPECT_EQ(result.newNode->processingState, State::Finished);
        EXPECT_EQ(result.newNode->stepStatus(0), 2);
        EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "Process tree invalid." });
    }
}

// A candidate whose creation throws is a failed candidate, whatever it throws:
// the system's own exceptions and foreign ones included.
TEST(CreateWorkStepTask, ACandidateThatThrowsGivesWayToTheNext)
{
    // The two throwing types record themselves, because the throw skips the recording in the base
    // class; every other type goes on to the base and is accepted.
    class ThrowingCode : public RecordingCode {
    public:
        kelo::cam::WorkStepResult createWorkStepOfType(const kelo::cam::WorkStep& base, WorkStepType type,
            const std::optional<kelo::InitialGraphNodeAttributes>& attributes) const override
        {
            if (type == WorkStepType::joining) {
                asked.push_back(type);
                throw NKCerealException("no joining here");
            }
            if (type == WorkStepType::sheetBending) {
                asked.push_back(type);
                // An int carries no message, which is why the second log line below ends without a
                // reason while the first one quotes the exception's text.
                throw 7;
            }
            return RecordingCode::createWorkStepOfType(base, type, attributes);
        }
    };
    const QVariantList table { row("m", "", "manufacturing"), row("f", "m", "forming"), row("bf", "f", "bendForming"),
        row("sb", "bf", "sheetBending"), row("j", "m", "joining") };
    kelo::testing::LogCapture log;
    ThrowingCode code;
    const auto result = runTask(code, partNode(WorkStepType::undefined), table);
    // Fatal on failure, as the lines below index up to asked[2].
    ASSERT_GE(code.asked.size(), 3u);
    EXPECT_EQ(code.asked[0], WorkStepType::joining);
    EXPECT_EQ(code.asked[1], WorkStepType::sheetBending);
    // The third candidate is the first that does not throw. Its type is read from the record, so
    // the test does not pin down which type comes third.
    EXPECT_EQ(result.newNode->workStep.type, code.asked[2]);
    EXPECT_EQ(result.newNode->processingState, State::UpdateWorkStep);
    EXPECT_EQ(result.newNode->stepStatus(0), 0);
    EXPECT_EQ(log.messages(spdlog::level::err),
        (std::vector<std::string> { "Creating a work step of type joining failed: no joining here",
            "Creating a work step of type sheetBending failed" }));
}

// Adds nothing to its base; it gives the suite a name of its own for the instantiation at the end
// of the file.
class ProcessChange : public kelo::testing::HandlerModes { };

// The three changes run on one handler and build on each other: the failed one must leave it
// usable, and the call count must still be zero when the forced one starts.
TEST_P(ProcessChange, ForcedChangesRestartUnknownIdsFailTheRequest)
{
    ScriptFolder scripts;
    scripts.writeStandardHooks();
    // The lookup knows three ids. Any other, such as "zz", yields undefined, while "odd" yields a
    // string that names no process type; the two cases end differently below.
    scripts.write("lib/process_utils.js",
        "export function lookUpProcessType(id) {\n"
        "  return { sb: 'sheetBending', j: 'joining', odd: 'noSuchType' }[id];\n"
        "}\n");
    auto code = makeCode();
    // Declared after the script folder, so the handler is destroyed before the folder it was
    // given.
    HandlerRun run(async(), scripts.path(), code);
    auto g = std::make_shared<kelo::DocumentGraph>();
    auto node = partNode(WorkStepType::sheetBending);
    // A finished node leaves the initial graph with no work to do, so the calls counted later come
    // from the process changes alone.
    node->processingState = State::Finished;
    g->addVertex(node);
    run.handler->setInitialDocumentGraph(g);
    kelo::testing::LogCapture log;
    using Data = kelo::backend::DocumentGraphHandler::ProcessData;
    run.handler->onChangeProcessId({ { node->nodeId, Data { "zz", true } } });
    EXPECT_EQ(run.finishedValues.back(), false);
    EXPECT_EQ(log.messages(spdlog::level::err),
        std::vector<std::string> { "onChangeProcessId(): No process type found for id \"zz\"" });
    // Not forced: only the process changes, nothing runs again.
    run.handler->onChangeProcessId({ { node->nodeId, Data { "j", false } } });
    // Read without waiting: an unforced change queues no node task, so its answer is there when
    // the call returns, in pool mode too.
    EXPECT_EQ(run.finishedValues.back(), true);
    EXPECT_EQ(code->calls, 0);
    EXPECT_EQ(run.graph()[0]->processType, ProcessType::joining);
    // A type name the enum does not know gives undefined.
    run.handler->onChangeProcessId({ { run.graph()[0]->nodeId, Data { "odd", true } } });
    // The forced change runs node tasks, on pool threads in one of the modes, so nothing may be
    // read before the wait.
    run.wait(4);
    EXPECT_GT(code->calls.load(), 0);
    // The id is kept although its type is unknown.
    EXPECT_EQ(run.graph()[0]->attributes, (kelo::GraphNodeAttributes { ProcessType::undefined, "odd" }));
}

INSTANTIATE_TEST_SUITE_P(Modes, ProcessChange, ::testing::Values(false, true), kelo::testing::modeName);

} // namespace
