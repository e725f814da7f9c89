#pragma once
// The directed graph template: vertices that know their outgoing and their
// incoming arcs, with data per vertex, per arc and for the whole graph.

#include <nkcore/nkgraph/arc.h>
#include <nkcore/nkgraph/detail/adjacency.h>
#include <nkcore/nkgraph/detail/digraphwrapper.h>
#include <nkcore/nkgraph/detail/empty.h>
#include <nkcore/nkgraph/detail/filteredview.h>
#include <nkcore/nkgraph/sharedstructure.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace nkgraph {

// Arcs added through addArc are unique per ordered pair of vertices; an arc
// from a vertex to itself is accepted. Every arc list keeps the order in which
// its arcs were added, and arc data never moves while its arc exists.
template <class V = detail::Empty, class E = detail::Empty, class G = detail::Empty>
class DiGraph : public detail::DiGraphWrapper<detail::BidirectionalAdjacency<V, E, G>, true> {
    using Base = detail::DiGraphWrapper<detail::BidirectionalAdjacency<V, E, G>, true>;

public:
    using VertexData = V;
    using ArcData = E;
    using GraphData = G;

    using Base::operator[];
    using Base::graphData;

    V& operator[](Vertex v) { return this->mutableBoostGraph()[v]; }
    const E& operator[](const Arc& a) const
    {
        if constexpr (detail::SharesStructure<typename Base::BoostGraph>::value) {
            return Base::operator[](ownArc(a));
        } else {
            return Base::operator[](a);
        }
    }
    E& operator[](const Arc& a)
    {
        auto& graph = this->mutableBoostGraph();
        if constexpr (detail::SharesStructure<typename Base::BoostGraph>::value) {
            // The handle may come from the structure shared before this write.
            return graph[Base::Container::descriptor(ownArc(a))];
        } else {
            return graph[Base::Container::descriptor(a)];
        }
    }
    G& graphData() { return this->mutableBoostGraph()[boost::graph_bundle]; }

    // The new vertex's index is the vertex count before the call.
    Vertex addVertex(V data = V()) { return detail::appendVertex(this->mutableBoostGraph(), std::move(data)); }

    // The arc from source to target, and true only when this call added it
    // (with default data). Both vertices must exist.
    std::pair<Arc, bool> addArc(Vertex source, Vertex target)
    {
        if (const auto existing = this->arc(source, target)) {
            return { *existing, false };
        }
        return { newArc(source, target, E()), true };
    }

    // As above; the given data becomes the arc's data whether the arc is new
    // or already there.
    std::pair<Arc, bool> addArc(Vertex source, Vertex target, E data)
    {
        if (const auto existing = this->arc(source, target)) {
            (*this)[*existing] = std::move(data);
            return { *existing, false };
        }
        return { newArc(source, target, std::move(data)), true };
    }

    // Removes the arc from source to target with its data; false when there is
    // none. Other arcs keep their order and their data.
    bool removeArc(Vertex source, Vertex target)
    {
        if (!this->arc(source, target)) {
            return false;
        }
        auto& graph = this->mutableBoostGraph();
        // Looked up again: the write access may have given this graph its own structure.
        boost::remove_edge(Base::Container::descriptor(*this->arc(source, target)), graph);
        return true;
    }

    // Removes the vertices with all their arcs and renumbers the rest. Every
    // vertex must exist and be listed at most once. Going down from the
    // highest index keeps the indices still to be removed valid.
    void removeVertices(nkstd::vector<Vertex> vertices)
    {
        std::sort(vertices.begin(), vertices.end(), std::greater<>());
        auto& graph = this->mutableBoostGraph();
        for (const Vertex u : vertices) {
            boost::clear_vertex(u, graph);
            boost::remove_vertex(u, graph);
        }
    }

private:
    // The arc of this graph's structure with a's ends: a's own when it is
    // one of them, else the first from a's source to a's target.
    Arc ownArc(const Arc& a) const
    {
        std::optional<Arc> sameEnds;
        for (const Arc b : this->outArcs(a.source())) {
            if (b.dataPosition() == a.dataPosition()) {
                return b;
            }
            if (!sameEnds && b.target() == a.target()) {
                sameEnds = b;
            }
        }
        return *sameEnds;
    }

    Arc newArc(Vertex source, Vertex target, E data)
    {
        return Base::Container::handle(detail::appendEdge(this->mutableBoostGraph(), source, target, std::move(data)));
    }
};

} // namespace nkgraph
