#pragma once
// Stored form of the undirected graph: class version 0 with one unnamed
// member, the adjacency list as vertex and edge counts, every vertex's data in
// vertex order, and per edge (in edge-list order) its two end vertices and its
// data.

#include <nkcore/nkexception.h>
#include <nkcore/nkgraph/graph.h>

#include <boost/range/iterator_range.hpp>
#include <cereal/cereal.hpp>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace nkgraph::detail {

struct StoredGraphAccess {
    template <class GraphT> static auto& adjacencyList(GraphT& graph) { return graph.mutableBoostGraph(); }
};

template <class T> struct IsGraph : std::false_type {
};

template <class V, class E, class G> struct IsGraph<Graph<V, E, G>> : std::true_type {
};

// Vertex properties as they are; a graph whose vertex property is stored in
// another form names a form with record(property) for both directions.
struct VertexAsStored {
    template <class T> static T& record(T& property) { return property; }
};

// The adjacency-list record inside a graph's record (no class version).
template <class AdjacencyList, class VertexForm = VertexAsStored> struct AdjacencyListRecord {
    AdjacencyList& graph;

    template <class Archive> void save(Archive& archive) const
    {
        constexpr auto limit = std::numeric_limits<std::uint32_t>::max();
        if (boost::num_vertices(graph) > limit || boost::num_edges(graph) > limit) {
            throw NKCerealException("graph too large to store");
        }
        const auto vertexCount = static_cast<std::uint32_t>(boost::num_vertices(graph));
        const auto edgeCount = static_cast<std::uint32_t>(boost::num_edges(graph));
        archive(cereal::make_nvp("V", vertexCount), cereal::make_nvp("E", edgeCount));
        for (const auto v : boost::make_iterator_range(boost::vertices(graph))) {
            archive(cereal::make_nvp("vertex_property", VertexForm::record(graph[v])));
        }
        for (const auto e : boost::make_iterator_range(boost::edges(graph))) {
            archive(cereal::make_nvp("u", static_cast<std::uint32_t>(boost::source(e, graph))),
                cereal::make_nvp("v", static_cast<std::uint32_t>(boost::target(e, graph))),
                cereal::make_nvp("edge_property", graph[e]));
        }
        archive(cereal::make_nvp("graph_property", graph[boost::graph_bundle]));
    }

    // Reads into an empty adjacency list. Edges are added as they were
    // stored, parallel ones too.
    template <class Archive> void load(Archive& archive)
    {
        using VertexData = typename std::remove_const_t<AdjacencyList>::vertex_property_type;
        using EdgeData = typename std::remove_const_t<AdjacencyList>::edge_property_type;
        std::uint32_t vertexCount = 0;
        std::uint32_t edgeCount = 0;
        archive(cereal::make_nvp("V", vertexCount), cereal::make_nvp("E", edgeCount));
        // No reservation: the counts come from outside and may be damaged.
        for (std::uint32_t i = 0; i < vertexCount; ++i) {
            const auto v = appendVertex(graph, VertexData());
            archive(cereal::make_nvp("vertex_property", VertexForm::record(graph[v])));
        }
        for (std::uint32_t i = 0; i < edgeCount; ++i) {
            std::uint32_t u = 0;
            std::uint32_t v = 0;
            archive(cereal::make_nvp("u", u), cereal::make_nvp("v", v));
            if (u >= vertexCount || v >= vertexCount) {
                throw NKCerealException("deserializing incorrect graph");
            }
            const auto e = appendEdge(graph, u, v, EdgeData());
            archive(cereal::make_nvp("edge_property", graph[e]));
        }
        archive(cereal::make_nvp("graph_property", graph[boost::graph_bundle]));
    }
};

} // namespace nkgraph::detail

namespace nkgraph {

// Only for the graph template itself: a derived graph stores the graph as its
// base record and must not pick these up for its own type.
template <class Archive, class GraphT>
requires detail::IsGraph<GraphT>::value void save(
    Archive& archive, const GraphT& graph, const std::uint32_t /*version*/)
{
    archive(detail::AdjacencyListRecord<const typename GraphT::BoostGraph> { graph.boostGraph() });
}

template <class Archive, class GraphT>
requires detail::IsGraph<GraphT>::value void load(Archive& archive, GraphT& graph, const std::uint32_t /*version*/)
{
    // Read into a new graph and take it over only once the whole record was
    // read, so that a failed read leaves the graph as it was.
    GraphT read;
    archive(
        detail::AdjacencyListRecord<typename GraphT::BoostGraph> { detail::StoredGraphAccess::adjacencyList(read) });
    graph = std::move(read);
}

} // namespace nkgraph
