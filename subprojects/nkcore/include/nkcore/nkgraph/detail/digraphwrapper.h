#pragma once
// The queries of directed graphs: arc lookup, arc lists, reachability,
// acyclicity and reverse topological order.

#include <nkcore/nkexception.h>
#include <nkcore/nkgraph/arc.h>
#include <nkcore/nkgraph/detail/graphwrapper.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <boost/graph/topological_sort.hpp>

#include <iterator>
#include <optional>
#include <vector>

namespace nkgraph::detail {

template <class BG, bool OwnsGraph> class DiGraphWrapper : public GraphWrapper<BG, OwnsGraph> {
    using Base = GraphWrapper<BG, OwnsGraph>;

public:
    using typename Base::Container;
    using typename Base::OutEdgeRange;
    using InArcRange = HandleRange<typename Container::Traits::in_edge_iterator, Container>;

    static_assert(Base::directed);

    using Base::Base;

    // The arc from source to target, found by a linear scan of the source's
    // out-list; the target's lists are not looked at.
    std::optional<Arc> arc(Vertex source, Vertex target) const
    {
        for (const Arc a : outArcs(source)) {
            if (a.target() == target) {
                return a;
            }
        }
        return std::nullopt;
    }

    OutEdgeRange outArcs(Vertex v) const { return this->outEdges(v); }
    InArcRange inArcs(Vertex v) const { return InArcRange(boost::in_edges(v, this->boostGraph())); }

    // Every vertex from which v can be reached, breadth first along in-arcs in
    // stored order, each at the place where it was first met; v itself stays
    // in front only when it lies on a cycle.
    nkstd::vector<Vertex> reaching(Vertex v) const { return walk<true>(v); }
    // Every vertex that v reaches, breadth first along out-arcs; v stays in
    // front only when it lies on a cycle.
    nkstd::vector<Vertex> reachable(Vertex v) const { return walk<false>(v); }

    bool isAcyclic() const
    {
        std::vector<Vertex> scratch;
        scratch.reserve(boost::num_vertices(this->boostGraph()));
        try {
            boost::topological_sort(this->boostGraph(), std::back_inserter(scratch));
        } catch (const boost::not_a_dag&) {
            return false;
        }
        return true;
    }

    // Every vertex after all the vertices it reaches: the depth-first finishing
    // order with roots in ascending number and out-arcs in stored order.
    nkstd::vector<Vertex> reverseTopologicalOrder() const
    {
        nkstd::vector<Vertex> order;
        order.reserve(boost::num_vertices(this->boostGraph()));
        try {
            boost::topological_sort(this->boostGraph(), std::back_inserter(order));
        } catch (const boost::not_a_dag&) {
            throw NotAcyclic();
        }
        return order;
    }

private:
    template <bool AlongInArcs> nkstd::vector<Vertex> walk(Vertex start) const
    {
        // The marks stand for "already in the list": the list order is the
        // breadth-first discovery order either way.
        std::vector<bool> listed(boost::num_vertices(this->boostGraph()));
        nkstd::vector<Vertex> list { start };
        listed[start] = true;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Vertex u = list[i];
            if constexpr (AlongInArcs) {
                for (const Arc a : inArcs(u)) {
                    if (!listed[a.source()]) {
                        listed[a.source()] = true;
                        list.push_back(a.source());
                    }
                }
            } else {
                for (const Arc a : outArcs(u)) {
                    if (!listed[a.target()]) {
                        listed[a.target()] = true;
                        list.push_back(a.target());
                    }
                }
            }
        }
        bool onCycle = false;
        if constexpr (AlongInArcs) {
            for (const Arc a : outArcs(start)) {
                onCycle = onCycle || listed[a.target()];
            }
        } else {
            for (const Arc a : inArcs(start)) {
                onCycle = onCycle || listed[a.source()];
            }
        }
        if (!onCycle) {
            list.erase(list.begin());
        }
        return list;
    }
};

} // namespace nkgraph::detail
