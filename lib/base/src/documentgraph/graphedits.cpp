/*
 * Edits a document graph in place: it cuts vertices off from their sources, removes what lies
 * upstream of a vertex, and carries changed sub-assemblies on to the consumers. Nodes are not
 * modified where they stand; a change clones the node, alters the clone and puts it in the
 * vertex's slot, so holders of the old node see no difference. Articles are derived from the arcs,
 * so arcs are cut before article attributes are refreshed.
 */
#include "documentgraph/assemblytree.h"

#include <kelo/base/documentgraph/graphedits.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <nkgeo/d3/assembly.h>

#include <algorithm>

namespace kelo {

using nkgraph::Vertex;

namespace {

// Returns a list of its own so that callers can remove arcs while walking it; a loop over inArcs
// itself would be disturbed by the removal.
std::vector<Vertex> sourcesOf(const DocumentGraph& graph, Vertex v)
{
    std::vector<Vertex> result;
    for (const auto& arc : graph.inArcs(v)) {
        result.push_back(arc.source());
    }
    return result;
}

// The clone gets a new node id but keeps the root id, so node ids noted before an edit no longer
// match.
template <class Change> void replaceNode(DocumentGraph& graph, Vertex v, Change&& change)
{
    auto clone = cloneGraphNode(*graph[v]);
    change(*clone);
    graph[v] = std::move(clone);
}

// The attributes a vertex takes after its article may have changed: its own
// when it stands alone, else those of the last other vertex of its article.
std::shared_ptr<const ArticleAttributes> refreshedAttributes(const DocumentGraph& graph, Vertex x)
{
    const auto a = article(graph, x);
    for (auto it = a.rbegin(); it != a.rend(); ++it) {
        if (*it != x) {
            return graph[*it]->articleAttributes;
        }
    }
    return graph[x]->articleAttributes;
}

// The attributes are worked out from the graph as it is now, so the arcs must already be in their
// final state.
void refreshArticle(DocumentGraph& graph, Vertex x)
{
    auto attributes = refreshedAttributes(graph, x);
    replaceNode(graph, x, [&](GraphNode& node) { node.articleAttributes = std::move(attributes); });
}

bool contains(const std::vector<Vertex>& sorted, Vertex v)
{
    return std::binary_search(sorted.begin(), sorted.end(), v);
}

} // namespace

void detachSources(DocumentGraph& graph, Vertex v, GraphNodeProcessingState state)
{
    for (const Vertex u : sourcesOf(graph, v)) {
        graph.removeArc(u, v);
        if (state < graph[u]->processingState) {
            replaceNode(graph, u, [&](GraphNode& node) { node.processingState = state; });
        }
    }
}

// Cuts the arcs into x that come from the upstream set. With keep, the processing state stays and
// the attributes are refreshed in any case; otherwise x is set back to CreateSources if it was
// further on.
void detail::detachSourcesIn(DetachContext& context, Vertex x, bool keep)
{
    auto& graph = context.graph;
    const auto sources = sourcesOf(graph, x);
    const auto before = sources.size();
    std::size_t removed = 0;
    for (const Vertex u : sources) {
        if (contains(context.upstream, u)) {
            graph.removeArc(u, x);
            ++removed;
        }
    }
    const auto after = before - removed;
    // An article can extend backwards only through a vertex with exactly one source. Going from
    // three sources to one may therefore attach x to the article of the remaining source, while
    // going from three to two, or from one to none, cannot.
    const bool joined = before > 1 && after == 1;
    if (keep) {
        refreshArticle(graph, x);
        return;
    }
    if (graph[x]->processingState > GraphNodeProcessingState::CreateSources) {
        if (joined) {
            refreshArticle(graph, x);
        }
        replaceNode(graph, x, [](GraphNode& node) { node.processingState = GraphNodeProcessingState::CreateSources; });
    } else if (joined) {
        refreshArticle(graph, x);
    }
}

// Deletes what lies upstream of v, but spares direct sources of other vertices that are also
// downstream of v. If a feeds both v and x, and v feeds x, then a stays for x and loses only its
// arc to v.
Vertex removeSourceSubgraph(DocumentGraph& graph, Vertex v)
{
    // Removing vertices shifts the positions of the rest, so v is remembered by its root id and
    // looked up again at the end.
    const auto rootId = graph[v]->rootId;
    auto upstream = graph.reaching(v);
    std::sort(upstream.begin(), upstream.end());
    upstream.erase(std::unique(upstream.begin(), upstream.end()), upstream.end());
    detail::DetachContext context { graph, std::vector<Vertex>(upstream.begin(), upstream.end()) };
    std::vector<Vertex> kept;
    if (!context.upstream.empty()) {
        std::vector<Vertex> fed;
        for (const Vertex r : context.upstream) {
            for (const auto& arc : graph.outArcs(r)) {
                fed.push_back(arc.target());
            }
        }
        std::sort(fed.begin(), fed.end());
        fed.erase(std::unique(fed.begin(), fed.end()), fed.end());
        std::erase_if(fed, [&](Vertex x) { return x == v || contains(context.upstream, x); });
        auto downstream = graph.reachable(v);
        std::sort(downstream.begin(), downstream.end());
        for (const Vertex x : fed) {
            if (!contains(std::vector<Vertex>(downstream.begin(), downstream.end()), x)) {
                detail::detachSourcesIn(context, x, false);
                continue;
            }
            std::vector<Vertex> direct;
            for (const Vertex s : sourcesOf(graph, x)) {
                if (contains(context.upstream, s)) {
                    direct.push_back(s);
                }
            }
            kept.insert(kept.end(), direct.begin(), direct.end());
            replaceNode(
                graph, x, [](GraphNode& node) { node.processingState = GraphNodeProcessingState::FillFromSources; });
            for (const Vertex u : direct) {
                const auto before = article(graph, u);
                if (!graph.removeArc(u, v)) {
                    continue;
                }
                const auto attributes = refreshedAttributes(graph, u);
                for (const Vertex b : before) {
                    replaceNode(graph, b, [&](GraphNode& node) { node.articleAttributes = attributes; });
                }
            }
        }
    }
    detail::detachSourcesIn(context, v, true);
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    nkstd::vector<Vertex> doomed;
    std::set_difference(
        context.upstream.begin(), context.upstream.end(), kept.begin(), kept.end(), std::back_inserter(doomed));
    graph.removeVertices(std::move(doomed));
    return vertexFromRootId(graph, rootId).value_or(v);
}

// Within v, direct children isomorphic to pattern are replaced, or dropped when replacement is
// null. Each consumer is then visited with v's old input as the pattern and its new input as the
// replacement. A vertex without an input assembly ends the walk along its branch. A null pattern
// matches nothing, yet v still gets a fresh copy of its input.
void replaceSubAssemblies(DocumentGraph& graph, Vertex v, const std::shared_ptr<const nkgeo::d3::Assembly>& pattern,
    const std::shared_ptr<const nkgeo::d3::Assembly>& replacement)
{
    using nkgeo::d3::Assembly;
    const auto old = graph[v]->workStep.inputAssembly;
    if (!old) {
        return;
    }
    detail::AssemblyCorrespondence map;
    auto copy = detail::cloneAssembly(*old, {}, &map);
    // Individual sources name occurrences below the input assembly, never its root.
    map.erase(old.get());
    std::vector<std::shared_ptr<Assembly>> children = copy->subAssemblies;
    if (!replacement) {
        std::erase_if(children, [&](const auto& c) { return pattern && detail::isIsomorphic(*pattern, *c); });
    } else {
        for (auto& c : children) {
            if (!pattern || !detail::isIsomorphic(*pattern, *c)) {
                continue;
            }
            auto n = detail::cloneAssembly(*replacement, copy);
            // Keeps the placement of the child being replaced, not the replacement's own.
            n->coordinateSystem = c->coordinateSystem;
            // The key stays valid after c is overwritten, because the map still holds that copy
            // under its original.
            map[c.get()] = n;
            c = std::move(n);
        }
    }
    copy->subAssemblies = std::move(children);
    std::shared_ptr<const Assembly> newInput = copy;
    replaceNode(graph, v, [&](GraphNode& node) { node.workStep.inputAssembly = newInput; });
    for (const auto& arc : graph.inArcs(v)) {
        for (auto& entry : graph[arc].individualSources) {
            // A replaced child takes two lookups: from the old child to its copy, then from that
            // copy to the replacement entered above. An assembly that is not found below the old
            // input becomes null.
            const auto found = map.find(entry.assembly.get());
            std::shared_ptr<Assembly> mapped = found == map.end() ? nullptr : found->second;
            if (mapped) {
                const auto again = map.find(mapped.get());
                if (again != map.end()) {
                    mapped = again->second;
                }
            }
            entry.assembly = std::move(mapped);
        }
    }
    std::vector<Vertex> targets;
    for (const auto& arc : graph.outArcs(v)) {
        targets.push_back(arc.target());
    }
    for (const Vertex w : targets) {
        replaceSubAssemblies(graph, w, old, newInput);
    }
}

} // namespace kelo
