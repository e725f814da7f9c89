#pragma once
// Copying what a view shows into a new graph with new vertex numbers.

#include <nkcore/nkgraph/detail/graphcontainer.h>
#include <nkcore/nkgraph/digraph.h>
#include <nkcore/nkgraph/graph.h>
#include <nkcore/nkgraph/vertex.h>

#include <boost/graph/graph_traits.hpp>

#include <vector>

namespace nkgraph {

namespace detail {

template <class AdjacencyList> struct GraphFormOf;

template <class V, class E, class G> struct GraphFormOf<BidirectionalAdjacency<V, E, G>> {
    using type = DiGraph<V, E, G>;
};

template <class V, class E, class G> struct GraphFormOf<UndirectedAdjacency<V, E, G>> {
    using type = Graph<V, E, G>;
};

} // namespace detail

// The graph of the viewed graph's kind (a DiGraph or a Graph with the same
// data types) holding exactly what the view shows: the i-th shown vertex
// becomes vertex i with a copy of its data, and the shown arcs or edges follow
// in the order they were added, each with a copy of its data. The graph data
// is copied too.
template <class ViewT>
auto toGraph(const ViewT& view) ->
    typename detail::GraphFormOf<typename detail::RootGraphOf<typename ViewT::BoostGraph>::type>::type
{
    using Result = typename detail::GraphFormOf<typename detail::RootGraphOf<typename ViewT::BoostGraph>::type>::type;
    Result result;
    result.graphData() = view.graphData();

    std::vector<Vertex> newIndex(boost::num_vertices(view.boostGraph()));
    for (const Vertex v : view.vertices()) {
        newIndex[v] = result.addVertex(view[v]);
    }
    for (const auto e : view.edges()) {
        if constexpr (ViewT::directed) {
            result.addArc(newIndex[e.source()], newIndex[e.target()], view[e]);
        } else {
            result.addEdge(newIndex[e.source()], newIndex[e.target()], view[e]);
        }
    }
    return result;
}

template <class ViewT> auto fromView(const ViewT& view) -> decltype(toGraph(view))
{
    return toGraph(view);
}

} // namespace nkgraph
