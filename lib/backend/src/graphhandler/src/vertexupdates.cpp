/*
 * Swaps nodes of a graph for others at given vertices, and moves processing states back but never
 * forward. Lowering first collects clones of the nodes that really change and then hands them to
 * the replacing code. Lists are paired by position up to the shorter one, and vertices beyond the
 * graph are skipped.
 */
#include <kelo/graphhandler/vertexupdates.h>

#include <algorithm>
#include <utility>

namespace kelo::backend {

namespace {

template <class Node>
bool replaceNodes(kelo::DocumentGraph& graph, const std::vector<nkgraph::Vertex>& vertices, std::vector<Node>& nodes)
{
    // The result says whether vertices were named, not whether a node was replaced: a null node or
    // a vertex outside the graph still gives true.
    if (vertices.empty()) {
        return false;
    }
    const std::size_t count = std::min(vertices.size(), nodes.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (nodes[i] && vertices[i] < graph.numVertices()) {
            graph[vertices[i]] = std::move(nodes[i]);
        }
    }
    return true;
}

} // namespace

bool replaceGraphNodes(kelo::DocumentGraph& graph, const std::vector<nkgraph::Vertex>& vertices,
    std::vector<std::shared_ptr<kelo::GraphNode>> nodes)
{
    return replaceNodes(graph, vertices, nodes);
}

bool replaceGraphNodes(kelo::DocumentGraph& graph, const std::vector<nkgraph::Vertex>& vertices,
    std::vector<std::shared_ptr<const kelo::GraphNode>> nodes)
{
    return replaceNodes(graph, vertices, nodes);
}

bool lowerProcessingStates(kelo::DocumentGraph& graph, const std::vector<nkgraph::Vertex>& vertices,
    const std::vector<kelo::GraphNodeProcessingState>& states)
{
    std::vector<nkgraph::Vertex> changed;
    std::vector<std::shared_ptr<kelo::GraphNode>> nodes;
    changed.reserve(vertices.size());
    nodes.reserve(vertices.size());
    const std::size_t count = std::min(vertices.size(), states.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (vertices[i] >= graph.numVertices()) {
            continue;
        }
        const kelo::GraphNode& node = *graph[vertices[i]];
        // The smaller state wins; a requested state that is equal or higher leaves the node
        // uncloned and does not count as a change.
        const auto state = std::min(node.processingState, states[i]);
        if (state == node.processingState) {
            continue;
        }
        auto clone = kelo::cloneGraphNode(node);
        clone->processingState = state;
        changed.push_back(vertices[i]);
        nodes.push_back(std::move(clone));
    }
    replaceGraphNodes(graph, changed, std::move(nodes));
    return !changed.empty();
}

} // namespace kelo::backend
