#pragma once
// The component searches behind the wrappers' component queries.

#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <boost/graph/connected_components.hpp>
#include <boost/graph/filtered_graph.hpp>
#include <boost/graph/strong_components.hpp>
#include <boost/property_map/property_map.hpp>
#include <boost/range/iterator_range.hpp>

#include <cstddef>
#include <vector>

namespace nkgraph::detail {

// One list per component number, each shown vertex appended in ascending
// order to the list of its component.
template <class BG>
nkstd::vector<nkstd::vector<Vertex>> componentLists(
    const BG& graph, const std::vector<std::size_t>& component, std::size_t count)
{
    nkstd::vector<nkstd::vector<Vertex>> lists(count);
    for (const Vertex v : boost::make_iterator_range(boost::vertices(graph))) {
        lists[component[v]].push_back(v);
    }
    return lists;
}

// Connected components, numbered by a depth-first search whose roots are the
// shown vertices in ascending order: the lists come ordered by their smallest
// vertex.
template <class BG> nkstd::vector<nkstd::vector<Vertex>> connectedComponentLists(const BG& graph)
{
    std::vector<std::size_t> component(boost::num_vertices(graph));
    const std::size_t count = boost::connected_components(
        graph, boost::make_iterator_property_map(component.begin(), boost::get(boost::vertex_index, graph)));
    return componentLists(graph, component, count);
}

// Strongly connected components (Tarjan), numbered in the order in which the
// depth-first search completes them.
template <class BG> nkstd::vector<nkstd::vector<Vertex>> strongComponentLists(const BG& graph)
{
    std::vector<std::size_t> component(boost::num_vertices(graph));
    const std::size_t count = boost::strong_components(
        graph, boost::make_iterator_property_map(component.begin(), boost::get(boost::vertex_index, graph)));
    return componentLists(graph, component, count);
}

} // namespace nkgraph::detail
