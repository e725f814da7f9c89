#pragma once
// The Boost adjacency lists under the graph templates: vertices in a vector,
// each vertex's arc lists in vectors, all arcs or edges in one list (so arc
// data never moves while its arc exists), and the graph data held by the
// adjacency list through a pointer.

#include <boost/graph/adjacency_list.hpp>

#include <cstddef>
#include <utility>

namespace nkgraph::detail {

template <class V, class E, class G>
using BidirectionalAdjacency
    = boost::adjacency_list<boost::vecS, boost::vecS, boost::bidirectionalS, V, E, G, boost::listS>;

template <class V, class E, class G>
using UndirectedAdjacency = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, V, E, G, boost::listS>;

// Appends a vertex with the given data moved in. (The adjacency list's own
// form copies the data and first looks for a vertex of that name, which
// these graphs do not have.)
template <class AdjacencyList, class Data> auto appendVertex(AdjacencyList& graph, Data&& data)
{
    const auto v = boost::add_vertex(graph);
    graph[v] = std::forward<Data>(data);
    return v;
}

// Appends an edge with the given data moved in. The adjacency list's own form
// without data would copy uninitialised scalar data into the edge list.
template <class AdjacencyList, class Data>
auto appendEdge(AdjacencyList& graph, std::size_t u, std::size_t v, Data&& data)
{
    const auto e = boost::add_edge(u, v, typename AdjacencyList::edge_property_type(), graph).first;
    graph[e] = std::forward<Data>(data);
    return e;
}

} // namespace nkgraph::detail
