// Adding a stored document graph: merge, bring its data up to the present
// conventions (natively and through the import hooks), then process it.

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/data/processtree/processtypehierarchy.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/graphhandler/documentgraphhandler.h>
#include <kelo/scripting/scriptenginegraphidentity.h>

#include <QVariantList>
#include <QVariantMap>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <variant>

namespace kelo::backend {

namespace {

using cam::WorkStepType;
using Graph = std::shared_ptr<const kelo::DocumentGraph>;
using SheetContent = kelo::WorkStepSpecificContent<WorkStepType::sheet>;

// A node without outgoing arcs feeds nothing further and counts as an end node.
// onAddDocumentGraph() compares the end nodes before and after to find what the import added.
bool hasOutArcs(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    const auto out = graph.outArcs(v);
    return out.begin() != out.end();
}

template <std::size_t... I> kelo::cam::WorkStepData defaultWorkStepData(std::size_t index, std::index_sequence<I...>)
{
    kelo::cam::WorkStepData data;
    (void)((I == index && (data.emplace<I>(), true)) || ...);
    return data;
}

// The details of a step's own type, default-constructed.
kelo::cam::WorkStepData defaultWorkStepData(WorkStepType type)
{
    // The details of the type with value i are alternative i + 1, so type 3 uses alternative 4.
    // The order of the enum and the order of the variant must stay in step;
    // repairWorkStepDetails() relies on the same offset.
    return defaultWorkStepData(
        static_cast<std::size_t>(type) + 1, std::make_index_sequence<std::variant_size_v<kelo::cam::WorkStepData>>());
}

// Every node whose work step holds no details, or those of another type, gets
// empty details of its own type.
Graph repairWorkStepDetails(const Graph& graph)
{
    // The copy is made at the first node that needs a change. If there is none, the null result
    // tells step() in onAddDocumentGraph() to keep the present graph and emit no signal.
    std::shared_ptr<kelo::DocumentGraph> copy;
    for (const auto v : graph->vertices()) {
        const auto& node = *(*graph)[v];
        const auto own = static_cast<std::size_t>(node.workStep.type) + 1;
        // A type without an alternative of its own is left as it is, since there are no details
        // that could be built for it.
        if (own >= std::variant_size_v<kelo::cam::WorkStepData> || node.workStep.content.index() == own) {
            continue;
        }
        if (!copy) {
            copy = std::make_shared<kelo::DocumentGraph>(*graph);
        }
        // Nodes are shared between graph versions, so a changed node is cloned and put in place of
        // the old one, which the former version still holds.
        auto clone = kelo::cloneGraphNode(node);
        clone->workStep.content = defaultWorkStepData(node.workStep.type);
        (*copy)[v] = std::move(clone);
    }
    return copy;
}

// Outer contours counter-clockwise, holes clockwise, as every 2D consumer
// expects.
Graph normalizeTwoDimRepOrientations(const Graph& graph)
{
    std::shared_ptr<kelo::DocumentGraph> copy;
    for (const auto v : graph->vertices()) {
        const auto& node = *(*graph)[v];
        const auto& rep = node.workStep.twoDimRep;
        // For an empty polygon list all_of is true, so such a representation counts as normalized
        // and is not copied. A single polygon with the wrong orientation is enough to copy the
        // whole representation.
        if (!rep || std::all_of(rep->innerOuterPolygons.begin(), rep->innerOuterPolygons.end(), [](const auto& iop) {
                return iop.isNormalized();
            })) {
            continue;
        }
        // The representation is shared with the node of the former version, so the polygons are
        // turned in a copy.
        auto normalized = std::make_shared<kelo::cam::TwoDimRepresentation>(*rep);
        for (auto& iop : normalized->innerOuterPolygons) {
            iop.normalizeOrientation();
        }
        if (!copy) {
            copy = std::make_shared<kelo::DocumentGraph>(*graph);
        }
        auto clone = kelo::cloneGraphNode(node);
        clone->workStep.twoDimRep = std::move(normalized);
        (*copy)[v] = std::move(clone);
    }
    return copy;
}

// A sheet without a nesting was stored before its nesting was computed: its
// work step is built anew. Always yields a graph.
Graph updateIncompleteSheetNodes(const Graph& graph)
{
    std::shared_ptr<kelo::DocumentGraph> copy;
    for (const auto v : graph->vertices()) {
        const auto& node = *(*graph)[v];
        // A sheet without any two-dimensional representation is passed over as well; only one that
        // has a representation which is not a nesting is reset.
        if (node.workStep.type != WorkStepType::sheet || !node.workStep.twoDimRep
            || node.workStep.twoDimRep->isNesting()) {
            continue;
        }
        if (!copy) {
            copy = std::make_shared<kelo::DocumentGraph>(*graph);
        }
        auto clone = kelo::cloneGraphNode(node);
        // The stale representation is dropped along with the reset of the state, so the node does
        // not carry it into the new CreateWorkStep.
        clone->workStep.twoDimRep = nullptr;
        clone->setProcessingState(kelo::GraphNodeProcessingState::CreateWorkStep);
        (*copy)[v] = std::move(clone);
    }
    return copy ? Graph(std::move(copy)) : graph;
}

// Every sheet node without work-step data gets an empty sheet filter.
Graph completeSheetSpecificData(const Graph& graph)
{
    std::shared_ptr<kelo::DocumentGraph> copy;
    for (const auto v : graph->vertices()) {
        const auto& node = *(*graph)[v];
        // Index 0 is the empty alternative. A sheet that already holds content keeps its filter.
        if (node.workStep.type == WorkStepType::sheet && node.workStepSpecificData.index() == 0) {
            if (!copy) {
                copy = std::make_shared<kelo::DocumentGraph>(*graph);
            }
            auto clone = kelo::cloneGraphNode(node);
            clone->workStepSpecificData = SheetContent {};
            (*copy)[v] = std::move(clone);
        }
    }
    return copy;
}

// A user-defined base part that neither reaches nor is reached by an import
// node would count nothing: it becomes an import node of one.
Graph promoteIsolatedUserDefinedBaseNodes(const Graph& graph)
{
    std::shared_ptr<kelo::DocumentGraph> copy;
    for (const auto v : graph->vertices()) {
        const auto& node = *(*graph)[v];
        // Nodes that already carry import attributes are left out first, so the search below need
        // not care whether a set contains v itself.
        if (node.workStep.type != WorkStepType::userDefinedBase || node.importAttributes) {
            continue;
        }
        bool connected = false;
        for (const auto& related : { graph->reaching(v), graph->reachable(v) }) {
            for (const auto u : related) {
                // The test reads the original graph and not the copy, so a promotion made in this
                // pass does not count as a connection. Two user-defined base parts joined only to
                // each other both become import nodes of one.
                connected = connected || (*graph)[u]->importAttributes.has_value();
            }
        }
        if (connected) {
            continue;
        }
        if (!copy) {
            copy = std::make_shared<kelo::DocumentGraph>(*graph);
        }
        auto clone = kelo::cloneGraphNode(node);
        clone->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
        (*copy)[v] = std::move(clone);
    }
    return copy;
}

// A node whose work step does not belong to its process builds its work step
// anew, forced to that process. Always yields a graph.
Graph forceProcessTypes(const Graph& graph)
{
    std::shared_ptr<kelo::DocumentGraph> copy;
    for (const auto v : graph->vertices()) {
        const auto& node = *(*graph)[v];
        // The range test comes first, so processTypeWorkStepType() is asked only about process
        // types that are in range.
        if (!kelo::isProcessTypeInRange(node.processType)
            || node.workStep.type == kelo::processTypeWorkStepType(node.processType)) {
            continue;
        }
        if (!copy) {
            copy = std::make_shared<kelo::DocumentGraph>(*graph);
        }
        auto clone = kelo::cloneGraphNode(node);
        // The process type is written into the attributes as well as being held by the node
        // itself; this is what fixes the type when the step is built again.
        clone->attributes.processType = clone->processType;
        clone->processingState = kelo::GraphNodeProcessingState::CreateWorkStep;
        (*copy)[*kelo::vertexFromRootId(*copy, clone->rootId)] = std::move(clone);
    }
    // Because the unchanged graph is returned instead of null, step() emits the change signal even
    // when no node was altered.
    return copy ? Graph(std::move(copy)) : graph;
}

} // namespace

// Unlike hookMap(), this accepts only a plain map; a list holding a map counts as unusable. Such a
// result does not fail the import: the merge goes on with toExtend, and the entries of toMerge are
// not taken over.
kelo::UserData DocumentGraphHandler::runMergeUserData(const kelo::UserData& toExtend, const kelo::UserData& toMerge)
{
    const QVariant result = runScriptModule(3, { toExtend, toMerge });
    if (result.type() != QVariant::Map) {
        // An unusable result must not wipe the job's data.
        spdlog::error("mergeUserData(): No usable hook result. Graph user data left unchanged");
        return toExtend;
    }
    return result.toMap();
}

// Common to the three import hooks that return a list of entries, each with a handle under
// "vertex" and a map under "userData", also when the deduced data is the target. The map replaces
// the node's former one as a whole. Null means no change; only a refused list also ends the run as
// failed.
Graph DocumentGraphHandler::applyUserDataEntries(
    const Graph& graph, const QVariant& hookResult, EntryField field, const char* refusal)
{
    // A hook that is missing or has failed yields an invalid QVariant and ends up here, so it
    // leaves the graph as it is without failing the import.
    if (hookResult.type() != QVariant::List) {
        return nullptr;
    }
    const auto list = hookResult.toList();
    if (list.isEmpty()) {
        return nullptr;
    }
    const QString identity = documentGraphIdentity(graph);
    std::vector<std::pair<nkgraph::Vertex, kelo::UserData>> entries;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto& element = list[i];
        // toMap() gives an empty map for an element that is no map, so the lookups that follow
        // need no guard; the type test in valid then rejects the element.
        const auto map = element.toMap();
        const auto handle = map.value(QStringLiteral("vertex")).toMap();
        bool ok = false;
        const auto vertex = handle.value(QStringLiteral("vertex")).toULongLong(&ok);
        const bool valid = element.type() == QVariant::Map && ok
            && handle.value(QStringLiteral("documentGraph")).toString() == identity && vertex < graph->numVertices()
            && (*graph)[vertex];
        // Reading ends at an entry whose map is missing or does not read: it
        // keeps an empty map, and the entries after it, never read, name no
        // node, so the whole list is refused.
        const auto data = map.value(QStringLiteral("userData"));
        const bool dataRead = data.type() == QVariant::Map;
        // With three entries, a missing map in the second (i = 1, 2 < 3) refuses the list, while
        // in the third (i = 2, 3 < 3 is false) it is accepted and that node's field is emptied.
        if (!valid || (!dataRead && i + 1 < list.size())) {
            spdlog::error("{}", refusal);
            finishRun(false);
            return nullptr;
        }
        // Entries are collected first and applied only after the whole list has passed, so a bad
        // entry cannot leave a half-changed graph.
        entries.emplace_back(vertex, data.toMap());
    }
    auto copy = std::make_shared<kelo::DocumentGraph>(*graph);
    for (auto& [v, data] : entries) {
        // The clone is taken from the original graph, so if two entries name the same vertex, the
        // later one wins and nothing of the earlier remains.
        auto clone = kelo::cloneGraphNode(*(*graph)[v]);
        (field == EntryField::userData ? clone->userData : clone->deducedData) = std::move(data);
        (*copy)[v] = std::move(clone);
    }
    return copy;
}

Graph DocumentGraphHandler::updateUserData(const Graph& graph)
{
    return applyUserDataEntries(graph, runScriptModule(12, {}), EntryField::userData,
        "updateUserData(): Invalid user data map submitted. Cannot update user data");
}

// Hands the script one entry per node with sheet content: its handle and the ids of its filter.
// The filter itself is not altered here; what the script returns goes into the user data of the
// nodes it names. Without such nodes the hook still runs, with an empty list.
Graph DocumentGraphHandler::migrateSheetFilterSheetIds(const Graph& graph)
{
    QVariantList filters;
    const QString identity = documentGraphIdentity(graph);
    for (const auto v : graph->vertices()) {
        if (const auto* sheet = std::get_if<SheetContent>(&(*graph)[v]->workStepSpecificData)) {
            QVariantList ids;
            for (const auto& id : sheet->sheetFilter.ids) {
                ids.push_back(id);
            }
            filters.push_back(QVariantMap { { QStringLiteral("sheetVertex"),
                                                QVariantMap { { QStringLiteral("vertex"), static_cast<uint>(v) },
                                                    { QStringLiteral("documentGraph"), identity } } },
                { QStringLiteral("sheetFilterSheetIds"), ids } });
        }
    }
    // Wrapped in a QVariant so that the script receives the list as one argument, instead of its
    // entries being taken for the arguments.
    return applyUserDataEntries(graph, runScriptModule(13, { QVariant(filters) }), EntryField::userData,
        "migrateSheetFilterSheetIds(): Invalid user data map submitted. Cannot update user data");
}

Graph DocumentGraphHandler::updateDeducedData(const Graph& graph)
{
    return applyUserDataEntries(graph, runScriptModule(14, {}), EntryField::deducedData,
        "updateDeducedData(): Invalid user data map submitted. Cannot update deduced data");
}

// Merges the imported graph, passes the result through the steps in order, each working on the
// graph the one before left in m_documentGraph, and calls setDocumentGraph() only when no step has
// failed. Otherwise the former graph comes back and addResult is not emitted.
void DocumentGraphHandler::onAddDocumentGraph(const Graph& imported, const QString& id)
{
    if (!beginRequest()) {
        return;
    }
    // A cycle would make the pipeline's topological order throw.
    if (!imported || !imported->isAcyclic()) {
        finishRun(false);
        return;
    }
    // Keeps the former version alive while m_documentGraph is reassigned below. It serves as the
    // way back after a failure, and current refers into it.
    const auto before = m_documentGraph;
    const auto& current = *before;
    // Root ids are remembered instead of vertex numbers, because the numbers of one graph version
    // need not fit another.
    std::set<kelo::GraphNodeRootId> endNodesBefore;
    for (const auto v : current.vertices()) {
        if (!hasOutArcs(current, v)) {
            endNodesBefore.insert(current[v]->rootId);
        }
    }
    std::shared_ptr<const kelo::DocumentGraph> graph;
    // With nothing to merge into, the imported graph is taken as it is, with its ids, user data
    // and migration level, and the merge hook does not run.
    if (current.numVertices() == 0) {
        graph = imported;
    } else {
        auto copy = std::make_shared<kelo::DocumentGraph>(current);
        // An article's attribute object belongs to that article alone: an
        // imported article that holds one of the current graph's (the same
        // graph imported twice) gets a copy of its own, shared by its nodes.
        std::set<const kelo::ArticleAttributes*> held;
        for (const auto v : current.vertices()) {
            held.insert(current[v]->articleAttributes.get());
        }
        std::map<const kelo::ArticleAttributes*, std::shared_ptr<const kelo::ArticleAttributes>> ownAttributes;
        const auto attributesOf = [&](const std::shared_ptr<const kelo::ArticleAttributes>& attributes) {
            auto& own = ownAttributes[attributes.get()];
            if (!own) {
                own = std::make_shared<const kelo::ArticleAttributes>(*attributes);
            }
            return own;
        };
        // Maps an imported vertex to its number in the merged graph. Arcs are translated through
        // it, so all nodes have to be added before the first arc.
        std::vector<nkgraph::Vertex> newIndex(imported->numVertices());
        for (const auto v : imported->vertices()) {
            std::shared_ptr<const kelo::GraphNode> node = (*imported)[v];
            // Current nodes without attributes put a null pointer into held, so the node's own
            // pointer is tested first; attributesOf() dereferences it.
            const bool sharesAttributes = node->articleAttributes && held.count(node->articleAttributes.get()) != 0;
            // Ids must stay unique: a node that is there already (the same
            // graph imported twice) comes in under fresh ids.
            if (kelo::vertexFromNodeId(*copy, node->nodeId) || kelo::vertexFromRootId(*copy, node->rootId)) {
                auto duplicate = kelo::duplicateGraphNode(*node);
                if (sharesAttributes) {
                    duplicate->articleAttributes = attributesOf(node->articleAttributes);
                }
                node = std::move(duplicate);
            } else if (sharesAttributes) {
                auto clone = kelo::cloneGraphNode(*node);
                clone->articleAttributes = attributesOf(node->articleAttributes);
                node = std::move(clone);
            }
            newIndex[v] = copy->addVertex(std::move(node));
        }
        for (const auto& arc : imported->edges()) {
            const auto s = newIndex[arc.source()];
            const auto t = newIndex[arc.target()];
            if (const auto existing = copy->arc(s, t)) {
                (*copy)[*existing] = (*imported)[arc];
            } else {
                copy->addArc(s, t, (*imported)[arc]);
            }
        }
        copy->graphData().userData()
            = runMergeUserData(current.graphData().userData(), imported->graphData().userData());
        // The merged graph counts as migrated only as far as its less migrated half: levels 3 and
        // 5 give 3.
        copy->graphData().setMigrationLevel(
            std::min(current.graphData().migrationLevel(), imported->graphData().migrationLevel()));
        graph = std::move(copy);
    }
    // Only the member and the internal signal are updated for intermediate versions, which keeps a
    // later refusal reversible.
    m_documentGraph = graph;
    emit documentGraphChangedInternally(m_documentGraph);
    const auto step = [this](Graph next) {
        if (next) {
            m_documentGraph = std::move(next);
            emit documentGraphChangedInternally(m_documentGraph);
        }
    };
    step(repairWorkStepDetails(m_documentGraph));
    step(updateUserData(m_documentGraph));
    // A refused list sets the run to failed, and from then on each step is passed null instead of
    // being computed, so no further hook runs for this request.
    step(m_runFailed ? nullptr : migrateSheetFilterSheetIds(m_documentGraph));
    // Placed after the migration, so that sheets which get their empty filter only here are not
    // handed to the migration hook.
    step(m_runFailed ? nullptr : completeSheetSpecificData(m_documentGraph));
    step(m_runFailed ? nullptr : normalizeTwoDimRepOrientations(m_documentGraph));
    step(m_runFailed ? nullptr : updateDeducedData(m_documentGraph));
    step(m_runFailed ? nullptr : forceProcessTypes(m_documentGraph));
    step(m_runFailed ? nullptr : promoteIsolatedUserDefinedBaseNodes(m_documentGraph));
    step(m_runFailed ? nullptr : updateIncompleteSheetNodes(m_documentGraph));
    if (m_runFailed) {
        // A refused hook result ended the request: nothing of it is installed.
        m_documentGraph = before;
        // Listeners have already seen intermediate versions, so they are told of the return to the
        // former graph too.
        emit documentGraphChangedInternally(m_documentGraph);
        return;
    }
    setDocumentGraph(m_documentGraph);
    nkstd::vector<kelo::GraphNodeRootId> added;
    for (const auto v : m_documentGraph->vertices()) {
        const auto& node = *(*m_documentGraph)[v];
        // An end node is reported if its root id was not among the former ones: with A before and
        // A and B afterwards, only B is added.
        if (!hasOutArcs(*m_documentGraph, v) && endNodesBefore.count(node.rootId) == 0) {
            added.push_back(node.rootId);
        }
    }
    emit addResult(id, added);
}

} // namespace kelo::backend
