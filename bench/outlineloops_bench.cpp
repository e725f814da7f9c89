// The outline of a tessellated body closed from every projected triangle edge:
// the segments cut at their crossings and walked into loops. The stages
// benchmark times the steps of the loop extraction one by one, as far as they
// can be called on their own, beside the whole of it.
#include "triangleoutline.h"

#include <nkgeo/d2/pointclusters.h>
#include <nkgeo/d2/segmentloops.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

struct ProjectedEdges {
    std::size_t triangles = 0;
    nkgeo::d2::Path edges;
};

// The fixture's triangles refined to the benchmark's count and projected;
// nothing (and the benchmark skipped) without the fixture.
std::optional<ProjectedEdges> projectedFixtureEdges(benchmark::State& state)
{
    static const auto base = triangleoutline::fixtureTriangles("step/sm_hat_bracket_t2.step");
    if (base.empty()) {
        state.SkipWithError("fixture step/sm_hat_bracket_t2.step is absent");
        return std::nullopt;
    }
    const auto triangles = triangleoutline::refined(base, static_cast<std::size_t>(state.range(0)));
    const nkgeo::d3::Camera3 camera { nkgeo::Point3d(300, 200, 500), nkgeo::Point3d(0, 0, 0),
        nkgeo::Vector3d(0, 0, 1) };
    return ProjectedEdges { triangles.size(), triangleoutline::projectedEdges(triangles, camera) };
}

void BM_SplitAndLoopsOfProjectedTriangles(benchmark::State& state)
{
    const auto projected = projectedFixtureEdges(state);
    if (!projected) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkgeo::d2::polygonsFromSegments(projected->edges));
    }
    state.counters["triangles"] = static_cast<double>(projected->triangles);
    state.counters["segments"] = static_cast<double>(projected->edges.size());
}
BENCHMARK(BM_SplitAndLoopsOfProjectedTriangles)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_SplitOfProjectedTriangles(benchmark::State& state)
{
    const auto projected = projectedFixtureEdges(state);
    if (!projected) {
        return;
    }
    std::size_t pieces = 0;
    for (auto _ : state) {
        pieces = nkgeo::d2::splitAtIntersections(projected->edges).size();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_SplitOfProjectedTriangles)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// first_split: the cut of the input; snap: the clustering of the pieces' end
// points; second_split: a cut of the pieces again (the routine cuts the
// snapped pieces, which differ from these by the few points snapping moves);
// graph: the segment graph of the pieces (its own clustering included); walk:
// what the whole routine takes beyond those.
void BM_StagesOfSplitAndLoops(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto projected = projectedFixtureEdges(state);
    if (!projected) {
        return;
    }
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double whole = 0;
    double firstSplit = 0;
    double snap = 0;
    double secondSplit = 0;
    double graph = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(nkgeo::d2::polygonsFromSegments(projected->edges));
        auto t1 = Clock::now();
        whole += seconds(t1 - t0);
        const auto first = nkgeo::d2::splitAtIntersections(projected->edges);
        auto t2 = Clock::now();
        firstSplit += seconds(t2 - t1);
        std::vector<nkgeo::Point2d> ends;
        ends.reserve(2 * first.size());
        for (const auto& s : first) {
            ends.push_back(s.from);
            ends.push_back(s.to);
        }
        t1 = Clock::now();
        benchmark::DoNotOptimize(nkgeo::d2::weldedPoints(ends, 0.001));
        t2 = Clock::now();
        snap += seconds(t2 - t1);
        const auto second
            = nkgeo::d2::splitAtIntersections(first, std::max(first.size(), nkgeo::d2::defaultSegmentLimit));
        auto t3 = Clock::now();
        secondSplit += seconds(t3 - t2);
        benchmark::DoNotOptimize(nkgeo::d2::segmentGraph(second));
        graph += seconds(Clock::now() - t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["whole_s"] = whole / n;
    state.counters["first_split_s"] = firstSplit / n;
    state.counters["snap_s"] = snap / n;
    state.counters["second_split_s"] = secondSplit / n;
    state.counters["graph_s"] = graph / n;
    state.counters["walk_s"] = (whole - firstSplit - snap - secondSplit - graph) / n;
}
BENCHMARK(BM_StagesOfSplitAndLoops)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
