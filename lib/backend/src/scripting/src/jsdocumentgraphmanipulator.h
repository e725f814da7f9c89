#pragma once
// graphManipulator: changes of the document graph, with undo and redo. Every
// edit runs one graph editor (the document graph handler) and waits in a
// nested event loop until it has finished.

#include "addresult.h"
#include "apireadonlyvector.h"
#include "editarguments.h"
#include "graphinput.h"
#include "scripthandles.h"
#include "scriptmethods.h"
#include "scriptobject.h"
#include "vertexarguments.h"
#include "vertexobject.h"

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/scripting/grapheditor.h>
#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginelocations.h>
#include <kelo/scripting/scriptenginesignaltypes.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class QEventLoop;

namespace kelo {
class GraphNode;
}

namespace kelo::backend {

class JsTables;
class ScriptEngineBase;
class UndoHistory;

class JsDocumentGraphManipulator : public JsBase<JsDocumentGraphManipulator> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "graphManipulator";
    static constexpr bool takesThreadedFlag = true;

    JsDocumentGraphManipulator(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsDocumentGraphManipulator() override;

    // The operations whose graph edits run their hooks with profiling: each
    // name is a script method name, the operation is that name with "Impl".
    void setProfileFunctions(const QStringList& names);
    const QStringList& profiledOperations() const noexcept { return m_profiledOperations; }

    const std::shared_ptr<const kelo::DocumentGraph>& documentGraph() const noexcept { return m_documentGraph; }

    Q_INVOKABLE QVariant clear();
    Q_INVOKABLE QVariant add(const QVariant& input);
    Q_INVOKABLE QVariant addConstAssembly(const QVariant& assembly);
    Q_INVOKABLE QVariant addConstAssemblyWithProcess(
        const QVariant& assembly, const QVariant& processType, const QVariant& processId);
    Q_INVOKABLE QVariant undo();
    Q_INVOKABLE QVariant redo();
    Q_INVOKABLE QVariant clearUndoHistory();
    Q_INVOKABLE QVariant maxHistorySize();
    Q_INVOKABLE QVariant setMaxHistorySize(const QVariant& maxSize);
    Q_INVOKABLE QVariant changeImportMultiplicity(const QVariant& vertex, const QVariant& multiplicity);
    Q_INVOKABLE QVariant changeImportMultiplicities(const QVariant& vertexData);
    Q_INVOKABLE QVariant changeNodeThickness(const QVariant& vertex, const QVariant& thickness);
    Q_INVOKABLE QVariant changeFlipSideUsage(const QVariant& vertex, const QVariant& flipSide);
    Q_INVOKABLE QVariant changeBendCorrectionFlag(const QVariant& vertex, const QVariant& correctBends);
    Q_INVOKABLE QVariant changeNodeUserData(const QVariant& vertex, const QVariant& userData);
    Q_INVOKABLE QVariant changeNodesUserData(const QVariant& vertexData);
    Q_INVOKABLE QVariant changeJoining(const QVariant& vertex, const QVariant& joining);
    Q_INVOKABLE QVariant changeDieChoiceMap(const QVariant& vertex, const QVariant& dieChoiceMap);
    Q_INVOKABLE QVariant changeSheetFilter(const QVariant& vertex, const QVariant& sheetFilter);
    Q_INVOKABLE QVariant changeArticleAttributes(const QVariant& vertex, const QVariant& attributes);
    Q_INVOKABLE QVariant deleteReducibleComponent(const QVariant& vertex);
    Q_INVOKABLE QVariant createNode(const QVariant& processType, const QVariant& processId);
    Q_INVOKABLE QVariant createImportNode(const QVariant& processType, const QVariant& processId);
    Q_INVOKABLE QVariant deleteNode(const QVariant& vertex);
    Q_INVOKABLE QVariant deleteNodes(const QVariant& vertices);
    Q_INVOKABLE QVariant changeProcess(const QVariant& vertex, const QVariant& processId, const QVariant& forceProcess);
    Q_INVOKABLE QVariant changeNodesProcess(const QVariant& vertexData);
    Q_INVOKABLE QVariant injectNode(const QVariant& source, const QVariant& target, const QVariant& vertexToInject);
    Q_INVOKABLE QVariant addArc(const QVariant& source, const QVariant& target);
    Q_INVOKABLE QVariant deleteArc(const QVariant& source, const QVariant& target);
    Q_INVOKABLE QVariant changeGraphUserData(const QVariant& userData);
    Q_INVOKABLE QVariant setCommands(const QVariant& vertex, const QVariant& commands);
    Q_INVOKABLE QVariant sheetThicknessRange();

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"clear">,
        ScriptMethod<"add", ApiReadonlyVector<GraphInput>>,
        ScriptMethod<"addConstAssembly", AssemblyHandle>,
        ScriptMethod<"addConstAssemblyWithProcess", AssemblyHandle, kelo::ProcessType, QString>,
        ScriptMethod<"undo">,
        ScriptMethod<"redo">,
        ScriptMethod<"clearUndoHistory">,
        ScriptMethod<"maxHistorySize">,
        ScriptMethod<"setMaxHistorySize", std::int32_t>,
        ScriptMethod<"changeImportMultiplicity", VertexObject, std::int32_t>,
        ScriptMethod<"changeImportMultiplicities", ApiReadonlyVector<VertexWithMultiplicity>>,
        ScriptMethod<"changeNodeThickness", VertexObject, double>,
        ScriptMethod<"changeFlipSideUsage", VertexObject, bool>,
        ScriptMethod<"changeBendCorrectionFlag", VertexObject, bool>,
        ScriptMethod<"changeNodeUserData", VertexObject, kelo::ScriptObject<void>>,
        ScriptMethod<"changeNodesUserData", ApiReadonlyVector<VertexWithUserData>>,
        ScriptMethod<"changeJoining", VertexObject, ScriptJoining>,
        ScriptMethod<"changeDieChoiceMap", VertexObject, ApiReadonlyVector<kelo::DieChoiceMapEntry>>,
        ScriptMethod<"changeSheetFilter", VertexObject, ScriptSheetFilter>,
        ScriptMethod<"changeArticleAttributes", VertexObject, ScriptArticleAttributes>,
        ScriptMethod<"deleteReducibleComponent", VertexObject>,
        ScriptMethod<"createNode", kelo::ProcessType, QString>,
        ScriptMethod<"createImportNode", kelo::ProcessType, QString>,
        ScriptMethod<"deleteNode", VertexObject>,
        ScriptMethod<"deleteNodes", ApiReadonlyVector<VertexObject>>,
        ScriptMethod<"changeProcess", VertexObject, QString, bool>,
        ScriptMethod<"changeNodesProcess", ApiReadonlyVector<VertexWithProcessTypeData>>,
        ScriptMethod<"injectNode", VertexObject, VertexObject, VertexObject>,
        ScriptMethod<"addArc", VertexObject, VertexObject>,
        ScriptMethod<"deleteArc", VertexObject, VertexObject>,
        ScriptMethod<"changeGraphUserData", kelo::ScriptObject<void>>,
        ScriptMethod<"setCommands", VertexObject, ApiReadonlyVector<ScriptCommand>>,
        ScriptMethod<"sheetThicknessRange">>;
    // clang-format on

signals:
    void throwErrorSignal(const QString& message);
    void undoPossible(bool possible);
    void redoPossible(bool possible);
    void documentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void backgroundThreadChange(int diff);

public slots:
    void onGraphEditorFactoryChanged(const std::shared_ptr<const kelo::backend::GraphEditorFactory>& factory);

private slots:
    void onSharedDataChanged(const kelo::UserData& data);
    void onScriptLocationsChanged(const kelo::ScriptLocations& scriptLocations);
    void onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void onUndoPossible(bool possible);
    void onRedoPossible(bool possible);
    // The graph and the undo history as an outermost run finds them, given
    // back when the run is stopped.
    void onRunBegins();
    void onRunEnded(bool stopped);

private:
    struct RunStart;

    friend void wireScriptObject(ScriptEngineBase& engine, JsDocumentGraphManipulator& object);
    class HandlerSession;

    // The node of a handle of the current graph, or null.
    std::shared_ptr<const kelo::GraphNode> nodeOfVertexObject(const VertexObject& vertex) const;
    // -1 (all bits set) when the handle names no node of the current graph.
    std::int64_t nodeIdOfVertexObject(const VertexObject& vertex) const;
    VertexObject vertexOfRootId(kelo::GraphNodeRootId rootId) const;

    // The undo history's methods; each logs its refusal.
    bool undoImpl();
    bool redoImpl();
    bool setMaxHistorySizeImpl(std::int32_t maxSize);

    VertexObject addNodeWrapper(kelo::ProcessType processType, const QString& processId, bool import);
    bool deleteNodesImpl(const std::vector<VertexObject>& vertices);
    std::vector<AddResult> addImpl(const QVariant& input);
    template <class Emit> AddResult addConstAssemblyImplImpl(Emit emitRequest);
    bool changeNodesUserDataImpl(
        const char* caller, const std::vector<std::pair<VertexObject, kelo::UserData>>& entries);
    bool changeNodesProcessImpl(const std::vector<std::pair<VertexObject, GraphEditor::ProcessData>>& entries);
    bool processAllowed(const std::shared_ptr<const kelo::GraphNode>& node, const QString& processId) const;

    // The engine's tables object, which holds the table sets; null in an
    // engine without one (the sets are then empty).
    const JsTables* tablesObject() const;

    std::shared_ptr<const GraphEditorFactory> m_editorFactory;
    kelo::UserData m_sharedData;
    kelo::ScriptLocations m_scriptLocations;
    std::shared_ptr<const kelo::DocumentGraph> m_documentGraph;
    bool m_isUndoPossible = false;
    bool m_isRedoPossible = false;
    UndoHistory* m_undoHistory;
    QStringList m_profiledOperations;
    std::unique_ptr<RunStart> m_runStart;
};

} // namespace kelo::backend
