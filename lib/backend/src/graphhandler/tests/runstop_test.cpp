// Node tasks work for the run that queued them: they see its stop on their
// pool threads, and a stopped run's request fails whole, with no node keeping
// what a task of it made.

#include "handlertesting.h"

#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <nkcore/deadline.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::partNode;
using kelo::testing::ScriptFolder;
using State = GraphNodeProcessingState;

// Records the run stop each call sees. On request, the stop arrives inside
// one call (the time limit of the run passing while the work runs), and the
// work then either polls it or waits until let go without polling.
class StopWatchingCode : public FakeWorkStepCode {
public:
    enum class OnStop { none, poll, pollAndSwallow, block };

    // Where the stop arrives: the first call on a step of this type.
    WorkStepType stopAt = WorkStepType::undefined;
    OnStop onStop = OnStop::none;

    kelo::cam::SourceDescription sourcesOf(const kelo::cam::WorkStep& workStep) const override
    {
        record();
        if (workStep.type == stopAt && onStop == OnStop::pollAndSwallow) {
            // The code polls and takes the stop for a failure of its own:
            // no sources, as a real failure would give.
            try {
                stopHere();
            } catch (const nkcore::DeadlineExceeded&) {
                return {};
            }
        } else if (workStep.type == stopAt) {
            stopHere();
        }
        return FakeWorkStepCode::sourcesOf(workStep);
    }

    kelo::cam::WorkStepResult createWorkStepOfType(const kelo::cam::WorkStep& base, WorkStepType type,
        const std::optional<kelo::InitialGraphNodeAttributes>& attributes) const override
    {
        record();
        return FakeWorkStepCode::createWorkStepOfType(base, type, attributes);
    }

    kelo::cam::WorkStepResult fillWorkStepFromSources(const kelo::cam::WorkStep& workStep,
        const std::vector<kelo::cam::SourceWorkStep>& sources,
        const kelo::cam::FillFromSourcesInput& input) const override
    {
        record();
        return FakeWorkStepCode::fillWorkStepFromSources(workStep, sources, input);
    }

    std::vector<std::shared_ptr<nkcore::RunStop>> seen() const
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

    // OnStop::block: the call has begun waiting.
    bool blocking() const { return m_blocking.load(); }
    void letGo() const
    {
        {
            const std::lock_guard lock(m_mutex);
            m_letGo = true;
        }
        m_wake.notify_all();
    }

private:
    void record() const
    {
        const std::lock_guard lock(m_mutex);
        m_seen.push_back(nkcore::currentRunStop());
    }

    void stopHere() const
    {
        const auto stop = nkcore::currentRunStop();
        if (onStop == OnStop::block) {
            m_blocking = true;
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_letGo; });
            return;
        }
        if (stop) {
            stop->requestStop("Error: Interrupted: time limit of 1 s exceeded");
        }
        nkcore::checkDeadline();
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    mutable bool m_letGo = false;
    mutable std::atomic<bool> m_blocking { false };
    mutable std::vector<std::shared_ptr<nkcore::RunStop>> m_seen;
};

class RunStopOfNodeTasks : public ::testing::TestWithParam<bool> {
protected:
    bool async() const { return GetParam(); }

    std::shared_ptr<StopWatchingCode> makeCode() const
    {
        auto code = std::make_shared<StopWatchingCode>();
        code->sleepy = async();
        return code;
    }

    // Two cutting nodes that still have to make their sheets: each goes
    // through sources, a new node's work step and the fill from sources.
    static std::shared_ptr<kelo::DocumentGraph> cuttingJob()
    {
        auto graph = std::make_shared<kelo::DocumentGraph>();
        for (int i = 0; i < 2; ++i) {
            auto node = partNode(WorkStepType::sheetCutting);
            node->processingState = State::CreateSources;
            graph->addVertex(node);
        }
        return graph;
    }

    ScriptFolder scripts;

    void SetUp() override { scripts.writeStandardHooks(); }
};

// Every call of every task of a run sees that run's stop, whichever pool
// thread it runs on; work queued outside a run sees none, also on the
// threads that ran a run's tasks before.
TEST_P(RunStopOfNodeTasks, TasksSeeTheStopOfTheRunThatQueuedThemAndNoneOutsideARun)
{
    ASSERT_EQ(nkcore::currentRunStop(), nullptr);
    const auto stop = std::make_shared<nkcore::RunStop>();
    {
        auto code = makeCode();
        HandlerRun run(async(), scripts.path(), code);
        {
            const nkcore::ScopedRunStop runStop(stop);
            run.handler->setInitialDocumentGraph(cuttingJob());
            run.wait();
        }
        run.drain();
        EXPECT_EQ(run.finishedValues, std::vector<bool> { true });
        const auto seen = code->seen();
        ASSERT_GE(seen.size(), 6u) << "sources, work steps and fills of two parts";
        for (const auto& s : seen) {
            EXPECT_EQ(s, stop);
        }
    }
    {
        auto code = makeCode();
        HandlerRun run(async(), scripts.path(), code);
        run.handler->setInitialDocumentGraph(cuttingJob());
        run.wait();
        run.drain();
        EXPECT_EQ(run.finishedValues, std::vector<bool> { true });
        const auto seen = code->seen();
        ASSERT_GE(seen.size(), 6u);
        for (const auto& s : seen) {
            EXPECT_EQ(s, nullptr);
        }
        for (const auto v : run.graph().vertices()) {
            EXPECT_EQ(run.graph()[v]->processingState, State::Finished);
        }
    }
    // The tasks let go of the stop when they end: only this test holds it.
    EXPECT_EQ(stop.use_count(), 1);
}

// The stop arrives inside a task. Whether the work lets the deadline error
// out or takes it for a failure of its own, the request fails once, and no
// node is marked done with what the stopped work left: the cutting nodes are
// the very nodes they were, and no sheet was added.
TEST_P(RunStopOfNodeTasks, AStoppedTaskFailsTheRequestAndLeavesItsNodeAsItWas)
{
    struct Case {
        const char* name;
        StopWatchingCode::OnStop onStop;
    };
    for (const Case& c : { Case { "the deadline error leaves the work", StopWatchingCode::OnStop::poll },
             Case { "the work swallows the deadline error", StopWatchingCode::OnStop::pollAndSwallow } }) {
        SCOPED_TRACE(c.name);
        auto code = makeCode();
        code->stopAt = WorkStepType::sheetCutting;
        code->onStop = c.onStop;
        HandlerRun run(async(), scripts.path(), code);
        const auto stop = std::make_shared<nkcore::RunStop>();
        const auto job = cuttingJob();
        {
            const nkcore::ScopedRunStop runStop(stop);
            run.handler->setInitialDocumentGraph(job);
            run.wait();
        }
        run.drain();
        EXPECT_TRUE(stop->stopRequested());
        EXPECT_EQ(run.finishedValues, std::vector<bool> { false });
        EXPECT_EQ(run.threadSum, 0);
        const auto& g = run.graph();
        EXPECT_TRUE(kelo::isConsistent(g));
        ASSERT_EQ(g.numVertices(), job->numVertices());
        for (const auto v : job->vertices()) {
            const auto& before = (*job)[v];
            const auto after = kelo::vertexFromNodeId(g, before->nodeId);
            ASSERT_TRUE(after) << "node " << before->nodeId.value() << " is gone";
            EXPECT_EQ(g[*after], before) << "node " << before->nodeId.value() << " was replaced";
            EXPECT_EQ(g[*after]->processingState, State::CreateSources);
        }
    }
}

// A task deep in work that does not poll keeps running, but the request it
// belongs to fails when the stop is requested, not when the task ends; what
// the task hands back later is dropped.
TEST_P(RunStopOfNodeTasks, TheRequestFailsAtTheStopWhileATaskThatDoesNotPollRuns)
{
    if (!async()) {
        GTEST_SKIP() << "a task in single-thread mode runs inside the request";
    }
    auto code = makeCode();
    code->stopAt = WorkStepType::sheetCutting;
    code->onStop = StopWatchingCode::OnStop::block;
    HandlerRun run(async(), scripts.path(), code);
    const auto stop = std::make_shared<nkcore::RunStop>();
    const auto job = cuttingJob();
    {
        const nkcore::ScopedRunStop runStop(stop);
        run.handler->setInitialDocumentGraph(job);
        while (!code->blocking()) {
            QCoreApplication::processEvents();
        }
        std::thread limit([&] { stop->requestStop("Error: Interrupted: time limit of 1 s exceeded"); });
        limit.join();
        run.wait();
        EXPECT_EQ(run.finishedValues, std::vector<bool> { false });
        EXPECT_TRUE(code->blocking()) << "answered while the task still ran";
    }
    code->letGo();
    run.drain();
    EXPECT_EQ(run.finishedValues, std::vector<bool> { false });
    for (const auto v : job->vertices()) {
        const auto after = kelo::vertexFromNodeId(run.graph(), (*job)[v]->nodeId);
        ASSERT_TRUE(after);
        EXPECT_EQ(run.graph()[*after]->processingState, State::CreateSources);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RunStopOfNodeTasks, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pool" : "SingleThread"; });

} // namespace
