/*
 * Takes nodes out of a document graph and mends what is left: arcs, assembly trees, articles and
 * processing states. removeGraphNodes sorts the requested nodes and treats each by its work-step
 * type: it dissolves the node, which ties its sources directly to its targets, or removes its
 * reducible component along with the nodes feeding it. A joining that is left with nothing to join
 * after such a removal is dissolved as well. Edits can renumber vertices and replace nodes by
 * clones, so the functions carry ids across an edit and look the vertices up again. A refusal
 * comes back as false or as an empty optional.
 */
#include "graphdeletion.h"

#include "normalizearticles.h"

#include <kelo/base/documentgraph/graphedits.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <nkcore/nkgraph/neighbours.h>
#include <nkcore/nkgraph/reduciblecomponent.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace kelo::backend {

namespace {

using cam::WorkStepType;
using kelo::GraphNodeProcessingState;
using nkgraph::Vertex;

// The lower rank is deleted first. Sheet and tube come after bending and cutting, because removing
// those takes their sources along; a requested sheet is then usually gone before its turn. One
// that is still there makes removeGraphNodes refuse.
constexpr int deletionRank(WorkStepType type)
{
    switch (type) {
    case WorkStepType::packaging:
        return 0;
    case WorkStepType::userDefined:
        return 1;
    case WorkStepType::transform:
        return 2;
    case WorkStepType::joining:
        return 3;
    case WorkStepType::sheetBending:
        return 4;
    case WorkStepType::sheetCutting:
        return 5;
    case WorkStepType::tubeCutting:
        return 6;
    case WorkStepType::sheet:
        return 7;
    case WorkStepType::tube:
        return 8;
    case WorkStepType::undefined:
        return 9;
    case WorkStepType::userDefinedBase:
        return 10;
    }
    return 9;
}

// Walks the whole range, so the cost grows with the number of arcs.
template <class Range> std::size_t count(const Range& range)
{
    return static_cast<std::size_t>(std::distance(range.begin(), range.end()));
}

bool contains(const nkstd::vector<Vertex>& vertices, Vertex v)
{
    return std::find(vertices.begin(), vertices.end(), v) != vertices.end();
}

// Root ids outlive edits that make vertices stale. Take them before the edit and turn them back
// with verticesOf afterwards.
std::vector<kelo::GraphNodeRootId> rootIdsOf(const kelo::DocumentGraph& graph, const nkstd::vector<Vertex>& vertices)
{
    std::vector<kelo::GraphNodeRootId> ids;
    for (const auto v : vertices) {
        ids.push_back(graph[v]->rootId);
    }
    return ids;
}

// Ids whose node has gone are skipped, so the result can be shorter than the input and must not be
// matched to it by index.
nkstd::vector<Vertex> verticesOf(const kelo::DocumentGraph& graph, const std::vector<kelo::GraphNodeRootId>& ids)
{
    nkstd::vector<Vertex> vertices;
    for (const auto id : ids) {
        if (const auto v = kelo::vertexFromRootId(graph, id)) {
            vertices.push_back(*v);
        }
    }
    return vertices;
}

// A joining left without sources, or with one source that occurs exactly once
// among its assembly's children, has nothing left to join.
std::optional<Vertex> degenerateJoining(const kelo::DocumentGraph& graph)
{
    for (const auto v : graph.vertices()) {
        const auto& node = *graph[v];
        if (node.workStep.type != WorkStepType::joining) {
            continue;
        }
        const auto ins = graph.inArcs(v);
        const auto n = count(ins);
        if (n == 0) {
            return v;
        }
        // Two or more sources are still something to join.
        if (n != 1) {
            continue;
        }
        const auto& own = node.workStep.inputAssembly;
        const auto& sourceAssembly = graph[(*ins.begin()).source()]->workStep.inputAssembly;
        // Without both trees the number of occurrences cannot be told, so the joining is kept.
        if (!own || !sourceAssembly) {
            continue;
        }
        // A joining that uses its one source twice has two matching children and stays; only a
        // single match makes it degenerate.
        const auto matches = std::count_if(own->subAssemblies.begin(), own->subAssemblies.end(),
            [&](const auto& child) { return child && nkgeo::d3::isIsomorphic(*child, *sourceAssembly); });
        if (matches == 1) {
            return v;
        }
    }
    return std::nullopt;
}

// Copies the tree but shares the bodies. The children are created with the copy as their parent,
// so walking up from any of them, as instanceAt does, stays within the new tree.
std::shared_ptr<nkgeo::d3::Assembly> deepClone(
    const nkgeo::d3::Assembly& source, const std::weak_ptr<nkgeo::d3::Assembly>& parent)
{
    auto copy = nkgeo::d3::Assembly::create(parent);
    copy->setPreBrep(source.preBrep());
    copy->setBrep(source.brep());
    copy->coordinateSystem = source.coordinateSystem;
    copy->name = source.name;
    for (const auto& child : source.subAssemblies) {
        if (child) {
            copy->subAssemblies.push_back(deepClone(*child, copy));
        }
    }
    return copy;
}

// Every node of `source`'s tree to its counterpart in `copy`, a deepClone of it:
// an entry that names a node deep inside a copied child still finds its place.
void mapCopies(const nkgeo::d3::Assembly& source, const std::shared_ptr<const nkgeo::d3::Assembly>& copy,
    std::map<const nkgeo::d3::Assembly*, std::shared_ptr<const nkgeo::d3::Assembly>>& correspondence)
{
    std::vector<std::pair<const nkgeo::d3::Assembly*, std::shared_ptr<const nkgeo::d3::Assembly>>> pending { { &source,
        copy } };
    // Works from a stack of pairs, each an original node with its counterpart, so the order in
    // which nodes are visited does not matter.
    while (!pending.empty()) {
        const auto [original, counterpart] = pending.back();
        pending.pop_back();
        correspondence[original] = counterpart;
        // deepClone leaves out empty children and keeps the order of the others.
        std::size_t next = 0;
        for (const auto& child : original->subAssemblies) {
            if (child && next < counterpart->subAssemblies.size()) {
                pending.emplace_back(child.get(), counterpart->subAssemblies[next++]);
            }
        }
    }
}

// The node of `other`'s subtree at the place `node` has below `root`; null
// when node does not lie below root or the other tree lacks the place.
std::shared_ptr<const nkgeo::d3::Assembly> instanceAt(const std::shared_ptr<const nkgeo::d3::Assembly>& node,
    const nkgeo::d3::Assembly* root, const std::shared_ptr<const nkgeo::d3::Assembly>& other)
{
    if (!node || !root || !other) {
        return nullptr;
    }
    // Child indices on the way up, deepest first. A node that is child 0 of the root's child 2
    // gives 0, 2; read backwards this leads down through child 2 to child 0 of the other tree.
    // When the node is the root itself, the path is empty and the result is the other root.
    std::vector<std::size_t> path;
    const nkgeo::d3::Assembly* at = node.get();
    while (at != root) {
        const auto parent = at->parent.lock();
        if (!parent) {
            return nullptr;
        }
        const auto& siblings = parent->subAssemblies;
        const auto it
            = std::find_if(siblings.begin(), siblings.end(), [at](const auto& child) { return child.get() == at; });
        if (it == siblings.end()) {
            return nullptr;
        }
        path.push_back(static_cast<std::size_t>(it - siblings.begin()));
        at = parent.get();
    }
    std::shared_ptr<const nkgeo::d3::Assembly> result = other;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        // The other tree may have fewer children at this level.
        if (*step >= result->subAssemblies.size()) {
            return nullptr;
        }
        result = result->subAssemblies[*step];
    }
    return result;
}

} // namespace

// Only ever moves a node back to an earlier state: a node already at or before the given state
// keeps it, so work still due is not skipped.
void lowerProcessingState(
    kelo::DocumentGraph& graph, const nkstd::vector<Vertex>& vertices, GraphNodeProcessingState state)
{
    // The clones are made first and installed afterwards, so the graph does not change while its
    // nodes are read.
    std::vector<std::pair<Vertex, std::shared_ptr<const kelo::GraphNode>>> copies;
    for (const auto v : vertices) {
        if (state < graph[v]->processingState) {
            auto clone = kelo::cloneGraphNode(*graph[v]);
            clone->processingState = state;
            copies.emplace_back(v, std::move(clone));
        }
    }
    for (auto& [v, node] : copies) {
        graph[v] = std::move(node);
    }
}

// Gives the article of the node its own copy of the attributes if it has more nodes after the edit
// than before. An article that grows from 2 to 3 nodes gets one new object shared by all 3; one
// that kept its size or shrank is left alone.
void separateArticleAttributes(
    const kelo::DocumentGraph& before, kelo::DocumentGraph& after, kelo::GraphNodeRootId rootId)
{
    const auto w = kelo::vertexFromRootId(after, rootId);
    const auto g = kelo::vertexFromRootId(before, rootId);
    if (!w || !g) {
        return;
    }
    const auto grown = kelo::article(after, *w);
    if (kelo::article(before, *g).size() >= grown.size()) {
        return;
    }
    const auto& held = after[*w]->articleAttributes;
    // Copied from what the node holds after the edit; a node without attributes contributes empty
    // ones.
    auto own = held ? std::make_shared<const kelo::ArticleAttributes>(*held)
                    : std::make_shared<const kelo::ArticleAttributes>();
    for (const auto v : grown) {
        auto clone = kelo::cloneGraphNode(*after[v]);
        clone->articleAttributes = own;
        after[v] = std::move(clone);
    }
}

// Removes the descendants that hang on this node alone; the node itself stays. The id must name a
// node in the graph, as it is not checked here.
void removeExclusiveDescendants(kelo::DocumentGraph& graph, kelo::GraphNodeId id)
{
    const auto v = *kelo::vertexFromNodeId(graph, id);
    // Collected before the removal, so that the descendants that survive can be found and sent
    // back to refill from their sources.
    const auto reachable = rootIdsOf(graph, graph.reachable(v));
    nkstd::vector<Vertex> collected;
    std::vector<Vertex> stack { v };
    // Depth first, each collected vertex before its own descendants.
    const auto walk = [&](auto& self, Vertex from) -> void {
        for (const auto& arc : graph.outArcs(from)) {
            const auto t = arc.target();
            // Arcs are counted in the unchanged graph, so a node fed by two collected nodes still
            // counts two and stays. In v to a, a to b, with c fed by a and by x, the nodes a and b
            // go and c is only lowered.
            if (count(graph.inArcs(t)) <= 1 && !contains(collected, t) && t != v) {
                collected.push_back(t);
                self(self, t);
            }
        }
    };
    walk(walk, v);
    std::sort(collected.begin(), collected.end());
    graph.removeVertices(std::move(collected));
    normalizeArticles(graph);
    lowerProcessingState(graph, verticesOf(graph, reachable), GraphNodeProcessingState::FillFromSources);
}

// Builds the reduced graph as a new object and leaves g as it is. Say sheet S feeds cuttings C1
// and C2, C1 feeds joining J, and the component is C1 alone. Then C1 and S are removed, J loses
// C1's assembly and refills from its sources, and C2 has to create its source again.
std::optional<kelo::DocumentGraph> removeReducibleComponent(const kelo::DocumentGraph& g, kelo::GraphNodeId id)
{
    const auto found = kelo::vertexFromNodeId(g, id);
    if (!found) {
        return std::nullopt;
    }
    auto c = nkgraph::reducibleComponent(g, nkstd::vector<Vertex> { *found });
    std::sort(c.begin(), c.end());
    // The direct sources of the component, which are removed with it.
    const nkstd::vector<Vertex> p = nkgraph::inNeighbours(g, c);
    // Other targets of those sources: they stay but lose a source.
    nkstd::vector<Vertex> d;
    for (const auto s : p) {
        for (const auto& arc : g.outArcs(s)) {
            if (!contains(c, arc.target()) && !contains(d, arc.target())) {
                d.push_back(arc.target());
            }
        }
    }
    std::sort(d.begin(), d.end());
    // Targets of the component, whose assemblies still contain what is removed.
    const nkstd::vector<Vertex> q = nkgraph::outNeighbours(g, c);
    // Vertices of g mean nothing in the reduced graph, so both groups go on as root ids.
    const auto dIds = rootIdsOf(g, d);
    const auto qIds = rootIdsOf(g, q);
    nkstd::vector<Vertex> k = c;
    k.insert(k.end(), p.begin(), p.end());
    std::sort(k.begin(), k.end());
    // Assemblies of everything removed, component and sources alike, to be taken out of the
    // targets' trees below.
    std::vector<std::shared_ptr<const nkgeo::d3::Assembly>> removedAssemblies;
    for (const auto v : k) {
        if (g[v]->workStep.inputAssembly) {
            removedAssemblies.push_back(g[v]->workStep.inputAssembly);
        }
    }
    using View = kelo::DocumentGraph::View;
    // A copy of g without the vertices in k and their arcs.
    kelo::DocumentGraph w(g, *g.filteredView(View::EdgeFilter(), View::VertexFilter(false, k)));
    for (const auto rootId : qIds) {
        for (const auto& assembly : removedAssemblies) {
            if (const auto x = kelo::vertexFromRootId(w, rootId)) {
                kelo::replaceSubAssemblies(w, *x, assembly, nullptr);
            }
        }
    }
    for (const auto rootId : dIds) {
        // The article before is read from g and the one after from w, which is why g must still be
        // intact here.
        separateArticleAttributes(g, w, rootId);
    }
    for (const auto rootId : qIds) {
        separateArticleAttributes(g, w, rootId);
    }
    // Searches from the start each time, since dissolving one joining changes the arcs and trees
    // around it and can leave another with nothing to join.
    while (const auto joining = degenerateJoining(w)) {
        const auto rootId = w[*joining]->rootId;
        removeExclusiveDescendants(w, w[*joining]->nodeId);
        // The tidy-up may have replaced the node, so its current node id is fetched through the
        // root id.
        const auto again = kelo::vertexFromRootId(w, rootId);
        if (!again || !dissolveIfAllowed(w, w[*again]->nodeId)) {
            return std::nullopt;
        }
    }
    // Done last, so that the states set here apply to the final nodes. A target that was itself
    // dissolved above simply drops out of the list.
    lowerProcessingState(w, verticesOf(w, qIds), GraphNodeProcessingState::FillFromSources);
    lowerProcessingState(w, verticesOf(w, dIds), GraphNodeProcessingState::CreateSources);
    normalizeArticles(w);
    return w;
}

bool removeReducibleComponentInPlace(kelo::DocumentGraph& graph, kelo::GraphNodeId id)
{
    auto result = removeReducibleComponent(graph, id);
    if (!result) {
        return false;
    }
    // The graph is assigned only on success; a refusal leaves it untouched.
    graph = std::move(*result);
    return true;
}

// Deletes all named nodes or refuses. The graph is edited on the way, so after a refusal it can
// hold half of the changes; pass a copy and use only the returned graph.
std::optional<kelo::DocumentGraph> removeGraphNodes(kelo::DocumentGraph& graph, nkstd::vector<kelo::GraphNodeId> ids)
{
    if (ids.empty()) {
        return std::nullopt;
    }
    std::map<kelo::GraphNodeId, Vertex> vertexOf;
    for (const auto id : ids) {
        const auto v = kelo::vertexFromNodeId(graph, id);
        // Every id must name a node: a foreign id must not let the count
        // below stand for a node nobody named.
        if (!v) {
            return std::nullopt;
        }
        vertexOf[id] = *v;
    }
    std::map<Vertex, std::size_t> reachingCount;
    // The sort asks for the same joining again and again, so each count is computed once and
    // remembered.
    const auto reachingOf = [&](Vertex v) {
        const auto it = reachingCount.find(v);
        if (it != reachingCount.end()) {
            return it->second;
        }
        return reachingCount[v] = graph.reaching(v).size();
    };
    std::stable_sort(ids.begin(), ids.end(), [&](kelo::GraphNodeId a, kelo::GraphNodeId b) {
        const auto va = vertexOf[a];
        const auto vb = vertexOf[b];
        if (va == vb) {
            return false;
        }
        const auto ta = graph[va]->workStep.type;
        const auto tb = graph[vb]->workStep.type;
        if (deletionRank(ta) != deletionRank(tb)) {
            return deletionRank(ta) < deletionRank(tb);
        }
        // Among joinings, the one with fewer nodes upstream goes first. If J1 feeds J2, J1 is
        // dissolved while J2 is still there, and that target is what allows it below.
        return ta == WorkStepType::joining && tb == WorkStepType::joining && reachingOf(va) < reachingOf(vb);
    });
    std::set<kelo::GraphNodeId> seen;
    // Must happen before the count is compared with the graph: the same id given twice on a graph
    // of two nodes would otherwise pass for all of them.
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](kelo::GraphNodeId id) { return !seen.insert(id).second; }),
        ids.end());
    // With every node named there is nothing to mend, and types that the switch below refuses are
    // deleted too.
    if (ids.size() == graph.numVertices()) {
        return kelo::DocumentGraph {};
    }
    std::vector<kelo::GraphNodeRootId> rootIds;
    for (const auto id : ids) {
        rootIds.push_back(graph[vertexOf[id]]->rootId);
    }
    for (const auto rootId : rootIds) {
        const auto v = kelo::vertexFromRootId(graph, rootId);
        // Already taken along by an earlier removal, which is what was asked for.
        if (!v) {
            continue;
        }
        const auto& node = *graph[*v];
        // Copied out, because the node can be replaced as soon as the graph changes.
        const auto id = node.nodeId;
        // First drops the descendants that depend on this node alone, then dissolves the node,
        // found again by its root id.
        const auto dissolveAfterTidyUp = [&] {
            removeExclusiveDescendants(graph, id);
            const auto again = kelo::vertexFromRootId(graph, rootId);
            return again && dissolveIfAllowed(graph, graph[*again]->nodeId);
        };
        bool ok = false;
        switch (node.workStep.type) {
        case WorkStepType::packaging:
            ok = dissolveAfterTidyUp();
            break;
        case WorkStepType::userDefined:
        case WorkStepType::transform:
            ok = dissolveSubNode(graph, id);
            break;
        case WorkStepType::joining: {
            bool joiningTarget = false;
            for (const auto& arc : graph.outArcs(*v)) {
                joiningTarget = joiningTarget || graph[arc.target()]->workStep.type == WorkStepType::joining;
            }
            // A joining inside a larger one hands its sources on to that one. Any other joining is
            // accepted only if it was imported; otherwise ok stays false and the whole request is
            // refused.
            if (joiningTarget) {
                ok = dissolveSubNode(graph, id);
            } else if (node.importAttributes) {
                ok = dissolveAfterTidyUp();
            }
            break;
        }
        case WorkStepType::sheetBending:
        case WorkStepType::sheetCutting:
        case WorkStepType::tubeCutting:
        case WorkStepType::userDefinedBase:
            ok = removeReducibleComponentInPlace(graph, id);
            break;
        // Sheet, tube and undefined nodes cannot be deleted by themselves.
        default:
            break;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    return graph;
}

// The checked way into dissolveNode, which relies on the id naming a node.
bool dissolveIfAllowed(kelo::DocumentGraph& graph, kelo::GraphNodeId id)
{
    const auto v = kelo::vertexFromNodeId(graph, id);
    if (!v) {
        return false;
    }
    switch (graph[*v]->workStep.type) {
    case WorkStepType::joining:
    case WorkStepType::userDefined:
    case WorkStepType::packaging:
    case WorkStepType::transform:
        return dissolveNode(graph, id);
    default:
        return false;
    }
}

// Stricter than dissolveIfAllowed: packaging is refused, and a joining must feed at least one
// other joining.
bool dissolveSubNode(kelo::DocumentGraph& graph, kelo::GraphNodeId id)
{
    const auto v = kelo::vertexFromNodeId(graph, id);
    if (!v) {
        return false;
    }
    const auto type = graph[*v]->workStep.type;
    if (type == WorkStepType::userDefined || type == WorkStepType::transform) {
        return dissolveIfAllowed(graph, id);
    }
    if (type == WorkStepType::joining) {
        for (const auto& arc : graph.outArcs(*v)) {
            if (graph[arc.target()]->workStep.type == WorkStepType::joining) {
                return dissolveIfAllowed(graph, id);
            }
        }
    }
    return false;
}

// How often the source is imported once the target is gone: the entries on the arc times the
// target's own multiplicity, so 3 entries and a multiplicity of 4 give 12. A missing arc or an
// empty list counts as one entry. The target must have import attributes.
std::int32_t arcImportMultiplicity(const kelo::DocumentGraph& graph, Vertex source, Vertex target)
{
    const auto* arc = kelo::findArcData(graph, source, target);
    const std::int64_t entries
        = arc && !arc->individualSources.empty() ? static_cast<std::int64_t>(arc->individualSources.size()) : 1;
    // Multiplied in 64 bits and clamped, so a huge product stops at the 32-bit limit instead of
    // wrapping round.
    const std::int64_t product = entries * graph[target]->importAttributes->multiplicity;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(product, INT32_MIN, INT32_MAX));
}

// Connects each source of the node with each of its targets, passes import attributes on to the
// sources and then removes the node. The targets' trees are flattened last, when their arcs are
// final. The id must name a node.
bool dissolveNode(kelo::DocumentGraph& graph, kelo::GraphNodeId id)
{
    // Holds its own reference to the node, which keeps the tree behind root alive through all the
    // edits below.
    const auto n = graph[*kelo::vertexFromNodeId(graph, id)];
    // Looked up anew each time, since adding and normalizing can change vertex numbers.
    const auto vertexOfN = [&] { return *kelo::vertexFromNodeId(graph, id); };
    std::vector<kelo::GraphNodeRootId> sources;
    for (const auto& arc : graph.inArcs(vertexOfN())) {
        sources.push_back(graph[arc.source()]->rootId);
    }
    std::vector<kelo::GraphNodeRootId> targets;
    for (const auto& arc : graph.outArcs(vertexOfN())) {
        targets.push_back(graph[arc.target()]->rootId);
    }
    const auto* root = n->workStep.inputAssembly.get();
    for (const auto sourceRoot : sources) {
        const auto s = kelo::vertexFromRootId(graph, sourceRoot);
        if (!s) {
            continue;
        }
        for (const auto targetRoot : targets) {
            const auto t = kelo::vertexFromRootId(graph, targetRoot);
            if (!t) {
                continue;
            }
            const auto v = vertexOfN();
            // Both lists are copied, because adding an arc below may move the data they come from.
            const auto e1 = kelo::findArcData(graph, *s, v)->individualSources;
            const auto e2 = kelo::findArcData(graph, v, *t)->individualSources;
            std::vector<cam::IndividualSource> composed;
            // An empty list names no particular instances, so the other list is taken as it is.
            if (e1.empty()) {
                composed = e2;
            } else if (e2.empty()) {
                composed = e1;
            } else {
                // Each place of the source in the node is combined with each place of the node in
                // the target: 2 entries and 3 entries give 6. instanceAt finds the source's place
                // again inside the target's instance of the node.
                for (const auto& a : e1) {
                    for (const auto& b : e2) {
                        composed.push_back({ instanceAt(a.assembly, root, b.assembly) });
                    }
                }
            }
            // A source that already feeds the target directly keeps its one arc, and the new
            // entries join the old ones.
            if (const auto existing = graph.arc(*s, *t)) {
                auto& entries = graph[*existing].individualSources;
                entries.insert(entries.end(), composed.begin(), composed.end());
            } else {
                kelo::ArcData data;
                data.individualSources = std::move(composed);
                graph.addArc(*s, *t, std::move(data));
            }
        }
        if (n->importAttributes) {
            const auto v = vertexOfN();
            const auto sv = *kelo::vertexFromRootId(graph, sourceRoot);
            const auto multiplicity = arcImportMultiplicity(graph, sv, v);
            // By now the source has arcs to this node and to all of its targets. With 2 targets, 3
            // outgoing arcs mean that it feeds nothing else, so it can become the imported node
            // itself. With 4 it also serves another node, and a duplicate carries the import
            // attributes instead.
            if (count(graph.outArcs(sv)) == count(graph.outArcs(v)) + 1) {
                auto clone = kelo::cloneGraphNode(*graph[sv]);
                clone->importAttributes = kelo::ImportGraphNodeAttributes { multiplicity };
                graph[sv] = std::move(clone);
            } else {
                auto duplicate = kelo::duplicateGraphNode(*graph[sv]);
                duplicate->importAttributes = kelo::ImportGraphNodeAttributes { multiplicity };
                const auto added = graph.addVertex(std::move(duplicate));
                // Gathered first, as adding arcs while walking over the incoming ones would
                // disturb the walk.
                std::vector<std::pair<Vertex, kelo::ArcData>> ins;
                for (const auto& arc : graph.inArcs(sv)) {
                    ins.emplace_back(arc.source(), graph[arc]);
                }
                for (auto& [r, data] : ins) {
                    graph.addArc(r, added, std::move(data));
                }
                for (const auto targetRoot : targets) {
                    const auto t = kelo::vertexFromRootId(graph, targetRoot);
                    if (t) {
                        const auto* data = kelo::findArcData(graph, sv, *t);
                        graph.addArc(added, *t, data ? *data : kelo::ArcData {});
                    }
                }
                normalizeArticles(graph);
            }
        }
    }
    // Remembered before the removal, which can renumber the targets.
    std::vector<kelo::GraphNodeId> targetIds;
    for (const auto& arc : graph.outArcs(vertexOfN())) {
        targetIds.push_back(graph[arc.target()]->nodeId);
    }
    graph.removeVertices({ vertexOfN() });
    nkstd::vector<Vertex> still;
    for (const auto targetId : targetIds) {
        if (const auto t = kelo::vertexFromNodeId(graph, targetId)) {
            still.push_back(*t);
        }
    }
    // Taken before the states are lowered: that step swaps nodes for clones, after which the root
    // id is the one to search by.
    std::vector<kelo::GraphNodeRootId> stillRoots = rootIdsOf(graph, still);
    lowerProcessingState(graph, still, GraphNodeProcessingState::FillFromSources);
    for (const auto rootId : stillRoots) {
        if (const auto t = kelo::vertexFromRootId(graph, rootId)) {
            flattenAssembly(graph, *t);
        }
    }
    return true;
}

// Brings the tree of t in line with its sources after a level between them has gone. With sources
// A, B and C, a tree of N(A, B) and C becomes A, B, C. The old tree is shared and stays unchanged;
// a new one takes its place.
void flattenAssembly(kelo::DocumentGraph& graph, Vertex t)
{
    const auto a = graph[t]->workStep.inputAssembly;
    if (!a) {
        return;
    }
    std::vector<std::shared_ptr<const nkgeo::d3::Assembly>> sourceAssemblies;
    for (const auto& arc : graph.inArcs(t)) {
        if (const auto& assembly = graph[arc.source()]->workStep.inputAssembly) {
            sourceAssemblies.push_back(assembly);
        }
    }
    const auto isSourceInstance = [&](const nkgeo::d3::Assembly& child) {
        return std::any_of(sourceAssemblies.begin(), sourceAssemblies.end(),
            [&](const auto& s) { return nkgeo::d3::isIsomorphic(*s, child); });
    };
    // A new tree is needed only if some source has no matching direct child. Otherwise tree and
    // sources already agree.
    bool rebuild = false;
    for (const auto& s : sourceAssemblies) {
        const bool found = std::any_of(a->subAssemblies.begin(), a->subAssemblies.end(),
            [&](const auto& child) { return child && nkgeo::d3::isIsomorphic(*child, *s); });
        rebuild = rebuild || !found;
    }
    if (!rebuild) {
        return;
    }
    auto b = nkgeo::d3::Assembly::create();
    b->coordinateSystem = a->coordinateSystem;
    b->name = a->name;
    std::map<const nkgeo::d3::Assembly*, std::shared_ptr<const nkgeo::d3::Assembly>> correspondence;
    for (const auto& c : a->subAssemblies) {
        if (!c) {
            continue;
        }
        // Children that match a source are kept at their level.
        if (isSourceInstance(*c)) {
            auto copy = deepClone(*c, b);
            mapCopies(*c, copy, correspondence);
            b->subAssemblies.push_back(std::move(copy));
            continue;
        }
        // Any other child is replaced by its own children, one level only. If it has none, it
        // leaves nothing behind in the new tree.
        for (const auto& g : c->subAssemblies) {
            if (!g) {
                continue;
            }
            auto copy = deepClone(*g, b);
            // The grandchild moves up a level, so the placement of the dropped child is folded
            // into its own. Without this it would shift in space.
            copy->coordinateSystem = nkgeo::compose(c->coordinateSystem, g->coordinateSystem);
            mapCopies(*g, copy, correspondence);
            b->subAssemblies.push_back(std::move(copy));
        }
    }
    std::vector<Vertex> sourceVertices;
    for (const auto& arc : graph.inArcs(t)) {
        sourceVertices.push_back(arc.source());
    }
    // The arc entries still point into the old tree. Each is redirected to the copy of its node;
    // an entry whose node has no copy becomes null.
    for (const auto s : sourceVertices) {
        auto arc = *graph.arc(s, t);
        for (auto& entry : graph[arc].individualSources) {
            const auto it = correspondence.find(entry.assembly.get());
            entry.assembly = it != correspondence.end() ? it->second : nullptr;
        }
    }
    auto clone = kelo::cloneGraphNode(*graph[t]);
    clone->workStep.inputAssembly = b;
    graph[t] = std::move(clone);
    // Nodes further down contain the old tree inside their own, so the new one is put in there
    // too. They are gathered first because the replacement edits the graph.
    std::vector<Vertex> targets;
    for (const auto& arc : graph.outArcs(t)) {
        targets.push_back(arc.target());
    }
    for (const auto x : targets) {
        kelo::replaceSubAssemblies(graph, x, a, b);
    }
}

} // namespace kelo::backend
