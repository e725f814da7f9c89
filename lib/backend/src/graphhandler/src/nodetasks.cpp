#include "nodetasks.h"

#include <QVariantList>
#include <QVariantMap>

#include <spdlog/spdlog.h>

#include <exception>

namespace kelo::backend {

namespace {

using cam::WorkStepType;
using kelo::GraphNodeProcessingState;
using Result = DocumentGraphHandler::Result;

const kelo::GraphNode& nodeAt(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    return *graph[v];
}

Result resultOf(const kelo::GraphNode& oldNode, const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    Result result;
    result.oldNode = graph[v];
    result.newNode = kelo::cloneGraphNode(oldNode);
    return result;
}

// Status 0 from the work-step code finishes the node with the step not
// passed; any other value moves it on, with a problem unless it was 1.
void recordWorkStepResult(kelo::GraphNode& node, GraphNodeProcessingState state, cam::WorkStepResult&& result)
{
    const int step = static_cast<int>(state);
    node.stepReplyStateIndicators(step) = std::move(result.replyStateIndicators);
    node.workStep = std::move(result.workStep);
    if (result.status == 0) {
        node.stepStatus(step) = 2;
        node.processingState = GraphNodeProcessingState::Finished;
        return;
    }
    node.setProcessingState(static_cast<GraphNodeProcessingState>(step + 1));
    node.stepStatus(step) = result.status == 1 ? 0 : 1;
}

std::vector<cam::SourceWorkStep> sourceWorkSteps(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    std::vector<cam::SourceWorkStep> sources;
    for (const auto& arc : graph.inArcs(v)) {
        const auto source = arc.source();
        sources.push_back({ graph[source]->workStep, graph[arc].individualSources });
    }
    return sources;
}

QVariantMap firstMap(const QVariant& value)
{
    if (value.canConvert<QVariantList>() && value.type() == QVariant::List) {
        const auto list = value.toList();
        return list.isEmpty() ? QVariantMap {} : list.front().toMap();
    }
    return value.toMap();
}

} // namespace

Result failedStep(const std::shared_ptr<const kelo::GraphNode>& oldNode)
{
    Result result;
    result.oldNode = oldNode;
    result.newNode = kelo::cloneGraphNode(*oldNode);
    if (oldNode->processingState != GraphNodeProcessingState::Finished) {
        result.newNode->stepStatus(static_cast<int>(oldNode->processingState)) = 2;
    }
    result.newNode->processingState = GraphNodeProcessingState::Finished;
    return result;
}

Result runNodeTask(const cam::WorkStepCode& code, const std::shared_ptr<const kelo::DocumentGraph>& graph,
    nkgraph::Vertex v, const QVariant& hookValue)
{
    const auto& oldNode = (*graph)[v];
    try {
        switch (oldNode->processingState) {
        case GraphNodeProcessingState::CreateWorkStep:
            return detail::createWorkStepTask(code, *graph, v, hookValue);
        case GraphNodeProcessingState::UpdateWorkStep:
            return detail::updateWorkStepTask(code, *graph, v, hookValue);
        case GraphNodeProcessingState::CreateSources:
            return detail::createSourcesTask(code, *graph, v);
        case GraphNodeProcessingState::FillFromSources:
            return detail::fillFromSourcesTask(code, *graph, v);
        case GraphNodeProcessingState::AfterFillFromSources:
            return detail::afterFillFromSourcesTask(code, *graph, v);
        case GraphNodeProcessingState::Finished:
            break;
        }
    } catch (const std::exception& e) {
        spdlog::error("Processing step {} of node {} failed: {}", toString(oldNode->processingState),
            oldNode->nodeId.value(), e.what());
    } catch (...) {
        spdlog::error(
            "Processing step {} of node {} failed", toString(oldNode->processingState), oldNode->nodeId.value());
    }
    return failedStep(oldNode);
}

namespace detail {

Result updateWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    switch (oldNode.workStep.type) {
    case WorkStepType::sheet:
        recordWorkStepResult(
            *result.newNode, GraphNodeProcessingState::UpdateWorkStep, code.updateSheetWorkStep(oldNode.workStep));
        return result;
    case WorkStepType::sheetBending:
        recordWorkStepResult(*result.newNode, GraphNodeProcessingState::UpdateWorkStep,
            code.updateSheetBendingWorkStep(oldNode.workStep));
        return result;
    case WorkStepType::tube: {
        cam::TubeUpdateInput input;
        const QVariantMap hook = firstMap(hookValue);
        input.length = hook.value(QStringLiteral("length"), 0.).toDouble();
        input.multiplicity = hook.value(QStringLiteral("multiplicity"), 0).toInt();
        input.nestingDistance = hook.value(QStringLiteral("nestingDistance"), 0.).toDouble();
        recordWorkStepResult(*result.newNode, GraphNodeProcessingState::UpdateWorkStep,
            code.updateTubeWorkStep(oldNode.workStep, input));
        return result;
    }
    default:
        result.newNode->setProcessingState(GraphNodeProcessingState::CreateSources);
        return result;
    }
}

Result createSourcesTask(const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    cam::SourceDescription description;
    try {
        description = code.sourcesOf(oldNode.workStep);
    } catch (const std::exception& e) {
        spdlog::error("Creating the sources of node {} failed: {}", oldNode.nodeId.value(), e.what());
        description = {};
    }
    auto& node = *result.newNode;
    const int step = static_cast<int>(GraphNodeProcessingState::CreateSources);
    if (!description.createsSources) {
        const auto type = oldNode.workStep.type;
        if (type == WorkStepType::userDefined || type == WorkStepType::packaging || type == WorkStepType::transform) {
            node.setProcessingState(GraphNodeProcessingState::FillFromSources);
            node.stepStatus(step) = 0;
        } else {
            node.stepStatus(step) = 2;
            node.processingState = GraphNodeProcessingState::Finished;
        }
        return result;
    }
    const bool shareArticle = description.sources.size() == 1 && description.sources.front().arcEntries.size() <= 1;
    for (auto& source : description.sources) {
        auto created = kelo::createGraphNode();
        created->processingState = GraphNodeProcessingState::CreateWorkStep;
        created->articleAttributes
            = shareArticle ? oldNode.articleAttributes : std::make_shared<const kelo::ArticleAttributes>();
        created->workStep = std::move(source.workStep);
        result.createdSources.push_back({ std::move(created), std::move(source.arcEntries) });
    }
    node.setProcessingState(GraphNodeProcessingState::FillFromSources);
    node.stepStatus(step) = 0;
    result.sourcesCreated = true;
    return result;
}

Result fillFromSourcesTask(const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    recordWorkStepResult(*result.newNode, GraphNodeProcessingState::FillFromSources,
        code.fillWorkStepFromSources(oldNode.workStep, sourceWorkSteps(graph, v)));
    return result;
}

Result afterFillFromSourcesTask(const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    const auto& oldNode = nodeAt(graph, v);
    auto result = resultOf(oldNode, graph, v);
    auto& node = *result.newNode;
    node.processingState = GraphNodeProcessingState::Finished;
    const int step = static_cast<int>(GraphNodeProcessingState::AfterFillFromSources);
    switch (oldNode.workStep.type) {
    case WorkStepType::userDefined:
        node.stepStatus(step)
            = (oldNode.processId.isEmpty() || oldNode.processType == kelo::ProcessType::undefined) ? 1 : 0;
        break;
    case WorkStepType::joining: {
        node.stepStatus(step) = 0;
        auto joining = code.createJoining(sourceWorkSteps(graph, v));
        using Content = kelo::WorkStepSpecificContent<WorkStepType::joining>;
        if (const auto* previous = std::get_if<Content>(&oldNode.workStepSpecificData)) {
            joining = code.mergeJoining(previous->joining, joining);
        }
        node.workStepSpecificData = Content { std::move(joining) };
        break;
    }
    default:
        node.stepStatus(step) = 0;
        break;
    }
    return result;
}

} // namespace detail

} // namespace kelo::backend
