// The node processing pipeline: install a graph, lower what depends on a
// change, launch one task per node and step, take the results back one at a
// time through the event loop.

#include "nodetasks.h"
#include "pooltask.h"

#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/graphhandler/documentgraphhandler.h>
#include <kelo/graphhandler/hooktable.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

namespace kelo::backend {

namespace {

using kelo::GraphNodeProcessingState;
using State = GraphNodeProcessingState;

int stateOf(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    return static_cast<int>(graph[v]->processingState);
}

int lowestSourceState(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    int lowest = static_cast<int>(State::Finished);
    for (const auto& arc : graph.inArcs(v)) {
        lowest = std::min(lowest, stateOf(graph, arc.source()));
    }
    return lowest;
}

int lowestConsumerState(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    int lowest = static_cast<int>(State::Finished);
    for (const auto& arc : graph.outArcs(v)) {
        lowest = std::min(lowest, stateOf(graph, arc.target()));
    }
    return lowest;
}

// FillFromSources waits for every source to reach AfterFillFromSources, and
// AfterFillFromSources for every source to finish.
int sourceCap(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    const int m = lowestSourceState(graph, v);
    if (m >= 0 && m <= 3) {
        return 3;
    }
    return m == 4 ? 4 : 5;
}

bool allFinished(const kelo::DocumentGraph& graph)
{
    for (const auto v : graph.vertices()) {
        if (graph[v]->processingState != State::Finished) {
            return false;
        }
    }
    return true;
}

} // namespace

void DocumentGraphHandler::setDocumentGraph(std::shared_ptr<const kelo::DocumentGraph> documentGraph)
{
    retireGraph(std::exchange(m_documentGraph, std::move(documentGraph)));
    if (m_integratingBatch) {
        // A hook's graph inside a batch: the batch's one pass comes after
        // its last result; the hooks see the graph at once.
        m_batchPassDue = true;
        emit documentGraphChangedInternally(m_documentGraph);
        return;
    }
    continueProcessing();
}

void DocumentGraphHandler::continueProcessing()
{
    emit documentGraphChanged(m_documentGraph);
    if (m_runFailed) {
        return;
    }
    if (m_finalizeQueue.empty() && allFinished(*m_documentGraph)) {
        finishRun(true);
        return;
    }
    scheduleNodes();
}

void DocumentGraphHandler::scheduleNodes()
{
    // The tasks launched below start once the pass is over, however it ends.
    struct StartAtEnd {
        detail::PoolStarts* starts;
        ~StartAtEnd()
        {
            if (starts) {
                starts->flush();
            }
        }
    } const startAtEnd { m_starts.get() };
    propagateProcessingStates();
    if (m_runFailed) {
        return;
    }
    const auto graph = m_documentGraph;
    const auto n = graph->numVertices();
    // The sheet gates look at every node that is not a sheet; once per pass.
    int lowestNonSheetState = static_cast<int>(State::Finished);
    for (nkgraph::Vertex v = 0; v < n; ++v) {
        if ((*graph)[v]->workStep.type != cam::WorkStepType::sheet) {
            lowestNonSheetState = std::min(lowestNonSheetState, stateOf(*graph, v));
        }
    }
    for (nkgraph::Vertex v = 0; v < n; ++v) {
        const auto& node = (*graph)[v];
        const int s = stateOf(*graph, v);
        // Most nodes of a pass are finished or running: the cheap tests first.
        if (s == static_cast<int>(State::Finished) || m_runningNodeIds.count(node->nodeId.value()) != 0) {
            continue;
        }
        if (s >= sourceCap(*graph, v)) {
            continue;
        }
        const int m = lowestConsumerState(*graph, v);
        if (m >= 0 && m <= 2) {
            continue;
        }
        const auto type = node->workStep.type;
        if (type == cam::WorkStepType::sheet && node->processingState == State::UpdateWorkStep
            && lowestNonSheetState <= 2) {
            continue;
        }
        if (type == cam::WorkStepType::sheetCutting && node->processingState == State::CreateSources
            && lowestNonSheetState <= 0) {
            continue;
        }
        addRunningNode(node->nodeId);
        launchFuture(v, node->processingState);
        if (m_runFailed || m_documentGraph != graph) {
            // A hook ended the run, or the graph moved on under a nested pass.
            return;
        }
    }
}

bool DocumentGraphHandler::propagateProcessingStates()
{
    const auto& graph = *m_documentGraph;
    // The caps are read from the graph as it is, so no order of the vertices
    // changes a target; lowering travels one arc per installed graph.
    std::shared_ptr<kelo::DocumentGraph> copy;
    for (const auto v : graph.vertices()) {
        const int target = std::min(stateOf(graph, v), sourceCap(graph, v));
        if (target < stateOf(graph, v)) {
            if (!copy) {
                copy = std::make_shared<kelo::DocumentGraph>(graph);
            }
            auto lowered = kelo::cloneGraphNode(*graph[v]);
            lowered->processingState = static_cast<State>(target);
            (*copy)[v] = std::move(lowered);
        }
    }
    if (!copy) {
        return false;
    }
    setDocumentGraph(std::move(copy));
    return true;
}

void DocumentGraphHandler::launchFuture(nkgraph::Vertex v, kelo::GraphNodeProcessingState state)
{
    const QVariant hookValue = runScriptModule(preProcessingHook(state), { vertexHandle(v) });
    auto graph = m_documentGraph;
    auto code = m_workStepCode;
    auto work = [code = std::move(code), graph = std::move(graph), v, hookValue]() {
        return runNodeTask(*code, graph, v, hookValue);
    };
    // The task holds no reference to the handler: it must never be the one
    // that destroys it, off its thread.
    if (!m_async) {
        detail::runPoolTask<Result>(
            false, this, nullptr, std::move(work), [this](Result&& result) { onDoneFuture(result); });
        return;
    }
    detail::runPoolTaskWith<Result>(*m_starts, m_watchers, std::move(work), [this](Result&& result) {
        // Results that finish together share one integration pass: the pass
        // looks at the whole graph, a result only at its node.
        m_readyResults.push_back(std::move(result));
        if (!m_takingResultsPosted) {
            m_takingResultsPosted = true;
            QMetaObject::invokeMethod(
                this, [this]() { takeReadyResults(); }, Qt::QueuedConnection);
        }
    });
}

void DocumentGraphHandler::addRunningNode(kelo::GraphNodeId id)
{
    m_runningNodeIds.insert(id.value());
    emit backgroundThreadChange(1);
}

void DocumentGraphHandler::removeRunningNode(kelo::GraphNodeId id)
{
    m_runningNodeIds.erase(id.value());
    emit backgroundThreadChange(-1);
}

void DocumentGraphHandler::onDoneFuture(const Result& result)
{
    if (result.oldNode && integrateTaskResult(result)) {
        continueProcessing();
    }
}

void DocumentGraphHandler::takeReadyResults()
{
    m_takingResultsPosted = false;
    const auto results = std::exchange(m_readyResults, {});
    m_integratingBatch = true;
    m_batchPassDue = false;
    bool passDue = false;
    for (const auto& result : results) {
        if (!result.oldNode) {
            continue;
        }
        // Not due: the run was stopped.
        passDue = integrateTaskResult(result) || passDue;
    }
    m_integratingBatch = false;
    if ((passDue || m_batchPassDue) && !m_runFailed) {
        continueProcessing();
    }
}

bool DocumentGraphHandler::integrateTaskResult(const Result& result)
{
    removeRunningNode(result.oldNode->nodeId);
    if (m_runFailed) {
        // The run was stopped: nothing of it may reach a graph any more.
        return false;
    }
    if (result.stopped) {
        // The run the task worked for is being stopped: the request fails
        // whole, and the node keeps no part of the task's work.
        spdlog::warn("Node {} was left as it was, its run is stopped", result.oldNode->nodeId.value());
        finishRun(false);
        return false;
    }
    if (result.refused) {
        // The node's work would be lost (a sheet without layouts): the run
        // goes on to its end, so that the graph is whole, and then fails
        // rather than answer success.
        spdlog::error("The input of node {} was refused: the change fails", result.oldNode->nodeId.value());
        m_inputRefused = true;
    }
    const auto v = kelo::vertexFromNodeId(*m_documentGraph, result.oldNode->nodeId);
    if (!v || !result.newNode) {
        // Dropped; the run must not stall on it.
        return true;
    }
    const auto w = integrateResult(result);
    emit documentGraphChangedInternally(m_documentGraph);
    const auto before = m_documentGraph;
    runPostProcessingHook(result.oldNode->processingState, (*m_documentGraph)[w]->workStep.type, w);
    // An applied hook result has installed its graph and continued already
    // (in a batch: made the batch's pass due).
    return !m_runFailed && m_documentGraph == before;
}

} // namespace kelo::backend
