#pragma once
// What the wrappers need to know of one Boost graph type: whether it is
// directed, whether it is a view, and how its descriptors become handles.

#include <nkcore/nkgraph/arc.h>
#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkgraph/vertex.h>

#include <boost/graph/filtered_graph.hpp>
#include <boost/graph/graph_traits.hpp>

#include <type_traits>

namespace nkgraph::detail {

template <class BG> struct IsFilteredGraph : std::false_type {
};

template <class G, class EP, class VP> struct IsFilteredGraph<boost::filtered_graph<G, EP, VP>> : std::true_type {
};

// The adjacency list at the bottom of a stack of views.
template <class BG> struct RootGraphOf {
    using type = BG;
};

template <class G, class EP, class VP>
struct RootGraphOf<boost::filtered_graph<G, EP, VP>> : RootGraphOf<std::remove_const_t<G>> {
};

template <class BG> const typename RootGraphOf<BG>::type& rootGraph(const BG& graph)
{
    if constexpr (IsFilteredGraph<BG>::value) {
        return rootGraph(graph.m_g);
    } else {
        return graph;
    }
}

template <class BG> struct GraphContainer {
    using Graph = BG;
    using Traits = boost::graph_traits<BG>;
    using VertexDescriptor = typename Traits::vertex_descriptor;
    using EdgeDescriptor = typename Traits::edge_descriptor;

    static constexpr bool directed = boost::is_directed_graph<BG>::value;
    static constexpr bool isView = IsFilteredGraph<BG>::value;

    static_assert(std::is_same_v<VertexDescriptor, Vertex>, "graphs keep their vertices in a vector");

    // Arcs for directed graphs, edges for undirected ones.
    using EdgeHandle = std::conditional_t<directed, Arc, Edge>;

    static Vertex handle(VertexDescriptor v) noexcept { return v; }

    static EdgeHandle handle(const EdgeDescriptor& e) noexcept
    {
        return EdgeHandle(e.m_source, e.m_target, e.m_eproperty);
    }

    static EdgeDescriptor descriptor(const EdgeHandle& e) noexcept
    {
        return EdgeDescriptor(e.source(), e.target(), e.dataPosition());
    }
};

} // namespace nkgraph::detail
