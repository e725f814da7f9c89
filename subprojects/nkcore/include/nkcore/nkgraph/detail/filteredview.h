#pragma once
// A view: part of a graph or of another view, shown through an edge filter
// and a vertex filter without copying anything.

#include <nkcore/nkgraph/detail/castwrapper.h>
#include <nkcore/nkgraph/detail/graphcontainer.h>
#include <nkcore/nkgraph/detail/graphwrapper.h>
#include <nkcore/nkgraph/includeorexcludefilter.h>

#include <boost/graph/filtered_graph.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace nkgraph::detail {

template <class Below> struct ViewFilters {
    IncludeOrExcludeFilter<typename GraphContainer<Below>::EdgeHandle> m_edgeFilter;
    IncludeOrExcludeFilter<Vertex> m_vertexFilter;
};

template <class Below>
using EdgeCast = CastWrapper<IncludeOrExcludeFilter<typename GraphContainer<Below>::EdgeHandle>, GraphContainer<Below>>;

template <class Below> using VertexCast = CastWrapper<IncludeOrExcludeFilter<Vertex>, GraphContainer<Below>>;

template <class Below> using FilteredBoostGraph = boost::filtered_graph<Below, EdgeCast<Below>, VertexCast<Below>>;

// Keeps the vertex numbers of the graph below; hidden vertices leave gaps. It
// shows a vertex when its own vertex filter and the graph below do, and at a
// vertex the edges of the graph below that pass its edge filter and lead to a
// shown vertex. The graph below must outlive the view; a view never moves, since
// the filtered graph refers to its filters.
template <class Below>
class FilteredView : private ViewFilters<Below>, public GraphWrapper<FilteredBoostGraph<Below>, true> {
    using Filters = ViewFilters<Below>;
    using Base = GraphWrapper<FilteredBoostGraph<Below>, true>;

public:
    using typename Base::EdgeFilter;
    using typename Base::VertexFilter;

    FilteredView(const Below& below, EdgeFilter edgeFilter, VertexFilter vertexFilter)
        : Filters { std::move(edgeFilter), std::move(vertexFilter) }
        , Base(std::in_place, below, EdgeCast<Below>(&this->m_edgeFilter), VertexCast<Below>(&this->m_vertexFilter))
    {
    }
    FilteredView(const FilteredView&) = delete;
    FilteredView& operator=(const FilteredView&) = delete;

    const EdgeFilter& edgeFilter() const noexcept { return this->m_edgeFilter; }
    const VertexFilter& vertexFilter() const noexcept { return this->m_vertexFilter; }

    // Restricts the view in place: its own filters are conjoined with the given
    // ones, the levels below stay as they are.
    void applyFilters(const EdgeFilter& edgeFilter, const VertexFilter& vertexFilter)
    {
        this->m_edgeFilter.conjoin(edgeFilter);
        this->m_vertexFilter.conjoin(vertexFilter);
    }

    // Narrows the view to the component of v (a shown vertex) as it stands now.
    void applyConnectedComponentFilter(Vertex v) requires(!Base::directed)
    {
        std::vector<bool> seen(boost::num_vertices(this->boostGraph()));
        nkstd::vector<Vertex> component { v };
        seen[v] = true;
        std::vector<Vertex> pending { v };
        while (!pending.empty()) {
            const Vertex u = pending.back();
            pending.pop_back();
            for (const auto e : this->outEdges(u)) {
                const Vertex w = e.target();
                if (!seen[w]) {
                    seen[w] = true;
                    component.push_back(w);
                    pending.push_back(w);
                }
            }
        }
        std::sort(component.begin(), component.end());
        applyFilters(EdgeFilter(), VertexFilter(true, std::move(component)));
    }

    // The first shown vertex with at most one shown edge, or the end of vertices().
    typename Base::VertexRange::iterator firstVertexOfDegreeBelowTwo() const requires(!Base::directed)
    {
        const auto shown = this->vertices();
        return std::find_if(shown.begin(), shown.end(), [this](Vertex v) {
            int degree = 0;
            for (const auto e : this->outEdges(v)) {
                static_cast<void>(e);
                if (++degree == 2) {
                    return false;
                }
            }
            return true;
        });
    }
};

} // namespace nkgraph::detail
