#pragma once
// The part of an undirected graph that lies on cycles.

#include <nkcore/nkgraph/detail/bridges.h>
#include <nkcore/nkgraph/pruneleaves.h>

#include <memory>

namespace nkgraph {

// A view of the graph (or view) that shows exactly the vertices and edges
// lying on at least one cycle: leaves are pruned, the bridges of what is left
// are hidden (an exclude edge filter of the sorted bridge list), and leaves are
// pruned again. An edge from a vertex to itself is a cycle; parallel edges
// between two vertices are not.
template <class GraphT> std::unique_ptr<typename GraphT::View> cyclicPart(const GraphT& graph)
{
    using View = typename GraphT::View;
    auto view = pruneLeaves(graph.subGraph(typename View::EdgeFilter(), typename View::VertexFilter()));
    view->applyFilters(typename View::EdgeFilter(false, detail::sortedBridges(*view)), typename View::VertexFilter());
    return pruneLeaves(std::move(view));
}

} // namespace nkgraph
