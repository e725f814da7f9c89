#pragma once
// The vertices just outside a vertex set in a directed graph.

#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <algorithm>

namespace nkgraph {

namespace detail {

template <bool Sources, class GraphT>
nkstd::vector<Vertex> neighboursOutside(const GraphT& graph, const nkstd::vector<Vertex>& set)
{
    nkstd::vector<Vertex> result;
    for (const Vertex v : set) {
        if constexpr (Sources) {
            for (const auto a : graph.inArcs(v)) {
                result.push_back(a.source());
            }
        } else {
            for (const auto a : graph.outArcs(v)) {
                result.push_back(a.target());
            }
        }
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    std::erase_if(result, [&set](Vertex v) { return std::find(set.begin(), set.end(), v) != set.end(); });
    return result;
}

} // namespace detail

// The vertices outside the set with an arc into it: ascending, each once.
template <class GraphT> nkstd::vector<Vertex> inNeighbours(const GraphT& graph, const nkstd::vector<Vertex>& set)
{
    return detail::neighboursOutside<true>(graph, set);
}

// The vertices outside the set with an arc from it: ascending, each once.
template <class GraphT> nkstd::vector<Vertex> outNeighbours(const GraphT& graph, const nkstd::vector<Vertex>& set)
{
    return detail::neighboursOutside<false>(graph, set);
}

template <class GraphT> nkstd::vector<Vertex> sourcesOutside(const GraphT& graph, const nkstd::vector<Vertex>& set)
{
    return inNeighbours(graph, set);
}
template <class GraphT> nkstd::vector<Vertex> targetsOutside(const GraphT& graph, const nkstd::vector<Vertex>& set)
{
    return outNeighbours(graph, set);
}

} // namespace nkgraph
