// The cycle search on the graphs of real parts, beside the plain-array
// yardstick of cyclicpart_bench: (1) the center bracket's surface graph as the
// detection that resolves cycles hands it over (flanges and bends; for a part
// whose graph had no cycle to merge, this is the graph the cycle search was
// given), and (2) the face adjacency graphs of the whole bodies of the center
// bracket and the base tray (a vertex per face, an edge per pair of faces
// sharing a model edge), the largest face graphs of these parts. Ours and the
// yardstick run alternately in every round; "ratio" is their time quotient,
// "split_us" the part of ours spent splitting the view into its components.
// Skipped with a message when the fixtures are absent.

#include "plaincyclic.h"
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkcore/nkgraph/cyclicpart.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using nkgeo::d3::graph::FaceGraph;

// Faces in the body's order; between two faces one edge, whatever the number
// of model edges they share.
FaceGraph bodyFaceGraph(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    FaceGraph g(brep);
    std::vector<std::optional<nkgraph::Vertex>> vertexOfFace(brep->faceCount());
    const auto vertexOf = [&](nkgeo::d3::FaceUseDescriptor use) {
        auto& v = vertexOfFace[nkgeo::d3::Brep::faceOf(use).value()];
        if (!v) {
            v = g.addVertex({ use });
        }
        return *v;
    };
    for (nkgeo::d3::EdgeDescriptor e = 0; e < brep->edgeCount(); ++e) {
        const auto& uses = brep->edgeUses(e);
        for (std::size_t i = 0; i < uses.size(); ++i) {
            for (std::size_t j = i + 1; j < uses.size(); ++j) {
                const nkgeo::d3::EdgeUseDescriptor from(uses[i]);
                const nkgeo::d3::EdgeUseDescriptor to(uses[j]);
                const auto a = vertexOf(brep->faceUseOf(from));
                const auto b = vertexOf(brep->faceUseOf(to));
                if (a != b && !g.edge(a, b)) {
                    g.addEdge(a, b, {}, from, to);
                }
            }
        }
    }
    return g;
}

std::optional<FaceGraph> realGraph(const std::string& file, bool wholeBody, std::string& why)
{
    const auto brep = sheetbodies::fixtureBrep(file);
    if (!brep) {
        why = kelo::testing::fixtureAbsent(file);
        return std::nullopt;
    }
    if (wholeBody) {
        return bodyFaceGraph(brep);
    }
    const auto sheet = nkcad::detectSheet(*brep, false);
    if (!sheet) {
        why = "no sheet detected in " + file;
        return std::nullopt;
    }
    return sheet->surfaceGraph;
}

void cyclicPartBesidePlainArrays(benchmark::State& state, const std::string& file, bool wholeBody)
{
    using Clock = std::chrono::steady_clock;
    std::string why;
    const auto g = realGraph(file, wholeBody, why);
    if (!g) {
        state.SkipWithError(why.c_str());
        return;
    }
    Clock::duration ours {};
    Clock::duration plain {};
    Clock::duration split {}; // of ours, the split of the view into its components
    std::size_t components = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto view = nkgraph::cyclicPart(*g);
        const auto tSearch = Clock::now();
        const auto parts = view->componentSubGraphs();
        benchmark::DoNotOptimize(parts.data());
        const auto t1 = Clock::now();
        const auto anchor = kelo::bench::plainCyclicComponents(*g);
        benchmark::DoNotOptimize(anchor.components.data());
        const auto t2 = Clock::now();
        ours += t1 - t0;
        split += t1 - tSearch;
        plain += t2 - t1;
        components = parts.size();
        shown = view->numVertices();
        if (components != anchor.components.size() || shown != anchor.vertices) {
            state.SkipWithError("the anchor found another cyclic part");
            break;
        }
    }
    state.counters["vertices"] = static_cast<double>(g->numVertices());
    state.counters["edges"] = static_cast<double>(g->numEdges());
    state.counters["cyclicVertices"] = static_cast<double>(shown);
    state.counters["components"] = static_cast<double>(components);
    state.counters["ratio"]
        = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(plain).count();
    state.counters["cyclicPart_us"] = 1e6 * std::chrono::duration<double>(ours).count() / state.iterations();
    state.counters["split_us"] = 1e6 * std::chrono::duration<double>(split).count() / state.iterations();
    state.counters["plain_us"] = 1e6 * std::chrono::duration<double>(plain).count() / state.iterations();
}

BENCHMARK_CAPTURE(cyclicPartBesidePlainArrays, center_bracket_sheet, "step/sm_center_bracket_t2.step", false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(cyclicPartBesidePlainArrays, center_bracket_body, "step/sm_center_bracket_t2.step", true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(cyclicPartBesidePlainArrays, base_tray_body, "step/sm_base_tray_t2.step", true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
