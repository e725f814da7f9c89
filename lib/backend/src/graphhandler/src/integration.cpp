// Putting a node task's result into a new graph: the new node at its vertex,
// the created sources in front of it, reusing nodes that already stand for
// the same source together with their user data.

#include "normalizearticles.h"

#include <kelo/base/documentgraph/graphedits.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/graphhandler/documentgraphhandler.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <algorithm>
#include <utility>

namespace kelo::backend {

namespace {

using cam::WorkStepType;
using kelo::GraphNodeProcessingState;

bool contains(const nkstd::vector<nkgraph::Vertex>& vertices, nkgraph::Vertex v)
{
    return std::find(vertices.begin(), vertices.end(), v) != vertices.end();
}

// v's direct and indirect sources, each after the nodes it feeds.
nkstd::vector<nkgraph::Vertex> sourceCandidates(const kelo::DocumentGraph& graph, nkgraph::Vertex v)
{
    const auto reaching = graph.reaching(v);
    nkstd::vector<nkgraph::Vertex> candidates;
    // In reverse topological order a node comes before the nodes that feed it. For A -> B -> v, B
    // precedes A, so a caller that stops at the first match gets the nearest source.
    for (const auto u : graph.reverseTopologicalOrder()) {
        if (contains(reaching, u)) {
            candidates.push_back(u);
        }
    }
    return candidates;
}

// True if each wanted entry has an isomorphic assembly among those present. Further present
// entries do not matter and numbers are not compared: having {X} satisfies wanting {X, X}. An
// entry without an assembly matches nothing, and an empty want is always satisfied.
bool isomorphicEntries(const std::vector<cam::IndividualSource>& have, const std::vector<cam::IndividualSource>& want)
{
    for (const auto& entry : want) {
        const bool found = std::any_of(have.begin(), have.end(), [&](const cam::IndividualSource& h) {
            return h.assembly && entry.assembly && nkgeo::d3::isIsomorphic(*h.assembly, *entry.assembly);
        });
        if (!found) {
            return false;
        }
    }
    return true;
}

// Puts the newly created node at the vertex of an existing one and carries over what belongs to
// the old node, such as its user data. Both root ids must be in the graph, since the lookups are
// dereferenced unchecked.
void reuseSourceNode(kelo::DocumentGraph& graph, const DocumentGraphHandler::CreatedSource& source,
    kelo::GraphNodeRootId existingRootId, kelo::GraphNodeRootId nodeRootId)
{
    const auto e = *kelo::vertexFromRootId(graph, existingRootId);
    const auto v = *kelo::vertexFromRootId(graph, nodeRootId);
    const auto& existing = *graph[e];
    auto& node = *source.node;
    // The fields have to be copied before graph[e] is overwritten, because existing refers to the
    // node stored there. The copying changes source.node itself.
    node.attributes = existing.attributes;
    node.initialAttributes = existing.initialAttributes;
    node.workStepSpecificData = existing.workStepSpecificData;
    node.userData = existing.userData;
    node.deducedData = existing.deducedData;
    graph[e] = source.node;
    // If the node already feeds v, an incoming arc with matching entries is refreshed in place, so
    // that no further arc is added for the same parts.
    if (contains(graph.reaching(v), e)) {
        for (const auto& arc : graph.inArcs(v)) {
            if (isomorphicEntries(graph[arc].individualSources, source.arcEntries)) {
                graph[arc].individualSources = source.arcEntries;
                return;
            }
        }
    }
    auto added = graph.addArc(e, v);
    graph[added.first].individualSources = source.arcEntries;
}

} // namespace

// Returns the node's vertex in the new graph. Callers must use that one, since removing sources
// may change the numbers. The old node's id must still be in the graph.
nkgraph::Vertex DocumentGraphHandler::integrateResult(const Result& result)
{
    const auto v = *kelo::vertexFromNodeId(*m_documentGraph, result.oldNode->nodeId);
    auto copy = std::make_shared<kelo::DocumentGraph>(*m_documentGraph);
    (*copy)[v] = result.newNode;
    const std::vector<CreatedSource> none;
    // Without created sources an empty list is passed on, not skipped: integrateCreatedSources()
    // still clears the sources of types that take none.
    const auto& sources = result.sourcesCreated ? result.createdSources : none;
    nkgraph::Vertex w = 0;
    const auto type = result.newNode->workStep.type;
    // Only a failed source creation gives up the former sources; a failed
    // update or fill keeps them, with their user data.
    const bool sourceCreationFailed = result.oldNode->processingState == GraphNodeProcessingState::CreateSources
        && result.newNode->stepStatus(static_cast<int>(GraphNodeProcessingState::CreateSources)) == 2
        && type != WorkStepType::userDefined && type != WorkStepType::packaging && type != WorkStepType::transform;
    if (sourceCreationFailed) {
        w = kelo::removeSourceSubgraph(*copy, v);
    } else {
        w = integrateCreatedSources(*copy, result.newNode->rootId, sources);
    }
    // The exchange has to come last. While sources are integrated, findSheetCuttingSourceRootIds()
    // builds and resolves its script handles against m_documentGraph, which must still be the
    // former version.
    retireGraph(std::exchange(m_documentGraph, std::move(copy)));
    return w;
}

nkgraph::Vertex DocumentGraphHandler::integrateCreatedSources(
    kelo::DocumentGraph& graph, kelo::GraphNodeRootId rootId, const std::vector<CreatedSource>& sources)
{
    // Reads go through the const graph: a write access would copy the node's
    // share of the version for nothing.
    const auto& reading = graph;
    const auto v = *kelo::vertexFromRootId(graph, rootId);
    const auto type = reading[v]->workStep.type;
    // Nodes of these types stand at the start of a chain, so whatever feeds them is removed and
    // the given sources are ignored.
    if (type == WorkStepType::sheet || type == WorkStepType::userDefinedBase || type == WorkStepType::tube) {
        return kelo::removeSourceSubgraph(graph, v);
    }
    // No new sources means that the present ones stay untouched.
    if (sources.empty()) {
        return v;
    }
    std::map<kelo::GraphNodeId, kelo::GraphNodeRootId> reuseMap;
    if (type == WorkStepType::sheetCutting) {
        reuseMap = findSheetCuttingSourceRootIds(graph, v, sources);
    } else if (type == WorkStepType::joining) {
        for (const auto& source : sources) {
            const auto& assembly = source.node->workStep.inputAssembly;
            if (!assembly) {
                continue;
            }
            // The whole graph is searched, not just what feeds v, so a part used elsewhere can be
            // shared. The first isomorphic node in vertex order wins; a source without an assembly
            // gets no entry and is added as new.
            for (const auto u : graph.vertices()) {
                const auto& node = *reading[u];
                const auto t = node.workStep.type;
                if (t == WorkStepType::transform || t == WorkStepType::userDefined || !node.workStep.inputAssembly) {
                    continue;
                }
                if (nkgeo::d3::isIsomorphic(*node.workStep.inputAssembly, *assembly)) {
                    reuseMap.emplace(source.node->nodeId, node.rootId);
                    break;
                }
            }
        }
    } else {
        for (const auto u : sourceCandidates(graph, v)) {
            const auto t = reading[u]->workStep.type;
            if (t == WorkStepType::sheet || t == WorkStepType::userDefined || t == WorkStepType::userDefinedBase
                || t == WorkStepType::transform) {
                continue;
            }
            // The nearest candidate of a permitted type is offered to all sources, and the search
            // ends there.
            for (const auto& source : sources) {
                reuseMap.emplace(source.node->nodeId, reading[u]->rootId);
            }
            break;
        }
    }
    for (const auto& source : sources) {
        if (source.node->workStep.type == WorkStepType::sheet) {
            // The root id is looked up afresh at each use, because the edits in this loop may
            // change vertex numbers.
            kelo::detachSources(
                graph, *kelo::vertexFromRootId(graph, rootId), GraphNodeProcessingState::UpdateWorkStep);
        }
        const auto reuse = reuseMap.find(source.node->nodeId);
        // The mapped node is looked up again, since an earlier round may have put another node at
        // its vertex. If it is gone, the source becomes a new node.
        if (reuse != reuseMap.end() && kelo::vertexFromRootId(graph, reuse->second)) {
            reuseSourceNode(graph, source, reuse->second, rootId);
        } else {
            const auto u = graph.addVertex(source.node);
            const auto added = graph.addArc(u, *kelo::vertexFromRootId(graph, rootId));
            if (added.second) {
                graph[added.first].individualSources = source.arcEntries;
            }
        }
        normalizeArticles(graph);
    }
    return *kelo::vertexFromRootId(graph, rootId);
}

} // namespace kelo::backend
