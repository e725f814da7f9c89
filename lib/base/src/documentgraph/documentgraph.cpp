/*
 * Keeps a graph's structure, held by the base class, in step with its list of nodes: position v in
 * m_nodes belongs to vertex v, so both are extended and shortened together. Each graph constructed
 * or assigned here also draws a new serial.
 */
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <nkcore/nkgraph/tograph.h>

#include <atomic>

namespace kelo {

namespace {
std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> counter { 1 };
    return counter.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// Assemblies are compared by address and in order: equal trees held as different objects, or the
// same ones listed differently, make the arcs unequal.
bool operator==(const ArcData& a, const ArcData& b)
{
    if (a.individualSources.size() != b.individualSources.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.individualSources.size(); ++i) {
        if (a.individualSources[i].assembly != b.individualSources[i].assembly) {
            return false;
        }
    }
    return true;
}

DocumentGraph::DocumentGraph()
    : m_serial(nextSerial())
{
}

DocumentGraph::DocumentGraph(const DocumentGraph& other)
    : Base(other)
    , m_nodes(other.m_nodes)
    , m_serial(nextSerial())
{
}

DocumentGraph::DocumentGraph(const DocumentGraph& graph, const View& view)
    : Base(nkgraph::toGraph(view))
    , m_serial(nextSerial())
{
    // The new graph shares the node objects. Appending follows the view's vertex order, which
    // toGraph's numbering must match.
    for (const nkgraph::Vertex v : view.vertices()) {
        m_nodes.push_back(graph[v]);
    }
}

DocumentGraph& DocumentGraph::operator=(const DocumentGraph& other)
{
    if (this != &other) {
        Base::operator=(other);
        m_nodes = other.m_nodes;
        m_serial = nextSerial();
    }
    return *this;
}

nkgraph::Vertex DocumentGraph::addVertex(VertexData node)
{
    const auto v = Base::addVertex();
    m_nodes.push_back(std::move(node));
    return v;
}

void DocumentGraph::removeVertices(nkstd::vector<nkgraph::Vertex> vertices)
{
    if (vertices.empty()) {
        // Nothing to copy for: the structure and the nodes stay shared.
        return;
    }
    // The nodes go first because the list of vertices is moved away on the next line.
    m_nodes.erase(std::vector<std::size_t>(vertices.begin(), vertices.end()));
    Base::removeVertices(std::move(vertices));
}

bool isInitial(const DocumentGraph&, const GraphNode& node)
{
    return node.initialAttributes.has_value();
}

// Looked up by node id, so a clone of the graph's node, which has an id of its own, yields 0.
std::size_t sourceCount(const DocumentGraph& graph, const GraphNode& node)
{
    const auto v = vertexFromNodeId(graph, node.nodeId);
    if (!v) {
        return 0;
    }
    const auto range = graph.inArcs(*v);
    return static_cast<std::size_t>(std::distance(range.begin(), range.end()));
}

} // namespace kelo
