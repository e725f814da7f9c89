#pragma once
// graph: queries of the current document graph.

#include "scriptmethods.h"
#include "scriptobject.h"
#include "vertexobject.h"

#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginesignaltypes.h>
#include <nkcore/nkstd/vector.h>

#include <QVariant>

#include <memory>
#include <string_view>

namespace kelo::backend {

class ScriptEngineBase;

// The record names a vertex of this very graph: its identity text matches and its index is in range.
bool isVertexOfGraph(const VertexObject& vertex, const std::shared_ptr<const kelo::DocumentGraph>& graph);

class JsDocumentGraph : public JsBase<JsDocumentGraph> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "graph";

    JsDocumentGraph(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsDocumentGraph() override;

    // In the order of the object's help.
    Q_INVOKABLE QVariant vertices();
    Q_INVOKABLE QVariant userData();
    Q_INVOKABLE QVariant serialize();
    Q_INVOKABLE QVariant undirectedConnectedComponents();
    Q_INVOKABLE QVariant serializeUndirectedConnectedComponent(const QVariant& vertex, const QVariant& userData);
    Q_INVOKABLE QVariant article(const QVariant& vertex);
    Q_INVOKABLE QVariant articles();
    Q_INVOKABLE QVariant sources(const QVariant& vertex);
    Q_INVOKABLE QVariant targets(const QVariant& vertex);
    Q_INVOKABLE QVariant reaching(const QVariant& vertex);
    Q_INVOKABLE QVariant reachable(const QVariant& vertex);
    Q_INVOKABLE QVariant sourceMultiplicity(const QVariant& sourceVertex, const QVariant& targetVertex);
    Q_INVOKABLE QVariant currentUuid();

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"vertices">,
        ScriptMethod<"userData">,
        ScriptMethod<"serialize">,
        ScriptMethod<"undirectedConnectedComponents">,
        ScriptMethod<"serializeUndirectedConnectedComponent", VertexObject, kelo::ScriptObject<void>>,
        ScriptMethod<"article", VertexObject>,
        ScriptMethod<"articles">,
        ScriptMethod<"sources", VertexObject>,
        ScriptMethod<"targets", VertexObject>,
        ScriptMethod<"reaching", VertexObject>,
        ScriptMethod<"reachable", VertexObject>,
        ScriptMethod<"sourceMultiplicity", VertexObject, VertexObject>,
        ScriptMethod<"currentUuid">>;
    // clang-format on

signals:
    void throwErrorSignal(const QString& message);

private slots:
    void onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph);

private:
    friend void wireScriptObject(ScriptEngineBase& engine, JsDocumentGraph& object);

    using Vertices = nkstd::vector<VertexObject>;

    bool isValid(const VertexObject& vertex) const;
    Vertices toVertexObjects(const nkstd::vector<std::uint64_t>& vertices) const;
    // The vertex lists that one valid vertex leads to; an invalid vertex is
    // reported under the method's name and gives an empty list.
    template <ScriptMethodName Method, class Query> QVariant vertexQuery(const QVariant& vertex, Query&& query);

    std::shared_ptr<const kelo::DocumentGraph> m_documentGraph;
};

} // namespace kelo::backend
