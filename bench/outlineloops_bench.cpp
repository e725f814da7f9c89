// The outline of a tessellated body closed from every projected triangle edge:
// the segments cut at their crossings and walked into loops.
#include "triangleoutline.h"

#include <nkgeo/d2/segmentloops.h>

#include <benchmark/benchmark.h>

namespace {

void BM_SplitAndLoopsOfProjectedTriangles(benchmark::State& state)
{
    static const auto base = triangleoutline::fixtureTriangles("step/sm_hat_bracket_t2.step");
    if (base.empty()) {
        state.SkipWithError("fixture step/sm_hat_bracket_t2.step is absent");
        return;
    }
    const auto triangles = triangleoutline::refined(base, static_cast<std::size_t>(state.range(0)));
    const nkgeo::d3::Camera3 camera { nkgeo::Point3d(300, 200, 500), nkgeo::Point3d(0, 0, 0),
        nkgeo::Vector3d(0, 0, 1) };
    const nkgeo::d2::Path edges = triangleoutline::projectedEdges(triangles, camera);
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkgeo::d2::polygonsFromSegments(edges));
    }
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.counters["segments"] = static_cast<double>(edges.size());
}
BENCHMARK(BM_SplitAndLoopsOfProjectedTriangles)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

namespace {

void BM_SplitOfProjectedTriangles(benchmark::State& state)
{
    static const auto base = triangleoutline::fixtureTriangles("step/sm_hat_bracket_t2.step");
    if (base.empty()) {
        state.SkipWithError("fixture step/sm_hat_bracket_t2.step is absent");
        return;
    }
    const auto triangles = triangleoutline::refined(base, static_cast<std::size_t>(state.range(0)));
    const nkgeo::d3::Camera3 camera { nkgeo::Point3d(300, 200, 500), nkgeo::Point3d(0, 0, 0),
        nkgeo::Vector3d(0, 0, 1) };
    const nkgeo::d2::Path edges = triangleoutline::projectedEdges(triangles, camera);
    std::size_t pieces = 0;
    for (auto _ : state) {
        pieces = nkgeo::d2::splitAtIntersections(edges).size();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_SplitOfProjectedTriangles)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
