#pragma once
// node: queries of one node of the current document graph.

#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginesignaltypes.h>

#include <memory>
#include <string_view>

namespace kelo::backend {

class ScriptEngineBase;

class JsGraphNode : public JsBase<JsGraphNode> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "node";
    static constexpr bool takesThreadedFlag = true;

    JsGraphNode(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsGraphNode() override;

signals:
    void throwErrorSignal(const QString& message);

private slots:
    void onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);
    void onInternalTablesChanged(const kelo::rowapi::AnyTables& internalTables);

private:
    friend void wireScriptObject(ScriptEngineBase& engine, JsGraphNode& object);

    std::shared_ptr<const kelo::DocumentGraph> m_documentGraph;
};

} // namespace kelo::backend
