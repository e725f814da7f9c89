#pragma once
// Read-only questions about a document graph: lookups, multiplicities,
// articles, step statuses and the state a node restarts from after a change.
// Multiplicities and articles need an acyclic graph; graphs from outside are
// checked with isConsistent first.

#include <kelo/base/data/processtree/processgraph.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <nkcore/nkgraph/arc.h>
#include <nkcore/nkstd/vector.h>

#include <QString>

#include <cstdint>
#include <optional>

namespace nkgeo::d3 {
class Assembly;
}

namespace kelo {

std::optional<nkgraph::Vertex> vertexFromNodeId(const DocumentGraph& graph, GraphNodeId id);
std::optional<nkgraph::Vertex> vertexFromRootId(const DocumentGraph& graph, GraphNodeRootId id);
// The first vertex whose input assembly is isomorphic to the given one.
std::optional<nkgraph::Vertex> vertexFromInputAssembly(const DocumentGraph& graph, const nkgeo::d3::Assembly& assembly);

// Null when there is no arc from source to target.
const ArcData* findArcData(const DocumentGraph& graph, nkgraph::Vertex source, nkgraph::Vertex target);
// Number of individual sources, 1 when there are none.
std::int64_t arcWeight(const ArcData& arc);
std::int64_t arcWeight(const DocumentGraph& graph, const nkgraph::Arc& arc);

// Computed in 64 bits; results beyond the 32-bit range saturate at its limits.
std::int32_t multiplicity(const DocumentGraph& graph, nkgraph::Vertex v);
namespace detail {
std::int32_t upstreamMultiplicity(const DocumentGraph& graph, nkgraph::Vertex v);
}
// The multiplicity seen from the sources alone.
inline std::int32_t multiplicityFromSources(const DocumentGraph& graph, nkgraph::Vertex v)
{
    return detail::upstreamMultiplicity(graph, v);
}

using Article = nkstd::vector<nkgraph::Vertex>;
Article article(const DocumentGraph& graph, nkgraph::Vertex v);
bool isInArticle(const DocumentGraph& graph, nkgraph::Vertex v, nkgraph::Vertex w);
// Suppliers' articles before their consumers'; within one layer by size,
// larger first (order among equal sizes unspecified).
nkstd::vector<Article> articles(const DocumentGraph& graph);
nkstd::vector<nkstd::vector<std::shared_ptr<const GraphNode>>> articleNodes(const DocumentGraph& graph);
bool startsOwnArticle(const DocumentGraph& graph, nkgraph::Vertex v);
bool isSemiFinished(const DocumentGraph& graph, nkgraph::Vertex v);

std::int32_t worstStepStatus(const GraphNodeContent& content);
// The worst status a node has met on its way to its current state.
inline std::int32_t combinedStatus(const GraphNodeContent& content)
{
    return worstStepStatus(content);
}
std::int32_t worstStepStatus(const DocumentGraph& graph);
cam::error::ReplyStateMap mergedReplyStateIndicators(const GraphNodeContent& content);

// Identity of a graph object as text; every graph object of a run has its own.
QString graphUuid(const DocumentGraph* graph);

GraphNodeProcessingState restartStateForProcessChange(const GraphNodeAttributes& from, const GraphNodeAttributes& to);
GraphNodeProcessingState restartStateForInitialAttributesChange(
    const InitialGraphNodeAttributes& from, const InitialGraphNodeAttributes& to);
GraphNodeProcessingState restartStateForImportAttributesChange(
    cam::WorkStepType type, std::int32_t oldMultiplicity, std::int32_t newMultiplicity);
GraphNodeProcessingState restartStateUnchanged(const ImportGraphNodeAttributes&, const ImportGraphNodeAttributes&);
GraphNodeProcessingState restartStateUnchanged(const ArticleAttributes&, const ArticleAttributes&);

namespace detail {
template <class T> void assignMin(T& target, const T& value)
{
    if (value < target) {
        target = value;
    }
}
template <class T> void assignMax(T& target, const T& value)
{
    if (target < value) {
        target = value;
    }
}
} // namespace detail

// Rows by depth in the process forest, equal depths in row order.
nkstd::vector<ProcessRow> processRowsByDepth(const ProcessGraph& graph);
inline nkstd::vector<ProcessRow> processesByDepth(const ProcessGraph& graph)
{
    return processRowsByDepth(graph);
}
nkstd::vector<nkgraph::Vertex> processVerticesOfRow(const ProcessGraph& graph, const ProcessRow& row);

} // namespace kelo
