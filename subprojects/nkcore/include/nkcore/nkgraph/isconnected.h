#pragma once
// Whether an undirected graph is in one piece.

#include <nkcore/nkgraph/vertex.h>

#include <cstddef>
#include <vector>

namespace nkgraph {

// True when every vertex is reached from vertex 0 (always for at most one
// vertex). The walk keeps its own stack, so deep graphs cannot exhaust the
// call stack.
template <class GraphT> bool isConnected(const GraphT& graph)
{
    static_assert(!GraphT::Container::isView, "a view need not show vertex 0");
    const std::size_t n = graph.numVertices();
    if (n <= 1) {
        return true;
    }
    std::vector<bool> reached(n);
    std::vector<Vertex> pending { 0 };
    reached[0] = true;
    std::size_t count = 1;
    while (!pending.empty()) {
        const Vertex u = pending.back();
        pending.pop_back();
        for (const auto e : graph.outEdges(u)) {
            const Vertex w = e.target();
            if (!reached[w]) {
                reached[w] = true;
                ++count;
                pending.push_back(w);
            }
        }
    }
    return count == n;
}

} // namespace nkgraph
