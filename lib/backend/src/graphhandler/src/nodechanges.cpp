// Request slots that change nodes or the graph data directly, without a hook.

#include "graphdeletion.h"

#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/graphhandler/documentgraphhandler.h>

#include <spdlog/spdlog.h>

#include <algorithm>

namespace kelo::backend {

namespace {

using cam::WorkStepType;
using kelo::GraphNodeProcessingState;
using Replacements = std::vector<std::pair<nkgraph::Vertex, std::shared_ptr<const kelo::GraphNode>>>;

// Gives back a changed copy and leaves the node in the graph alone. The minimum follows the order
// of the enum values, so the state can go back but not forward: a Finished node asked for
// CreateSources starts again there, while a node at CreateWorkStep asked for Finished stays at
// CreateWorkStep.
std::shared_ptr<kelo::GraphNode> lowered(const kelo::GraphNode& node, GraphNodeProcessingState state)
{
    auto clone = kelo::cloneGraphNode(node);
    clone->processingState = std::min(clone->processingState, state);
    return clone;
}

// Walks the whole range, so the cost grows with the number of arcs; the callers below compare the
// result with 0 or 1.
std::size_t count(auto range)
{
    return static_cast<std::size_t>(std::distance(range.begin(), range.end()));
}

// These two types are the ones that must make their sources again when a multiplicity changes, see
// onChangeImportGraphNodeAttributes.
bool isCutting(WorkStepType type)
{
    return type == WorkStepType::sheetCutting || type == WorkStepType::tubeCutting;
}

} // namespace

// Puts all replacements into one copy of the graph and installs it once, so no half-changed graph
// becomes current. The vertices were looked up in the current graph and are used unchanged in the
// copy. If a vertex occurs twice, the later entry wins.
void DocumentGraphHandler::installReplacements(const Replacements& replacements)
{
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    for (const auto& [v, node] : replacements) {
        (*copy)[v] = node;
    }
    setDocumentGraph(std::move(copy));
}

// Swaps the work step of one node. The clone keeps its processing state here, unlike in the slots
// below that set a node back.
void DocumentGraphHandler::onSetWorkStep(kelo::GraphNodeId id, const kelo::cam::WorkStep& workStep)
{
    // The pattern of all slots here: when beginRequest refuses, nothing was begun and the slot
    // just returns. Once it has accepted, an exit that changes nothing has to call
    // finishRun(false), or the request would stay open.
    if (!beginRequest()) {
        return;
    }
    const auto v = kelo::vertexFromNodeId(*m_documentGraph, id);
    if (!v) {
        finishRun(false);
        return;
    }
    auto clone = kelo::cloneGraphNode(*(*m_documentGraph)[*v]);
    clone->workStep = workStep;
    replaceNode(*v, std::move(clone));
}

// Changes the options work steps are created with and sends the affected nodes back to
// CreateWorkStep. A node holding initial attributes of its own is the only one touched; for a node
// without them the change goes to those nodes from graph.reaching that hold some.
void DocumentGraphHandler::onChangeInitialGraphNodeAttributes(
    kelo::GraphNodeId id, const kelo::InitialGraphNodeAttributes& attributes)
{
    if (!beginRequest()) {
        return;
    }
    const auto& graph = *m_documentGraph;
    const auto v = kelo::vertexFromNodeId(graph, id);
    if (!v) {
        finishRun(false);
        return;
    }
    // Nodes without initial attributes do not count as different. Only createWorkStepOptions is
    // compared, so equal options leave a node and its finished steps alone.
    const auto differs = [&](nkgraph::Vertex u) {
        const auto& held = graph[u]->initialAttributes;
        return held && !(held->createWorkStepOptions == attributes.createWorkStepOptions);
    };
    std::vector<nkgraph::Vertex> toChange;
    if (graph[*v]->initialAttributes) {
        if (differs(*v)) {
            toChange.push_back(*v);
        }
    } else {
        for (const auto u : graph.reaching(*v)) {
            if (differs(u)) {
                toChange.push_back(u);
            }
        }
    }
    // Installing an unchanged graph would be pointless, so the request ends here when no options
    // differ.
    if (toChange.empty()) {
        finishRun(false);
        return;
    }
    Replacements replacements;
    for (const auto u : toChange) {
        // The options are used from the first step on, so everything the node did since then has
        // to be run again.
        auto clone = lowered(*graph[u], GraphNodeProcessingState::CreateWorkStep);
        clone->initialAttributes = attributes;
        replacements.emplace_back(u, std::move(clone));
    }
    installReplacements(replacements);
}

// Article attributes belong to the whole article, so every node kelo::article finds for this one
// is replaced in the same graph change.
void DocumentGraphHandler::onChangeArticleAttributes(
    kelo::GraphNodeId id, const std::shared_ptr<const kelo::ArticleAttributes>& attributes)
{
    if (!beginRequest()) {
        return;
    }
    const auto v = kelo::vertexFromNodeId(*m_documentGraph, id);
    if (!v) {
        finishRun(false);
        return;
    }
    Replacements replacements;
    for (const auto u : kelo::article(*m_documentGraph, *v)) {
        // The state is kept, never raised: a node that has not run its steps
        // must not be reported done.
        auto clone = lowered(*(*m_documentGraph)[u], GraphNodeProcessingState::Finished);
        // The clones share one attributes object instead of getting a copy each.
        clone->articleAttributes = attributes;
        replacements.emplace_back(u, std::move(clone));
    }
    installReplacements(replacements);
}

// Works in two passes: the first checks every entry, the second builds the replacements. One
// unknown id, or one node without import attributes, refuses the whole request before anything is
// built.
void DocumentGraphHandler::onChangeImportGraphNodeAttributes(
    const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::ImportGraphNodeAttributes>>& changes)
{
    if (!beginRequest()) {
        return;
    }
    const auto& graph = *m_documentGraph;
    std::vector<nkgraph::Vertex> vertices;
    for (const auto& [id, attributes] : changes) {
        const auto v = kelo::vertexFromNodeId(graph, id);
        if (!v || !graph[*v]->importAttributes) {
            finishRun(false);
            return;
        }
        // Exactly one vertex is added per entry, so vertices[i] belongs to changes[i] in the
        // second pass.
        vertices.push_back(*v);
    }
    // Nothing to change must still end the request.
    if (changes.empty()) {
        finishRun(false);
        return;
    }
    Replacements replacements;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const auto v = vertices[i];
        const auto& node = *graph[v];
        const auto m = changes[i].second.multiplicity;
        const bool changed = m != node.importAttributes->multiplicity;
        // Only a cutting node with a new multiplicity goes back. Going from 5 to 8 sets a Finished
        // sheetCutting node to CreateSources; going from 5 to 5, or a node of another type, keeps
        // the state it had.
        auto clone = lowered(node,
            changed && isCutting(node.workStep.type) ? GraphNodeProcessingState::CreateSources
                                                     : GraphNodeProcessingState::Finished);
        clone->importAttributes = kelo::ImportGraphNodeAttributes { m };
        replacements.emplace_back(v, std::move(clone));
        for (const auto u : graph.reaching(v)) {
            const auto restart = changed && isCutting(graph[u]->workStep.type) ? GraphNodeProcessingState::CreateSources
                                                                               : GraphNodeProcessingState::Finished;
            // Without a restart the bound is Finished, which lies below no state, so such nodes
            // are left out and stay shared with the old graph. Nodes that have not got past
            // CreateSources are left out as well, since they still have that step ahead.
            if (restart < graph[u]->processingState) {
                replacements.emplace_back(u, lowered(*graph[u], restart));
            }
        }
    }
    installReplacements(replacements);
}

// Puts an unconnected userDefined node into the arc from source to target, so that source to
// target becomes source to injection to target.
void DocumentGraphHandler::onInjectGraphNode(
    kelo::GraphNodeId source, kelo::GraphNodeId target, kelo::GraphNodeId injection)
{
    if (!beginRequest()) {
        return;
    }
    const auto& graph = *m_documentGraph;
    const auto s = kelo::vertexFromNodeId(graph, source);
    const auto t = kelo::vertexFromNodeId(graph, target);
    const auto i = kelo::vertexFromNodeId(graph, injection);
    // Evaluated on the spot. The three lookups are tested first because the later conditions
    // dereference them. The target may not be a sheet, tube or userDefinedBase, the arc must
    // exist, and the injected node must be userDefined without arcs on either side.
    const auto refused = [&] {
        if (!s || !t || !i) {
            return true;
        }
        const auto tt = graph[*t]->workStep.type;
        if (tt == WorkStepType::sheet || tt == WorkStepType::userDefinedBase || tt == WorkStepType::tube) {
            return true;
        }
        if (!graph.arc(*s, *t)) {
            return true;
        }
        return graph[*i]->workStep.type != WorkStepType::userDefined || count(graph.inArcs(*i)) != 0
            || count(graph.outArcs(*i)) != 0;
    }();
    if (refused) {
        finishRun(false);
        return;
    }
    const auto st = graph[*s]->workStep.type;
    const auto tt = graph[*t]->workStep.type;
    // The injected node can carry on the article of its source only if the source feeds nothing
    // else; sheets and tubes do not pass theirs on. The next condition is the mirror image for a
    // target with a single incoming arc.
    const bool fromSource = count(graph.outArcs(*s)) == 1 && st != WorkStepType::sheet && st != WorkStepType::tube;
    const bool fromTarget = count(graph.inArcs(*t)) == 1 && tt != WorkStepType::sheet && tt != WorkStepType::joining
        && tt != WorkStepType::tube && tt != WorkStepType::userDefinedBase;
    auto copy = std::make_shared<kelo::DocumentGraph>(graph);
    // Taken by value from the old graph, where the arc was just found to exist. The data stays
    // with the arc into the target; the new arc from the source starts with default data.
    kelo::ArcData kept = *kelo::findArcData(graph, *s, *t);
    copy->removeArc(*s, *t);
    copy->addArc(*s, *i);
    copy->addArc(*i, *t, std::move(kept));
    auto clone = kelo::cloneGraphNode(*graph[*i]);
    // The node now has a source, so it starts by filling itself from it.
    clone->processingState = GraphNodeProcessingState::FillFromSources;
    // The source goes before the target. With two arcs leaving the source and one entering a
    // sheetBending target, the target's attributes are taken; if neither side qualifies, the node
    // gets a new, empty set.
    clone->articleAttributes = fromSource ? graph[*s]->articleAttributes
        : fromTarget                      ? graph[*t]->articleAttributes
                                          : std::make_shared<const kelo::ArticleAttributes>();
    (*copy)[*i] = std::move(clone);
    setDocumentGraph(std::move(copy));
}

// An unknown id refuses the whole request, whereas a node of another type than transform is only
// logged and skipped.
void DocumentGraphHandler::onSetCommands(
    const nkstd::vector<std::pair<kelo::GraphNodeId, nkstd::vector<kelo::cam::Command>>>& idsWithCommands)
{
    if (!beginRequest()) {
        return;
    }
    const auto& graph = *m_documentGraph;
    std::vector<nkgraph::Vertex> vertices;
    for (const auto& entry : idsWithCommands) {
        const auto v = kelo::vertexFromNodeId(graph, entry.first);
        if (!v) {
            finishRun(false);
            return;
        }
        vertices.push_back(*v);
    }
    Replacements replacements;
    for (std::size_t i = 0; i < idsWithCommands.size(); ++i) {
        const auto& node = *graph[vertices[i]];
        if (node.workStep.type != WorkStepType::transform) {
            // The node stays as it is; the other entries still apply.
            spdlog::error("DocumentGraphHandler::onSetCommands(): Expecting node of WorkStepType transform");
            continue;
        }
        auto clone = kelo::cloneGraphNode(node);
        const auto& commands = idsWithCommands[i].second;
        clone->workStep.content
            = kelo::cam::WorkStepDataContent<WorkStepType::transform> { { commands.begin(), commands.end() } };
        // Assigned outright rather than through lowered: the new commands take effect when the
        // node is filled from its sources, whatever state it was in.
        clone->processingState = GraphNodeProcessingState::FillFromSources;
        replacements.emplace_back(vertices[i], std::move(clone));
    }
    // Reached with an empty list, or when every entry was skipped for its type.
    if (replacements.empty()) {
        finishRun(false);
        return;
    }
    installReplacements(replacements);
}

// Replaces only the data of the graph itself; nodes and arcs are carried over by the copy, and no
// processing state changes.
void DocumentGraphHandler::onChangeGraphData(const kelo::GraphData& graphData)
{
    if (!beginRequest()) {
        return;
    }
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    copy->graphData() = graphData;
    setDocumentGraph(std::move(copy));
}

// The removal gets a copy, so the current graph stays intact when it gives no result and the
// request ends without a change.
void DocumentGraphHandler::onDeleteGraphNodes(const nkstd::vector<kelo::GraphNodeId>& nodeIds)
{
    if (!beginRequest()) {
        return;
    }
    kelo::DocumentGraph copy(*m_documentGraph);
    auto result = removeGraphNodes(copy, nodeIds);
    if (!result) {
        finishRun(false);
        return;
    }
    setDocumentGraph(std::make_shared<const kelo::DocumentGraph>(std::move(*result)));
}

void DocumentGraphHandler::onDeleteReducibleComponent(kelo::GraphNodeId nodeId)
{
    if (!beginRequest()) {
        return;
    }
    // Reads the current graph directly and answers with a separate one, which is installed only if
    // there is a result.
    auto result = removeReducibleComponent(*m_documentGraph, nodeId);
    if (!result) {
        finishRun(false);
        return;
    }
    setDocumentGraph(std::make_shared<const kelo::DocumentGraph>(std::move(*result)));
}

} // namespace kelo::backend
