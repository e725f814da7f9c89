#pragma once
// The common base of undirected graphs, directed graphs and views: the
// vertex, edge and data queries, sub-graphs and components.

#include <nkcore/nkgraph/detail/adjacentrange.h>
#include <nkcore/nkgraph/detail/components.h>
#include <nkcore/nkgraph/detail/graphcontainer.h>
#include <nkcore/nkgraph/detail/graphstorage.h>
#include <nkcore/nkgraph/detail/handlerange.h>
#include <nkcore/nkgraph/includeorexcludefilter.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <boost/graph/graph_traits.hpp>

#include <cstddef>
#include <memory>
#include <numeric>
#include <optional>
#include <type_traits>
#include <utility>

namespace nkgraph::detail {

template <class Below> class FilteredView;

// BG is the Boost graph that is wrapped: an adjacency list for graphs, a
// filtered_graph for views. With OwnsGraph the wrapper holds BG by value (a
// view owns its filtered_graph, which refers to the graph below); without it
// the wrapper refers to a BG that lives elsewhere.
template <class BG, bool OwnsGraph> class GraphWrapper {
public:
    using BoostGraph = BG;
    using Container = GraphContainer<BG>;
    static constexpr bool directed = Container::directed;
    using EdgeHandle = typename Container::EdgeHandle;
    using VertexFilter = IncludeOrExcludeFilter<Vertex>;
    using EdgeFilter = IncludeOrExcludeFilter<EdgeHandle>;
    using View = FilteredView<BG>;

    using VertexRange = HandleRange<typename Container::Traits::vertex_iterator, Container>;
    using EdgeRange = HandleRange<typename Container::Traits::edge_iterator, Container>;
    using OutEdgeRange = HandleRange<typename Container::Traits::out_edge_iterator, Container>;
    using AdjacentRange = HandleRange<typename Container::Traits::out_edge_iterator, AdjacentHandles<Container>>;

    GraphWrapper() = default;
    template <class... Args>
    explicit GraphWrapper(std::in_place_t, Args&&... args)
        : m_storage(std::in_place, std::forward<Args>(args)...)
    {
    }

    // Shown vertices in ascending number.
    VertexRange vertices() const { return VertexRange(boost::vertices(boostGraph())); }
    // Shown arcs or edges in the order they were added.
    EdgeRange edges() const { return EdgeRange(boost::edges(boostGraph())); }
    // The shown arcs or edges at v, each naming v first, in the stored order
    // of v's list; v itself is not tested.
    OutEdgeRange outEdges(Vertex v) const { return OutEdgeRange(boost::out_edges(v, boostGraph())); }

    // A view counts what it shows: the count of the graph below is never its own.
    std::size_t numVertices() const
    {
        if constexpr (Container::isView) {
            return vertices().size();
        } else {
            return boost::num_vertices(boostGraph());
        }
    }
    std::size_t numEdges() const
    {
        if constexpr (Container::isView) {
            return edges().size();
        } else {
            return boost::num_edges(boostGraph());
        }
    }

    // v's list in stored order, each entry as its neighbour and the edge that
    // reaches it (an edge from v to itself comes twice); v must exist.
    AdjacentRange adjacentVertices(Vertex v) const requires(!directed)
    {
        return AdjacentRange(boost::out_edges(v, boostGraph()));
    }

    // The edge between u and v, naming u first, found by a linear scan of u's list.
    std::optional<Edge> edge(Vertex u, Vertex v) const requires(!directed)
    {
        for (const Edge e : outEdges(u)) {
            if (e.target() == v) {
                return e;
            }
        }
        return std::nullopt;
    }

    decltype(auto) operator[](Vertex v) const { return std::as_const(boostGraph())[v]; }
    decltype(auto) operator[](const EdgeHandle& e) const
    {
        return std::as_const(boostGraph())[Container::descriptor(e)];
    }
    // The data of the whole graph (of the graph at the bottom for a view).
    const auto& graphData() const { return rootGraph(boostGraph())[boost::graph_bundle]; }

    // A new view over this graph or view with copies of both filters, which
    // are taken as they are.
    std::unique_ptr<View> filteredView(EdgeFilter edgeFilter, VertexFilter vertexFilter) const
    {
        return std::make_unique<View>(boostGraph(), std::move(edgeFilter), std::move(vertexFilter));
    }

    // One ascending vertex list per connected component, ordered by the
    // smallest vertex of each component.
    nkstd::vector<nkstd::vector<Vertex>> connectedComponents() const requires(!directed)
    {
        return connectedComponentLists(boostGraph());
    }

    // One view per connected component (undirected), or per strongly
    // connected component in completion order (directed).
    nkstd::vector<std::unique_ptr<View>> componentSubGraphs() const
    {
        nkstd::vector<std::unique_ptr<View>> views;
        if constexpr (directed) {
            auto lists = strongComponentLists(boostGraph());
            if (lists.size() < 2) {
                nkstd::vector<Vertex> all(boost::num_vertices(boostGraph()));
                std::iota(all.begin(), all.end(), Vertex { 0 });
                views.push_back(filteredView(EdgeFilter(), VertexFilter(true, std::move(all))));
                return views;
            }
            views.reserve(lists.size());
            for (auto& list : lists) {
                views.push_back(filteredView(EdgeFilter(), VertexFilter(true, std::move(list))));
            }
        } else {
            auto lists = connectedComponentLists(boostGraph());
            views.reserve(lists.size());
            for (auto& list : lists) {
                views.push_back(filteredView(EdgeFilter(), VertexFilter(true, std::move(list))));
            }
        }
        return views;
    }
    // The strongly connected components of a directed graph, as componentSubGraphs gives them.
    nkstd::vector<std::unique_ptr<View>> strongComponentSubGraphs() const requires(directed)
    {
        return componentSubGraphs();
    }

    const BG& boostGraph() const noexcept { return m_storage.get(); }

protected:
    BG& mutableBoostGraph() noexcept { return m_storage.get(); }

private:
    GraphStorage<BG, OwnsGraph> m_storage;
};

} // namespace nkgraph::detail
