#pragma once
// The adjacency list of one vertex of an undirected graph as pairs of the
// neighbour and the edge that reaches it.

#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkgraph/vertex.h>

namespace nkgraph {

struct Adjacent {
    Vertex vertex = 0;
    Edge edge;
};

namespace detail {

// The handles of a graph container's out-edges (which name the listed vertex
// first) turned into adjacency entries, for a HandleRange.
template <class Container> struct AdjacentHandles {
    template <class Descriptor> static Adjacent handle(const Descriptor& d)
    {
        const Edge e = Container::handle(d);
        return { e.target(), e };
    }
};

} // namespace detail

} // namespace nkgraph
