/*
 * Answers questions about a document graph without changing it: it finds vertices, computes
 * multiplicities, groups vertices into articles, summarises step results and orders process rows.
 * Multiplicities come first, since an article is a chain of singly linked vertices with equal
 * multiplicity; articles() then puts those chains in order. The recursion along arcs expects an
 * acyclic graph. Multiplicities are remembered only within one call, so a loop over single-vertex
 * queries repeats work that articles() shares.
 */
#include "data/processtree/processrowcomparison.h"
#include "documentgraph/assemblytree.h"

#include <kelo/base/documentgraph/graphqueries.h>
#include <nkcore/nkgraph/levels.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <set>

namespace kelo {

using cam::WorkStepType;
using nkgraph::Vertex;

namespace {

// Keeps the running sums in the 32-bit range, which leaves room in 64 bits for the next product;
// 2147483647 plus 1 stays 2147483647.
std::int64_t saturate(std::int64_t value)
{
    return std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

WorkStepType typeOf(const DocumentGraph& graph, Vertex v)
{
    return graph[v]->workStep.type;
}

// Shared consumers are reached once per path; remembering results within
// one call keeps the cost linear without changing them.
struct MultiplicityMemo {
    // The result vectors are sized once, so a memo must not be used across a change of the graph:
    // new vertices would lie beyond their end, and changed arcs would leave stale numbers.
    explicit MultiplicityMemo(const DocumentGraph& g)
        : graph(g)
        , down(g.numVertices())
        , up(g.numVertices())
    {
    }

    // Import attributes settle the number outright. Otherwise each consumer's number is weighted
    // by its arc: a consumer of multiplicity 3 over an arc with two individual sources and one of
    // multiplicity 4 over an arc with none give 3 * 2 + 4 * 1 = 10.
    std::int64_t downstream(Vertex v)
    {
        if (down[v]) {
            return *down[v];
        }
        const auto& node = *graph[v];
        std::int64_t result = 0;
        if (node.importAttributes) {
            result = node.importAttributes->multiplicity;
        } else {
            for (const auto& arc : graph.outArcs(v)) {
                // Packaging does not add to the demand, so a vertex that feeds nothing but
                // packaging reaches the fallback below.
                if (typeOf(graph, arc.target()) == WorkStepType::packaging) {
                    continue;
                }
                result = saturate(result + downstream(arc.target()) * arcWeight(graph[arc]));
            }
            // Without demand from consumers the number comes from the sources instead. This calls
            // upstream() because downstream() of a source would lead straight back to v.
            if (result == 0) {
                for (const auto& arc : graph.inArcs(v)) {
                    result = saturate(result + upstream(arc.source()) * arcWeight(graph[arc]));
                }
            }
        }
        down[v] = result;
        return result;
    }

    // Follows only incoming arcs; a vertex with neither sources nor import attributes gives 0.
    std::int64_t upstream(Vertex v)
    {
        if (up[v]) {
            return *up[v];
        }
        const auto& node = *graph[v];
        std::int64_t result = 0;
        if (node.importAttributes) {
            result = node.importAttributes->multiplicity;
        } else {
            for (const auto& arc : graph.inArcs(v)) {
                result = saturate(result + upstream(arc.source()) * arcWeight(graph[arc]));
            }
        }
        up[v] = result;
        return result;
    }

    const DocumentGraph& graph;
    std::vector<std::optional<std::int64_t>> down;
    std::vector<std::optional<std::int64_t>> up;
};

std::size_t outDegree(const DocumentGraph& graph, Vertex v)
{
    const auto range = graph.outArcs(v);
    return static_cast<std::size_t>(std::distance(range.begin(), range.end()));
}
std::size_t inDegree(const DocumentGraph& graph, Vertex v)
{
    const auto range = graph.inArcs(v);
    return static_cast<std::size_t>(std::distance(range.begin(), range.end()));
}

// Grows a chain from v in both directions. Neighbours belong together when their arc is the only
// one out of the first and into the second, their multiplicities match, the first is not
// semi-finished and the second does not start its own article. Both loops test the same
// conditions, so every member yields the same chain. For sheet, cutting, bending and joining in a
// row with equal multiplicities, cutting gives {cutting, bending}.
Article articleWith(const DocumentGraph& graph, Vertex v, MultiplicityMemo& memo)
{
    const auto m = memo.downstream(v);
    std::deque<Vertex> list { v };
    while (true) {
        const Vertex c = list.front();
        if (inDegree(graph, c) != 1 || startsOwnArticle(graph, c)) {
            break;
        }
        const Vertex s = (*graph.inArcs(c).begin()).source();
        if (outDegree(graph, s) != 1 || memo.downstream(s) != m || isSemiFinished(graph, s)) {
            break;
        }
        list.push_front(s);
    }
    while (true) {
        const Vertex l = list.back();
        if (outDegree(graph, l) != 1 || isSemiFinished(graph, l)) {
            break;
        }
        const Vertex t = (*graph.outArcs(l).begin()).target();
        if (inDegree(graph, t) != 1 || memo.downstream(t) != m || startsOwnArticle(graph, t)) {
            break;
        }
        list.push_back(t);
    }
    return Article(list.begin(), list.end());
}

} // namespace

std::optional<Vertex> vertexFromNodeId(const DocumentGraph& graph, GraphNodeId id)
{
    for (const Vertex v : graph.vertices()) {
        if (graph[v] && graph[v]->nodeId == id) {
            return v;
        }
    }
    return std::nullopt;
}

std::optional<Vertex> vertexFromRootId(const DocumentGraph& graph, GraphNodeRootId id)
{
    for (const Vertex v : graph.vertices()) {
        if (graph[v] && graph[v]->rootId == id) {
            return v;
        }
    }
    return std::nullopt;
}

// The first match in vertex order wins, and vertices without a node are skipped.
std::optional<Vertex> vertexFromInputAssembly(const DocumentGraph& graph, const nkgeo::d3::Assembly& assembly)
{
    for (const Vertex v : graph.vertices()) {
        const auto& input = graph[v] ? graph[v]->workStep.inputAssembly : nullptr;
        if (input && detail::isIsomorphic(assembly, *input)) {
            return v;
        }
    }
    return std::nullopt;
}

// Vertices out of range are answered with null instead of being passed to arc(). The pointer
// refers into the graph, so it must not be kept beyond a change to it.
const ArcData* findArcData(const DocumentGraph& graph, Vertex source, Vertex target)
{
    if (source >= graph.numVertices() || target >= graph.numVertices()) {
        return nullptr;
    }
    const auto arc = graph.arc(source, target);
    return arc ? &graph[*arc] : nullptr;
}

// An empty list still stands for one occurrence, so an arc never weighs 0; three entries weigh 3.
std::int64_t arcWeight(const ArcData& arc)
{
    return arc.individualSources.empty() ? 1 : static_cast<std::int64_t>(arc.individualSources.size());
}

std::int64_t arcWeight(const DocumentGraph& graph, const nkgraph::Arc& arc)
{
    return arcWeight(graph[arc]);
}

std::int32_t multiplicity(const DocumentGraph& graph, Vertex v)
{
    MultiplicityMemo memo(graph);
    return static_cast<std::int32_t>(memo.downstream(v));
}

std::int32_t DocumentGraph::multiplicity(Vertex v) const
{
    // The namespace is spelled out because the member would otherwise hide the free function of
    // the same name.
    return kelo::multiplicity(*this, v);
}

std::int32_t detail::upstreamMultiplicity(const DocumentGraph& graph, Vertex v)
{
    MultiplicityMemo memo(graph);
    return static_cast<std::int32_t>(memo.upstream(v));
}

// These types never attach to the chain of their source. Joining and userDefinedBase can still be
// followed by further steps in their article, which isSemiFinished rules out for sheet and tube.
bool startsOwnArticle(const DocumentGraph& graph, Vertex v)
{
    const auto t = typeOf(graph, v);
    return t == WorkStepType::sheet || t == WorkStepType::joining || t == WorkStepType::userDefinedBase
        || t == WorkStepType::tube;
}

bool isSemiFinished(const DocumentGraph& graph, Vertex v)
{
    const auto t = typeOf(graph, v);
    return t == WorkStepType::sheet || t == WorkStepType::tube;
}

Article article(const DocumentGraph& graph, Vertex v)
{
    MultiplicityMemo memo(graph);
    return articleWith(graph, v, memo);
}

bool isInArticle(const DocumentGraph& graph, Vertex v, Vertex w)
{
    const auto list = article(graph, v);
    return std::find(list.begin(), list.end(), w) != list.end();
}

nkstd::vector<Article> articles(const DocumentGraph& graph)
{
    MultiplicityMemo memo(graph);
    std::vector<bool> visited(graph.numVertices());
    std::vector<Article> candidates;
    for (const Vertex v : graph.vertices()) {
        if (visited[v]) {
            continue;
        }
        auto a = articleWith(graph, v, memo);
        // Every member would produce the same chain, so marking them all lets the later ones be
        // skipped.
        for (const Vertex u : a) {
            visited[u] = true;
        }
        candidates.push_back(std::move(a));
    }
    nkstd::vector<Article> result;
    while (!candidates.empty()) {
        // An article waits while an arc reaches its first vertex from the
        // last vertex of an article still waiting: looked up along the
        // in-arcs, not pair by pair, which would be quadratic in the number
        // of articles.
        std::vector<bool> isBack(graph.numVertices());
        // Looking at first and last vertices is enough: a link inside an article is the sole arc
        // out of one member and into the next, so arcs to other articles leave only at the back
        // and enter only at the front.
        for (const auto& q : candidates) {
            isBack[q.back()] = true;
        }
        std::vector<bool> flagged(candidates.size());
        for (std::size_t r = 0; r < candidates.size(); ++r) {
            for (const auto& arc : graph.inArcs(candidates[r].front())) {
                if (isBack[arc.source()]) {
                    flagged[r] = true;
                    break;
                }
            }
        }
        std::vector<Article> layer;
        std::vector<Article> rest;
        // Each round takes at least one article out of the candidates, so the loop ends. With
        // links from A to B and from B to C, the rounds yield A, then B, then C.
        for (std::size_t r = 0; r < candidates.size(); ++r) {
            (flagged[r] ? rest : layer).push_back(std::move(candidates[r]));
        }
        if (layer.empty()) {
            // Only a cyclic graph gets here; its articles have no order.
            layer = std::move(rest);
            rest.clear();
        }
        // Longer articles come first within a layer; std::sort leaves the order of equally long
        // ones open.
        std::sort(layer.begin(), layer.end(), [](const Article& a, const Article& b) { return a.size() > b.size(); });
        for (auto& a : layer) {
            result.push_back(std::move(a));
        }
        candidates = std::move(rest);
    }
    return result;
}

nkstd::vector<nkstd::vector<std::shared_ptr<const GraphNode>>> articleNodes(const DocumentGraph& graph)
{
    nkstd::vector<nkstd::vector<std::shared_ptr<const GraphNode>>> result;
    for (const auto& a : articles(graph)) {
        auto& nodes = result.emplace_back();
        for (const Vertex v : a) {
            nodes.push_back(graph[v]);
        }
    }
    return result;
}

std::int32_t worstStepStatus(const GraphNodeContent& content)
{
    std::int32_t worst = 0;
    // Only steps before the current state count: in state 3 these are 0, 1 and 2. The minimum
    // keeps the index in range for states beyond the last step.
    const int end = std::min(static_cast<int>(content.processingState), processingStepCount);
    for (int i = 0; i < end; ++i) {
        worst = std::max(worst, content.stepStatus(i));
    }
    return worst;
}

std::int32_t worstStepStatus(const DocumentGraph& graph)
{
    std::int32_t worst = 0;
    for (const Vertex v : graph.vertices()) {
        worst = std::max(worst, worstStepStatus(*graph[v]));
    }
    return worst;
}

cam::error::ReplyStateMap mergedReplyStateIndicators(const GraphNodeContent& content)
{
    cam::error::ReplyStateMap merged;
    const int end = std::min(static_cast<int>(content.processingState), processingStepCount);
    for (int i = 0; i < end; ++i) {
        merged = cam::error::merge(std::move(merged), content.stepReplyStateIndicators(i));
    }
    return merged;
}

// The text differs between a graph and its copy even when their content is the same. A null graph
// gives a null string.
QString graphUuid(const DocumentGraph* graph)
{
    return graph ? QString::number(graph->serial()) : QString();
}

GraphNodeProcessingState restartStateForProcessChange(const GraphNodeAttributes& from, const GraphNodeAttributes& to)
{
    return from == to ? GraphNodeProcessingState::Finished : GraphNodeProcessingState::CreateWorkStep;
}

GraphNodeProcessingState restartStateForInitialAttributesChange(
    const InitialGraphNodeAttributes& from, const InitialGraphNodeAttributes& to)
{
    return from.createWorkStepOptions == to.createWorkStepOptions ? GraphNodeProcessingState::Finished
                                                                  : GraphNodeProcessingState::CreateWorkStep;
}

// Only the two cutting types react to a new multiplicity; for the others the answer is Finished
// even when it changed.
GraphNodeProcessingState restartStateForImportAttributesChange(
    WorkStepType type, std::int32_t oldMultiplicity, std::int32_t newMultiplicity)
{
    if (oldMultiplicity == newMultiplicity) {
        return GraphNodeProcessingState::Finished;
    }
    return type == WorkStepType::sheetCutting || type == WorkStepType::tubeCutting
        ? GraphNodeProcessingState::CreateSources
        : GraphNodeProcessingState::Finished;
}

GraphNodeProcessingState restartStateUnchanged(const ImportGraphNodeAttributes&, const ImportGraphNodeAttributes&)
{
    return GraphNodeProcessingState::Finished;
}

GraphNodeProcessingState restartStateUnchanged(const ArticleAttributes&, const ArticleAttributes&)
{
    return GraphNodeProcessingState::Finished;
}

namespace detail {
namespace {

// The process forest seen as a tree: the vertices of a row, and all rows by
// depth.
class Tree {
public:
    explicit Tree(const ProcessGraph& graph)
        : m_graph(graph)
    {
    }

    nkstd::vector<Vertex> vertices(const ProcessRow& row) const
    {
        nkstd::vector<Vertex> result;
        for (const Vertex v : m_graph.vertices()) {
            if (m_graph[v] == row) {
                result.push_back(v);
            }
        }
        return result;
    }

    // Ascending by level, a root at level 0; equal levels in row order.
    nkstd::vector<ProcessRow> sortedValues() const
    {
        const auto depth = nkgraph::levels(m_graph);
        std::vector<std::pair<std::int32_t, ProcessRow>> pairs;
        for (const Vertex v : m_graph.vertices()) {
            pairs.emplace_back(depth[v], m_graph[v]);
        }
        std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) {
                return a.first < b.first;
            }
            // Called by its qualified name, so that ties are settled by exactly this operator and
            // not by whatever lookup might pick.
            return rowapi::operator<(a.second, b.second);
        });
        nkstd::vector<ProcessRow> rows;
        for (auto& p : pairs) {
            rows.push_back(std::move(p.second));
        }
        return rows;
    }

private:
    // Held by reference, which suffices because both callers use the Tree only as a temporary
    // within one expression.
    const ProcessGraph& m_graph;
};

} // namespace
} // namespace detail

nkstd::vector<ProcessRow> processRowsByDepth(const ProcessGraph& graph)
{
    return detail::Tree(graph).sortedValues();
}

nkstd::vector<Vertex> processVerticesOfRow(const ProcessGraph& graph, const ProcessRow& row)
{
    return detail::Tree(graph).vertices(row);
}

} // namespace kelo
