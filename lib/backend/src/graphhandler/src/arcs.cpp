// Arc requests: tested whole, applied to a private copy, installed only when
// the result is consistent.

#include "normalizearticles.h"

#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/graphhandler/documentgraphhandler.h>

#include <algorithm>

namespace kelo::backend {

namespace {

using cam::WorkStepType;
using kelo::GraphNodeProcessingState;
using nkgraph::Vertex;
using Pairs = nkstd::vector<std::pair<kelo::GraphNodeId, kelo::GraphNodeId>>;

// Limits added arcs only: a deletion may end at a node of another type. These are the same four
// types that dissolveIfAllowed accepts.
bool allowedTarget(WorkStepType type)
{
    return type == WorkStepType::joining || type == WorkStepType::userDefined || type == WorkStepType::packaging
        || type == WorkStepType::transform;
}

// Nodes are shared between copies of the graph, so the node is replaced by a changed clone and
// never edited in place. Unlike lowerProcessingState, this sets the state whatever it was before.
void setFillFromSources(kelo::DocumentGraph& graph, Vertex v)
{
    auto clone = kelo::cloneGraphNode(*graph[v]);
    clone->processingState = GraphNodeProcessingState::FillFromSources;
    graph[v] = std::move(clone);
}

// Points all nodes of v's article at one and the same attributes object. Call it after the arcs
// are in place, since the arcs decide which nodes belong to the article.
void shareInArticle(
    kelo::DocumentGraph& graph, Vertex v, const std::shared_ptr<const kelo::ArticleAttributes>& attributes)
{
    for (const auto u : kelo::article(graph, v)) {
        auto clone = kelo::cloneGraphNode(*graph[u]);
        clone->articleAttributes = attributes;
        graph[u] = std::move(clone);
    }
}

} // namespace

// The graph comes in by value, so a refusal at any point just drops the copy and leaves
// m_documentGraph as it was. Every refusal also ends the run, so callers need not look at the
// result.
bool DocumentGraphHandler::applyArcChanges(kelo::DocumentGraph graph, const Pairs& toAdd, const Pairs& toDelete)
{
    const auto refuse = [this] {
        finishRun(false);
        return false;
    };
    // Both lists are checked before the first change. An unknown node id or a forbidden target
    // type refuses the whole request, not just the one arc.
    for (const auto& [s, t] : toAdd) {
        const auto sv = kelo::vertexFromNodeId(graph, s);
        const auto tv = kelo::vertexFromNodeId(graph, t);
        if (!sv || !tv || !allowedTarget(graph[*tv]->workStep.type)) {
            return refuse();
        }
    }
    for (const auto& [s, t] : toDelete) {
        if (!kelo::vertexFromNodeId(graph, s) || !kelo::vertexFromNodeId(graph, t)) {
            return refuse();
        }
    }
    // Deletions clone their targets and the tidy-up renumbers vertices: the
    // nodes are found again by root id.
    const auto rootOf = [&graph](kelo::GraphNodeId id) { return graph[*kelo::vertexFromNodeId(graph, id)]->rootId; };
    std::vector<std::pair<kelo::GraphNodeRootId, kelo::GraphNodeRootId>> additions;
    for (const auto& [s, t] : toAdd) {
        additions.emplace_back(rootOf(s), rootOf(t));
    }
    std::vector<std::pair<kelo::GraphNodeRootId, kelo::GraphNodeRootId>> deletions;
    for (const auto& [s, t] : toDelete) {
        deletions.emplace_back(rootOf(s), rootOf(t));
    }
    for (const auto& [s, t] : deletions) {
        const auto sv = kelo::vertexFromRootId(graph, s);
        const auto tv = kelo::vertexFromRootId(graph, t);
        // An arc that is not there refuses the request. This also catches a pair listed twice,
        // whose arc is gone by the second round.
        if (!sv || !tv || !graph.arc(*sv, *tv)) {
            return refuse();
        }
        graph.removeArc(*sv, *tv);
        setFillFromSources(graph, *tv);
    }
    // The additions below ask for the articles of their targets, so articles must be in order
    // again after the deletions.
    normalizeArticles(graph);
    if (!kelo::isConsistent(graph)) {
        return refuse();
    }
    if (!toAdd.empty()) {
        std::vector<std::pair<Vertex, Vertex>> pairs;
        for (const auto& [s, t] : additions) {
            const auto sv = kelo::vertexFromRootId(graph, s);
            const auto tv = kelo::vertexFromRootId(graph, t);
            if (!sv || !tv) {
                return refuse();
            }
            pairs.emplace_back(*sv, *tv);
        }
        // Sorted by source first, so that additions sharing a source become neighbours. A source
        // may appear in only one addition of a request: 3 to 7 together with 3 to 9 is refused,
        // and so is 3 to 7 given twice.
        std::sort(pairs.begin(), pairs.end());
        for (std::size_t i = 1; i < pairs.size(); ++i) {
            if (pairs[i].first == pairs[i - 1].first) {
                return refuse();
            }
        }
        // Regroups by target and keeps the sources ascending within each group: (1,5), (2,4),
        // (3,5) becomes (2,4), (1,5), (3,5), so target 5 is handled once with both of its sources.
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (std::size_t begin = 0; begin < pairs.size();) {
            std::size_t end = begin;
            while (end < pairs.size() && pairs[end].second == pairs[begin].second) {
                ++end;
            }
            const auto t = pairs[begin].second;
            const auto ins = graph.inArcs(t);
            // A target without sources that gains exactly one takes over the article data of that
            // source, as a copy shared by the whole article. With more sources, old or new, there
            // is no single source to take it from.
            if (ins.begin() == ins.end() && end - begin == 1) {
                const auto s = pairs[begin].first;
                graph.addArc(s, t);
                // Articles are not defined on a cycle; the request fails below anyway.
                if (!graph.isAcyclic()) {
                    return refuse();
                }
                const auto& held = graph[s]->articleAttributes;
                shareInArticle(graph, t,
                    held ? std::make_shared<const kelo::ArticleAttributes>(*held)
                         : std::make_shared<const kelo::ArticleAttributes>());
            } else {
                // Read before the arcs are added, because they can change the article. A target
                // that led its article and holds attributes keeps them; otherwise its article
                // starts with empty ones.
                const auto firstBefore = kelo::article(graph, t).front();
                for (auto i = begin; i < end; ++i) {
                    graph.addArc(pairs[i].first, t);
                }
                if (!graph.isAcyclic()) {
                    return refuse();
                }
                if (firstBefore != t || !graph[t]->articleAttributes) {
                    shareInArticle(graph, t, std::make_shared<const kelo::ArticleAttributes>());
                }
            }
            setFillFromSources(graph, t);
            begin = end;
        }
    }
    if (!kelo::isConsistent(graph)) {
        return refuse();
    }
    // Success is not reported here: finishRun is called in this method for refusals only.
    setDocumentGraph(std::make_shared<const kelo::DocumentGraph>(std::move(graph)));
    return true;
}

void DocumentGraphHandler::onAddArc(kelo::GraphNodeId source, kelo::GraphNodeId target)
{
    if (!beginRequest()) {
        return;
    }
    // A self-loop is turned down before the graph is copied.
    if (source == target) {
        finishRun(false);
        return;
    }
    applyArcChanges(*m_documentGraph, { { source, target } }, {});
}

void DocumentGraphHandler::onAddArcs(const Pairs& arcs)
{
    if (beginRequest()) {
        applyArcChanges(*m_documentGraph, arcs, {});
    }
}

void DocumentGraphHandler::onDeleteArc(kelo::GraphNodeId source, kelo::GraphNodeId target)
{
    if (beginRequest()) {
        applyArcChanges(*m_documentGraph, {}, { { source, target } });
    }
}

void DocumentGraphHandler::onDeleteArcs(const Pairs& arcs)
{
    if (beginRequest()) {
        applyArcChanges(*m_documentGraph, {}, arcs);
    }
}

// Deletions are applied before additions and both reach the handler as one new graph, so moving an
// arc from one target to another shows no state in between.
void DocumentGraphHandler::onAddAndDeleteArcs(const Pairs& toAdd, const Pairs& toDelete)
{
    if (beginRequest()) {
        applyArcChanges(*m_documentGraph, toAdd, toDelete);
    }
}

} // namespace kelo::backend
