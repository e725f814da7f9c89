/*
 * Answers script queries on the current document graph, which arrives as a shared pointer to a
 * const graph and is swapped whole when it changes. Vertices leave as handles that pair an index
 * with the identity text of the graph, and a handle coming back is accepted only while both still
 * fit the current graph. Queries that start from one vertex and give a vertex list go through
 * vertexQuery, which reads the handle, checks it and converts the resulting indices back to
 * handles. The component queries build a temporary undirected copy of the graph with the same
 * vertex numbering.
 */
#include "jsdocumentgraph.h"

#include "fromqvariant.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/scripting/scriptenginegraphidentity.h>
#include <nkcore/nkgraph/graph.h>

#include <algorithm>
#include <vector>

namespace kelo::backend {

// Starting with an empty graph rather than null lets queries work before the first change signal.
// The null tests in the methods are still needed, since onDocumentGraphChanged stores whatever
// pointer it is given.
JsDocumentGraph::JsDocumentGraph(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
    , m_documentGraph(std::make_shared<const kelo::DocumentGraph>())
{
}

JsDocumentGraph::~JsDocumentGraph() = default;

// Handles given out earlier carry the identity text of the former graph, so they stop passing
// isValid once a graph with another identity is stored here.
void JsDocumentGraph::onDocumentGraphChanged(const std::shared_ptr<const kelo::DocumentGraph>& documentGraph)
{
    m_documentGraph = documentGraph;
}

// The null test must come first because the other two tests use the graph. In a graph of 3
// vertices, index 2 passes and index 3 does not.
bool isVertexOfGraph(const VertexObject& vertex, const std::shared_ptr<const kelo::DocumentGraph>& graph)
{
    return graph && vertex.documentGraph == documentGraphIdentity(graph).toStdString()
        && vertex.vertex < graph->numVertices();
}

bool JsDocumentGraph::isValid(const VertexObject& vertex) const
{
    return isVertexOfGraph(vertex, m_documentGraph);
}

// The identity text is worked out once and copied into each handle, in the order of the given
// indices.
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

// Method is a compile-time name: it selects the argument type from ScriptMethods, names the call
// for invoke and fills in the error message. The query gets the graph by reference, which is sound
// because a handle that passed isValid proves that the graph is not null.
template <ScriptMethodName Method, class Query>
QVariant JsDocumentGraph::vertexQuery(const QVariant& vertex, Query&& query)
{
    static constexpr std::string_view method = Method.view();
    return invoke(method, [&] {
        const auto handle = readScriptArgument<JsDocumentGraph, Method, 0>(referencer(), vertex);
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

// The undirected copy gets one vertex per graph vertex before any edge, so that indices mean the
// same in both graphs and the components can be turned into handles directly. With arcs 0 to 1 and
// 2 to 1 and a lone vertex 3, the result is the groups {0, 1, 2} and {3}.
QVariant JsDocumentGraph::undirectedConnectedComponents()
{
    return invoke("undirectedConnectedComponents", [&] {
        nkstd::vector<Vertices> result;
        if (!m_documentGraph) {
            return detail::toQVariant(result);
        }
        nkgraph::Graph<> undirected;
        for (std::size_t v = 0; v < m_documentGraph->numVertices(); ++v) {
            undirected.addVertex();
        }
        // Arcs both ways between two vertices make one edge.
        for (const auto arc : m_documentGraph->edges()) {
            undirected.addEdge(arc.source(), arc.target());
        }
        for (const auto& component : undirected.connectedComponents()) {
            result.push_back(toVertexObjects(component));
        }
        return detail::toQVariant(result);
    });
}

QVariant JsDocumentGraph::article(const QVariant& vertex)
{
    return vertexQuery<"article">(
        vertex, [](const kelo::DocumentGraph& graph, std::uint64_t v) { return kelo::article(graph, v); });
}

QVariant JsDocumentGraph::articles()
{
    return invoke("articles", [&] {
        nkstd::vector<Vertices> result;
        if (m_documentGraph) {
            for (const auto& one : kelo::articles(*m_documentGraph)) {
                result.push_back(toVertexObjects(one));
            }
        }
        return detail::toQVariant(result);
    });
}

// Gives one handle per incoming arc, in the order in which the graph lists the arcs; a vertex
// without incoming arcs gives an empty list.
QVariant JsDocumentGraph::sources(const QVariant& vertex)
{
    return vertexQuery<"sources">(vertex, [](const kelo::DocumentGraph& graph, std::uint64_t v) {
        nkstd::vector<std::uint64_t> result;
        for (const auto arc : graph.inArcs(v)) {
            result.push_back(arc.source());
        }
        return result;
    });
}

QVariant JsDocumentGraph::targets(const QVariant& vertex)
{
    return vertexQuery<"targets">(vertex, [](const kelo::DocumentGraph& graph, std::uint64_t v) {
        nkstd::vector<std::uint64_t> result;
        for (const auto arc : graph.outArcs(v)) {
            result.push_back(arc.target());
        }
        return result;
    });
}

QVariant JsDocumentGraph::reaching(const QVariant& vertex)
{
    return vertexQuery<"reaching">(
        vertex, [](const kelo::DocumentGraph& graph, std::uint64_t v) { return graph.reaching(v); });
}

QVariant JsDocumentGraph::reachable(const QVariant& vertex)
{
    return vertexQuery<"reachable">(
        vertex, [](const kelo::DocumentGraph& graph, std::uint64_t v) { return graph.reachable(v); });
}

// The direction matters: the arc is looked up from source to target. Each failure (bad target, bad
// source, no such arc) has its own message and gives 0. Otherwise the weight of the arc is the
// answer.
QVariant JsDocumentGraph::sourceMultiplicity(const QVariant& sourceVertex, const QVariant& targetVertex)
{
    return invoke("sourceMultiplicity", [&] {
        const auto target = readScriptArgument<JsDocumentGraph, "sourceMultiplicity", 1>(referencer(), targetVertex);
        const auto source = readScriptArgument<JsDocumentGraph, "sourceMultiplicity", 0>(referencer(), sourceVertex);
        if (!isValid(target)) {
            emit throwErrorSignal(QStringLiteral("graph.sourceMultiplicity(): Invalid target vertex."));
            return detail::toQVariant(std::int32_t { 0 });
        }
        if (!isValid(source)) {
            emit throwErrorSignal(QStringLiteral("graph.sourceMultiplicity(): Invalid source vertex."));
            return detail::toQVariant(std::int32_t { 0 });
        }
        const kelo::ArcData* arc = kelo::findArcData(*m_documentGraph, source.vertex, target.vertex);
        if (arc == nullptr) {
            emit throwErrorSignal(QStringLiteral("graph.sourceMultiplicity(): sourceVertex is not a source of vertex"));
            return detail::toQVariant(std::int32_t { 0 });
        }
        return detail::toQVariant(static_cast<std::int32_t>(kelo::arcWeight(*arc)));
    });
}

// This is the same text that each handle carries, so a script can compare the two to see whether a
// handle belongs to the current graph.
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

QVariant JsDocumentGraph::serialize()
{
    return invoke("serialize", [&] {
        return detail::toQVariant(m_documentGraph ? kelo::serializeDocumentGraph(*m_documentGraph) : QByteArray());
    });
}

// Copies the undirected component around the vertex into a graph of its own and serializes that,
// with the given user data as its graph data. The source graph is const and stays as it is.
QVariant JsDocumentGraph::serializeUndirectedConnectedComponent(const QVariant& vertex, const QVariant& userData)
{
    return invoke("serializeUndirectedConnectedComponent", [&] {
        auto data
            = readScriptArgument<JsDocumentGraph, "serializeUndirectedConnectedComponent", 1>(referencer(), userData);
        const auto handle
            = readScriptArgument<JsDocumentGraph, "serializeUndirectedConnectedComponent", 0>(referencer(), vertex);
        if (!isValid(handle)) {
            emit throwErrorSignal(QStringLiteral("graph.serializeSubGraph(): Invalid vertex."));
            return detail::toQVariant(QByteArray());
        }
        const kelo::DocumentGraph& graph = *m_documentGraph;
        const std::size_t count = graph.numVertices();
        nkgraph::Graph<> undirected;
        for (std::size_t v = 0; v < count; ++v) {
            undirected.addVertex();
        }
        for (const auto arc : graph.edges()) {
            undirected.addEdge(arc.source(), arc.target());
        }
        // Membership by a flag per vertex: one pass over the vertices and one
        // over the arcs, whatever the size of the component.
        std::vector<bool> inComponent(count, false);
        for (const auto& component : undirected.connectedComponents()) {
            if (std::find(component.begin(), component.end(), handle.vertex) != component.end()) {
                for (const auto v : component) {
                    inComponent[v] = true;
                }
                // Components share no vertex, so the search can end at the first one that holds
                // the handle's vertex.
                break;
            }
        }
        kelo::DocumentGraph sub;
        sub.graphData() = graph.graphData();
        // Maps old indices to those in the smaller graph. For component {1, 3, 4} of 5 vertices, 1
        // becomes 0, 3 becomes 1 and 4 becomes 2, so an arc from 3 to 4 is added as 1 to 2. The
        // entry of a vertex outside the component stays 0, which is also a real index, so
        // inComponent has to be tested before an entry is used.
        std::vector<std::size_t> newIndex(count, 0);
        for (std::size_t v = 0; v < count; ++v) {
            if (inComponent[v]) {
                newIndex[v] = sub.addVertex(graph[v]);
            }
        }
        for (const auto arc : graph.edges()) {
            if (inComponent[arc.source()] && inComponent[arc.target()]) {
                sub.addArc(newIndex[arc.source()], newIndex[arc.target()], graph[arc]);
            }
        }
        sub.graphData() = kelo::GraphData(std::move(data.value));
        return detail::toQVariant(kelo::serializeDocumentGraph(sub));
    });
}

} // namespace kelo::backend
