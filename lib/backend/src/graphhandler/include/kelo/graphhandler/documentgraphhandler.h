#pragma once
// Applies one change to a document graph and brings every node back to
// Finished: node steps run as tasks on the global thread pool (or inline in
// single-thread mode), business rules come from script hooks on an engine of
// the handler's own. Lives in its creator's thread; every member is touched
// only there, so nothing is locked.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/graphhandler/workstepcode.h>
#include <kelo/scripting/scriptenginelocations.h>
#include <nkcore/nkstd/vector.h>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nkcore {
class RunStop;
} // namespace nkcore

namespace nkgeo::d3 {
class Assembly;
class PreBrep;
} // namespace nkgeo::d3

namespace kelo::backend {

class ScriptEngineBase;

namespace detail {
class GraphReaper;
class PoolStarts;
class PoolWatchers;
} // namespace detail

class DocumentGraphHandler : public QObject, public std::enable_shared_from_this<DocumentGraphHandler> {
    Q_OBJECT

public:
    struct CreatedSource {
        std::shared_ptr<kelo::GraphNode> node;
        std::vector<cam::IndividualSource> arcEntries;
    };

    struct Result {
        std::shared_ptr<const kelo::GraphNode> oldNode;
        std::shared_ptr<kelo::GraphNode> newNode;
        bool sourcesCreated = false;
        std::vector<CreatedSource> createdSources;
        // The run the task worked for was stopped: whatever the task made is
        // given up with the run, and the node keeps what it had.
        bool stopped = false;
        // The node's input was refused (a hook's input that does not read):
        // the node's step fails and keeps its work step, and the request
        // fails when its run ends.
        bool refused = false;
    };

    struct FinalizeStepResult {
        std::shared_ptr<nkgeo::d3::Assembly> assembly;
        std::shared_ptr<nkgeo::d3::PreBrep> preBrep;
        // 0 preparation, 1 one face's tessellation, 2 completion.
        int step = 0;
        // The step threw; the body is given up rather than the run.
        bool failed = false;
        // The run was stopped: the whole run is given up, not just the body.
        bool stopped = false;
    };

    struct PreBrepProgress {
        std::shared_ptr<nkgeo::d3::PreBrep> preBrep;
        std::int64_t openFaces = 0;
        bool done = false;
        bool failed = false;
    };

    struct PendingFinalization {
        std::function<void(std::shared_ptr<const nkgeo::d3::Assembly>)> continuation;
        std::shared_ptr<nkgeo::d3::Assembly> assembly;
        std::int64_t openPreparations = 0;
        std::vector<PreBrepProgress> preBrepProgress;
    };

    struct ProcessData {
        QString processId;
        bool forced = false;
    };

    // The only way to make a handler: it is owned by a shared_ptr from birth.
    // parent: the creator's local event loop object.
    static std::shared_ptr<DocumentGraphHandler> create(bool async, bool profile,
        const kelo::rowapi::AnyTables& internalTables, const kelo::rowapi::AnyTables& externalTables,
        const kelo::UserData& sharedData, kelo::ScriptLocations scriptLocations,
        std::shared_ptr<const cam::WorkStepCode> workStepCode, QObject* parent);
    // The same with the program's own work-step code.
    static std::shared_ptr<DocumentGraphHandler> create(bool async, bool profile,
        const kelo::rowapi::AnyTables& internalTables, const kelo::rowapi::AnyTables& externalTables,
        const kelo::UserData& sharedData, kelo::ScriptLocations scriptLocations, QObject* parent);

    ~DocumentGraphHandler() override;

    // Called once, after the creator has connected its receivers. A null or
    // inconsistent graph ends in finished(false), and the handler then refuses
    // every request.
    void setInitialDocumentGraph(std::shared_ptr<const kelo::DocumentGraph> documentGraph);

    const std::shared_ptr<const kelo::DocumentGraph>& currentDocumentGraph() const noexcept { return m_documentGraph; }

    // Runs hook `index` of the hook table; invalid for index 15, a module
    // found nowhere and every run that does not succeed. Never throws.
    QVariant runScriptModule(int index, const QVariantList& arguments);

    // Loads the modules of the hooks a part added to the graph runs, so that
    // their first run need not; a module that does not load is loaded again
    // by its hook, which then fails as it would have. Never throws.
    void importAddedPartHookModules();

signals:
    void backgroundThreadChange(int diff);
    void documentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void finished(bool success);
    void addResult(const QString& id, const nkstd::vector<kelo::GraphNodeRootId>& rootIds);
    void printFunctionCallProfile();
    void internalTablesChanged(const kelo::rowapi::AnyTables& internalTables);
    void externalTablesChanged(const kelo::rowapi::AnyTables& externalTables);
    void sharedDataChanged(const kelo::UserData& data);
    // Tells only the hook engine about an intermediate graph.
    void documentGraphChangedInternally(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);

public slots:
    void onAddDocumentGraph(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph, const QString& id);
    void onAddAssembly(const std::shared_ptr<nkgeo::d3::Assembly>& assembly, const QString& id);
    void onAddConstAssembly(const std::shared_ptr<const nkgeo::d3::Assembly>& assembly);
    void onAddConstAssemblyWithProcess(const std::shared_ptr<const nkgeo::d3::Assembly>& assembly,
        kelo::ProcessType processType, const QString& processId);
    void onAddTwoDimRep(const std::shared_ptr<const kelo::cam::TwoDimRepresentation>& twoDimRep, double thickness,
        const QString& name, const QString& id);
    void onAddGraphNode(const std::shared_ptr<kelo::GraphNode>& node);
    void onDeleteGraphNodes(const nkstd::vector<kelo::GraphNodeId>& nodeIds);
    void onDeleteReducibleComponent(kelo::GraphNodeId nodeId);
    void onChangeInitialGraphNodeAttributes(kelo::GraphNodeId id, const kelo::InitialGraphNodeAttributes& attributes);
    void onChangeThickness(kelo::GraphNodeId id, double thickness);
    void onChangeArticleAttributes(
        kelo::GraphNodeId id, const std::shared_ptr<const kelo::ArticleAttributes>& attributes);
    void onChangeImportGraphNodeAttributes(
        const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::ImportGraphNodeAttributes>>& changes);
    void onChangeGraphData(const kelo::GraphData& graphData);
    void onAddArc(kelo::GraphNodeId source, kelo::GraphNodeId target);
    void onAddArcs(const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeId>>& arcs);
    void onDeleteArc(kelo::GraphNodeId source, kelo::GraphNodeId target);
    void onDeleteArcs(const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeId>>& arcs);
    void onAddAndDeleteArcs(const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeId>>& toAdd,
        const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeId>>& toDelete);
    void onInjectGraphNode(kelo::GraphNodeId source, kelo::GraphNodeId target, kelo::GraphNodeId injection);
    void onChangeGraphNodeAttributes(
        const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeAttributes>>& changes);
    void onChangeUserData(const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::UserData>>& changes);
    void onChangeWorkStepSpecificData(
        const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::WorkStepSpecificData>>& changes);
    void onChangeProcessId(
        const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::backend::DocumentGraphHandler::ProcessData>>& nodes);
    void onSetWorkStep(kelo::GraphNodeId id, const kelo::cam::WorkStep& workStep);
    void onSetCommands(
        const nkstd::vector<std::pair<kelo::GraphNodeId, nkstd::vector<kelo::cam::Command>>>& idsWithCommands);

private slots:
    // The handler's own task results, in its thread.
    void onDoneFuture(const Result& result);
    void onDoneFinalizeStep(const FinalizeStepResult& result);

private:
    DocumentGraphHandler(bool async, bool profile, const kelo::rowapi::AnyTables& internalTables,
        const kelo::rowapi::AnyTables& externalTables, const kelo::UserData& sharedData,
        kelo::ScriptLocations scriptLocations, std::shared_ptr<const cam::WorkStepCode> workStepCode, QObject* parent);
    friend class DocumentGraphHandlerEnabler;

    // Pipeline.
    void setDocumentGraph(std::shared_ptr<const kelo::DocumentGraph> documentGraph);
    void continueProcessing();
    void scheduleNodes();
    bool propagateProcessingStates();
    void launchFuture(nkgraph::Vertex v, kelo::GraphNodeProcessingState state);
    void addRunningNode(kelo::GraphNodeId id);
    void removeRunningNode(kelo::GraphNodeId id);
    // Pool mode: results that came in since the last pass, integrated together.
    void takeReadyResults();
    // True when the result still needs a scheduling pass.
    bool integrateTaskResult(const Result& result);
    // The version just replaced; freed off this thread in pool mode.
    void retireGraph(std::shared_ptr<const kelo::DocumentGraph> old);

    // Requests: each ends in exactly one finished().
    bool beginRequest();
    void finishRun(bool success);
    // The run that made the request is stopped: the request fails at once,
    // without waiting for its tasks, whose results are dropped.
    void watchRunStop();
    void onRunStopped();

    // Integration of task results.
    nkgraph::Vertex integrateResult(const Result& result);
    nkgraph::Vertex integrateCreatedSources(
        kelo::DocumentGraph& graph, kelo::GraphNodeRootId rootId, const std::vector<CreatedSource>& sources);
    std::map<kelo::GraphNodeId, kelo::GraphNodeRootId> findSheetCuttingSourceRootIds(
        const kelo::DocumentGraph& workingGraph, nkgraph::Vertex sheetCuttingVertex,
        const std::vector<CreatedSource>& sources);

    // Finalizing imported bodies on the pool before their part enters the graph.
    void initiateFinalizing(std::shared_ptr<nkgeo::d3::Assembly> assembly,
        std::function<void(std::shared_ptr<const nkgeo::d3::Assembly>)> continuation);
    void startFinalizeStep(const std::shared_ptr<nkgeo::d3::Assembly>& assembly,
        const std::shared_ptr<nkgeo::d3::PreBrep>& preBrep, int step, unsigned int face);
    // The project-name hook sets the job's user data; an unusable result leaves it as it was.
    void applyProjectNameHook(kelo::DocumentGraph& graph, const QString& assemblyName);
    // Adds a new input node to `graph`, installs the graph and reports the node's root id.
    void addInputNode(
        std::shared_ptr<kelo::DocumentGraph> graph, std::shared_ptr<kelo::GraphNode> node, const QString& id);
    void addAssemblyNode(const std::shared_ptr<const nkgeo::d3::Assembly>& assembly, const QString& id,
        const std::optional<std::pair<kelo::ProcessType, QString>>& process);
    void addTwoDimRepNode(const std::shared_ptr<const kelo::cam::TwoDimRepresentation>& twoDimRep, double thickness,
        const QString& id, std::shared_ptr<const nkgeo::d3::Assembly> assembly);
    void applyThicknessChange(const std::shared_ptr<const kelo::cam::TwoDimRepresentation>& twoDimRep, double thickness,
        kelo::GraphNodeId nodeId, std::shared_ptr<const nkgeo::d3::Assembly> assembly);

    // Import steps: each yields the changed graph, or null when nothing
    // changes or the hook's result is refused.
    std::shared_ptr<const kelo::DocumentGraph> updateUserData(const std::shared_ptr<const kelo::DocumentGraph>& graph);
    std::shared_ptr<const kelo::DocumentGraph> migrateSheetFilterSheetIds(
        const std::shared_ptr<const kelo::DocumentGraph>& graph);
    std::shared_ptr<const kelo::DocumentGraph> updateDeducedData(
        const std::shared_ptr<const kelo::DocumentGraph>& graph);
    enum class EntryField { userData, deducedData };
    std::shared_ptr<const kelo::DocumentGraph> applyUserDataEntries(
        const std::shared_ptr<const kelo::DocumentGraph>& graph, const QVariant& hookResult, EntryField field,
        const char* refusal);
    kelo::UserData runMergeUserData(const kelo::UserData& toExtend, const kelo::UserData& toMerge);

    // Hooks.
    QVariant vertexHandle(nkgraph::Vertex v) const;
    std::optional<QString> resolveModulePath(const QString& relativePath);
    void runPostProcessingHook(
        kelo::GraphNodeProcessingState stateOfTask, cam::WorkStepType workStepType, nkgraph::Vertex v);
    void applyCreateWorkStepResult(nkgraph::Vertex v, cam::WorkStepType type, const QVariant& result);
    void apply(const QVariant& result);
    void replaceNode(nkgraph::Vertex v, std::shared_ptr<const kelo::GraphNode> node);
    // Clones of the named nodes, changed by `change`, installed together;
    // refuses unknown ids and an empty list.
    template <class Entry, class Change> void changeNodes(const nkstd::vector<Entry>& entries, Change change);
    // Puts each node at its vertex in a copy of the current graph (a vertex
    // listed twice ends with the later node) and installs the copy.
    bool applyArcChanges(kelo::DocumentGraph graph,
        const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeId>>& toAdd,
        const nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeId>>& toDelete);
    void installReplacements(
        const std::vector<std::pair<nkgraph::Vertex, std::shared_ptr<const kelo::GraphNode>>>& replacements);

    bool m_async;
    std::shared_ptr<const kelo::DocumentGraph> m_documentGraph;
    ScriptEngineBase* m_hookEngine;
    // Node ids (their values) with a task in flight; looked up for every node of every pass.
    std::unordered_set<std::uint32_t> m_runningNodeIds;
    std::vector<PendingFinalization> m_finalizeQueue;
    std::vector<Result> m_readyResults;
    bool m_takingResultsPosted = false;
    // A batch of results is being integrated: graphs its hooks install wait
    // for the batch's pass.
    bool m_integratingBatch = false;
    bool m_batchPassDue = false;
    std::unique_ptr<detail::GraphReaper> m_reaper;
    // Pool mode only; a child of this object.
    detail::PoolWatchers* m_watchers = nullptr;
    // Pool mode only: the node tasks of a pass, started together once it ends.
    std::unique_ptr<detail::PoolStarts> m_starts;
    kelo::ScriptLocations m_scriptLocations;
    std::map<QString, QString> m_modulePathCache;
    std::shared_ptr<const cam::WorkStepCode> m_workStepCode;
    // A failed start: no request may run on the empty graph.
    bool m_refusing = false;
    // The run's finished() has been emitted; later results of that run are
    // dropped.
    bool m_runEnded = true;
    bool m_runFailed = false;
    // A node's input was refused in this run: it ends as a failure.
    bool m_inputRefused = false;
    // The stop of the run whose requests this handler serves, and its wake-up.
    std::shared_ptr<nkcore::RunStop> m_runStop;
    std::uint64_t m_runStopCallback = 0;
};

} // namespace kelo::backend

Q_DECLARE_METATYPE(kelo::backend::DocumentGraphHandler::Result)
Q_DECLARE_METATYPE(kelo::backend::DocumentGraphHandler::FinalizeStepResult)
