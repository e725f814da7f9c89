#pragma once
// graph: queries of the current document graph.

#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginesignaltypes.h>

#include <memory>
#include <string_view>

namespace kelo::backend {

class ScriptEngineBase;

class JsDocumentGraph : public JsBase<JsDocumentGraph> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "graph";

    JsDocumentGraph(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsDocumentGraph() override;

signals:
    void throwErrorSignal(const QString& message);

private slots:
    void onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);

private:
    friend void wireScriptObject(ScriptEngineBase& engine, JsDocumentGraph& object);

    std::shared_ptr<const kelo::DocumentGraph> m_documentGraph;
};

} // namespace kelo::backend
