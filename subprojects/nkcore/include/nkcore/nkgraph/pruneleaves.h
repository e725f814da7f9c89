#pragma once
// Stripping a view of an undirected graph down to the part in which every
// vertex has at least two edges.

#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <boost/graph/filtered_graph.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace nkgraph {

// Takes away, again and again, every vertex with fewer than two shown edges
// (an edge from a vertex to itself counts twice, parallel edges each once)
// until none is left; a tree, a path or a single vertex leaves an empty view.
// The view is restricted in place with one exclude filter of all the removed
// vertices, ascending, and an exclude filter without edges; nothing is
// restricted when nothing was removed. Removing leaves pass by pass ends in
// the same filters, since repeated exclusions conjoin to their union; peeling
// with a work list and degree counts does it in time linear in the size of
// the view.
template <class ViewT> std::unique_ptr<ViewT> pruneLeaves(std::unique_ptr<ViewT> view)
{
    enum class State : unsigned char { hidden, kept, removed };
    const std::size_t n = boost::num_vertices(view->boostGraph());
    std::vector<State> state(n, State::hidden);
    std::vector<std::size_t> degree(n, 0);
    nkstd::vector<Vertex> removed;

    for (const Vertex v : view->vertices()) {
        state[v] = State::kept;
        degree[v] = view->outEdges(v).size();
        if (degree[v] < 2) {
            state[v] = State::removed;
            removed.push_back(v);
        }
    }
    for (std::size_t i = 0; i < removed.size(); ++i) {
        for (const auto e : view->outEdges(removed[i])) {
            const Vertex w = e.target();
            if (state[w] == State::kept && --degree[w] < 2) {
                state[w] = State::removed;
                removed.push_back(w);
            }
        }
    }
    if (!removed.empty()) {
        std::sort(removed.begin(), removed.end());
        view->applyFilters(typename ViewT::EdgeFilter(), typename ViewT::VertexFilter(false, std::move(removed)));
    }
    return view;
}

} // namespace nkgraph
