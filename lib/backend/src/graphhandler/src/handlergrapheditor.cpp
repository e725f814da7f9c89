/*
 * Implements the graph editor interface on top of a DocumentGraphHandler, one handler to each
 * editor, and a factory that creates such editors. Edit requests are packed into closures that own
 * their arguments and pass through post, which queues them on the editor, so a call returns before
 * the handler has seen the request. Starting, printing the profile and preparing for added parts
 * skip that queue and act on the handler at once. Results travel the other way, as handler signals
 * forwarded to the editor's own signals. The thread the editor lives in must run an event loop for
 * queued requests to be carried out.
 */
#include <kelo/graphhandler/documentgraphhandler.h>
#include <kelo/graphhandler/handlergrapheditor.h>

#include <QMetaObject>

#include <utility>

namespace kelo::backend {

namespace {

// One handler for one edit. Requests reach the handler through this object's
// event queue, so that they run only inside the caller's wait, in the order
// they were made; a request still queued when the editor goes is dropped.
class HandlerGraphEditor final : public GraphEditor {
public:
    HandlerGraphEditor(
        const GraphEditorSettings& settings, std::shared_ptr<const cam::WorkStepCode> workStepCode, QObject* parent)
        : GraphEditor(parent)
        , m_handler(DocumentGraphHandler::create(settings.threaded, settings.profile, settings.internalTables,
              settings.externalTables, settings.sharedData, settings.scriptLocations, std::move(workStepCode), nullptr))
    {
        // The connections are made here, before a caller can reach start, so no signal caused by
        // the initial graph is missed. With Qt's default connection type, a signal emitted on
        // another thread is queued to the editor's thread instead of being forwarded on the
        // emitting one.
        DocumentGraphHandler* handler = m_handler.get();
        connect(handler, &DocumentGraphHandler::documentGraphChanged, this, &GraphEditor::documentGraphChanged);
        connect(handler, &DocumentGraphHandler::finished, this, &GraphEditor::finished);
        connect(handler, &DocumentGraphHandler::backgroundThreadChange, this, &GraphEditor::backgroundThreadChange);
        connect(handler, &DocumentGraphHandler::addResult, this, &GraphEditor::addResult);
    }

    // The body runs before members are destroyed, so m_handler is still valid for the disconnect.
    ~HandlerGraphEditor() override
    {
        // The handler's pool tasks may still hold it; nothing of it reaches
        // this editor any more.
        disconnect(m_handler.get(), nullptr, this, nullptr);
    }

    void start(std::shared_ptr<const kelo::DocumentGraph> documentGraph) override
    {
        // Called directly, so it overtakes requests still waiting: after addArc(a, b) and then
        // start(graph) without an event loop pass between them, the handler gets the graph first
        // and the arc second.
        m_handler->setInitialDocumentGraph(std::move(documentGraph));
    }

    void printFunctionCallProfile() override { emit m_handler->printFunctionCallProfile(); }

    // Not queued: it changes nothing, and it is worth only before the wait.
    void prepareForAddedParts() override { m_handler->importAddedPartHookModules(); }

    void addDocumentGraph(std::shared_ptr<const kelo::DocumentGraph> documentGraph, const QString& id) override
    {
        // The id is captured by value because the caller's reference may be gone by the time the
        // request runs.
        post([documentGraph = std::move(documentGraph), id](
                 DocumentGraphHandler& h) { h.onAddDocumentGraph(documentGraph, id); });
    }

    void addAssembly(std::shared_ptr<nkgeo::d3::Assembly> assembly, const QString& id) override
    {
        // Just the pointer is captured. The assembly is not copied, so a change the caller makes
        // to it before the request runs is what the handler finds.
        post([assembly = std::move(assembly), id](DocumentGraphHandler& h) { h.onAddAssembly(assembly, id); });
    }

    void addConstAssembly(std::shared_ptr<const nkgeo::d3::Assembly> assembly) override
    {
        post([assembly = std::move(assembly)](DocumentGraphHandler& h) { h.onAddConstAssembly(assembly); });
    }

    void addConstAssemblyWithProcess(std::shared_ptr<const nkgeo::d3::Assembly> assembly, kelo::ProcessType processType,
        const QString& processId) override
    {
        post([assembly = std::move(assembly), processType, processId](
                 DocumentGraphHandler& h) { h.onAddConstAssemblyWithProcess(assembly, processType, processId); });
    }

    void addTwoDimRep(std::shared_ptr<const kelo::cam::TwoDimRepresentation> twoDimRep, double thickness,
        const QString& name, const QString& id) override
    {
        post([twoDimRep = std::move(twoDimRep), thickness, name, id](
                 DocumentGraphHandler& h) { h.onAddTwoDimRep(twoDimRep, thickness, name, id); });
    }

    void changeImportGraphNodeAttributes(
        nkstd::vector<std::pair<kelo::GraphNodeId, kelo::ImportGraphNodeAttributes>> changes) override
    {
        // The whole list travels as one request, so the handler receives it in a single call with
        // no other request in between.
        post([changes = std::move(changes)](DocumentGraphHandler& h) { h.onChangeImportGraphNodeAttributes(changes); });
    }

    void changeInitialGraphNodeAttributes(kelo::GraphNodeId id, kelo::InitialGraphNodeAttributes attributes) override
    {
        post([id, attributes](DocumentGraphHandler& h) { h.onChangeInitialGraphNodeAttributes(id, attributes); });
    }

    void changeUserData(nkstd::vector<std::pair<kelo::GraphNodeId, kelo::UserData>> changes) override
    {
        post([changes = std::move(changes)](DocumentGraphHandler& h) { h.onChangeUserData(changes); });
    }

    void changeWorkStepSpecificData(
        nkstd::vector<std::pair<kelo::GraphNodeId, kelo::WorkStepSpecificData>> changes) override
    {
        post([changes = std::move(changes)](DocumentGraphHandler& h) { h.onChangeWorkStepSpecificData(changes); });
    }

    void changeArticleAttributes(
        kelo::GraphNodeId id, std::shared_ptr<const kelo::ArticleAttributes> attributes) override
    {
        post([id, attributes = std::move(attributes)](
                 DocumentGraphHandler& h) { h.onChangeArticleAttributes(id, attributes); });
    }

    void addGraphNode(std::shared_ptr<kelo::GraphNode> node) override
    {
        // As with a non-const assembly, the node stays shared with the caller while the request
        // waits.
        post([node = std::move(node)](DocumentGraphHandler& h) { h.onAddGraphNode(node); });
    }

    void deleteGraphNodes(nkstd::vector<kelo::GraphNodeId> ids) override
    {
        post([ids = std::move(ids)](DocumentGraphHandler& h) { h.onDeleteGraphNodes(ids); });
    }

    void deleteReducibleComponent(kelo::GraphNodeId id) override
    {
        post([id](DocumentGraphHandler& h) { h.onDeleteReducibleComponent(id); });
    }

    void changeProcessId(nkstd::vector<std::pair<kelo::GraphNodeId, ProcessData>> nodes) override
    {
        // The interface and the handler each have their own ProcessData, so entries are rebuilt
        // field by field before posting. Order and duplicates are kept: three pairs give three
        // pairs in one request, and an empty list still posts one.
        nkstd::vector<std::pair<kelo::GraphNodeId, DocumentGraphHandler::ProcessData>> converted;
        converted.reserve(nodes.size());
        for (const auto& [id, data] : nodes) {
            converted.emplace_back(id, DocumentGraphHandler::ProcessData { data.processId, data.forced });
        }
        post([converted = std::move(converted)](DocumentGraphHandler& h) { h.onChangeProcessId(converted); });
    }

    void injectGraphNode(kelo::GraphNodeId source, kelo::GraphNodeId target, kelo::GraphNodeId injection) override
    {
        post([source, target, injection](DocumentGraphHandler& h) { h.onInjectGraphNode(source, target, injection); });
    }

    void addArc(kelo::GraphNodeId source, kelo::GraphNodeId target) override
    {
        // Ids are not checked here. They meet the graph as earlier requests left it: after
        // deleteGraphNodes({a}), an addArc(a, b) reaches the handler once the deletion call has
        // been made.
        post([source, target](DocumentGraphHandler& h) { h.onAddArc(source, target); });
    }

    void deleteArc(kelo::GraphNodeId source, kelo::GraphNodeId target) override
    {
        post([source, target](DocumentGraphHandler& h) { h.onDeleteArc(source, target); });
    }

    void changeGraphData(kelo::GraphData graphData) override
    {
        post([graphData = std::move(graphData)](DocumentGraphHandler& h) { h.onChangeGraphData(graphData); });
    }

    void setCommands(nkstd::vector<std::pair<kelo::GraphNodeId, nkstd::vector<kelo::cam::Command>>> commands) override
    {
        post([commands = std::move(commands)](DocumentGraphHandler& h) { h.onSetCommands(commands); });
    }

    void changeThickness(kelo::GraphNodeId id, double thickness) override
    {
        post([id, thickness](DocumentGraphHandler& h) { h.onChangeThickness(id, thickness); });
    }

private:
    // The explicit queued connection matters: the default type would run the request at once when
    // called from the editor's own thread. The closure holds its own reference to the handler,
    // which keeps it alive during the call. As the lambda is not mutable, the request is const
    // inside it, so a request must be callable as const and cannot move its captures out.
    template <class Request> void post(Request request)
    {
        QMetaObject::invokeMethod(
            this, [handler = m_handler, request = std::move(request)]() { request(*handler); }, Qt::QueuedConnection);
    }

    // Shared because every queued request takes a further reference.
    std::shared_ptr<DocumentGraphHandler> m_handler;
};

} // namespace

HandlerGraphEditorFactory::HandlerGraphEditorFactory(std::shared_ptr<const cam::WorkStepCode> workStepCode)
    : m_workStepCode(std::move(workStepCode))
{
}

// The caller owns the editor even when a parent is given. It must be destroyed before the parent,
// which deletes the children it still has; destroying the editor first removes it from them.
std::unique_ptr<GraphEditor> HandlerGraphEditorFactory::create(
    const GraphEditorSettings& settings, QObject* parent) const
{
    // The pointer is copied, not moved, so the factory can serve further calls and its editors
    // share one work step code.
    return std::make_unique<HandlerGraphEditor>(settings, m_workStepCode, parent);
}

} // namespace kelo::backend
