#pragma once
// The node tasks: for one vertex of a graph, the next version of its node.
// They run on pool threads, read only the graph they are given and never
// throw: a failure becomes the node's failed step. A task of a run that is
// stopped (the thread's nkcore::currentRunStop) gives a stopped result
// instead, with no new node.

#include <kelo/base/data/processtree/processhierarchy.h>
#include <kelo/graphhandler/documentgraphhandler.h>

#include <QVariant>

namespace kelo::backend {

DocumentGraphHandler::Result runNodeTask(const cam::WorkStepCode& code,
    const std::shared_ptr<const kelo::DocumentGraph>& graph, nkgraph::Vertex v, const QVariant& hookValue);

// The node finished with the step of its state not passed.
DocumentGraphHandler::Result failedStep(const std::shared_ptr<const kelo::GraphNode>& oldNode);
// The task's run was stopped; the node stays as it was.
DocumentGraphHandler::Result stoppedTask(const std::shared_ptr<const kelo::GraphNode>& oldNode);

namespace detail {
// The work-step types a node may get from the usable processes, with the
// initial attributes to create it with.
std::pair<std::vector<cam::WorkStepType>, std::optional<kelo::InitialGraphNodeAttributes>> candidateWorkStepTypes(
    const kelo::GraphNode& old, const kelo::ProcessRows& usable);
DocumentGraphHandler::Result createWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue);
// UpdateWorkStep: sheet, sheet-bending and tube nodes run their own update
// tasks, every other node only moves on to CreateSources.
DocumentGraphHandler::Result updateWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue);
DocumentGraphHandler::Result updateSheetWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue);
DocumentGraphHandler::Result updateSheetBendingWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue);
DocumentGraphHandler::Result updateTubeWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue);
DocumentGraphHandler::Result createSourcesTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v);
DocumentGraphHandler::Result fillFromSourcesTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue);
DocumentGraphHandler::Result afterFillFromSourcesTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v);
} // namespace detail

} // namespace kelo::backend
