#pragma once
// The bridges of a view of an undirected graph.

#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <boost/graph/filtered_graph.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nkgraph::detail {

// Every shown edge whose removal, together with every other edge between the
// same two vertices, leaves its ends apart: parallel edges do not protect one
// another and an edge from a vertex to itself is never a bridge. The edges
// come in the view's edge order, then sorted by smaller and larger end vertex
// (stable, so parallel bridges keep their edge order).
//
// One depth-first search with low links (Tarjan) over the shown edges, kept on
// an explicit stack: a tree edge parent-child is a bridge when nothing below
// the child reaches above it without that edge. Every edge back to the
// parent is skipped, which treats parallel edges as one.
template <class ViewT> nkstd::vector<Edge> sortedBridges(const ViewT& view)
{
    const std::size_t n = boost::num_vertices(view.boostGraph());
    std::vector<std::size_t> discovered(n, 0); // 0: not yet; else 1 + discovery time
    std::vector<std::size_t> low(n, 0);
    std::vector<Vertex> parent(n, 0);
    std::vector<bool> bridgeToParent(n, false);

    using OutEdgeIterator = decltype(view.outEdges(Vertex {}).begin());
    struct Frame {
        Vertex vertex;
        bool hasParent;
        OutEdgeIterator next;
        OutEdgeIterator end;
    };
    std::vector<Frame> stack;
    std::size_t time = 0;

    for (const Vertex root : view.vertices()) {
        if (discovered[root] != 0) {
            continue;
        }
        discovered[root] = low[root] = ++time;
        const auto rootEdges = view.outEdges(root);
        stack.push_back(Frame { root, false, rootEdges.begin(), rootEdges.end() });
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const Vertex u = frame.vertex;
            if (frame.next != frame.end) {
                const Vertex w = (*frame.next).target();
                ++frame.next;
                if (w == u || (frame.hasParent && w == parent[u])) {
                    continue;
                }
                if (discovered[w] == 0) {
                    discovered[w] = low[w] = ++time;
                    parent[w] = u;
                    const auto edges = view.outEdges(w);
                    stack.push_back(Frame { w, true, edges.begin(), edges.end() }); // invalidates frame
                } else {
                    low[u] = std::min(low[u], discovered[w]);
                }
                continue;
            }
            const bool hasParent = frame.hasParent;
            stack.pop_back();
            if (hasParent) {
                const Vertex p = parent[u];
                low[p] = std::min(low[p], low[u]);
                bridgeToParent[u] = low[u] > discovered[p];
            }
        }
    }

    nkstd::vector<Edge> bridges;
    for (const Edge e : view.edges()) {
        const Vertex s = e.source();
        const Vertex t = e.target();
        if ((bridgeToParent[t] && parent[t] == s) || (bridgeToParent[s] && parent[s] == t)) {
            bridges.push_back(e);
        }
    }
    std::stable_sort(
        bridges.begin(), bridges.end(), [](const Edge& a, const Edge& b) { return orderKey(a) < orderKey(b); });
    return bridges;
}

} // namespace nkgraph::detail
