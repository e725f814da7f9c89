#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphqueries.h>

#include <atomic>

namespace kelo {

namespace {
std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> counter { 1 };
    return counter.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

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
    : nkgraph::DiGraph<std::shared_ptr<const GraphNode>, ArcData, GraphData>(other)
    , m_serial(nextSerial())
{
}

DocumentGraph& DocumentGraph::operator=(const DocumentGraph& other)
{
    nkgraph::DiGraph<std::shared_ptr<const GraphNode>, ArcData, GraphData>::operator=(other);
    m_serial = nextSerial();
    return *this;
}

bool isInitial(const DocumentGraph&, const GraphNode& node)
{
    return node.initialAttributes.has_value();
}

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
