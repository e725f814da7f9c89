// Request slots that change nodes in place of the graph.

#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/graphhandler/documentgraphhandler.h>
#include <kelo/scripting/scriptenginegraphidentity.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <variant>

namespace kelo::backend {

namespace {

using kelo::GraphNodeProcessingState;

// The state only ever moves back: a node at CreateWorkStep that is asked for UpdateWorkStep stays
// where it is, so no pending step is skipped. Passing Finished therefore means "leave the state
// alone".
void lowerState(kelo::GraphNode& node, GraphNodeProcessingState state)
{
    if (state < node.processingState) {
        node.processingState = state;
    }
}

// One match is enough, since lookups go by node id and by root id separately.
bool idsOccur(const kelo::DocumentGraph& graph, const kelo::GraphNode& node)
{
    return kelo::vertexFromNodeId(graph, node.nodeId) || kelo::vertexFromRootId(graph, node.rootId);
}

} // namespace

// Resolves every id before the first `change` runs, so one unknown id fails the request with the
// installed graph untouched. `change` gets the vertex, a private clone of its node and the entry's
// second member; all clones go in with a single setDocumentGraph.
template <class Entry, class Change>
void DocumentGraphHandler::changeNodes(const nkstd::vector<Entry>& entries, Change change)
{
    if (!beginRequest()) {
        return;
    }
    std::vector<nkgraph::Vertex> vertices;
    for (const auto& entry : entries) {
        const auto v = kelo::vertexFromNodeId(*m_documentGraph, entry.first);
        if (!v) {
            finishRun(false);
            return;
        }
        vertices.push_back(*v);
    }
    // An empty request counts as failed; the run begun above still has to be ended.
    if (entries.empty()) {
        finishRun(false);
        return;
    }
    std::vector<std::shared_ptr<kelo::GraphNode>> clones;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Each clone starts from the installed node, not from an earlier clone. If an id occurs
        // twice, both entries are worked out against the old node and the later one replaces the
        // earlier whole.
        auto clone = kelo::cloneGraphNode(*(*m_documentGraph)[vertices[i]]);
        change(vertices[i], *clone, entries[i].second);
        clones.push_back(std::move(clone));
    }
    // Running tasks share the installed graph, so the clones go into a copy of it.
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    for (std::size_t i = 0; i < clones.size(); ++i) {
        (*copy)[vertices[i]] = std::move(clones[i]);
    }
    setDocumentGraph(std::move(copy));
}

// Adds the node without arcs and starts it at the first step. The caller's node object is itself
// written to, and under an id clash the graph holds a duplicate instead of it.
void DocumentGraphHandler::onAddGraphNode(const std::shared_ptr<kelo::GraphNode>& node)
{
    if (!beginRequest()) {
        return;
    }
    if (!node) {
        finishRun(false);
        return;
    }
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    node->setProcessingState(GraphNodeProcessingState::CreateWorkStep);
    // A fresh object, because two articles must not share one.
    node->articleAttributes = std::make_shared<const kelo::ArticleAttributes>();
    // Every lookup assumes unique ids: a node whose ids occur already comes
    // in under fresh ones.
    std::shared_ptr<const kelo::GraphNode> added = node;
    if (idsOccur(*copy, *node)) {
        added = kelo::duplicateGraphNode(*node);
    }
    copy->addVertex(std::move(added));
    setDocumentGraph(std::move(copy));
}

void DocumentGraphHandler::onChangeGraphNodeAttributes(
    const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeAttributes>>& changes)
{
    changeNodes(changes, [](nkgraph::Vertex, kelo::GraphNode& clone, const kelo::GraphNodeAttributes& attributes) {
        // Compared before the assignment below, which would make both sides equal. Equal
        // attributes keep a node at FillFromSources there; different ones send it back to
        // CreateWorkStep.
        lowerState(clone,
            attributes == clone.attributes ? GraphNodeProcessingState::Finished
                                           : GraphNodeProcessingState::CreateWorkStep);
        clone.attributes = attributes;
    });
}

void DocumentGraphHandler::onChangeUserData(const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::UserData>>& changes)
{
    changeNodes(changes, [this](nkgraph::Vertex v, kelo::GraphNode& clone, const kelo::UserData& userData) {
        const auto oldUserData = clone.userData;
        clone.userData = userData;
        // Identity and vertex joined, so vertex 4 ends in "_4". The graph is still the installed
        // one, where the vertex holds the node with its old user data.
        const QString key = documentGraphIdentity(m_documentGraph) + QStringLiteral("_") + QString::number(v);
        const QVariant result = runScriptModule(0, { key, oldUserData, clone.userData });
        // The script may name the state to restart from. A result that is no string, or no known
        // state name, falls back to CreateWorkStep; "Finished" would leave the state as it is.
        const auto state = result.type() == QVariant::String
            ? nkenum::tryFromString<GraphNodeProcessingState>(result.toString().toStdString())
            : std::nullopt;
        lowerState(clone, state.value_or(GraphNodeProcessingState::CreateWorkStep));
    });
}

void DocumentGraphHandler::onChangeWorkStepSpecificData(
    const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::WorkStepSpecificData>>& changes)
{
    changeNodes(changes, [](nkgraph::Vertex, kelo::GraphNode& clone, const kelo::WorkStepSpecificData& data) {
        // Variant index 0 belongs to no type and the others are shifted by one: type value 2 needs
        // index 3. Testing k < 1 first keeps the unsigned k - 1 from wrapping.
        const auto k = data.index();
        // Data of another work-step type changes nothing but the node id.
        if (k < 1 || k - 1 != static_cast<std::size_t>(clone.workStep.type)) {
            return;
        }
        GraphNodeProcessingState restart = GraphNodeProcessingState::UpdateWorkStep;
        try {
            // Needs the old data, so it runs before the clone takes the new.
            restart = kelo::graphNodeProcessingState(clone.workStepSpecificData, data);
        } catch (const std::bad_variant_access&) {
            // The node held another type's data: its update must run again.
        }
        lowerState(clone, restart);
        clone.workStepSpecificData = data;
    });
}

// Works in two rounds, first the script for every process id, then the vertices, and builds the
// new graph only when both succeeded for all entries.
void DocumentGraphHandler::onChangeProcessId(const nkstd::vector<std::pair<kelo::GraphNodeId, ProcessData>>& nodes)
{
    if (!beginRequest()) {
        return;
    }
    struct Resolved {
        kelo::GraphNodeId id;
        QString processId;
        kelo::ProcessType type;
        kelo::GraphNodeAttributes forced;
    };
    std::vector<Resolved> resolved;
    bool unresolved = false;
    for (const auto& [id, data] : nodes) {
        const QVariant value = runScriptModule(2, { data.processId });
        // No value at all fails the request, but only after the loop, so that each unresolved id
        // gets logged. A value that names no known type is accepted as undefined.
        if (!value.isValid() || value.isNull()) {
            spdlog::error("onChangeProcessId(): No process type found for id \"{}\"", data.processId.toStdString());
            unresolved = true;
            continue;
        }
        const auto type = value.type() == QVariant::String
            ? nkenum::tryFromString<kelo::ProcessType>(value.toString().toStdString())
                  .value_or(kelo::ProcessType::undefined)
            : kelo::ProcessType::undefined;
        // Without `forced` the attributes are default ones, which also clears a process forced
        // earlier.
        resolved.push_back({ id, data.processId, type,
            data.forced ? kelo::GraphNodeAttributes { type, data.processId } : kelo::GraphNodeAttributes {} });
    }
    if (unresolved) {
        finishRun(false);
        return;
    }
    std::vector<nkgraph::Vertex> vertices;
    for (const auto& r : resolved) {
        const auto v = kelo::vertexFromNodeId(*m_documentGraph, r.id);
        if (!v) {
            finishRun(false);
            return;
        }
        vertices.push_back(*v);
    }
    // Only reached with an empty `nodes`, as unresolved entries have returned above.
    if (resolved.empty()) {
        finishRun(false);
        return;
    }
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    for (std::size_t i = 0; i < resolved.size(); ++i) {
        auto clone = kelo::cloneGraphNode(*(*m_documentGraph)[vertices[i]]);
        clone->processId = resolved[i].processId;
        clone->processType = resolved[i].type;
        // Only the attributes decide on a restart: an unforced change on a node with default
        // attributes takes the new process id and type but keeps its state.
        lowerState(*clone,
            clone->attributes == resolved[i].forced ? GraphNodeProcessingState::Finished
                                                    : GraphNodeProcessingState::CreateWorkStep);
        clone->attributes = resolved[i].forced;
        (*copy)[vertices[i]] = std::move(clone);
    }
    setDocumentGraph(std::move(copy));
}

} // namespace kelo::backend
