#include "jsdocumentgraph.h"

#include "fromqvariant.h"
#include "scriptenginegraphidentity.h"
#include "toqvariant.h"

#include <kelo/base/documentgraph/documentgraph.h>

namespace kelo::backend {

JsDocumentGraph::JsDocumentGraph(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
    , m_documentGraph(std::make_shared<const kelo::DocumentGraph>())
{
}

JsDocumentGraph::~JsDocumentGraph() = default;

void JsDocumentGraph::onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph)
{
    m_documentGraph = documentGraph;
}

bool JsDocumentGraph::isValid(const VertexObject& vertex) const
{
    return m_documentGraph && vertex.documentGraph == documentGraphIdentity(m_documentGraph).toStdString()
        && vertex.vertex < m_documentGraph->numVertices();
}

JsDocumentGraph::Vertices JsDocumentGraph::toVertexObjects(const nkstd::vector<std::uint64_t>& vertices) const
{
    const std::string identity = documentGraphIdentity(m_documentGraph).toStdString();
    Vertices result;
    result.reserve(vertices.size());
    for (const std::uint64_t v : vertices) {
        result.push_back(VertexObject { v, identity });
    }
    return result;
}

template <class Query>
QVariant JsDocumentGraph::vertexQuery(std::string_view method, const QVariant& vertex, Query&& query)
{
    return invoke(method, [&] {
        const auto handle = detail::fromQVariant<VertexObject>(referencer(), vertex);
        if (!isValid(handle)) {
            emit throwErrorSignal(QStringLiteral("graph.%1(): Invalid vertex.")
                                      .arg(QString::fromLatin1(method.data(), static_cast<int>(method.size()))));
            return detail::toQVariant(Vertices {});
        }
        return detail::toQVariant(toVertexObjects(query(*m_documentGraph, handle.vertex)));
    });
}

QVariant JsDocumentGraph::vertices()
{
    return invoke("vertices", [&] {
        nkstd::vector<std::uint64_t> all;
        const std::size_t count = m_documentGraph ? m_documentGraph->numVertices() : 0;
        all.reserve(count);
        for (std::size_t v = 0; v < count; ++v) {
            all.push_back(v);
        }
        return detail::toQVariant(toVertexObjects(all));
    });
}

QVariant JsDocumentGraph::userData()
{
    return invoke("userData", [&] {
        return m_documentGraph ? QVariant(m_documentGraph->graphData().userData()) : QVariant(kelo::UserData {});
    });
}

QVariant JsDocumentGraph::sources(const QVariant& vertex)
{
    return vertexQuery("sources", vertex, [](const kelo::DocumentGraph& graph, std::uint64_t v) {
        nkstd::vector<std::uint64_t> result;
        for (const auto arc : graph.inArcs(v)) {
            result.push_back(arc.source());
        }
        return result;
    });
}

QVariant JsDocumentGraph::targets(const QVariant& vertex)
{
    return vertexQuery("targets", vertex, [](const kelo::DocumentGraph& graph, std::uint64_t v) {
        nkstd::vector<std::uint64_t> result;
        for (const auto arc : graph.outArcs(v)) {
            result.push_back(arc.target());
        }
        return result;
    });
}

QVariant JsDocumentGraph::reaching(const QVariant& vertex)
{
    return vertexQuery(
        "reaching", vertex, [](const kelo::DocumentGraph& graph, std::uint64_t v) { return graph.reaching(v); });
}

QVariant JsDocumentGraph::reachable(const QVariant& vertex)
{
    return vertexQuery(
        "reachable", vertex, [](const kelo::DocumentGraph& graph, std::uint64_t v) { return graph.reachable(v); });
}

QVariant JsDocumentGraph::currentUuid()
{
    return invoke("currentUuid", [&] {
        if (!m_documentGraph) {
            emit throwErrorSignal(QStringLiteral("graph.currentUuid(): DocumentGraph not available."));
            return detail::toQVariant(QString());
        }
        return detail::toQVariant(documentGraphIdentity(m_documentGraph));
    });
}

} // namespace kelo::backend
