#pragma once
// Reshaping a private copy of a document graph when a node's upstream part or
// its input assembly becomes obsolete. Changed nodes are replaced by clones
// (new node id, same root id); never run these on a published graph.

#include <kelo/base/documentgraph/documentgraph.h>

#include <memory>
#include <vector>

namespace kelo {

// Removes every in-arc of v; former sources later than state are set back to it.
void detachSources(DocumentGraph& graph, nkgraph::Vertex v, GraphNodeProcessingState state);

// Deletes what upstream of v served only v, sets back the nodes elsewhere that
// lose sources, and returns the vertex that now holds v's node.
nkgraph::Vertex removeSourceSubgraph(DocumentGraph& graph, nkgraph::Vertex v);
inline nkgraph::Vertex removeObsoleteSources(DocumentGraph& graph, nkgraph::Vertex v)
{
    return removeSourceSubgraph(graph, v);
}

// Gives v a new input assembly in which each direct child isomorphic to the
// pattern is replaced by a copy of the replacement (removed when it is null),
// re-points the individual sources of v's in-arcs into it, and carries the
// change on into v's targets.
void replaceSubAssemblies(DocumentGraph& graph, nkgraph::Vertex v,
    const std::shared_ptr<const nkgeo::d3::Assembly>& pattern,
    const std::shared_ptr<const nkgeo::d3::Assembly>& replacement);
inline void replaceSubAssembly(DocumentGraph& graph, nkgraph::Vertex v,
    const std::shared_ptr<const nkgeo::d3::Assembly>& pattern,
    const std::shared_ptr<const nkgeo::d3::Assembly>& replacement)
{
    replaceSubAssemblies(graph, v, pattern, replacement);
}

namespace detail {
struct DetachContext {
    DocumentGraph& graph;
    // Sorted ascending, unique.
    std::vector<nkgraph::Vertex> upstream;
};
void detachSourcesIn(DetachContext& context, nkgraph::Vertex x, bool keep);
} // namespace detail

} // namespace kelo
