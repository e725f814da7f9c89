#pragma once
// The searches behind cyclicPart on flat arrays: the shown out-edges of a
// graph or view copied once into rows of target vertices, then leaf pruning and
// the bridge search on those rows instead of on stacked filtered views.

#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/filtered_graph.hpp>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace nkgraph::detail {

// The targets of the shown out-edges of every shown vertex, in the order of
// its list (an edge from a vertex to itself stands there twice, as in the list).
struct FlatRows {
    std::vector<std::size_t> begin;
    std::vector<std::size_t> end;
    std::vector<Vertex> targets;
    std::vector<bool> shown;

    template <class ViewT> explicit FlatRows(const ViewT& view)
    {
        const std::size_t n = boost::num_vertices(view.boostGraph());
        begin.assign(n, 0);
        end.assign(n, 0);
        shown.assign(n, false);
        for (const Vertex v : view.vertices()) {
            shown[v] = true;
            begin[v] = targets.size();
            for (const auto e : view.outEdges(v)) {
                targets.push_back(e.target());
            }
            end[v] = targets.size();
        }
    }

    std::size_t size() const noexcept { return shown.size(); }
};

// Takes away, again and again, every vertex with fewer than two edges among
// those shown by `inView` and `edgeShown` (degrees counted as pruneLeaves
// counts them, and in the same work-list order). Returns the removed vertices
// in ascending order; `inView` then shows what is left.
template <class EdgeShown>
nkstd::vector<Vertex> peelLeaves(const FlatRows& rows, std::vector<bool>& inView, const EdgeShown& edgeShown)
{
    const std::size_t n = rows.size();
    std::vector<std::size_t> degree(n, 0);
    std::vector<bool> removedMark(n, false);
    nkstd::vector<Vertex> removed;
    for (Vertex v = 0; v < n; ++v) {
        if (!inView[v]) {
            continue;
        }
        std::size_t d = 0;
        for (std::size_t i = rows.begin[v]; i < rows.end[v]; ++i) {
            const Vertex w = rows.targets[i];
            d += inView[w] && edgeShown(v, w) ? 1 : 0;
        }
        degree[v] = d;
        if (d < 2) {
            removedMark[v] = true;
            removed.push_back(v);
        }
    }
    for (std::size_t k = 0; k < removed.size(); ++k) {
        const Vertex u = removed[k];
        for (std::size_t i = rows.begin[u]; i < rows.end[u]; ++i) {
            const Vertex w = rows.targets[i];
            if (inView[w] && !removedMark[w] && edgeShown(u, w) && --degree[w] < 2) {
                removedMark[w] = true;
                removed.push_back(w);
            }
        }
    }
    for (const Vertex v : removed) {
        inView[v] = false;
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

// The bridges of what `inView` shows, found as sortedBridges finds them (one
// depth-first search with low links, roots ascending, every edge back to the
// parent skipped): isBridge(s, t) answers for an edge between shown s and t.
// Every bridge joins a vertex of children() to its parent(), and every such
// pair is joined by bridges only.
class FlatBridges {
public:
    FlatBridges(const FlatRows& rows, const std::vector<bool>& inView)
        : m_parent(rows.size(), 0)
        , m_bridgeToParent(rows.size(), false)
    {
        const std::size_t n = rows.size();
        std::vector<std::size_t> discovered(n, 0); // 0: not yet; else 1 + discovery time
        std::vector<std::size_t> low(n, 0);
        struct Frame {
            Vertex vertex;
            bool hasParent;
            std::size_t next;
        };
        std::vector<Frame> stack;
        std::size_t time = 0;
        for (Vertex root = 0; root < n; ++root) {
            if (!inView[root] || discovered[root] != 0) {
                continue;
            }
            discovered[root] = low[root] = ++time;
            stack.push_back(Frame { root, false, rows.begin[root] });
            while (!stack.empty()) {
                Frame& frame = stack.back();
                const Vertex u = frame.vertex;
                if (frame.next != rows.end[u]) {
                    const Vertex w = rows.targets[frame.next++];
                    if (!inView[w] || w == u || (frame.hasParent && w == m_parent[u])) {
                        continue;
                    }
                    if (discovered[w] == 0) {
                        discovered[w] = low[w] = ++time;
                        m_parent[w] = u;
                        stack.push_back(Frame { w, true, rows.begin[w] }); // invalidates frame
                    } else {
                        low[u] = std::min(low[u], discovered[w]);
                    }
                    continue;
                }
                const bool hasParent = frame.hasParent;
                stack.pop_back();
                if (hasParent) {
                    const Vertex p = m_parent[u];
                    low[p] = std::min(low[p], low[u]);
                    m_bridgeToParent[u] = low[u] > discovered[p];
                    if (m_bridgeToParent[u]) {
                        m_children.push_back(u);
                    }
                }
            }
        }
    }

    bool isBridge(Vertex s, Vertex t) const noexcept
    {
        return (m_bridgeToParent[t] && m_parent[t] == s) || (m_bridgeToParent[s] && m_parent[s] == t);
    }

    // The vertices whose edges to their parent are bridges, in the order the search left them.
    const std::vector<Vertex>& children() const noexcept { return m_children; }
    Vertex parent(Vertex v) const noexcept { return m_parent[v]; }

private:
    std::vector<Vertex> m_parent;
    std::vector<bool> m_bridgeToParent;
    std::vector<Vertex> m_children;
};

// The edge e at v (as a list of v's edges names it) with its ends in the order
// the edge was added, as the graph's edge list names it: found among v's edges
// in the adjacency list at the bottom by its data position.
template <class Root> Edge withStoredEnds(const Root& root, Vertex v, const Edge& e)
{
    const auto [first, last] = boost::out_edges(v, root);
    for (auto it = first; it != last; ++it) {
        if (static_cast<const void*>(&it.base()->get_property()) == e.dataPosition()) {
            const auto& stored = *it.base()->get_iter();
            return Edge(stored.m_source, stored.m_target, e.dataPosition());
        }
    }
    return e;
}

} // namespace nkgraph::detail
