#pragma once
// How a wrapper holds its Boost graph: an adjacency list or a view's filtered
// graph by value, or a reference to a graph that lives elsewhere.

#include <nkcore/nkgraph/detail/adjacency.h>
#include <nkcore/nkgraph/detail/graphcontainer.h>
#include <nkcore/nkgraph/sharedstructure.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/range/iterator_range.hpp>

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

namespace nkgraph::detail {

template <class BG, bool Owns, bool IsView = IsFilteredGraph<BG>::value> class GraphStorage;

// A view's filtered graph: made once, never copied or moved.
template <class BG> class GraphStorage<BG, true, true> {
public:
    template <class... Args>
    explicit GraphStorage(std::in_place_t, Args&&... args)
        : m_graph(std::forward<Args>(args)...)
    {
    }
    GraphStorage(const GraphStorage&) = delete;
    GraphStorage& operator=(const GraphStorage&) = delete;

    BG& get() noexcept { return m_graph; }
    const BG& get() const noexcept { return m_graph; }

private:
    BG m_graph;
};

// An adjacency list held by value. Its own copy adds the edges without data
// first and assigns the data afterwards, which copies default-initialised
// (indeterminate) scalar edge data; and it has no move. So copies are made
// here from the data of every vertex and edge, in vertex and edge-list order
// (which keeps every arc list in its order), and moves exchange the vertex
// vector, the edge list and the graph data pointer, which leaves every stored
// edge position valid.
template <class BG> class GraphStorage<BG, true, false> {
public:
    GraphStorage() = default;
    template <class... Args>
    explicit GraphStorage(std::in_place_t, Args&&... args)
        : m_graph(std::forward<Args>(args)...)
    {
    }
    GraphStorage(const GraphStorage& other) { copyFrom(other.m_graph); }
    GraphStorage(GraphStorage&& other) { exchange(other.m_graph); }
    GraphStorage& operator=(const GraphStorage& other)
    {
        if (this != &other) {
            GraphStorage copy(other);
            exchange(copy.m_graph);
        }
        return *this;
    }
    GraphStorage& operator=(GraphStorage&& other)
    {
        if (this != &other) {
            GraphStorage taken(std::move(other));
            exchange(taken.m_graph);
        }
        return *this;
    }
    ~GraphStorage() = default;

    BG& get() noexcept { return m_graph; }
    const BG& get() const noexcept { return m_graph; }

private:
    void copyFrom(const BG& from)
    {
        m_graph[boost::graph_bundle] = from[boost::graph_bundle];
        m_graph.m_vertices.reserve(from.m_vertices.size());
        for (const auto v : boost::make_iterator_range(boost::vertices(from))) {
            appendVertex(m_graph, from[v]);
        }
        for (const auto e : boost::make_iterator_range(boost::edges(from))) {
            appendEdge(m_graph, boost::source(e, from), boost::target(e, from), from[e]);
        }
    }

    void exchange(BG& other) noexcept
    {
        m_graph.m_vertices.swap(other.m_vertices);
        m_graph.m_edges.swap(other.m_edges);
        m_graph.m_property.swap(other.m_property);
    }

    BG m_graph;
};

// A structure shared with copies: a copy takes a pointer, and the first write
// access after a copy (on either side) copies the structure for the writer.
// The structure replaced by that copy is kept until the next such copy or the
// end of the storage, so that arc ranges and handles taken before a write
// still refer to living data. A copy may be taken on any thread while no
// thread writes the original.
template <class E, class G> class GraphStorage<BidirectionalAdjacency<SharedStructure, E, G>, true, false> {
    using BG = BidirectionalAdjacency<SharedStructure, E, G>;

public:
    GraphStorage()
        : m_graph(std::make_shared<BG>())
    {
    }
    template <class... Args>
    explicit GraphStorage(std::in_place_t, Args&&... args)
        : m_graph(std::make_shared<BG>(std::forward<Args>(args)...))
    {
    }
    GraphStorage(const GraphStorage& other)
        : m_graph(other.lend())
        , m_owned(false)
    {
    }
    GraphStorage(GraphStorage&& other)
        : GraphStorage()
    {
        swap(other);
    }
    GraphStorage& operator=(const GraphStorage& other)
    {
        if (this != &other) {
            GraphStorage copy(other);
            swap(copy);
        }
        return *this;
    }
    GraphStorage& operator=(GraphStorage&& other)
    {
        if (this != &other) {
            GraphStorage taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    ~GraphStorage() = default;

    BG& get()
    {
        if (!m_owned || m_lent.load(std::memory_order_relaxed)) {
            auto copy = std::make_shared<BG>();
            copyStructure(*m_graph, *copy);
            m_previous = std::exchange(m_graph, std::move(copy));
            m_owned = true;
            m_lent.store(false, std::memory_order_relaxed);
        }
        return *m_graph;
    }
    const BG& get() const noexcept { return *m_graph; }

private:
    std::shared_ptr<BG> lend() const
    {
        m_lent.store(true, std::memory_order_relaxed);
        return m_graph;
    }

    void swap(GraphStorage& other) noexcept
    {
        m_graph.swap(other.m_graph);
        m_previous.swap(other.m_previous);
        std::swap(m_owned, other.m_owned);
        const bool lent = m_lent.load(std::memory_order_relaxed);
        m_lent.store(other.m_lent.load(std::memory_order_relaxed), std::memory_order_relaxed);
        other.m_lent.store(lent, std::memory_order_relaxed);
    }

    // In vertex and edge-list order, which keeps every arc list in its order.
    static void copyStructure(const BG& from, BG& to)
    {
        to[boost::graph_bundle] = from[boost::graph_bundle];
        to.m_vertices.reserve(from.m_vertices.size());
        for (std::size_t i = 0; i < from.m_vertices.size(); ++i) {
            boost::add_vertex(to);
        }
        for (const auto e : boost::make_iterator_range(boost::edges(from))) {
            appendEdge(to, boost::source(e, from), boost::target(e, from), from[e]);
        }
    }

    std::shared_ptr<BG> m_graph;
    std::shared_ptr<BG> m_previous;
    // Made by this storage and not lent since: written in place.
    bool m_owned = true;
    mutable std::atomic<bool> m_lent { false };
};

// A graph that lives elsewhere.
template <class BG, bool IsView> class GraphStorage<BG, false, IsView> {
public:
    GraphStorage(std::in_place_t, BG& graph) noexcept
        : m_graph(&graph)
    {
    }

    BG& get() noexcept { return *m_graph; }
    const BG& get() const noexcept { return *m_graph; }

private:
    BG* m_graph;
};

} // namespace nkgraph::detail
