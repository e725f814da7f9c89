// The cycle search of sheet-metal detection on a face-graph-sized graph: two
// triangulated meshes joined by a bridge, small rings hanging on bridges, and
// tree appendages; 5,000 vertices and 15,000 edges, numbered and ordered at
// random. One iteration is cyclicPart and the split of its result into
// component views. The anchor finds the same vertices and components on plain
// arrays (rows of targets copied from the graph, peeling by degree counts, one
// low-link search, a second peel and a flood fill); both run alternately in one
// benchmark and the counter "ratio" is their time quotient.

#include <nkcore/nkgraph/cyclicpart.h>
#include <nkcore/nkgraph/graph.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace {

using nkgraph::Vertex;

nkgraph::Graph<> faceGraphLike()
{
    constexpr std::size_t vertexCount = 5000;
    constexpr std::size_t edgeCount = 15000;
    constexpr std::size_t columns = 40;
    constexpr std::size_t rows = 50;
    std::mt19937 random(42);
    std::vector<std::pair<Vertex, Vertex>> edges;
    std::vector<std::pair<Vertex, Vertex>> spareDiagonals;
    Vertex next = 0;

    const auto mesh = [&] {
        const Vertex base = next;
        next += columns * rows;
        const auto at = [&](std::size_t c, std::size_t r) { return base + r * columns + c; };
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                if (c + 1 < columns) {
                    edges.emplace_back(at(c, r), at(c + 1, r));
                }
                if (r + 1 < rows) {
                    edges.emplace_back(at(c, r), at(c, r + 1));
                }
                if (c + 1 < columns && r + 1 < rows) {
                    edges.emplace_back(at(c, r), at(c + 1, r + 1));
                    spareDiagonals.emplace_back(at(c + 1, r), at(c, r + 1));
                }
            }
        }
        return base;
    };
    const Vertex meshA = mesh();
    const Vertex meshB = mesh();
    edges.emplace_back(meshA + 7, meshB + 11); // the bridge between the meshes
    for (int ring = 0; ring < 3; ++ring) {
        const Vertex first = next;
        for (int i = 0; i < 6; ++i) {
            edges.emplace_back(first + i, first + (i + 1) % 6);
        }
        next += 6;
        edges.emplace_back(meshA + 100 + 300 * ring, first); // a bridge to each ring
    }
    while (next < vertexCount) { // tree appendages
        edges.emplace_back(static_cast<Vertex>(random() % next), next);
        ++next;
    }
    for (std::size_t i = 0; edges.size() < edgeCount; i += 2) {
        edges.push_back(spareDiagonals[i % spareDiagonals.size() + (i / spareDiagonals.size()) % 2]);
    }

    // Faces come in no particular order.
    std::vector<Vertex> number(vertexCount);
    std::iota(number.begin(), number.end(), Vertex { 0 });
    std::shuffle(number.begin(), number.end(), random);
    std::shuffle(edges.begin(), edges.end(), random);
    nkgraph::Graph<> g;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        g.addVertex();
    }
    for (const auto& [a, b] : edges) {
        g.addEdge(number[a], number[b]);
    }
    return g;
}

// The anchor: the cyclic vertices and their components, from plain arrays.
struct PlainResult {
    std::size_t vertices = 0;
    std::vector<std::vector<Vertex>> components;
};

PlainResult plainCyclicComponents(const nkgraph::Graph<>& g)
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
            auto& [u, next] = stack.back();
            if (next < begin[u + 1]) {
                const Vertex w = targets[next++];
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
                bridgeToParent[done] = low[done] > discovered[parent[done]];
            }
        }
    }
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

void BM_CyclicPartAndComponents(benchmark::State& state)
{
    const auto g = faceGraphLike();
    std::size_t components = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto view = nkgraph::cyclicPart(g);
        const auto parts = view->componentSubGraphs();
        components = parts.size();
        shown = view->numVertices();
        benchmark::DoNotOptimize(parts.data());
    }
    state.counters["vertices"] = static_cast<double>(g.numVertices());
    state.counters["edges"] = static_cast<double>(g.numEdges());
    state.counters["cyclicVertices"] = static_cast<double>(shown);
    state.counters["components"] = static_cast<double>(components);
}
BENCHMARK(BM_CyclicPartAndComponents)->Unit(benchmark::kMillisecond);

void BM_CyclicPartAgainstPlainArrays(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto g = faceGraphLike();
    Clock::duration ours {};
    Clock::duration plain {};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto view = nkgraph::cyclicPart(g);
        const auto parts = view->componentSubGraphs();
        benchmark::DoNotOptimize(parts.data());
        const auto t1 = Clock::now();
        const auto anchor = plainCyclicComponents(g);
        benchmark::DoNotOptimize(anchor.components.data());
        const auto t2 = Clock::now();
        ours += t1 - t0;
        plain += t2 - t1;
        if (parts.size() != anchor.components.size() || view->numVertices() != anchor.vertices) {
            state.SkipWithError("the anchor found another cyclic part");
            break;
        }
    }
    state.counters["ratio"]
        = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(plain).count();
    state.counters["cyclicPart_ms"] = 1e3 * std::chrono::duration<double>(ours).count() / state.iterations();
    state.counters["plain_ms"] = 1e3 * std::chrono::duration<double>(plain).count() / state.iterations();
}
BENCHMARK(BM_CyclicPartAgainstPlainArrays)->Unit(benchmark::kMillisecond);

} // namespace
