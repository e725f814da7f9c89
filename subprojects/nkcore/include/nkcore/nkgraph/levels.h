#pragma once
// The level of every vertex of a directed acyclic graph.

#include <nkcore/nkexception.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nkgraph {

// Per vertex (indexed by vertex) the length of the longest arc path that
// reaches it from a vertex without in-arcs. The graph comes from user tables,
// so a cycle is reported with NotAcyclic rather than trusted away; the walk
// keeps its own stack, so long chains cannot exhaust the call stack.
template <class GraphT> nkstd::vector<std::int32_t> levels(const GraphT& graph)
{
    enum class State : unsigned char { unseen, open, done };
    const std::size_t n = graph.numVertices();
    nkstd::vector<std::int32_t> level(n, -1);
    std::vector<State> state(n, State::unseen);

    using InArcIterator = decltype(graph.inArcs(Vertex {}).begin());
    struct Frame {
        Vertex vertex;
        InArcIterator next;
        InArcIterator end;
    };
    std::vector<Frame> path;
    const auto open = [&](Vertex v) {
        state[v] = State::open;
        const auto arcs = graph.inArcs(v);
        path.push_back(Frame { v, arcs.begin(), arcs.end() });
    };

    for (Vertex root = 0; root < n; ++root) {
        if (state[root] != State::unseen) {
            continue;
        }
        open(root);
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next != frame.end) {
                const Vertex source = (*frame.next).source();
                ++frame.next;
                if (state[source] == State::open) {
                    throw NotAcyclic("levels: the graph has a cycle through vertex " + std::to_string(source));
                }
                if (state[source] == State::unseen) {
                    open(source); // invalidates frame
                }
                continue;
            }
            std::int32_t highest = -1;
            for (const auto a : graph.inArcs(frame.vertex)) {
                highest = std::max(highest, level[a.source()]);
            }
            level[frame.vertex] = highest + 1;
            state[frame.vertex] = State::done;
            path.pop_back();
        }
    }
    return level;
}

// The levels under the names of the depth of a vertex and of its longest chain of in-arcs.
template <class GraphT> nkstd::vector<std::int32_t> vertexDepths(const GraphT& graph)
{
    return levels(graph);
}
template <class GraphT> nkstd::vector<std::int32_t> longestInArcPathLengths(const GraphT& graph)
{
    return levels(graph);
}

} // namespace nkgraph
