/*
 * Copies the graph's adjacency into flat rows, after which the graph itself is not read again.
 * Every later step works on shared arrays: the peels clear flags in `alive`, and the search and
 * the flood fill skip vertices cleared there. The search leaves its bridges in `parent` and
 * `bridgeToParent`, which the second peel and the fill read, so the order of the steps is fixed.
 * Vertices must be numbered from 0 without gaps, and each edge must be listed at both ends.
 */
#pragma once
// The yardstick of the cycle search: the vertices on cycles of an undirected
// graph and their components, found on plain arrays (rows of targets copied
// from the graph, peeling by degree counts, one low-link search, a second peel
// and a flood fill). Components come sorted, in the order of their smallest
// vertex.

#include <nkcore/nkgraph/vertex.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace kelo::bench {

using nkgraph::Vertex;

// `vertices` is the sum of the component sizes; no vertex is in two components, so cycles that
// share a vertex form one.
struct PlainResult {
    std::size_t vertices = 0;
    std::vector<std::vector<nkgraph::Vertex>> components;
};

// Take triangles 0, 1, 2 and 3, 4, 5 joined by a path 2-6-3. Vertex 6 has degree 2 and survives
// the first peel; the search marks both path edges as bridges, and the second peel removes it,
// leaving two components and 6 vertices.
template <class GraphT> PlainResult plainCyclicComponents(const GraphT& g)
{
    const std::size_t n = g.numVertices();
    std::vector<std::size_t> begin(n + 1, 0);
    std::vector<Vertex> targets;
    targets.reserve(2 * g.numEdges());
    for (Vertex v = 0; v < n; ++v) {
        begin[v] = targets.size();
        for (const auto e : g.outEdges(v)) {
            targets.push_back(e.target());
        }
    }
    begin[n] = targets.size();

    std::vector<char> alive(n, 1);
    const auto peel = [&](const auto& edgeAlive) {
        std::vector<std::size_t> degree(n, 0);
        std::vector<Vertex> work;
        for (Vertex v = 0; v < n; ++v) {
            if (!alive[v]) {
                continue;
            }
            for (std::size_t i = begin[v]; i < begin[v + 1]; ++i) {
                degree[v] += alive[targets[i]] && edgeAlive(v, targets[i]);
            }
            if (degree[v] < 2) {
                work.push_back(v);
            }
        }
        std::vector<char> gone(n, 0);
        for (const Vertex v : work) {
            gone[v] = 1;
        }
        for (std::size_t k = 0; k < work.size(); ++k) {
            const Vertex u = work[k];
            for (std::size_t i = begin[u]; i < begin[u + 1]; ++i) {
                const Vertex w = targets[i];
                // The decrement comes last so that only edges counted above are taken off. A
                // vertex not yet gone has degree 2 or more, so the count cannot wrap below zero,
                // and `gone` keeps it from being queued twice.
                if (alive[w] && !gone[w] && edgeAlive(u, w) && --degree[w] < 2) {
                    gone[w] = 1;
                    work.push_back(w);
                }
            }
        }
        for (const Vertex v : work) {
            alive[v] = 0;
        }
    };
    peel([](Vertex, Vertex) { return true; });

    // Zero means not yet visited, which is why the first time given out is 1.
    std::vector<std::size_t> discovered(n, 0);
    std::vector<std::size_t> low(n, 0);
    std::vector<Vertex> parent(n, 0);
    std::vector<char> bridgeToParent(n, 0);
    std::vector<std::pair<Vertex, std::size_t>> stack;
    std::size_t time = 0;
    for (Vertex root = 0; root < n; ++root) {
        if (!alive[root] || discovered[root]) {
            continue;
        }
        discovered[root] = low[root] = ++time;
        stack.emplace_back(root, begin[root]);
        while (!stack.empty()) {
            // These are references into the stack: the emplace_back below may move its storage, so
            // neither is used after it, and `u` is copied before the pop.
            auto& [u, next] = stack.back();
            if (next < begin[u + 1]) {
                const Vertex w = targets[next++];
                // Going back over the edge to the parent would lower low[u] and hide a bridge. The
                // root has no parent, just the initial 0.
                if (!alive[w] || w == u || (u != root && w == parent[u])) {
                    continue;
                }
                if (!discovered[w]) {
                    discovered[w] = low[w] = ++time;
                    parent[w] = u;
                    stack.emplace_back(w, begin[w]);
                } else {
                    low[u] = std::min(low[u], discovered[w]);
                }
                continue;
            }
            const Vertex done = u;
            stack.pop_back();
            if (done != root) {
                low[parent[done]] = std::min(low[parent[done]], low[done]);
                // Nothing below `done` reaches its parent or higher by another edge. In a triangle
                // discovered as 1, 2, 3 every low is 1, so no edge is marked.
                bridgeToParent[done] = low[done] > discovered[parent[done]];
            }
        }
    }
    // The mark is kept at the child alone, so both directions have to be tested.
    peel([&](Vertex s, Vertex t) {
        return !((bridgeToParent[t] && parent[t] == s) || (bridgeToParent[s] && parent[s] == t));
    });

    PlainResult result;
    std::vector<char> seen(n, 0);
    std::vector<Vertex> pending;
    for (Vertex v = 0; v < n; ++v) {
        if (!alive[v] || seen[v]) {
            continue;
        }
        auto& component = result.components.emplace_back();
        seen[v] = 1;
        pending.push_back(v);
        while (!pending.empty()) {
            const Vertex u = pending.back();
            pending.pop_back();
            component.push_back(u);
            for (std::size_t i = begin[u]; i < begin[u + 1]; ++i) {
                const Vertex w = targets[i];
                // Two cyclic components joined directly by a bridge are both alive, so the fill
                // must stop at the bridge itself.
                const bool bridge = (bridgeToParent[w] && parent[w] == u) || (bridgeToParent[u] && parent[u] == w);
                if (alive[w] && !seen[w] && !bridge) {
                    seen[w] = 1;
                    pending.push_back(w);
                }
            }
        }
        std::sort(component.begin(), component.end());
        result.vertices += component.size();
    }
    return result;
}

} // namespace kelo::bench
