#pragma once
// Deleting nodes from a document graph being built: reducible components go
// with their parts, intermediate steps are dissolved into arcs from their
// sources to their targets. Nothing here runs a hook or touches a published
// graph.

#include <kelo/base/documentgraph/documentgraph.h>
#include <nkcore/nkstd/vector.h>

#include <optional>

namespace kelo::backend {

std::optional<kelo::DocumentGraph> removeGraphNodes(kelo::DocumentGraph& graph, nkstd::vector<kelo::GraphNodeId> ids);
std::optional<kelo::DocumentGraph> removeReducibleComponent(const kelo::DocumentGraph& graph, kelo::GraphNodeId id);
bool removeReducibleComponentInPlace(kelo::DocumentGraph& graph, kelo::GraphNodeId id);
void removeExclusiveDescendants(kelo::DocumentGraph& graph, kelo::GraphNodeId id);
void lowerProcessingState(
    kelo::DocumentGraph& graph, const nkstd::vector<nkgraph::Vertex>& vertices, kelo::GraphNodeProcessingState state);
void separateArticleAttributes(
    const kelo::DocumentGraph& before, kelo::DocumentGraph& after, kelo::GraphNodeRootId rootId);

bool dissolveIfAllowed(kelo::DocumentGraph& graph, kelo::GraphNodeId id);
bool dissolveSubNode(kelo::DocumentGraph& graph, kelo::GraphNodeId id);
bool dissolveNode(kelo::DocumentGraph& graph, kelo::GraphNodeId id);
std::int32_t arcImportMultiplicity(const kelo::DocumentGraph& graph, nkgraph::Vertex source, nkgraph::Vertex target);
void flattenAssembly(kelo::DocumentGraph& graph, nkgraph::Vertex v);

} // namespace kelo::backend
