/*
 * Carries out the graph edits that scripts ask for and holds the current graph that they work on.
 * A typical edit reads its arguments, resolves the vertex handles to nodes of the current graph,
 * checks the request, and then opens a HandlerSession, which creates an editor, passes it the
 * request and waits in a nested event loop for the finished report. New graphs enter through
 * onDocumentGraphChanged, which stores and announces them and so also feeds the undo history.
 * Edits whose outcome must be judged first keep the editor's graph back and install it afterwards.
 * Adding content has a longer path: inputs are prepared, STEP texts in parallel threads, before
 * one session takes them all.
 */
#include "jsdocumentgraphmanipulator.h"

#include "apireadonlyvector.h"
#include "benddiechoiceforms.h"
#include "editarguments.h"
#include "fromqvariant.h"
#include "graphinput.h"
#include "helper/processhelper.h"
#include "interruptiblestepread.h"
#include "scriptargument.h"
#include "sheetthicknessrange.h"
#include "toqvariant.h"
#include "userdatatableids.h"
#include "vertexarguments.h"

#include <kelo/base/cam/benddiechoicetype.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/base/documentgraph/importstep.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/base/documentgraph/undohistory.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/scripting/jstables.h>
#include <kelo/scripting/scriptenginegraphidentity.h>
#include <nkcore/deadline.h>
#include <nkcore/nkstd/pooled/hardwareconcurrency.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/sheetassembly.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelo::backend {

namespace {

using AssemblyRef = std::shared_ptr<const nkgeo::d3::Assembly>;

template <class T> T arg(ApiReferencer* referencer, const QVariant& value)
{
    return detail::fromQVariant<T>(referencer, value);
}

// The answer in place of a vertex when a node could not be created or a root id is not in the
// graph.
VertexObject invalidVertex()
{
    return VertexObject {};
}

// A record without vertices; the id tells the script which input it belongs to.
AddResult failedResult(QString id, AddResultStatus status)
{
    return AddResult { std::move(id), status, {} };
}

// The name is a view with a length of its own, so the length is passed on instead of relying on a
// terminating zero.
QString statusName(AddResultStatus status)
{
    const std::string_view name = nkenum::nameIn(enumEntries(status), status);
    return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

} // namespace

// One edit: an editor working on the current graph, and the nested loop in
// which the caller waits for its finished report. Closing the session drops
// the editor; a request it has not run yet goes with it.
class JsDocumentGraphManipulator::HandlerSession {
public:
    // immediate: every graph the editor reports becomes the current graph at
    // once. held: the session keeps the last one until install(), so that the
    // caller can look at the outcome before anyone sees it; the outcome of a
    // session the editor failed is never installed.
    enum class Delivery { immediate, held };

    // Everything is connected before the editor starts, so that no report is lost. The table sets,
    // shared data and script locations are handed over in the settings here; a change made on the
    // manipulator later is seen by the next session.
    HandlerSession(
        JsDocumentGraphManipulator& manipulator, const char* operation, Delivery delivery = Delivery::immediate)
        : m_manipulator(manipulator)
        , m_eventLoop(std::make_unique<QEventLoop>(&manipulator))
        , m_profile(manipulator.m_profiledOperations.contains(QString::fromLatin1(operation)))
    {
        // Without a factory the session is still a usable object: editor() is null, wait() gives
        // false at once and install() does nothing. That is why callers test editor() before they
        // send a request but may call wait() regardless.
        if (!manipulator.m_editorFactory) {
            spdlog::error("graphManipulator: no graph editor available for {}", operation);
            m_success = false;
            return;
        }
        // The table sets as they are when the edit starts: a configuration
        // changes them table by table, and only the edits see them.
        const JsTables* tables = manipulator.tablesObject();
        GraphEditorSettings settings { manipulator.threaded(), m_profile,
            tables != nullptr ? tables->internalTables() : kelo::rowapi::AnyTables {},
            tables != nullptr ? tables->externalTables() : kelo::rowapi::AnyTables {}, manipulator.m_sharedData,
            manipulator.m_scriptLocations };
        m_editor = manipulator.m_editorFactory->create(settings, m_eventLoop.get());
        GraphEditor* editor = m_editor.get();
        // In held delivery the graph goes into m_held alone, so neither the manipulator nor its
        // listeners hear of it before install(). A later graph replaces an earlier one.
        if (delivery == Delivery::held) {
            m_connections.push_back(QObject::connect(editor, &GraphEditor::documentGraphChanged, &manipulator,
                [this](const std::shared_ptr<const kelo::DocumentGraph>& graph) { m_held = graph; }));
        } else {
            m_connections.push_back(QObject::connect(editor, &GraphEditor::documentGraphChanged, &manipulator,
                &JsDocumentGraphManipulator::onDocumentGraphChanged));
        }
        // This connection is direct and is made before the one that ends the loop. The result is
        // therefore stored before quit() can let wait() return and read it.
        m_connections.push_back(QObject::connect(
            editor, &GraphEditor::finished, editor, [this](bool success) { m_success = success; },
            Qt::DirectConnection));
        // The loop is the context object, so a finished signal from another thread is delivered in
        // the thread of the loop.
        m_connections.push_back(QObject::connect(
            editor, &GraphEditor::finished, m_eventLoop.get(), [loop = m_eventLoop.get()] { loop->quit(); }));
        m_connections.push_back(QObject::connect(editor, &GraphEditor::backgroundThreadChange, &manipulator,
            &JsDocumentGraphManipulator::backgroundThreadChange));
        // A report of the start reaches success, but not the loop, which
        // forgets an exit asked for before it runs.
        editor->start(manipulator.m_documentGraph);
    }

    ~HandlerSession()
    {
        // The order matters: the profile needs a living editor, and the connections are cut before
        // the editor is destroyed so that nothing it emits on its way out can reach this session
        // or the manipulator.
        if (m_editor) {
            if (m_profile) {
                m_editor->printFunctionCallProfile();
            }
            for (const auto& connection : m_connections) {
                QObject::disconnect(connection);
            }
            m_editor.reset();
        }
    }

    // The connected lambdas hold the address of this session, so a copy would leave them writing
    // into the first object. For the same reason there is no move, and addImpl constructs its
    // session in place.
    HandlerSession(const HandlerSession&) = delete;
    HandlerSession& operator=(const HandlerSession&) = delete;

    // Null when there is no editor; the session then fails.
    GraphEditor* editor() const noexcept { return m_editor.get(); }

    // Waits for the editor's finished report; the value of the last one.
    bool wait()
    {
        // No editor means that nobody would ever end the loop, so it must not be entered.
        if (!m_editor) {
            return false;
        }
        // User input and socket events are held back while the script waits, so a click cannot
        // start another action in the middle of an edit. Timers and queued signals still run, so
        // slots of the manipulator can be called during the wait. Callers resolve their nodes
        // before this point and keep them by shared pointer.
        m_eventLoop->exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        return m_success;
    }

    bool success() const noexcept { return m_success; }

    // The last graph reported in held delivery; null when none came.
    const std::shared_ptr<const kelo::DocumentGraph>& heldGraph() const noexcept { return m_held; }

    // Makes the held graph the current one, if there is one and the editor
    // reported success: a graph the editor made on its way to a failure
    // (its processing refused a node after the change was applied) leaves
    // every reader and the next edit with the graph as it was.
    void install()
    {
        // Both conditions are needed: an editor may report a graph and then fail, and it may
        // succeed without reporting any graph.
        if (m_held && m_success) {
            m_manipulator.onDocumentGraphChanged(m_held);
        }
    }

private:
    // A plain reference: the session must not outlive the manipulator, which holds because
    // sessions are locals of its methods.
    JsDocumentGraphManipulator& m_manipulator;
    std::shared_ptr<const kelo::DocumentGraph> m_held;
    // Before the editor: the editor goes first.
    std::unique_ptr<QEventLoop> m_eventLoop;
    // Decided once from the operation name; see setProfileFunctions for how the names are matched.
    bool m_profile;
    // Overwritten by each finished report, so the last one counts; set to false at once when there
    // is no editor.
    bool m_success = true;
    std::unique_ptr<GraphEditor> m_editor;
    // Kept so that the destructor can cut exactly these connections.
    std::vector<QMetaObject::Connection> m_connections;
};

// Wires the undo history in a circle: it hears of each new graph through documentGraphChanged, and
// a graph it brings back on undo or redo enters through onDocumentGraphChanged. That slot
// announces the graph again, so the history is also told of graphs it issued itself. The empty
// starting graph is set before the connections exist and is not announced. The history is a child
// object and is deleted with the manipulator.
JsDocumentGraphManipulator::JsDocumentGraphManipulator(
    ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
    , m_documentGraph(std::make_shared<const kelo::DocumentGraph>())
    , m_undoHistory(new UndoHistory(this))
{
    connect(
        this, &JsDocumentGraphManipulator::documentGraphChanged, m_undoHistory, &UndoHistory::onDocumentGraphChanged);
    connect(m_undoHistory, &UndoHistory::undoPossible, this, &JsDocumentGraphManipulator::onUndoPossible);
    connect(m_undoHistory, &UndoHistory::redoPossible, this, &JsDocumentGraphManipulator::onRedoPossible);
    connect(
        m_undoHistory, &UndoHistory::documentGraphChanged, this, &JsDocumentGraphManipulator::onDocumentGraphChanged);
}

// What a stopped run is rolled back to. Graphs are held as pointers to const, so keeping the
// pointer is enough to keep the whole graph as it was.
struct JsDocumentGraphManipulator::RunStart {
    std::shared_ptr<const kelo::DocumentGraph> graph;
    UndoHistory::State history;
};

JsDocumentGraphManipulator::~JsDocumentGraphManipulator() = default;

// Must be called before the first edit of a run, since later changes are measured against this
// state. A second call replaces the snapshot.
void JsDocumentGraphManipulator::onRunBegins()
{
    m_runStart = std::make_unique<RunStart>(RunStart { m_documentGraph, m_undoHistory->state() });
}

void JsDocumentGraphManipulator::onRunEnded(bool stopped)
{
    // Moving the snapshot out ends the run in every case: after a normal end it is dropped, and a
    // second call finds none and does nothing.
    const auto start = std::move(m_runStart);
    if (!stopped || !start) {
        return;
    }
    // The script could not undo what it had begun: a stopped run ends
    // wherever it was, and its own clean-up does not run.
    m_undoHistory->restore(start->history);
    // Graphs are compared by pointer, so a run that installed no other graph causes no change
    // signal. The history is restored before this step because onDocumentGraphChanged reports the
    // graph to the history as well.
    if (m_documentGraph != start->graph) {
        spdlog::warn("graphManipulator: the graph changes of the stopped run are undone");
        onDocumentGraphChanged(start->graph);
    }
}

// Scripts know an operation as "addArc", while its session is opened under "addArcImpl"; the
// suffix added here makes the two match. Each call replaces the former list.
void JsDocumentGraphManipulator::setProfileFunctions(const QStringList& names)
{
    m_profiledOperations.clear();
    for (const QString& name : names) {
        m_profiledOperations.append(name + QStringLiteral("Impl"));
    }
}

// The factory is used when the next session is opened; an edit already waiting keeps the editor it
// has.
void JsDocumentGraphManipulator::onGraphEditorFactoryChanged(
    const std::shared_ptr<const kelo::backend::GraphEditorFactory>& factory)
{
    m_editorFactory = factory;
}

// The tables are a sibling object: a direct child of the engine that is also the parent of this
// object. The search is made anew on each call, and null is a normal answer that callers handle by
// using empty tables or by leaving out the table checks.
const JsTables* JsDocumentGraphManipulator::tablesObject() const
{
    const QObject* engine = parent();
    return engine != nullptr ? engine->findChild<const JsTables*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void JsDocumentGraphManipulator::onSharedDataChanged(const kelo::UserData& data)
{
    m_sharedData = data;
}

void JsDocumentGraphManipulator::onScriptLocationsChanged(const kelo::ScriptLocations& scriptLocations)
{
    m_scriptLocations = scriptLocations;
}

// The one place where the current graph is replaced. It is stored before it is announced, so a
// listener that calls back already finds the new graph. Handles made for a graph with another
// identity are refused from here on.
void JsDocumentGraphManipulator::onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph)
{
    m_documentGraph = documentGraph;
    emit documentGraphChanged(m_documentGraph);
}

// The flag is kept because undoImpl must decide without asking the history; the signal is passed
// on for listeners outside. onRedoPossible does the same for redo.
void JsDocumentGraphManipulator::onUndoPossible(bool possible)
{
    m_isUndoPossible = possible;
    emit undoPossible(possible);
}

void JsDocumentGraphManipulator::onRedoPossible(bool possible)
{
    m_isRedoPossible = possible;
    emit redoPossible(possible);
}

// Turns a script's handle into a node, or null if the handle belongs to another graph or its index
// is out of range. The edits depend on this test to refuse handles from before a change. The
// shared pointer keeps the node alive even when the current graph is replaced while a session
// waits.
std::shared_ptr<const kelo::GraphNode> JsDocumentGraphManipulator::nodeOfVertexObject(const VertexObject& vertex) const
{
    if (!m_documentGraph || vertex.documentGraph != documentGraphIdentity(m_documentGraph).toStdString()
        || vertex.vertex >= m_documentGraph->numVertices()) {
        return nullptr;
    }
    return (*m_documentGraph)[vertex.vertex];
}

// Gives -1 for a handle that does not fit the current graph, so callers need no separate test.
std::int64_t JsDocumentGraphManipulator::nodeIdOfVertexObject(const VertexObject& vertex) const
{
    const auto node = nodeOfVertexObject(vertex);
    return node ? static_cast<std::int64_t>(node->nodeId.value()) : -1;
}

// Finds a node again after an edit, when its former index and handle no longer count. The lookup
// and the identity both use the current graph, so a held outcome must be installed before this is
// called.
VertexObject JsDocumentGraphManipulator::vertexOfRootId(kelo::GraphNodeRootId rootId) const
{
    if (const auto v = kelo::vertexFromRootId(*m_documentGraph, rootId)) {
        return VertexObject { *v, documentGraphIdentity(m_documentGraph).toStdString() };
    }
    return invalidVertex();
}

// Undo history ----------------------------------------------------------------

QVariant JsDocumentGraphManipulator::clear()
{
    // The empty graph takes the same path as any other new graph, without an editor: listeners and
    // the undo history are told of it, and the history is not cleared here.
    return invoke("clear", [&] {
        onDocumentGraphChanged(std::make_shared<const kelo::DocumentGraph>());
        return QVariant();
    });
}

QVariant JsDocumentGraphManipulator::undo()
{
    return invoke("undo", [&] { return detail::toQVariant(undoImpl()); });
}

// Answers false with a warning when the history has nothing to undo. Otherwise the earlier graph
// comes back through the history's own signal into onDocumentGraphChanged, not as a return value.
bool JsDocumentGraphManipulator::undoImpl()
{
    if (!m_isUndoPossible) {
        SPDLOG_WARN("graphManipulator.undo(): Undo was not possible.");
        return false;
    }
    m_undoHistory->onUndo();
    return true;
}

QVariant JsDocumentGraphManipulator::redo()
{
    return invoke("redo", [&] { return detail::toQVariant(redoImpl()); });
}

// The counterpart of undoImpl, with its own flag and the same way back for the graph.
bool JsDocumentGraphManipulator::redoImpl()
{
    if (!m_isRedoPossible) {
        SPDLOG_WARN("graphManipulator.redo(): Redo was not possible.");
        return false;
    }
    m_undoHistory->onRedo();
    return true;
}

// The current graph is left alone; the history alone is told to clear.
QVariant JsDocumentGraphManipulator::clearUndoHistory()
{
    return invoke("clearUndoHistory", [&] {
        m_undoHistory->onClear();
        return detail::toQVariant(true);
    });
}

QVariant JsDocumentGraphManipulator::maxHistorySize()
{
    return invoke("maxHistorySize", [&] { return detail::toQVariant(static_cast<int>(m_undoHistory->maxSize())); });
}

// Gives the same two bounds that changeNodeThickness and the preparation of added drawings test
// against, so a script can check a value before it sends it.
QVariant JsDocumentGraphManipulator::sheetThicknessRange()
{
    return invoke("sheetThicknessRange", [&] {
        return QVariant(QVariantMap {
            { QStringLiteral("min"), minimalSheetThickness }, { QStringLiteral("max"), maximalSheetThickness } });
    });
}

QVariant JsDocumentGraphManipulator::setMaxHistorySize(const QVariant& maxSize)
{
    return invoke("setMaxHistorySize", [&] {
        return detail::toQVariant(setMaxHistorySizeImpl(
            readScriptArgument<JsDocumentGraphManipulator, "setMaxHistorySize", 0>(referencer(), maxSize)));
    });
}

// Negative sizes are refused before the cast, since -1 as an unsigned 64-bit number would be
// 18446744073709551615, a history practically without limit.
bool JsDocumentGraphManipulator::setMaxHistorySizeImpl(std::int32_t maxSize)
{
    if (maxSize < 0) {
        SPDLOG_WARN("graphManipulator.setMaxHistorySize(): Invalid size of {}. Size must be larger than 0", maxSize);
        return false;
    }
    m_undoHistory->onSetMaxSize(static_cast<std::uint64_t>(maxSize));
    return true;
}

// Structural edits ------------------------------------------------------------

VertexObject JsDocumentGraphManipulator::addNodeWrapper(
    kelo::ProcessType processType, const QString& processId, bool import)
{
    // An import node and an ordinary node differ in their work step type, in the matching
    // alternative of the specific data and in the import attributes. The type and the alternative
    // must be changed together, because readers such as replacedDieChoice look at both.
    auto node = kelo::createGraphNode();
    node->workStep.type = import ? cam::WorkStepType::userDefinedBase : cam::WorkStepType::userDefined;
    if (import) {
        node->workStepSpecificData = kelo::WorkStepSpecificContent<cam::WorkStepType::userDefinedBase> {};
        // A new import node starts with multiplicity 1, the smallest value that
        // changeImportMultiplicity accepts.
        node->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
    } else {
        node->workStepSpecificData = kelo::WorkStepSpecificContent<cam::WorkStepType::userDefined> {};
    }
    // The process type and id are stored twice, on the node and in its attributes, and both copies
    // have to agree.
    node->processType = processType;
    node->processId = processId;
    node->attributes.processType = processType;
    node->attributes.processId = processId;
    // Read now because the node is moved into the editor below; the root id is the only link back
    // to it afterwards.
    const kelo::GraphNodeRootId rootId = node->rootId;

    HandlerSession session(*this, "addNodeWrapper");
    if (auto* editor = session.editor()) {
        editor->addGraphNode(std::move(node));
    }
    if (!session.wait()) {
        emit throwErrorSignal(QStringLiteral("Cannot create node"));
        return invalidVertex();
    }
    // Delivery was immediate, so the current graph is already the editor's, and the handle carries
    // its identity.
    return vertexOfRootId(rootId);
}

QVariant JsDocumentGraphManipulator::createNode(const QVariant& processType, const QVariant& processId)
{
    return invoke("createNode", [&] {
        const auto id = readScriptArgument<JsDocumentGraphManipulator, "createNode", 1>(referencer(), processId);
        const auto type = readScriptArgument<JsDocumentGraphManipulator, "createNode", 0>(referencer(), processType);
        return detail::toQVariant(addNodeWrapper(type, id, false));
    });
}

// Differs from createNode in the last argument alone, which selects the import variant in
// addNodeWrapper.
QVariant JsDocumentGraphManipulator::createImportNode(const QVariant& processType, const QVariant& processId)
{
    return invoke("createImportNode", [&] {
        const auto id = readScriptArgument<JsDocumentGraphManipulator, "createImportNode", 1>(referencer(), processId);
        const auto type
            = readScriptArgument<JsDocumentGraphManipulator, "createImportNode", 0>(referencer(), processType);
        return detail::toQVariant(addNodeWrapper(type, id, true));
    });
}

// All three handles are resolved before the session opens, so one bad handle leaves the graph
// untouched and its message names the argument at fault. The editor is given node ids, since it
// does not work with script handles.
QVariant JsDocumentGraphManipulator::injectNode(
    const QVariant& source, const QVariant& target, const QVariant& vertexToInject)
{
    return invoke("injectNode", [&] {
        const auto injection
            = readScriptArgument<JsDocumentGraphManipulator, "injectNode", 2>(referencer(), vertexToInject);
        const auto to = readScriptArgument<JsDocumentGraphManipulator, "injectNode", 1>(referencer(), target);
        const auto from = readScriptArgument<JsDocumentGraphManipulator, "injectNode", 0>(referencer(), source);
        const auto sourceNode = nodeOfVertexObject(from);
        if (!sourceNode) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.injectNode: Invalid vertexObject in source."));
            return detail::toQVariant(false);
        }
        const auto targetNode = nodeOfVertexObject(to);
        if (!targetNode) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.injectNode: Invalid vertexObject in target."));
            return detail::toQVariant(false);
        }
        const auto injectionNode = nodeOfVertexObject(injection);
        if (!injectionNode) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.injectNode: Invalid vertexObject in injection."));
            return detail::toQVariant(false);
        }
        HandlerSession session(*this, "injectNodeImpl");
        if (auto* editor = session.editor()) {
            editor->injectGraphNode(sourceNode->nodeId, targetNode->nodeId, injectionNode->nodeId);
        }
        return detail::toQVariant(session.wait());
    });
}

// Shared by deleteNode and deleteNodes. Every handle is resolved before the session opens: if the
// third of five is invalid, none of the nodes is deleted. All ids go to the editor in one request
// and thus in one session.
bool JsDocumentGraphManipulator::deleteNodesImpl(const std::vector<VertexObject>& vertices)
{
    nkstd::vector<kelo::GraphNodeId> ids;
    ids.reserve(vertices.size());
    for (const VertexObject& vertex : vertices) {
        const auto node = nodeOfVertexObject(vertex);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.deleteNodes(): Invalid vertexObject."));
            return false;
        }
        ids.push_back(node->nodeId);
    }
    HandlerSession session(*this, "deleteNodesImpl");
    if (auto* editor = session.editor()) {
        editor->deleteGraphNodes(std::move(ids));
    }
    const bool success = session.wait();
    if (!success) {
        spdlog::error("graphManipulator.deleteNodes(): Error while deleting");
    }
    return success;
}

QVariant JsDocumentGraphManipulator::deleteNode(const QVariant& vertex)
{
    return invoke("deleteNode", [&] {
        // A single vertex is treated as a list of one.
        return detail::toQVariant(
            deleteNodesImpl({ readScriptArgument<JsDocumentGraphManipulator, "deleteNode", 0>(referencer(), vertex) }));
    });
}

QVariant JsDocumentGraphManipulator::deleteNodes(const QVariant& vertices)
{
    return invoke("deleteNodes", [&] {
        const auto list = readScriptArgument<JsDocumentGraphManipulator, "deleteNodes", 0>(referencer(), vertices);
        return detail::toQVariant(deleteNodesImpl(std::vector<VertexObject>(list.begin(), list.end())));
    });
}

QVariant JsDocumentGraphManipulator::deleteReducibleComponent(const QVariant& vertex)
{
    return invoke("deleteReducibleComponent", [&] {
        const auto handle
            = readScriptArgument<JsDocumentGraphManipulator, "deleteReducibleComponent", 0>(referencer(), vertex);
        // The warning comes before the vertex is checked, so a call with an invalid vertex is also
        // logged as deprecated.
        spdlog::warn("{}.deleteReducibleComponent(): This function is deprecated.  Use {}.deleteNode() instead.",
            scriptPath, scriptPath);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.deleteReducibleComponent(): Invalid vertexObject."));
            return detail::toQVariant(false);
        }
        HandlerSession session(*this, "deleteReducibleComponentImpl");
        if (auto* editor = session.editor()) {
            editor->deleteReducibleComponent(node->nodeId);
        }
        const bool success = session.wait();
        if (!success) {
            spdlog::error(
                "graphManipulator.deleteReducibleComponent(): Couldn't delete Node with vertex: {}", handle.vertex);
        }
        return detail::toQVariant(success);
    });
}

// Failures take two routes: an invalid handle is raised to the script through throwErrorSignal,
// while an edit the editor refuses is written to the log. The answer is false in both cases.
QVariant JsDocumentGraphManipulator::addArc(const QVariant& source, const QVariant& target)
{
    return invoke("addArc", [&] {
        const auto to = readScriptArgument<JsDocumentGraphManipulator, "addArc", 1>(referencer(), target);
        const auto from = readScriptArgument<JsDocumentGraphManipulator, "addArc", 0>(referencer(), source);
        const auto sourceNode = nodeOfVertexObject(from);
        if (!sourceNode) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.addArc(): Invalid vertexObject in source."));
            return detail::toQVariant(false);
        }
        const auto targetNode = nodeOfVertexObject(to);
        if (!targetNode) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.addArc(): Invalid vertexObject in target."));
            return detail::toQVariant(false);
        }
        HandlerSession session(*this, "addArcImpl");
        if (auto* editor = session.editor()) {
            editor->addArc(sourceNode->nodeId, targetNode->nodeId);
        }
        const bool success = session.wait();
        if (!success) {
            spdlog::error(
                "graphManipulator.addArc(): Couldn't add arc between \"{}\" and \"{}\".", from.vertex, to.vertex);
        }
        return detail::toQVariant(success);
    });
}

// Follows the same steps as addArc, and like it opens no session before both ends are known to be
// nodes of the current graph.
QVariant JsDocumentGraphManipulator::deleteArc(const QVariant& source, const QVariant& target)
{
    return invoke("deleteArc", [&] {
        const auto to = readScriptArgument<JsDocumentGraphManipulator, "deleteArc", 1>(referencer(), target);
        const auto from = readScriptArgument<JsDocumentGraphManipulator, "deleteArc", 0>(referencer(), source);
        const auto sourceNode = nodeOfVertexObject(from);
        if (!sourceNode) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.deleteArc(): Invalid vertexObject in source."));
            return detail::toQVariant(false);
        }
        const auto targetNode = nodeOfVertexObject(to);
        if (!targetNode) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.deleteArc(): Invalid vertexObject in target."));
            return detail::toQVariant(false);
        }
        HandlerSession session(*this, "deleteArcImpl");
        if (auto* editor = session.editor()) {
            editor->deleteArc(sourceNode->nodeId, targetNode->nodeId);
        }
        const bool success = session.wait();
        if (!success) {
            spdlog::error(
                "graphManipulator.deleteArc(): Couldn't delete arc between \"{}\" and \"{}\".", from.vertex, to.vertex);
        }
        return detail::toQVariant(success);
    });
}

// Node data edits -------------------------------------------------------------

namespace {

// Gives the log a readable form of a choice; the doubled braces in the format print as single
// ones.
std::string describeDieChoice(const kelo::BendDieChoice& choice)
{
    return fmt::format("{{type {}, upper die group \"{}\", lower die group \"{}\", thickness {}, inner radius {}}}",
        kelo::toString(choice.type), choice.upperDieGroupId.toStdString(), choice.lowerDieGroupId.toStdString(),
        choice.thickness, choice.innerRadius);
}

// Why a requested die choice map did not stay on the bending node with the
// root id in the graph after the change, or nothing when it did (or the node
// is no bending node there).
std::optional<std::string> replacedDieChoice(
    const kelo::DocumentGraph& graph, kelo::GraphNodeRootId rootId, const kelo::DieChoiceMap& requested)
{
    // The search goes by root id because the graph after the change may hold the node at another
    // index than before.
    const auto vertex = kelo::vertexFromRootId(graph, rootId);
    if (!vertex) {
        return std::nullopt;
    }
    const kelo::GraphNode& node = *graph[*vertex];
    const auto* content
        = std::get_if<kelo::WorkStepSpecificContent<cam::WorkStepType::sheetBending>>(&node.workStepSpecificData);
    // Nothing is reported when the node is no bending node or when its map equals the request; the
    // rest of the function looks for the reason of a real difference.
    if (node.workStep.type != cam::WorkStepType::sheetBending || content == nullptr
        || content->dieChoiceMap == requested) {
        return std::nullopt;
    }
    // Reached only when the maps differ, so the node has choices although none were requested.
    if (requested.empty()) {
        return std::string("an empty die choice map leaves the bends without dies");
    }
    // Stops at the first requested entry that is missing or differs. The search goes by bend
    // descriptor alone, so that an unknown bend can be told from a bend whose choice was changed.
    for (const kelo::DieChoiceMapEntry& entry : requested) {
        const auto kept = std::find_if(content->dieChoiceMap.begin(), content->dieChoiceMap.end(),
            [&](const kelo::DieChoiceMapEntry& other) { return other.bendDescriptor == entry.bendDescriptor; });
        if (kept == content->dieChoiceMap.end()) {
            return fmt::format("bend {} is no bend of the node", entry.bendDescriptor);
        }
        if (!(*kept == entry)) {
            return fmt::format("the die choice {} for bend {} is not one the bend allows",
                describeDieChoice(entry.bendDieChoice), entry.bendDescriptor);
        }
    }
    // Left for a node with more entries than were asked for. If bends 1 and 2 were requested and
    // the node has 1, 2 and 3, the loop finds both entries unchanged and yet the maps differ.
    return std::string("the node's processing changed the die choice map");
}

// Runs one checked edit in a session and logs a failed session.
template <class Request> bool runEdit(const char* operation, const char* failure, Request request, auto& session)
{
    // Without an editor the request is not run and the wait gives false, so a missing editor is
    // logged like any failed edit. The request runs at most once, which lets callers move their
    // data into the editor from inside it.
    if (auto* editor = session.editor()) {
        request(*editor);
    }
    const bool success = session.wait();
    if (!success) {
        spdlog::error("{}", failure);
    }
    (void)operation;
    return success;
}

} // namespace

QVariant JsDocumentGraphManipulator::changeImportMultiplicity(const QVariant& vertex, const QVariant& multiplicity)
{
    return invoke("changeImportMultiplicity", [&] {
        const auto count
            = readScriptArgument<JsDocumentGraphManipulator, "changeImportMultiplicity", 1>(referencer(), multiplicity);
        const auto handle
            = readScriptArgument<JsDocumentGraphManipulator, "changeImportMultiplicity", 0>(referencer(), vertex);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeImportMultiplicity(): Invalid vertexObject."));
            return detail::toQVariant(false);
        }
        // The count is tested before the session opens, so 0 or a negative number never reaches
        // the editor.
        if (count < 1) {
            emit throwErrorSignal(QStringLiteral(
                "graphManipulator.changeImportMultiplicity(): multiplicity invalid. Expecting value >= 1"));
            return detail::toQVariant(false);
        }
        HandlerSession session(*this, "changeImportMultiplicityImpl");
        return detail::toQVariant(runEdit(
            "changeImportMultiplicityImpl", "graphManipulator.changeImportMultiplicity(): Undefined Error.",
            [&](GraphEditor& editor) {
                editor.changeImportGraphNodeAttributes({ { node->nodeId, kelo::ImportGraphNodeAttributes { count } } });
            },
            session));
    });
}

QVariant JsDocumentGraphManipulator::changeImportMultiplicities(const QVariant& vertexData)
{
    return invoke("changeImportMultiplicities", [&] {
        const auto list
            = readScriptArgument<JsDocumentGraphManipulator, "changeImportMultiplicities", 0>(referencer(), vertexData);
        // Vertices are resolved first and multiplicities tested second, both before the session
        // opens. One bad entry therefore leaves all nodes as they are, and a list with both kinds
        // of fault is reported for its vertex.
        nkstd::vector<std::pair<kelo::GraphNodeId, kelo::ImportGraphNodeAttributes>> changes;
        for (const auto& entry : list) {
            const auto node = nodeOfVertexObject(entry.vertex);
            if (!node) {
                emit throwErrorSignal(
                    QStringLiteral("graphManipulator.changeImportMultiplicities(): Invalid vertexObject."));
                return detail::toQVariant(false);
            }
            changes.emplace_back(node->nodeId, kelo::ImportGraphNodeAttributes { entry.multiplicity });
        }
        const bool allValid = std::all_of(list.begin(), list.end(), [](const auto& e) { return e.multiplicity >= 1; });
        if (!allValid) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeImportMultiplicities(): At least one "
                                                 "multiplicity invalid. Excepting values >= 1."));
            return detail::toQVariant(false);
        }
        HandlerSession session(*this, "changeImportMultiplicitiesImpl");
        return detail::toQVariant(runEdit(
            "changeImportMultiplicitiesImpl", "graphManipulator.changeImportMultiplicities(): Undefined Error.",
            [&](GraphEditor& editor) { editor.changeImportGraphNodeAttributes(std::move(changes)); }, session));
    });
}

QVariant JsDocumentGraphManipulator::changeNodeThickness(const QVariant& vertex, const QVariant& thickness)
{
    return invoke("changeNodeThickness", [&] {
        const auto value
            = readScriptArgument<JsDocumentGraphManipulator, "changeNodeThickness", 1>(referencer(), thickness);
        const auto handle
            = readScriptArgument<JsDocumentGraphManipulator, "changeNodeThickness", 0>(referencer(), vertex);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeNodeThickness(): Invalid vertexObject."));
            return detail::toQVariant(false);
        }
        // A thickness can be changed only on a node that has initial attributes and whose work
        // step is sheet cutting. The two conditions have their own messages, and unlike a
        // thickness out of range they are raised to the script.
        if (!node->initialAttributes) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeNodeThickness(): GraphNode not initial."));
            return detail::toQVariant(false);
        }
        if (node->workStep.type != cam::WorkStepType::sheetCutting) {
            emit throwErrorSignal(
                QStringLiteral("graphManipulator.changeNodeThickness(): WorkStepType not sheetCutting."));
            return detail::toQVariant(false);
        }
        // Refused as add() refuses a sheet's thickness, logged and answered
        // false: none below the thinnest sheet, none above the thickest.
        if (!(value >= minimalSheetThickness) || !std::isfinite(value)) {
            spdlog::error("graphManipulator.changeNodeThickness(): Invalid thickness. Expecting double >= {}; got {}",
                minimalSheetThickness, value);
            return detail::toQVariant(false);
        }
        // NaN and the infinities do not get this far: every comparison with NaN is false, so the
        // negated test above is true for it, and isfinite covers the rest. The largest thickness
        // itself is accepted.
        if (value > maximalSheetThickness) {
            spdlog::error(
                "graphManipulator.changeNodeThickness(): Invalid thickness. Expecting double <= {} (mm); got {}",
                maximalSheetThickness, value);
            return detail::toQVariant(false);
        }
        HandlerSession session(*this, "changeNodeThicknessImpl");
        return detail::toQVariant(runEdit(
            "changeNodeThicknessImpl", "graphManipulator.changeNodeThickness(): Undefined Error.",
            [&](GraphEditor& editor) { editor.changeThickness(node->nodeId, value); }, session));
    });
}

QVariant JsDocumentGraphManipulator::changeFlipSideUsage(const QVariant& vertex, const QVariant& flipSide)
{
    return invoke("changeFlipSideUsage", [&] {
        const auto flag
            = readScriptArgument<JsDocumentGraphManipulator, "changeFlipSideUsage", 1>(referencer(), flipSide);
        const auto handle
            = readScriptArgument<JsDocumentGraphManipulator, "changeFlipSideUsage", 0>(referencer(), vertex);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeFlipSideUsage(): Invalid vertexObject."));
            return detail::toQVariant(false);
        }
        if (!node->initialAttributes) {
            emit throwErrorSignal(
                QStringLiteral("graphManipulator.changeFlipSideUsage(): Missing InitialGraphNodeAttributes."));
            return detail::toQVariant(false);
        }
        // Nodes of the graph are const, so one option is changed in a copy and the whole set of
        // initial attributes is sent back. The other options keep the values they had in the
        // current graph.
        auto attributes = *node->initialAttributes;
        attributes.createWorkStepOptions.flipSide = flag;
        HandlerSession session(*this, "changeFlipSideUsageImpl");
        return detail::toQVariant(runEdit(
            "changeFlipSideUsageImpl", "graphManipulator.changeFlipSideUsage(): Undefined Error.",
            [&](GraphEditor& editor) { editor.changeInitialGraphNodeAttributes(node->nodeId, attributes); }, session));
    });
}

QVariant JsDocumentGraphManipulator::changeBendCorrectionFlag(const QVariant& vertex, const QVariant& correctBends)
{
    return invoke("changeBendCorrectionFlag", [&] {
        const auto flag
            = readScriptArgument<JsDocumentGraphManipulator, "changeBendCorrectionFlag", 1>(referencer(), correctBends);
        const auto handle
            = readScriptArgument<JsDocumentGraphManipulator, "changeBendCorrectionFlag", 0>(referencer(), vertex);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeBendCorrectionFlag(): Invalid vertexObject."));
            return detail::toQVariant(false);
        }
        if (!node->initialAttributes) {
            emit throwErrorSignal(
                QStringLiteral("graphManipulator.changeBendCorrectionFlag(): Missing InitialGraphNodeAttributes."));
            return detail::toQVariant(false);
        }
        // As in changeFlipSideUsage, a changed copy of all initial attributes replaces the former
        // set, so the flip side option survives this edit.
        auto attributes = *node->initialAttributes;
        attributes.createWorkStepOptions.bendCorrection = flag;
        HandlerSession session(*this, "changeBendCorrectionFlagImpl");
        return detail::toQVariant(runEdit(
            "changeBendCorrectionFlagImpl", "graphManipulator.changeBendCorrectionFlag(): Undefined Error.",
            [&](GraphEditor& editor) { editor.changeInitialGraphNodeAttributes(node->nodeId, attributes); }, session));
    });
}

// Serves the single and the batch call. All entries are resolved and checked before the session
// opens, so a fault in one entry means that no node is changed. The caller's name goes into the
// messages about table rows, so a script sees the method that it called.
bool JsDocumentGraphManipulator::changeNodesUserDataImpl(
    const char* caller, const std::vector<std::pair<VertexObject, kelo::UserData>>& entries)
{
    const QString prefix = QStringLiteral("graphManipulator.") + QLatin1String(caller) + QStringLiteral("(): ");
    const JsTables* tables = tablesObject();
    nkstd::vector<std::pair<kelo::GraphNodeId, kelo::UserData>> changes;
    changes.reserve(entries.size());
    for (const auto& [vertex, userData] : entries) {
        const auto node = nodeOfVertexObject(vertex);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeNodeUserData(): Invalid vertexObject."));
            return false;
        }
        // Nothing is changed when one entry names no row of its table.
        if (tables != nullptr) {
            // Both the node's present data and the new data are passed to the check. Without a
            // tables object there is nothing to check against and the entry goes on unchecked.
            const QString fault = userDataTableFault(
                node->userData, userData, [tables](rowapi::Type type) { return tables->tableOfType(type); });
            if (!fault.isEmpty()) {
                emit throwErrorSignal(prefix + fault);
                return false;
            }
        }
        changes.emplace_back(node->nodeId, userData);
    }
    // A change the handler fails leaves every node as it was too: the
    // session installs its outcome only when it succeeded.
    HandlerSession session(*this, "changeNodesUserDataImpl", HandlerSession::Delivery::held);
    const bool success = runEdit(
        "changeNodesUserDataImpl", "graphManipulator.changeNodeUserData(): Undefined Error.",
        [&](GraphEditor& editor) { editor.changeUserData(std::move(changes)); }, session);
    // Can be called without looking at success, since install() itself leaves the graph alone
    // after a failure.
    session.install();
    return success;
}

QVariant JsDocumentGraphManipulator::changeNodeUserData(const QVariant& vertex, const QVariant& userData)
{
    return invoke("changeNodeUserData", [&] {
        const auto data
            = readScriptArgument<JsDocumentGraphManipulator, "changeNodeUserData", 1>(referencer(), userData);
        const auto handle
            = readScriptArgument<JsDocumentGraphManipulator, "changeNodeUserData", 0>(referencer(), vertex);
        // One node is sent as a batch of one, so both calls follow the same rules.
        return detail::toQVariant(changeNodesUserDataImpl("changeNodeUserData", { { handle, data.value } }));
    });
}

QVariant JsDocumentGraphManipulator::changeNodesUserData(const QVariant& vertexData)
{
    return invoke("changeNodesUserData", [&] {
        const auto list
            = readScriptArgument<JsDocumentGraphManipulator, "changeNodesUserData", 0>(referencer(), vertexData);
        std::vector<std::pair<VertexObject, kelo::UserData>> entries;
        entries.reserve(list.size());
        for (const auto& entry : list) {
            entries.emplace_back(entry.vertex, entry.userData);
        }
        return detail::toQVariant(changeNodesUserDataImpl("changeNodesUserData", entries));
    });
}

QVariant JsDocumentGraphManipulator::changeJoining(const QVariant& vertex, const QVariant& joining)
{
    return invoke("changeJoining", [&] {
        const auto value
            = readScriptArgument<JsDocumentGraphManipulator, "changeJoining", 1>(referencer(), joining).value();
        const auto handle = readScriptArgument<JsDocumentGraphManipulator, "changeJoining", 0>(referencer(), vertex);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeJoining(): Invalid vertexObject."));
            return detail::toQVariant(false);
        }
        HandlerSession session(*this, "changeJoiningImpl");
        return detail::toQVariant(runEdit(
            "changeJoiningImpl", "graphManipulator.changeJoining(): Undefined Error.",
            [&](GraphEditor& editor) {
                // The specific data are one variant, so the editor gets a complete joining
                // alternative and not a single changed field.
                editor.changeWorkStepSpecificData({ { node->nodeId,
                    kelo::WorkStepSpecificData {
                        kelo::WorkStepSpecificContent<cam::WorkStepType::joining> { value } } } });
            },
            session));
    });
}

// The one edit here that compares the outcome with the request before anyone sees it. A success
// report from the editor is not enough: the answer is true only if no other die choices were found
// in place of the requested ones.
QVariant JsDocumentGraphManipulator::changeDieChoiceMap(const QVariant& vertex, const QVariant& dieChoiceMap)
{
    return invoke("changeDieChoiceMap", [&] {
        const auto entries
            = readScriptArgument<JsDocumentGraphManipulator, "changeDieChoiceMap", 1>(referencer(), dieChoiceMap);
        const auto handle
            = readScriptArgument<JsDocumentGraphManipulator, "changeDieChoiceMap", 0>(referencer(), vertex);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeDieChoiceMap(): Invalid vertexId."));
            return detail::toQVariant(false);
        }
        // Kept apart from the request because it is needed twice: it is copied into the editor's
        // data and afterwards compared with what the node holds.
        const kelo::DieChoiceMap requested(entries.begin(), entries.end());
        // The node's processing may put other choices in place of the
        // requested ones (its hook keeps only choices the bends allow): the
        // outcome is installed only when the requested map is still there.
        HandlerSession session(*this, "changeDieChoiceMapImpl", HandlerSession::Delivery::held);
        const bool success = runEdit(
            "changeDieChoiceMapImpl", "graphManipulator.changeDieChoiceMap(): Undefined Error.",
            [&](GraphEditor& editor) {
                editor.changeWorkStepSpecificData({ { node->nodeId,
                    kelo::WorkStepSpecificData {
                        kelo::WorkStepSpecificContent<cam::WorkStepType::sheetBending> { requested } } } });
            },
            session);
        // If the editor succeeded but reported no graph, there is nothing to compare and nothing
        // to install, and the answer is still true.
        if (success && session.heldGraph()) {
            if (const auto replaced = replacedDieChoice(*session.heldGraph(), node->rootId, requested)) {
                spdlog::error("graphManipulator.changeDieChoiceMap(): {}; the node keeps its die choices", *replaced);
                // Returning before install() discards the held graph with the session, so the
                // current graph, its handles and the undo history stay as they were.
                return detail::toQVariant(false);
            }
        }
        session.install();
        return detail::toQVariant(success);
    });
}

QVariant JsDocumentGraphManipulator::setCommands(const QVariant& vertex, const QVariant& commands)
{
    return invoke("setCommands", [&] {
        const auto list = readScriptArgument<JsDocumentGraphManipulator, "setCommands", 1>(referencer(), commands);
        const auto handle = readScriptArgument<JsDocumentGraphManipulator, "setCommands", 0>(referencer(), vertex);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.setCommands(): Vertex is invalid"));
            return detail::toQVariant(false);
        }
        // The script-side wrappers are unpacked into plain commands in the same order. An empty
        // list is passed on as it is.
        nkstd::vector<kelo::cam::Command> converted;
        for (const auto& command : list) {
            converted.push_back(command.value);
        }
        HandlerSession session(*this, "setCommandsImpl");
        return detail::toQVariant(runEdit(
            "setCommandsImpl", "graphManipulator.setCommands(): Commands could not be set.",
            [&](GraphEditor& editor) {
                editor.setCommands({ { node->nodeId, std::move(converted) } });
            },
            session));
    });
}

QVariant JsDocumentGraphManipulator::changeSheetFilter(const QVariant& vertex, const QVariant& sheetFilter)
{
    return invoke("changeSheetFilter", [&] {
        const auto filter
            = readScriptArgument<JsDocumentGraphManipulator, "changeSheetFilter", 1>(referencer(), sheetFilter);
        const auto handle
            = readScriptArgument<JsDocumentGraphManipulator, "changeSheetFilter", 0>(referencer(), vertex);
        spdlog::warn("{}.changeSheetFilter() is deprecated and will be removed in a future version.  Consider "
                     "utilizing node user data instead.",
            scriptPath);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeSheetFilter(): Invalid vertexId."));
            return detail::toQVariant(false);
        }
        // The ids in the filter are checked against the sheet table before the session opens;
        // without a tables object this check is left out.
        if (const JsTables* tables = tablesObject()) {
            const QString fault = sheetFilterFault(filter.value.ids, tables->tableOfType(rowapi::Type::sheet));
            if (!fault.isEmpty()) {
                emit throwErrorSignal(QStringLiteral("graphManipulator.changeSheetFilter(): ") + fault);
                return detail::toQVariant(false);
            }
        }
        HandlerSession session(*this, "changeSheetFilterImpl");
        return detail::toQVariant(runEdit(
            "changeSheetFilterImpl", "graphManipulator.changeSheetFilter(): Undefined Error.",
            [&](GraphEditor& editor) {
                editor.changeWorkStepSpecificData({ { node->nodeId,
                    kelo::WorkStepSpecificData {
                        kelo::WorkStepSpecificContent<cam::WorkStepType::sheet> { filter.value } } } });
            },
            session));
    });
}

QVariant JsDocumentGraphManipulator::changeArticleAttributes(const QVariant& vertex, const QVariant& attributes)
{
    return invoke("changeArticleAttributes", [&] {
        const auto value
            = readScriptArgument<JsDocumentGraphManipulator, "changeArticleAttributes", 1>(referencer(), attributes);
        const auto handle
            = readScriptArgument<JsDocumentGraphManipulator, "changeArticleAttributes", 0>(referencer(), vertex);
        spdlog::warn("{}.changeArticleAttributes() is deprecated and will be removed in a future version.  Consider "
                     "utilizing node user data instead.",
            scriptPath);
        const auto node = nodeOfVertexObject(handle);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeArticleAttributes(): Invalid vertexObject."));
            return detail::toQVariant(false);
        }
        HandlerSession session(*this, "changeArticleAttributesImpl");
        return detail::toQVariant(runEdit(
            "changeArticleAttributesImpl", "graphManipulator.changeArticleAttributes(): Undefined Error.",
            [&](GraphEditor& editor) {
                // The editor gets the attributes as a shared const object, a fresh copy that the
                // script's value has no part in.
                editor.changeArticleAttributes(
                    node->nodeId, std::make_shared<const kelo::ArticleAttributes>(value.value));
            },
            session));
    });
}

// Concerns the data of the graph as a whole, so there is no vertex to resolve. The data are moved
// out, which is why they are read into a variable that is not const.
QVariant JsDocumentGraphManipulator::changeGraphUserData(const QVariant& userData)
{
    return invoke("changeGraphUserData", [&] {
        auto data = readScriptArgument<JsDocumentGraphManipulator, "changeGraphUserData", 0>(referencer(), userData);
        HandlerSession session(*this, "changeGraphUserDataImpl");
        return detail::toQVariant(runEdit(
            "changeGraphUserDataImpl", "graphManipulator.changeGraphUserData(): Couldn't change data.",
            [&](GraphEditor& editor) { editor.changeGraphData(kelo::GraphData(std::move(data.value))); }, session));
    });
}

bool JsDocumentGraphManipulator::processAllowed(
    const std::shared_ptr<const kelo::GraphNode>& node, const QString& processId) const
{
    // An empty id names no process, so there is nothing to look up and it passes for every node.
    if (processId.isEmpty()) {
        return true;
    }
    // The allowed rows are worked out for this node from the external and internal tables
    // together. Without a tables object both sets are empty, and the id is then judged against
    // whatever rows that leaves.
    const JsTables* tables = tablesObject();
    const kelo::rowapi::AnyTables none;
    const auto allowed = allowedProcesses(effectiveProcessTable(tables != nullptr ? tables->externalTables() : none,
                                              tables != nullptr ? tables->internalTables() : none),
        node);
    return std::any_of(allowed.begin(), allowed.end(), [&](const auto& row) { return row.identifier == processId; });
}

// Serves changeProcess and changeNodesProcess. The list is checked completely before the session
// opens, so one invalid vertex or one process that is not allowed keeps every node unchanged.
bool JsDocumentGraphManipulator::changeNodesProcessImpl(
    const std::vector<std::pair<VertexObject, GraphEditor::ProcessData>>& entries)
{
    nkstd::vector<std::pair<kelo::GraphNodeId, GraphEditor::ProcessData>> nodes;
    nodes.reserve(entries.size());
    for (const auto& [vertex, data] : entries) {
        const auto node = nodeOfVertexObject(vertex);
        if (!node) {
            emit throwErrorSignal(QStringLiteral("graphManipulator.changeProcess: Invalid vertexObject."));
            return false;
        }
        // The forced flag is not consulted here: it travels to the editor with the id and does not
        // let a script past this test.
        if (!processAllowed(node, data.processId)) {
            emit throwErrorSignal(QStringLiteral("kelo.changeProcess: ProcessId is not allowed for this node."));
            return false;
        }
        nodes.emplace_back(node->nodeId, data);
    }
    HandlerSession session(*this, "changeNodesProcessImpl");
    return runEdit(
        "changeNodesProcessImpl", "graphManipulator.changeNodesProcess(): Undefined Error.",
        [&](GraphEditor& editor) { editor.changeProcessId(std::move(nodes)); }, session);
}

QVariant JsDocumentGraphManipulator::changeProcess(
    const QVariant& vertex, const QVariant& processId, const QVariant& forceProcess)
{
    return invoke("changeProcess", [&] {
        const auto forced
            = readScriptArgument<JsDocumentGraphManipulator, "changeProcess", 2>(referencer(), forceProcess);
        const auto id = readScriptArgument<JsDocumentGraphManipulator, "changeProcess", 1>(referencer(), processId);
        const auto handle = readScriptArgument<JsDocumentGraphManipulator, "changeProcess", 0>(referencer(), vertex);
        return detail::toQVariant(changeNodesProcessImpl({ { handle, GraphEditor::ProcessData { id, forced } } }));
    });
}

QVariant JsDocumentGraphManipulator::changeNodesProcess(const QVariant& vertexData)
{
    return invoke("changeNodesProcess", [&] {
        const auto list
            = readScriptArgument<JsDocumentGraphManipulator, "changeNodesProcess", 0>(referencer(), vertexData);
        std::vector<std::pair<VertexObject, GraphEditor::ProcessData>> entries;
        entries.reserve(list.size());
        for (const auto& entry : list) {
            entries.emplace_back(entry.vertex, GraphEditor::ProcessData { entry.processId, entry.forced });
        }
        return detail::toQVariant(changeNodesProcessImpl(entries));
    });
}

// Adding content ----------------------------------------------------------------

namespace {

// Limits for joining the segments of a drawing. A tolerance outside them is moved to the nearer
// one: 0.0005 becomes 0.001 and 25 becomes 10.
constexpr double minimalTolerance = 0.001;
constexpr double maximalTolerance = 10.;

// One input of add between preparation and editor. The rule that ties its fields together is that
// content holds a value exactly when there is something to add; otherwise status says why not.
struct AddEntry {
    QString id;
    std::variant<std::monostate, std::shared_ptr<nkgeo::d3::Assembly>, nkgeo::d2::Layered,
        std::shared_ptr<const kelo::DocumentGraph>, std::shared_ptr<const kelo::cam::TwoDimRepresentation>>
        content;
    // Starts as success, but an entry still without content is treated as refused whatever stands
    // here, so every prepare function has to set both.
    AddResultStatus status = AddResultStatus::success;
    // Set for drawings and two-dimensional representations, whose later steps read it without a
    // test; empty for assemblies and document graphs, which need none.
    std::optional<double> thickness;
    // Set for drawings alone, the one kind whose outline is built here from separate segments.
    std::optional<double> tolerance;
    std::optional<QString> name;
};

// The switch has no default, so compilers that check enum switches can point out a new status. A
// value that matches no case ends as undefinedError.
AddResultStatus statusOfRead(kelo::DocumentFileReadStatus status)
{
    switch (status) {
    case kelo::DocumentFileReadStatus::success:
        return AddResultStatus::success;
    case kelo::DocumentFileReadStatus::versionMismatch:
        return AddResultStatus::versionMismatch;
    case kelo::DocumentFileReadStatus::inconsistentGraph:
        return AddResultStatus::inconsistentGraph;
    case kelo::DocumentFileReadStatus::unsupportedVersion:
        return AddResultStatus::unsupportedVersion;
    case kelo::DocumentFileReadStatus::undefinedError:
        break;
    }
    return AddResultStatus::undefinedError;
}

AddEntry prepare(const InputContent<kelo::InputType::undefined>& /*input*/)
{
    // Input of unknown kind gets no content, so addImpl turns it into a failed record with this
    // status.
    return AddEntry { QString(), {}, AddResultStatus::unsupportedFormat, {}, {}, {} };
}

AddEntry prepare(const InputContent<kelo::InputType::documentGraph>& input)
{
    AddEntry entry { input.id, {}, AddResultStatus::success, {}, {}, {} };
    auto read = kelo::loadDocument(input.data.toStdString());
    entry.status = statusOfRead(read.status);
    if (entry.status == AddResultStatus::success && read.graph) {
        entry.content = std::shared_ptr<const kelo::DocumentGraph>(std::move(read.graph));
    } else if (entry.status == AddResultStatus::success) {
        // A read that claims success but brings no graph is turned into a failure, so that a
        // successful entry always has content.
        entry.status = AddResultStatus::undefinedError;
    }
    return entry;
}

AddEntry prepare(const InputContent<kelo::InputType::assembly>& input, const nkgeo::kit::StepReadControl& control)
{
    // Begins as a failure and becomes a success only after a complete read, so every early way out
    // gives the right status.
    AddEntry entry { input.id, {}, AddResultStatus::undefinedError, {}, {}, {} };
    auto read = kelo::importStep(input.data.toStdString(), control, input.id.toStdString());
    if (read.status == 0 && read.assembly) {
        // An assembly without a name of its own is called after its input, up to the first dot of
        // the file name: "parts/bracket.v2.step" gives "bracket".
        if (read.assembly->name.empty()) {
            read.assembly->name = QFileInfo(input.id).baseName().toStdString();
        }
        entry.content = std::move(read.assembly);
        entry.status = AddResultStatus::success;
    }
    return entry;
}

AddEntry prepare(const InputContent<kelo::InputType::layered>& input)
{
    AddEntry entry { input.id, {}, AddResultStatus::undefinedError, {}, {}, {} };
    // No sheet body of infinite thickness can be built.
    if (!(input.thickness > minimalSheetThickness) || !std::isfinite(input.thickness)) {
        spdlog::error("graphManipulator::add(): Invalid thickness. Expecting double > {}; input \"{}\" has {}",
            minimalSheetThickness, input.id.toStdString(), input.thickness);
        return entry;
    }
    if (input.thickness > maximalSheetThickness) {
        spdlog::error("graphManipulator::add(): Invalid thickness. Expecting double <= {} (mm); input \"{}\" has {}",
            maximalSheetThickness, input.id.toStdString(), input.thickness);
        return entry;
    }
    // A bad tolerance is corrected and logged, while a bad thickness above refuses the input. The
    // tolerance decides how the outline is joined; the thickness would change the part itself.
    double tolerance = input.tolerance;
    if (tolerance < minimalTolerance) {
        spdlog::error(
            "graphManipulator::add(): Invalid tolerance. Expecting double > {}. Using min. value.", minimalTolerance);
        tolerance = minimalTolerance;
    } else if (tolerance > maximalTolerance) {
        spdlog::error(
            "graphManipulator::add(): Invalid tolerance. Expecting double <= {}. Using max. value.", maximalTolerance);
        tolerance = maximalTolerance;
    }
    entry.content = input.data;
    entry.status = AddResultStatus::success;
    entry.thickness = input.thickness;
    entry.tolerance = tolerance;
    entry.name = input.name;
    return entry;
}

AddEntry prepare(const InputContent<kelo::InputType::twoDimRep>& input)
{
    AddEntry entry { input.id, {}, AddResultStatus::undefinedError, {}, {}, {} };
    // A thickness below the thinnest sheet (one given in metres, say) is
    // refused rather than raised: a part of another thickness than its user
    // gave would be priced and cut as if it were right. No sheet body of
    // infinite (or NaN) thickness can be built either.
    if (!(input.thickness >= minimalSheetThickness) || !std::isfinite(input.thickness)) {
        spdlog::error("graphManipulator::add(): Invalid thickness. Expecting double >= {}; input \"{}\" has {}",
            minimalSheetThickness, input.id.toStdString(), input.thickness);
        return entry;
    }
    if (input.thickness > maximalSheetThickness) {
        spdlog::error("graphManipulator::add(): Invalid thickness. Expecting double <= {} (mm); input \"{}\" has {}",
            maximalSheetThickness, input.id.toStdString(), input.thickness);
        return entry;
    }
    // The tolerance stays empty, because the representation goes to the editor as it is and no
    // outline is built from it here.
    entry.status = AddResultStatus::success;
    entry.content = input.twoDimRep;
    entry.thickness = input.thickness;
    entry.name = input.name;
    return entry;
}

// The sheet part of a drawing: every segment of every path, whatever its
// layer, closed into one outline with holes.
std::shared_ptr<nkgeo::d3::Assembly> sheetAssemblyOf(const AddEntry& entry, const nkgeo::d2::Layered& layered)
{
    std::vector<nkgeo::d2::Segment> segments;
    for (const auto& [descriptor, path] : layered.layeredPaths) {
        segments.insert(segments.end(), path.begin(), path.end());
    }
    nkgeo::Point2d failure { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };
    // The tolerance and the thickness are read without a test, so an entry must come from the
    // preparation of a drawing, which sets both. If the segments do not form a valid outline, the
    // null result makes addImpl report this input as failed while the others go on.
    const auto polygon = nkgeo::d2::buildInnerOuterPolygons(std::move(segments), *entry.tolerance, &failure);
    if (!polygon) {
        return nullptr;
    }
    // The name may be missing or empty; in both cases a translated placeholder is used so that the
    // sheet still has a name.
    const QString name = entry.name && !entry.name->isEmpty()
        ? *entry.name
        : QCoreApplication::translate("JsDocumentGraphManipulator", "unknown");
    return nkgeo::d3::createSheetAssembly(*polygon, *entry.thickness, name.toStdString());
}

// STEP texts are read in child processes that spend most of their time in
// the reader: several files are read at once, so a batch costs about its
// longest reads rather than their sum. Each entry stays at its input's place.
// The reading threads take over the caller's run stop, and the calling thread
// does `meanwhile` while they read. The first failure of a read is rethrown
// once every read has ended.
template <class Inputs>
void readStepInputs(const Inputs& inputs, const std::vector<std::size_t>& stepInputs,
    const nkgeo::kit::StepReadControl& control, std::vector<AddEntry>& entries, const std::function<void()>& meanwhile)
{
    // With nothing to read, `meanwhile` is not called either, so the caller must not count on it
    // having run.
    if (stepInputs.empty()) {
        return;
    }
    // Each index is taken by one thread and the vector is not resized during the reads, so the
    // threads write to separate entries and need no lock.
    const auto readOne = [&](std::size_t index) {
        entries[index] = prepare(std::get<InputContent<kelo::InputType::assembly>>(inputs[index].content), control);
    };
    // Each reading child may take the memory of its own limit.
    constexpr std::size_t mostReadsAtOnce = 8;
    // Takes the smallest of the three numbers, but at least 1. Twenty files on 16 hardware threads
    // give 8 readers, 3 files give 3, and a reported concurrency of 0 still gives 1.
    const std::size_t readers = std::max<std::size_t>(1,
        std::min(
            { stepInputs.size(), mostReadsAtOnce, static_cast<std::size_t>(nkstd::pooled::hardwareConcurrency()) }));
    // Hands out the work: each thread takes the next number in one atomic step, so no file is read
    // twice and a thread that is done early goes on with the next file.
    std::atomic<std::size_t> next { 0 };
    std::mutex failureMutex;
    std::exception_ptr failure;
    // Fetched on the calling thread, whose run is the one to be stopped, and set in each reader
    // for as long as it works.
    const auto stop = nkcore::currentRunStop();
    const auto work = [&] {
        const nkcore::ScopedRunStop scoped(stop);
        for (std::size_t taken = next++; taken < stepInputs.size(); taken = next++) {
            // An exception that left a thread's function would end the whole program, so it is
            // caught here and carried to the caller. The loop goes on with the remaining files.
            try {
                readOne(stepInputs[taken]);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                // Several readers can fail at the same time; under the lock the first failure is
                // kept and later ones are dropped.
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    std::vector<std::thread> threads;
    // With the space reserved, adding a thread cannot fail through a growing vector while earlier
    // threads are running; what remains is the failure to start a thread, which is caught below.
    threads.reserve(readers);
    try {
        for (std::size_t i = 0; i < readers; ++i) {
            threads.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // The threads started read every file; without any, this one does.
    }
    // If no thread could be started, the calling thread reads all files itself and `meanwhile` is
    // left out.
    if (threads.empty()) {
        work();
    } else {
        try {
            meanwhile();
        } catch (...) {
            // Only a head start: the reads go on, and whatever failed is met again later.
        }
    }
    // The readers use local variables of this function by reference, so all of them must have
    // ended before it is left, also on the way to an exception. After the joins the failure can be
    // read without the lock.
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

// Takes a list of mixed inputs through three stages: prepare each into an entry, hand the usable
// ones to one held session, and turn the editor's reports into records. A refused input gets a
// failed record and does not stop the others, but a failure of the session fails every input that
// was sent. Records of refused inputs come first and the editor's follow, so the id and not the
// position links a record to its input.
std::vector<AddResult> JsDocumentGraphManipulator::addImpl(const QVariant& input)
{
    const auto inputs = readScriptArgument<JsDocumentGraphManipulator, "add", 0>(referencer(), input);

    // Has one place per input from the start, so the STEP entries can be filled in later by index
    // while the other kinds are prepared at once.
    std::vector<AddEntry> entries(inputs.size());
    std::vector<std::size_t> stepInputs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::visit(
            [&](const auto& content) {
                if constexpr (std::is_same_v<std::decay_t<decltype(content)>,
                                  InputContent<kelo::InputType::assembly>>) {
                    // Only the place is noted; the text is read later together with the other STEP
                    // inputs.
                    stepInputs.push_back(i);
                } else {
                    entries[i] = prepare(content);
                }
            },
            inputs[i].content);
    }
    const nkgeo::kit::StepReadControl stepControl = interruptibleStepRead(qjsEngine(this));
    // The editor starts, and the hooks' modules load, while the files are read.
    // An add the editor fails installs nothing: its inputs are not added, and
    // the graph stays the one before the call.
    std::optional<HandlerSession> session;
    readStepInputs(inputs, stepInputs, stepControl, entries, [this, &session] {
        // Runs on the calling thread, not on a reader, so the editor and its event loop belong to
        // the thread that will wait. The session is held, since its graph must not show before the
        // whole add has succeeded.
        session.emplace(*this, "addImpl", HandlerSession::Delivery::held);
        if (GraphEditor* editor = session->editor()) {
            editor->prepareForAddedParts();
        }
    });
    // Needed when there was no STEP input, when no reading thread could be started, or when
    // opening the session during the reads threw an exception.
    if (!session) {
        session.emplace(*this, "addImpl", HandlerSession::Delivery::held);
    }

    std::vector<AddResult> results;
    // The ids of the inputs handed to the editor, in input order.
    std::vector<QString> sent;
    GraphEditor* editor = session->editor();
    for (AddEntry& entry : entries) {
        // Covers every input refused in preparation, and also a STEP entry whose read gave no
        // assembly.
        if (std::holds_alternative<std::monostate>(entry.content)) {
            spdlog::error(
                "graphManipulator.add(): Cannot add content: \"{}\".", statusName(entry.status).toStdString());
            results.push_back(failedResult(entry.id, entry.status));
            continue;
        }
        if (auto* assembly = std::get_if<std::shared_ptr<nkgeo::d3::Assembly>>(&entry.content)) {
            // Noted even when there is no editor: the wait then fails and each of these ids still
            // gets its failed record.
            sent.push_back(entry.id);
            if (editor != nullptr) {
                editor->addAssembly(std::move(*assembly), entry.id);
            }
        } else if (const auto* layered = std::get_if<nkgeo::d2::Layered>(&entry.content)) {
            // The outline is built only now, on the calling thread, and can still fail; such an
            // input gets its record here and is not counted as sent.
            auto assembly = sheetAssemblyOf(entry, *layered);
            if (!assembly) {
                spdlog::error("graphManipulator.add(): Layered is invalid.");
                results.push_back(failedResult(entry.id, AddResultStatus::undefinedError));
            } else {
                sent.push_back(entry.id);
                if (editor != nullptr) {
                    editor->addAssembly(std::move(assembly), entry.id);
                }
            }
        } else if (auto* graph = std::get_if<std::shared_ptr<const kelo::DocumentGraph>>(&entry.content)) {
            sent.push_back(entry.id);
            if (editor != nullptr) {
                editor->addDocumentGraph(std::move(*graph), entry.id);
            }
        } else if (auto* twoDimRep
            = std::get_if<std::shared_ptr<const kelo::cam::TwoDimRepresentation>>(&entry.content)) {
            sent.push_back(entry.id);
            if (editor != nullptr) {
                // The thickness is present because the preparation of this kind sets it along with
                // the content. A missing name is passed as an empty text.
                editor->addTwoDimRep(std::move(*twoDimRep), *entry.thickness, entry.name.value_or(QString()), entry.id);
            }
        }
    }
    // Nothing was sent, so there is no report to wait for; the session is dropped with the editor
    // it may have started. An empty input list also ends here, with an empty result.
    if (results.size() == inputs.size()) {
        return results;
    }

    std::vector<std::pair<nkstd::vector<kelo::GraphNodeRootId>, QString>> reports;
    if (editor != nullptr) {
        QObject::connect(
            editor, &GraphEditor::addResult, editor,
            [&reports](const QString& id, const nkstd::vector<kelo::GraphNodeRootId>& rootIds) {
                // The reports are merely collected while the loop runs. Their root ids cannot be
                // turned into vertices yet, because the graph that contains the new nodes is still
                // held back.
                reports.emplace_back(rootIds, id);
            },
            Qt::DirectConnection);
    }
    if (!session->wait()) {
        spdlog::error("graphManipulator.add(): Undefined Error.");
        // Every input handed to the editor gets its record all the same, with
        // the failure.
        for (const QString& id : sent) {
            results.push_back(failedResult(id, AddResultStatus::undefinedError));
        }
        return results;
    }
    // Has to come before the loop below, since vertexOfRootId searches the current graph and
    // stamps its identity on the handles.
    session->install();
    for (const auto& [rootIds, id] : reports) {
        // A report without root ids means that the editor made no node of this input, which counts
        // as a failure even though the session succeeded.
        AddResult result { id, rootIds.empty() ? AddResultStatus::undefinedError : AddResultStatus::success, {} };
        if (!rootIds.empty()) {
            for (const kelo::GraphNodeRootId rootId : rootIds) {
                result.vertices.push_back(vertexOfRootId(rootId));
            }
        }
        results.push_back(std::move(result));
    }
    return results;
}

QVariant JsDocumentGraphManipulator::add(const QVariant& input)
{
    return invoke("add", [&] {
        const auto results = addImpl(input);
        return detail::toQVariant(nkstd::vector<AddResult>(results.begin(), results.end()));
    });
}

// As add: an add the editor fails installs nothing, and neither does one
// that reports no node.
template <class Emit> AddResult JsDocumentGraphManipulator::addConstAssemblyImplImpl(Emit emitRequest)
{
    // Shared by the two addConstAssembly calls, which differ only in the request they send. The
    // session is held so that a failed or empty outcome can be dropped unseen.
    HandlerSession session(*this, "addConstAssemblyImplImpl", HandlerSession::Delivery::held);
    std::optional<kelo::GraphNodeRootId> added;
    if (auto* editor = session.editor()) {
        emitRequest(*editor);
        QObject::connect(
            editor, &GraphEditor::addResult, editor,
            [&added](const QString& /*id*/, const nkstd::vector<kelo::GraphNodeRootId>& rootIds) {
                // The answer has room for one node: the first root id of a report is taken, and a
                // later report that has ids would replace it.
                if (!rootIds.empty()) {
                    added = rootIds.front();
                }
            },
            Qt::DirectConnection);
    }
    if (!session.wait()) {
        spdlog::error("graphManipulator.addConstAssembly(): Undefined Error.");
        return failedResult(QString(), AddResultStatus::undefinedError);
    }
    // The editor succeeded but named no node. Leaving before install() keeps the current graph
    // free of a change that the script could not refer to.
    if (!added) {
        return failedResult(QString(), AddResultStatus::undefinedError);
    }
    // The handle below is made from the current graph, so the new graph must be in place first.
    session.install();
    return AddResult { QString(), AddResultStatus::success, { vertexOfRootId(*added) } };
}

QVariant JsDocumentGraphManipulator::addConstAssembly(const QVariant& assembly)
{
    return invoke("addConstAssembly", [&] {
        auto ref = readScriptArgument<JsDocumentGraphManipulator, "addConstAssembly", 0>(referencer(), assembly);
        // The assembly is moved into the editor, which is sound because the helper runs the
        // request at most once.
        return detail::toQVariant(
            addConstAssemblyImplImpl([&](GraphEditor& editor) { editor.addConstAssembly(std::move(ref)); }));
    });
}

// Differs from addConstAssembly in that the process type and id go to the editor with the
// assembly; neither is checked here.
QVariant JsDocumentGraphManipulator::addConstAssemblyWithProcess(
    const QVariant& assembly, const QVariant& processType, const QVariant& processId)
{
    return invoke("addConstAssemblyWithProcess", [&] {
        const auto id
            = readScriptArgument<JsDocumentGraphManipulator, "addConstAssemblyWithProcess", 2>(referencer(), processId);
        const auto type = readScriptArgument<JsDocumentGraphManipulator, "addConstAssemblyWithProcess", 1>(
            referencer(), processType);
        auto ref
            = readScriptArgument<JsDocumentGraphManipulator, "addConstAssemblyWithProcess", 0>(referencer(), assembly);
        return detail::toQVariant(addConstAssemblyImplImpl(
            [&](GraphEditor& editor) { editor.addConstAssemblyWithProcess(std::move(ref), type, id); }));
    });
}

} // namespace kelo::backend
