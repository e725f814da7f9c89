#pragma once
// The undirected graph template, with data per vertex, per edge and for the
// whole graph.

#include <nkcore/nkgraph/detail/adjacency.h>
#include <nkcore/nkgraph/detail/empty.h>
#include <nkcore/nkgraph/detail/filteredview.h>
#include <nkcore/nkgraph/detail/graphwrapper.h>
#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <algorithm>
#include <utility>

namespace nkgraph {

namespace detail {
struct StoredGraphAccess;
}

// Every edge stands in the incidence lists of both its ends (an edge from a
// vertex to itself twice in that vertex's list); the lists keep the order in
// which their edges were added, and edge data never moves while its edge
// exists. Edges added through addEdge are unique per pair of vertices.
template <class V = detail::Empty, class E = detail::Empty, class G = detail::Empty>
class Graph : public detail::GraphWrapper<detail::UndirectedAdjacency<V, E, G>, true> {
    using Base = detail::GraphWrapper<detail::UndirectedAdjacency<V, E, G>, true>;
    friend struct detail::StoredGraphAccess;

public:
    using VertexData = V;
    using EdgeData = E;
    using GraphData = G;

    using Base::operator[];
    using Base::graphData;

    V& operator[](Vertex v) { return this->mutableBoostGraph()[v]; }
    E& operator[](const Edge& e) { return this->mutableBoostGraph()[Base::Container::descriptor(e)]; }
    G& graphData() { return this->mutableBoostGraph()[boost::graph_bundle]; }

    // The new vertex's index is the vertex count before the call.
    Vertex addVertex(V data = V()) { return detail::appendVertex(this->mutableBoostGraph(), std::move(data)); }

    // The edge between u and v (naming u first), and true only when this call
    // added it (with default data). Both vertices must exist.
    std::pair<Edge, bool> addEdge(Vertex u, Vertex v)
    {
        if (const auto existing = this->edge(u, v)) {
            return { *existing, false };
        }
        return { newEdge(u, v, E()), true };
    }

    // As above; the given data becomes the edge's data whether the edge is new
    // or already there.
    std::pair<Edge, bool> addEdge(Vertex u, Vertex v, E data)
    {
        if (const auto existing = this->edge(u, v)) {
            (*this)[*existing] = std::move(data);
            return { *existing, false };
        }
        return { newEdge(u, v, std::move(data)), true };
    }

    // Removes this one edge, found by its data position, so that a parallel
    // edge between the same ends stays. Vertex numbers do not change.
    void removeEdge(const Edge& e) { boost::remove_edge(Base::Container::descriptor(e), this->mutableBoostGraph()); }

    // Removes the vertex with all its edges (an edge to itself once); every
    // vertex numbered above it, and every end number stored in the remaining
    // edges, moves down by one.
    void removeVertex(Vertex v)
    {
        nkstd::vector<Edge> incident;
        for (const Edge e : this->outEdges(v)) {
            const bool listed = std::any_of(incident.begin(), incident.end(),
                [&](const Edge& other) { return other.dataPosition() == e.dataPosition(); });
            if (!listed) {
                incident.push_back(e);
            }
        }
        for (const Edge& e : incident) {
            removeEdge(e);
        }
        boost::remove_vertex(v, this->mutableBoostGraph());
    }

private:
    Edge newEdge(Vertex u, Vertex v, E data)
    {
        return Base::Container::handle(detail::appendEdge(this->mutableBoostGraph(), u, v, std::move(data)));
    }
};

} // namespace nkgraph
