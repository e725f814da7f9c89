#pragma once
// A measurement graph divided at one vertex into the two chains of vertices
// that leave it. The walk follows the first admissible neighbour in
// incidence order and never backtracks: at a branching vertex the branches
// not taken belong to neither chain unless the second walk reaches them. A
// vertex is never taken twice, so cycles end the walk. The recursion depth
// equals the chain length, which stays small for bend counts.

#include <nkcore/nkgraph/vertex.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace nkcad {

template <class Graph>
std::pair<std::vector<nkgraph::Vertex>, std::vector<nkgraph::Vertex>> split(
    const Graph& graph, nkgraph::Vertex splitVertex)
{
    using VertexList = std::vector<nkgraph::Vertex>;
    const auto otherEnd
        = [](const auto& edge, nkgraph::Vertex v) { return edge.source() == v ? edge.target() : edge.source(); };
    const auto contains = [](const VertexList& list, nkgraph::Vertex v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    std::function<VertexList(const VertexList&, VertexList, nkgraph::Vertex)> walkChain;
    walkChain = [&](const VertexList& excluded, VertexList path, nkgraph::Vertex v) -> VertexList {
        for (const auto& edge : graph.outEdges(v)) {
            const nkgraph::Vertex w = otherEnd(edge, v);
            if (w == splitVertex || contains(excluded, w) || contains(path, w)) {
                continue;
            }
            if (!path.empty()) {
                bool joined = false;
                for (const auto& back : graph.outEdges(w)) {
                    if (otherEnd(back, w) == path.back()) {
                        joined = true;
                        break;
                    }
                }
                if (!joined) {
                    continue;
                }
            }
            path.push_back(w);
            return walkChain(excluded, path, w);
        }
        return path;
    };
    VertexList first = walkChain({}, {}, splitVertex);
    VertexList second = walkChain(first, {}, splitVertex);
    return { std::move(first), std::move(second) };
}

} // namespace nkcad
