#pragma once
// The part of a directed graph that hangs only on a given vertex set.

#include <nkcore/nkgraph/neighbours.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <algorithm>

namespace nkgraph {

// Grows the start set by every vertex whose arcs all lead into the set (its
// in-neighbours) or all come from the set (its out-neighbours), pass after
// pass until a pass adds nothing. Each candidate is tested against the set as
// grown so far, by a search of the set. Returns the start vertices followed by
// the added ones.
template <class GraphT> nkstd::vector<Vertex> reducibleComponent(const GraphT& graph, nkstd::vector<Vertex> set)
{
    const auto inSet = [&set](Vertex v) { return std::find(set.begin(), set.end(), v) != set.end(); };
    bool grown = true;
    while (grown) {
        grown = false;
        for (const Vertex candidate : inNeighbours(graph, set)) {
            const auto arcs = graph.outArcs(candidate);
            if (std::all_of(arcs.begin(), arcs.end(), [&](const auto& a) { return inSet(a.target()); })) {
                set.push_back(candidate);
                grown = true;
            }
        }
        for (const Vertex candidate : outNeighbours(graph, set)) {
            const auto arcs = graph.inArcs(candidate);
            if (std::all_of(arcs.begin(), arcs.end(), [&](const auto& a) { return inSet(a.source()); })) {
                set.push_back(candidate);
                grown = true;
            }
        }
    }
    return set;
}

} // namespace nkgraph
