// Unfolding: every sheet model of the shared fixtures, and a synthetic part
// of 20 bends and 100 holes (unfolding, flat area, flange overlap).
#include "support/sheetbodies.h"

#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/partdetection.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// Takes the first sheet part found and moves it out of the local list; null if there is none. brep
// is dereferenced at once, so callers test it first.
std::shared_ptr<const nkcad::Part> sheetPart(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    auto parts = nkcad::detectSheetParts(*brep, true);
    return parts.empty() ? nullptr : std::make_shared<const nkcad::Part>(std::move(parts.front()));
}

// Loading and part detection stay outside the loop, so only unfolding and the flat area are timed.
// A missing model and one without a sheet part are skipped alike.
void unfoldFixture(benchmark::State& state, const std::string& file)
{
    const auto brep = sheetbodies::fixtureBrep(file);
    const auto part = brep ? sheetPart(brep) : nullptr;
    if (!part) {
        state.SkipWithError("no sheet model");
        return;
    }
    for (auto _ : state) {
        const auto graph = nkcad::bendgraph::unfold(part, true);
        state.counters["bends"] = static_cast<double>(graph.numEdges());
        // A connected graph without cycles has one edge fewer than vertices: 5 vertices and 4
        // edges are laid out. A ring of 4 vertices and 4 edges is not, and then only unfold is
        // timed.
        if (graph.numEdges() < graph.numVertices()) {
            benchmark::DoNotOptimize(nkcad::bendgraph::flatArea(graph, nkcad::bendgraph::flatLayout(graph)));
        }
    }
}

void unfoldStaircase(benchmark::State& state)
{
    const auto brep = sheetbodies::corrugated(90, true);
    const auto part = brep ? sheetPart(brep) : nullptr;
    if (!part) {
        state.SkipWithError("synthetic part not built or not a sheet");
        return;
    }
    for (auto _ : state) {
        const auto graph = nkcad::bendgraph::unfold(part, true);
        benchmark::DoNotOptimize(nkcad::bendgraph::flatArea(graph, nkcad::bendgraph::flatLayout(graph)));
        benchmark::DoNotOptimize(nkcad::bendgraph::flangeOverlapArea(graph));
        state.counters["bends"] = static_cast<double>(graph.numEdges());
    }
}

// The same part, step by step.
void staircaseSteps(benchmark::State& state)
{
    const auto brep = sheetbodies::corrugated(90, true);
    const auto part = brep ? sheetPart(brep) : nullptr;
    if (!part) {
        state.SkipWithError("synthetic part not built or not a sheet");
        return;
    }
    // Unfolded once before the loop, so steps 1 and 2 time only their own work; step 0 unfolds the
    // part again and leaves this graph unused.
    const auto graph = nkcad::bendgraph::unfold(part, true);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(nkcad::bendgraph::unfold(part, true));
            break;
        case 1:
            benchmark::DoNotOptimize(nkcad::bendgraph::flatArea(graph, nkcad::bendgraph::flatLayout(graph)));
            break;
        default:
            benchmark::DoNotOptimize(nkcad::bendgraph::flangeOverlapArea(graph));
            break;
        }
    }
}

// Registers at run time because the names depend on the files present. A missing folder is passed
// over, so the staircase benchmarks are registered even without fixtures.
int registerAll()
{
    spdlog::set_level(spdlog::level::err);
    const auto root = sheetbodies::fixturesRoot();
    for (const char* folder : { "step", "generated" }) {
        if (!std::filesystem::exists(root / folder)) {
            continue;
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            // rfind from position 0 matches only at the start: asm_a.step is left out, while
            // my_asm_a.step stays in.
            if (entry.path().extension() == ".step" && entry.path().filename().string().rfind("asm_", 0) != 0) {
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // The file serves as name and as argument: step/a.step is registered as
            // unfold/step/a.step, and unfoldFixture loads it by the same relative path.
            benchmark::RegisterBenchmark(("unfold/" + file).c_str(), unfoldFixture, file)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("unfold/staircase_20_bends_100_holes", unfoldStaircase)->Unit(benchmark::kMillisecond);
    // 0 unfold, 1 flat area, 2 flange overlap.
    benchmark::RegisterBenchmark("unfold/staircase_steps", staircaseSteps)
        ->DenseRange(0, 2)
        ->Unit(benchmark::kMillisecond);
    return 0;
}

// This initialiser makes registerAll run during static initialisation, so that the benchmarks are
// registered before the library runs them; the value itself carries nothing.
const int registered = registerAll();

} // namespace
