// The outline of a tessellated body closed from every projected triangle edge:
// the segments cut at their crossings and walked into loops.
#include "triangleoutline.h"

#include <nkgeo/d2/segmentloops.h>

#include <benchmark/benchmark.h>

#include <optional>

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

} // namespace
