// The script hooks: running them, the forms of their arguments, and applying
// the results of the post-processing hooks.

#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/graphhandler/documentgraphhandler.h>
#include <kelo/graphhandler/hooktable.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/scriptenginegraphidentity.h>

#include <QVariantList>
#include <QVariantMap>

#include <spdlog/spdlog.h>

#include <array>
#include <optional>
#include <string>

namespace kelo::backend {

namespace {

using cam::WorkStepType;

// A list is read through its first element.
std::optional<QVariantMap> hookMap(const QVariant& value)
{
    // Lists are unwrapped level by level, so both [{a: 1}, {b: 2}] and [[{a: 1}]] read as {a: 1};
    // elements after the first are ignored. An empty list, or a first element that is neither list
    // nor map, gives no map at all.
    if (value.type() == QVariant::List) {
        const auto list = value.toList();
        if (list.isEmpty()) {
            return std::nullopt;
        }
        return hookMap(list.front());
    }
    if (value.type() == QVariant::Map) {
        return value.toMap();
    }
    return std::nullopt;
}

// The parsed form of what vertexHandle() builds. The default vertex is the largest 64-bit number,
// so a handle that was never filled in fails the range check in apply().
struct HandleValue {
    std::uint64_t vertex = std::numeric_limits<std::uint64_t>::max();
    QString documentGraph;
};

// Checks only the form of a handle: both keys present and a vertex that converts to a number.
// Whether the handle belongs to the right graph and lies within it is left to the caller, which
// must test that before indexing.
std::optional<HandleValue> readHandle(const QVariant& value)
{
    const auto map = hookMap(value);
    if (!map || !map->contains(QStringLiteral("vertex"))) {
        return std::nullopt;
    }
    // A failed conversion also returns 0, which is a real vertex number. Only ok tells the two
    // apart.
    bool ok = false;
    const auto vertex = map->value(QStringLiteral("vertex")).toULongLong(&ok);
    if (!ok || !map->contains(QStringLiteral("documentGraph"))) {
        return std::nullopt;
    }
    return HandleValue { vertex, map->value(QStringLiteral("documentGraph")).toString() };
}

} // namespace

// The vertex number is paired with the identity of the graph installed at the time of the call. A
// number alone would not say which version it counts in; apply() compares the identity before it
// uses a handle that a script returned.
QVariant DocumentGraphHandler::vertexHandle(nkgraph::Vertex v) const
{
    return QVariantMap { { QStringLiteral("vertex"), static_cast<uint>(v) },
        { QStringLiteral("documentGraph"), documentGraphIdentity(m_documentGraph) } };
}

// Only found paths are cached. A module that is not found is searched for again at the next call,
// so one that turns up later is still picked up.
std::optional<QString> DocumentGraphHandler::resolveModulePath(const QString& relativePath)
{
    if (const auto cached = m_modulePathCache.find(relativePath); cached != m_modulePathCache.end()) {
        return cached->second;
    }
    auto resolved = kelo::findScriptModule(relativePath, m_scriptLocations);
    if (resolved) {
        m_modulePathCache.emplace(relativePath, *resolved);
    }
    return resolved;
}

// Runs the function named by a row of hookTable. An index without a hook, a module that is not
// found and an unsuccessful run all return an invalid QVariant, so a caller cannot tell them apart
// and has to treat them alike as no usable result.
QVariant DocumentGraphHandler::runScriptModule(int index, const QVariantList& arguments)
{
    // noHook is both the marker for a missing hook and the upper bound of the row numbers, so this
    // one test also keeps the table access below in range.
    if (index < 0 || index >= noHook) {
        return {};
    }
    const auto& row = hookTable[static_cast<std::size_t>(index)];
    // The length is passed along with the pointer, so the table's texts need not end in a zero
    // character.
    const auto relativePath = QString::fromUtf8(row.modulePath.data(), static_cast<int>(row.modulePath.size()));
    const auto functionName = QString::fromUtf8(row.functionName.data(), static_cast<int>(row.functionName.size()));
    const auto path = resolveModulePath(relativePath);
    if (!path) {
        spdlog::error("Script module not found for relative path {}", relativePath.toStdString());
        return {};
    }
    const auto result = m_hookEngine->runScriptModule(QString(), *path, functionName, arguments);
    if (result.type != kelo::ScriptResult::Type::Success) {
        return {};
    }
    return result.returnValue;
}

// Loads the modules ahead of their first use. A module that is not found is skipped without a
// message; runScriptModule() reports it when the hook is really run.
void DocumentGraphHandler::importAddedPartHookModules()
{
    // The project name, the first work step's pre- and post-processing and
    // the cutting source of a sheet.
    constexpr std::array<int, 4> hooks { 11, preProcessingHook(GraphNodeProcessingState::CreateWorkStep),
        postProcessingHook(GraphNodeProcessingState::CreateWorkStep), 1 };
    for (const int index : hooks) {
        // The row is taken without the range check of runScriptModule(), so the list above must
        // hold real rows and never noHook.
        const auto& row = hookTable[static_cast<std::size_t>(index)];
        const auto path
            = resolveModulePath(QString::fromUtf8(row.modulePath.data(), static_cast<int>(row.modulePath.size())));
        if (path) {
            static_cast<void>(m_hookEngine->preloadModule(*path));
        }
    }
}

// The hook runs for every state that has one, but its return value is used in two cases only:
// after CreateWorkStep, and after CreateSources of a sheet cutting. For other states the script
// runs and its result is dropped.
void DocumentGraphHandler::runPostProcessingHook(
    kelo::GraphNodeProcessingState stateOfTask, cam::WorkStepType workStepType, nkgraph::Vertex v)
{
    const int index = postProcessingHook(stateOfTask);
    if (index == noHook) {
        return;
    }
    const QVariant result = runScriptModule(index, { vertexHandle(v) });
    if (stateOfTask == kelo::GraphNodeProcessingState::CreateWorkStep) {
        applyCreateWorkStepResult(v, workStepType, result);
    } else if (stateOfTask == kelo::GraphNodeProcessingState::CreateSources
        && workStepType == WorkStepType::sheetCutting) {
        apply(result);
    }
}

// Works on a clone of the node and installs it through replaceNode() exactly once on each path,
// either with the failed step recorded or with the fields the hook returned.
void DocumentGraphHandler::applyCreateWorkStepResult(nkgraph::Vertex v, cam::WorkStepType type, const QVariant& result)
{
    // This refers into the installed graph, so refuse() has to write its messages before
    // replaceNode() puts another graph in place.
    const auto& node = (*m_documentGraph)[v];
    auto copy = kelo::cloneGraphNode(*node);
    // A failing or missing hook, or a result that cannot be used, must not
    // wipe what the user entered: the node only records the failed step.
    const auto refuse = [&](const std::optional<std::string>& field) {
        if (field) {
            spdlog::error("createWorkStep(): Unusable hook result for node {}: {}. User data left unchanged",
                node->nodeId.value(), *field);
        } else {
            spdlog::error(
                "createWorkStep(): No usable hook result for node {}. User data left unchanged", node->nodeId.value());
        }
        // The value 2 is the one integrateResult() tests for when it asks whether a step has
        // failed.
        copy->stepStatus(static_cast<int>(kelo::GraphNodeProcessingState::CreateWorkStep)) = 2;
        replaceNode(v, std::move(copy));
    };
    const auto map = hookMap(result);
    if (!map) {
        refuse(std::nullopt);
        return;
    }
    // These defaults are what the node receives for fields that were not read. A map with
    // processType and userData but no processId stops at processId: the type is taken, while the
    // id and the user data become empty.
    kelo::ProcessType processType = kelo::ProcessType::undefined;
    QString processId;
    kelo::UserData userData;
    // Read in order; the first field that is missing ends the reading, one
    // that is there but cannot be read makes the whole result unusable.
    const auto unusable = [&]() -> std::optional<std::string> {
        const auto field = [](const char* name, const char* what) { return std::string("\"") + name + "\" " + what; };
        // Left out, undefined or null: not given.
        const auto absent = [&](const QString& key) {
            // QVariantMap::value() returns an invalid QVariant for an unknown key, so the validity
            // test covers a missing key without a separate lookup.
            const auto value = map->value(key);
            return !value.isValid() || value.userType() == QMetaType::Nullptr;
        };
        if (absent(QStringLiteral("processType"))) {
            return std::nullopt;
        }
        const auto typeValue = map->value(QStringLiteral("processType"));
        if (typeValue.type() != QVariant::String) {
            return field("processType", "is no text");
        }
        const auto parsed = nkenum::tryFromString<kelo::ProcessType>(typeValue.toString().toStdString());
        if (!parsed) {
            return field("processType", "names no process type");
        }
        processType = *parsed;
        if (absent(QStringLiteral("processId"))) {
            return std::nullopt;
        }
        const auto idValue = map->value(QStringLiteral("processId"));
        if (idValue.type() != QVariant::String) {
            return field("processId", "is no text");
        }
        processId = idValue.toString();
        if (absent(QStringLiteral("userData"))) {
            return std::nullopt;
        }
        const auto dataValue = map->value(QStringLiteral("userData"));
        if (dataValue.type() != QVariant::Map) {
            return field("userData", "is no map");
        }
        userData = dataValue.toMap();
        return std::nullopt;
    }();
    // The reading returns an error text or nothing. Nothing means the result is usable, even if
    // fields were left out.
    if (unusable) {
        refuse(unusable);
        return;
    }
    copy->processType = processType;
    copy->processId = processId;
    copy->userData = std::move(userData);
    // A sheet gets default-constructed content here, which replaces whatever sheet content the
    // node held before.
    if (type == WorkStepType::sheet) {
        copy->workStepSpecificData = kelo::WorkStepSpecificContent<WorkStepType::sheet> {};
    }
    replaceNode(v, std::move(copy));
}

// Stores deduced data on the vertex the script names under "source", which need not be the one the
// hook was run for. An unreadable source leaves the default handle, which is refused below. A
// valid source without a data map is accepted and has its deduced data emptied.
void DocumentGraphHandler::apply(const QVariant& result)
{
    HandleValue source;
    kelo::UserData deducedData;
    if (const auto map = hookMap(result)) {
        if (auto handle = readHandle(map->value(QStringLiteral("source")))) {
            source = *handle;
            const auto dataValue = map->value(QStringLiteral("deducedDataOfSource"));
            if (dataValue.type() == QVariant::Map) {
                deducedData = dataValue.toMap();
            }
        }
    }
    // The identity comes first, because vertex 3 of another version may be a different node, and
    // the range test has to precede the access. A refusal ends the run as failed, whereas
    // applyCreateWorkStepResult() only marks the node.
    if (source.documentGraph != documentGraphIdentity(m_documentGraph)
        || source.vertex >= m_documentGraph->numVertices() || !(*m_documentGraph)[source.vertex]) {
        spdlog::error("createSources(): Invalid user data map submitted. Cannot update deduced data");
        finishRun(false);
        return;
    }
    auto copy = kelo::cloneGraphNode(*(*m_documentGraph)[source.vertex]);
    copy->deducedData = std::move(deducedData);
    replaceNode(source.vertex, std::move(copy));
}

// Installed graphs are shared as const, so the change goes into a copy and holders of the former
// version keep seeing it unchanged. The copy keeps the vertex numbers, so v is valid in both.
void DocumentGraphHandler::replaceNode(nkgraph::Vertex v, std::shared_ptr<const kelo::GraphNode> node)
{
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    (*copy)[v] = std::move(node);
    setDocumentGraph(std::move(copy));
}

// Asks the script which sheet already in the graph feeds this cutting, and maps the created
// sources to that sheet's root id. An empty map means that no sheet is reused, and the caller then
// adds the sources as new nodes.
std::map<kelo::GraphNodeId, kelo::GraphNodeRootId> DocumentGraphHandler::findSheetCuttingSourceRootIds(
    const kelo::DocumentGraph& workingGraph, nkgraph::Vertex sheetCuttingVertex,
    const std::vector<CreatedSource>& sources)
{
    std::vector<nkgraph::Vertex> sheets;
    for (const auto v : workingGraph.vertices()) {
        if (workingGraph[v]->workStep.type == WorkStepType::sheet) {
            sheets.push_back(v);
        }
    }
    const auto& current = *m_documentGraph;
    const auto cuttingRoot = workingGraph[sheetCuttingVertex]->rootId;
    // The script counts in the installed graph, not in workingGraph, so the vertex is translated
    // by root id on the way out and on the way back. A cutting that the installed graph lacks is
    // passed as numVertices(), one past the last vertex.
    const auto index = kelo::vertexFromRootId(current, cuttingRoot).value_or(current.numVertices());
    const auto handle = readHandle(runScriptModule(1,
        { QVariantMap { { QStringLiteral("vertex"), static_cast<uint>(index) },
            { QStringLiteral("documentGraph"), documentGraphIdentity(m_documentGraph) } } }));
    // Script output: a vertex beyond the graph names no source.
    if (!handle || handle->vertex >= current.numVertices()) {
        return {};
    }
    const auto j = kelo::vertexFromRootId(workingGraph, current[handle->vertex]->rootId);
    // The vertex the script names must still exist in the working graph and be a sheet there;
    // another kind of node is not accepted as the source.
    if (!j || std::find(sheets.begin(), sheets.end(), *j) == sheets.end()) {
        return {};
    }
    std::map<kelo::GraphNodeId, kelo::GraphNodeRootId> map;
    for (const auto& source : sources) {
        // The sources share one target: two created sources give two entries with the same root
        // id.
        map.emplace(source.node->nodeId, workingGraph[*j]->rootId);
    }
    return map;
}

} // namespace kelo::backend
