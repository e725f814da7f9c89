#pragma once
// The part of an undirected graph that lies on cycles.

#include <nkcore/nkgraph/detail/bridges.h>
#include <nkcore/nkgraph/detail/flatcycles.h>
#include <nkcore/nkgraph/detail/graphcontainer.h>
#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkgraph/pruneleaves.h>
#include <nkcore/nkstd/vector.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace nkgraph {

// A view of the graph (or view) that shows exactly the vertices and edges
// lying on at least one cycle: leaves are pruned, the bridges of what is left
// are hidden (an exclude edge filter of the sorted bridge list), and leaves are
// pruned again. An edge from a vertex to itself is a cycle; parallel edges
// between two vertices are not.
//
// The view's filters are those that pruneLeaves, sortedBridges and pruneLeaves
// again would leave on a view of the graph; the searches themselves run once
// on a flat copy of the shown out-edges, so that no step tests the filters of
// stacked views edge by edge.
template <class GraphT> std::unique_ptr<typename GraphT::View> cyclicPart(const GraphT& graph)
{
    using View = typename GraphT::View;
    const detail::FlatRows rows(graph);
    std::vector<bool> inView = rows.shown;
    const auto everyEdge = [](Vertex, Vertex) { return true; };
    auto firstRemoved = detail::peelLeaves(rows, inView, everyEdge);

    const detail::FlatBridges bridges(rows, inView);
    // The shown edges that are bridges, named as the graph's edge list names
    // them; between the ends of one bridge they come in the order they were
    // added, as in that list, which the stable sort keeps.
    nkstd::vector<Edge> bridgeList;
    const auto& root = detail::rootGraph(graph.boostGraph());
    for (const Vertex child : bridges.children()) {
        const Vertex parent = bridges.parent(child);
        for (const Edge e : graph.outEdges(parent)) {
            if (e.target() == child) {
                bridgeList.push_back(detail::withStoredEnds(root, parent, e));
            }
        }
    }
    std::stable_sort(
        bridgeList.begin(), bridgeList.end(), [](const Edge& a, const Edge& b) { return orderKey(a) < orderKey(b); });

    // The bridge filter hides every edge between the ends of a bridge, and
    // those ends are exactly the pairs the search marked.
    const auto noBridge = [&bridges](Vertex s, Vertex t) { return !bridges.isBridge(s, t); };
    auto secondRemoved = detail::peelLeaves(rows, inView, noBridge);

    auto view = graph.filteredView(typename View::EdgeFilter(), typename View::VertexFilter());
    if (!firstRemoved.empty()) {
        view->applyFilters(typename View::EdgeFilter(), typename View::VertexFilter(false, std::move(firstRemoved)));
    }
    view->applyFilters(typename View::EdgeFilter(false, std::move(bridgeList)), typename View::VertexFilter());
    if (!secondRemoved.empty()) {
        view->applyFilters(typename View::EdgeFilter(), typename View::VertexFilter(false, std::move(secondRemoved)));
    }
    return view;
}

// The graph without its bridges and the trees hanging off its cycles.
template <class GraphT> std::unique_ptr<typename GraphT::View> withoutBridges(const GraphT& graph)
{
    return cyclicPart(graph);
}

} // namespace nkgraph
