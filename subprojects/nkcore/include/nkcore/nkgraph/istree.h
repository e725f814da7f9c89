#pragma once
// Whether the part of an undirected graph around one vertex holds no cycle.

#include <nkcore/nkgraph/vertex.h>

#include <cstddef>
#include <optional>
#include <set>
#include <vector>

namespace nkgraph {

// Depth first from the root (vertex 0 when none is given). Every edge back to
// the vertex a walk came from is skipped, so parallel edges between two
// vertices do not count as a cycle; meeting any other visited vertex does.
// Vertices outside the root's component are not looked at. The walk keeps its
// own stack, so a deep graph cannot exhaust the call stack.
template <class GraphT> bool isTree(const GraphT& graph, std::optional<Vertex> root = std::nullopt)
{
    const std::size_t n = graph.numVertices();
    if (n <= 1) {
        return true;
    }
    const Vertex start = root.value_or(0);
    if (start >= n) {
        return true;
    }
    struct Frame {
        Vertex v;
        Vertex from;
        std::vector<Vertex> next;
        std::size_t at = 0;
    };
    std::set<Vertex> visited;
    std::vector<Frame> stack;
    const auto enter = [&](Vertex v, Vertex from) {
        visited.insert(v);
        Frame frame { v, from, {}, 0 };
        for (const auto e : graph.outEdges(v)) {
            frame.next.push_back(e.target());
        }
        // A dead end other than the root has only the edge it was reached by.
        if (frame.next.size() == 1 && from != v) {
            frame.next.clear();
        }
        stack.push_back(std::move(frame));
    };
    enter(start, start);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.at == top.next.size()) {
            stack.pop_back();
            continue;
        }
        const Vertex w = top.next[top.at++];
        if (w == top.from) {
            continue;
        }
        if (visited.count(w) != 0) {
            return false;
        }
        const Vertex v = top.v;
        enter(w, v);
    }
    return true;
}

} // namespace nkgraph
