#pragma once
// Graphs of the graph tests built from lists of ends, and what they show read
// back as lists.
#include <nkcore/nkgraph/digraph.h>
#include <nkcore/nkgraph/includeorexcludefilter.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace graphtesting {

using nkgraph::Edge;
using nkgraph::Vertex;
using Ends = std::vector<std::pair<Vertex, Vertex>>;
using Vertices = nkstd::vector<Vertex>;
using VertexFilter = nkgraph::IncludeOrExcludeFilter<Vertex>;
using EdgeFilter = nkgraph::IncludeOrExcludeFilter<Edge>;

// Vertices 0 to n - 1 and the arcs in their order.
inline nkgraph::DiGraph<> directed(std::size_t n, const Ends& arcs)
{
    nkgraph::DiGraph<> g;
    for (std::size_t i = 0; i < n; ++i) {
        g.addVertex();
    }
    for (const auto& [a, b] : arcs) {
        g.addArc(a, b);
    }
    return g;
}

template <class Range> Ends endsOf(const Range& range)
{
    Ends ends;
    for (const auto a : range) {
        ends.emplace_back(a.source(), a.target());
    }
    return ends;
}

template <class GraphT> Vertices shown(const GraphT& g)
{
    Vertices list;
    for (const Vertex v : g.vertices()) {
        list.push_back(v);
    }
    return list;
}

inline EdgeFilter edgeFilter(bool include, const Ends& ends)
{
    nkstd::vector<Edge> items;
    for (const auto& [a, b] : ends) {
        items.emplace_back(a, b);
    }
    return EdgeFilter(include, items);
}

} // namespace graphtesting
