// The cycle search of sheet-metal detection on a face-graph-sized graph: two
// triangulated meshes joined by a bridge, small rings hanging on bridges, and
// tree appendages; 5,000 vertices and 15,000 edges, numbered and ordered at
// random. One iteration is cyclicPart and the split of its result into
// component views. The anchor finds the same vertices and components on plain
// arrays (rows of targets copied from the graph, peeling by degree counts, one
// low-link search, a second peel and a flood fill); both run alternately in one
// benchmark and the counter "ratio" is their time quotient.

#include "plaincyclic.h"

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
        const auto anchor = kelo::bench::plainCyclicComponents(g);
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
