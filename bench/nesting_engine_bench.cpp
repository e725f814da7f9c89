// The nesting engine: the no-fit pre-steps of about 50 distinct parts in four
// rotations on 15 workers, one generation of the search on ESICUP "shirts",
// and one generation over many small parts. The ESICUP strips as scripts nest
// them are nest2_esicup_bench.
#include "esicup.h"

#include <nkgeo/nest/polygonfrompoints.h>

#include <benchmark/benchmark.h>
#include <nknest/nest.h>

#include <cmath>

namespace {

// A non-convex outline with `lobes` bulges, as polygonized parts look.
nknest::api::InputIop lobedPart(int index)
{
    std::vector<nkgeo::Point2d> points;
    const int n = 24;
    const double radius = 20 + index % 7;
    const int lobes = 3 + index % 4;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n + 0.05 * index;
        const double r = radius * (1 + 0.3 * std::sin(lobes * a));
        points.push_back({ r * std::cos(a), r * std::sin(a) });
    }
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = nkgeo::d2::polygonFromPoints(points, 1.0);
    return nknest::preparePart(iop, 1, 1, { 0, M_PI / 2, M_PI, 3 * M_PI / 2 }, index);
}

void BM_PreStepsFiftyPartsFourRotations(benchmark::State& state)
{
    std::vector<nknest::api::InputIop> parts;
    for (int i = 0; i < 50; ++i) {
        parts.push_back(lobedPart(i));
    }
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 3000, 0 }, { 3000, 1500 }, { 0, 1500 } }, 1.0));
    settings.threadCount = static_cast<std::int32_t>(state.range(0));
    settings.nestingDistance = 10;
    for (auto _ : state) {
        // No sheet: only the parts' variants and the no-fit regions are computed.
        benchmark::DoNotOptimize(nknest::nest(parts, settings, 0));
    }
}
BENCHMARK(BM_PreStepsFiftyPartsFourRotations)->Arg(15)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ShirtsOneGeneration(benchmark::State& state)
{
    auto instance = nknest::testing::loadEsicup("shirts");
    if (!instance) {
        state.SkipWithError("fixture nesting/shirts.json not found");
        return;
    }
    instance->settings.generationLimit = 1;
    instance->settings.stagnationLimit = 0;
    instance->settings.timeLimit = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nknest::nest(instance->parts, instance->settings, 1));
    }
}
BENCHMARK(BM_ShirtsOneGeneration)->Unit(benchmark::kMillisecond)->Iterations(1);

// Many small parts on one sheet: one evaluation per individual, each placing
// every part, so the cost of a position search with hundreds of parts
// already placed dominates.
void BM_ManySmallPartsOneGeneration(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<nknest::api::InputIop> parts;
    for (int i = 0; i < 3; ++i) {
        nkgeo::d2::InnerOuterPolygon iop;
        const double w = 8 + 2 * i;
        iop.outerPolygon
            = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { w, 0 }, { w, 4 }, { 4, 4 }, { 4, 8 }, { 0, 8 } }, 1.0);
        parts.push_back(nknest::preparePart(iop, count / 3, count / 3, { 0, M_PI }, i));
    }
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 400, 0 }, { 400, 200 }, { 0, 200 } }, 1.0));
    settings.nestClusters = false;
    settings.populationSize = 4;
    settings.eliteCount = 1;
    settings.generationLimit = 1;
    settings.stagnationLimit = 0;
    settings.timeLimit = 0;
    settings.threadCount = 4;
    std::size_t placed = 0;
    for (auto _ : state) {
        const auto result = nknest::nest(parts, settings, 1);
        placed = result.nestings.empty() ? 0 : result.nestings.front().nestedParts.size();
    }
    state.counters["placed"] = static_cast<double>(placed);
}
BENCHMARK(BM_ManySmallPartsOneGeneration)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
