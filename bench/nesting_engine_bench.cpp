// The nesting engine: the no-fit pre-steps of about 50 distinct parts in four
// rotations on 15 workers, one generation of the search on ESICUP "shirts",
// the search's evaluations per second on 1, 4 and 15 workers, for a fixed
// number of generations and for a fixed wall time, and one generation over
// many small parts. The ESICUP strips as scripts nest them
// are nest2_esicup_bench.
#include "esicup.h"
#include "problem.h"
#include "search.h"

#include <nkgeo/nest/polygonfrompoints.h>
#include <nkgeo/valueops.h>

#include <benchmark/benchmark.h>
#include <nknest/nest.h>
#include <nknest/termination.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + 1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Every placement of every layout, as text: equal text, equal layout.
std::string layoutText(const nknest::api::Result& result)
{
    std::ostringstream text;
    for (const auto& nesting : result.nestings) {
        text << nesting.boundaryIndex << ' ' << nesting.multiplicity << '\n';
        for (const auto& part : nesting.nestedParts) {
            text << part.partIndex << ' ' << part.placement << '\n';
        }
    }
    return text.str();
}

// The genetic search on the workers: ESICUP "shirts" for `searched`
// generations of 150 individuals, beside the same problem with one
// generation, so that the difference is the search of the generations after
// the first. Each of their individuals but the ten elite counts as one
// evaluation (a few repeat a placement order already placed and cost
// little; the count is the same for every worker count). Reports those
// evaluations per second of wall time and of CPU time: equal evaluations per
// CPU second on 1 and 4 workers say that the workers add no work of their
// own, and `cpu_over_wall` says how much of the cores the run was given on a
// shared machine. The one-worker run is the yardstick of the others
// (`speedup_over_one`); a run whose layout differs from the one-worker layout
// fails.
void BM_ShirtsSearchWorkers(benchmark::State& state)
{
    static std::map<int, double> evaluationsPerSecond;
    static std::string oneWorkerLayout;
    auto instance = nknest::testing::loadEsicup("shirts");
    if (!instance) {
        state.SkipWithError("fixture nesting/shirts.json not found");
        return;
    }
    const int workers = static_cast<int>(state.range(0));
    constexpr int searched = 6;
    instance->settings.threadCount = workers;
    instance->settings.stagnationLimit = 0;
    instance->settings.timeLimit = 0;
    const double evaluations
        = static_cast<double>(searched - 1) * (instance->settings.populationSize - instance->settings.eliteCount);
    using Clock = std::chrono::steady_clock;
    double wall = 0;
    double cpu = 0;
    std::string layout;
    for (auto _ : state) {
        const auto run = [&](int generations, std::string* text) {
            auto settings = instance->settings;
            settings.generationLimit = generations;
            const auto start = Clock::now();
            const double cpuStart = processCpuSeconds();
            const auto result = nknest::nest(instance->parts, settings, 1);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const double cpuSeconds = processCpuSeconds() - cpuStart;
            if (text != nullptr) {
                *text = layoutText(result);
            }
            return std::pair { seconds, cpuSeconds };
        };
        const auto [firstWall, firstCpu] = run(1, nullptr);
        const auto [allWall, allCpu] = run(searched, &layout);
        wall += allWall - firstWall;
        cpu += allCpu - firstCpu;
        state.SetIterationTime(std::max(allWall - firstWall, 1e-9));
    }
    const double iterations = static_cast<double>(state.iterations());
    if (workers == 1) {
        oneWorkerLayout = layout;
    } else if (!oneWorkerLayout.empty() && layout != oneWorkerLayout) {
        state.SkipWithError("the layout differs from the one-worker layout");
        return;
    }
    const double perSecond = evaluations * iterations / std::max(wall, 1e-9);
    evaluationsPerSecond[workers] = perSecond;
    state.counters["evaluations_per_s"] = perSecond;
    state.counters["evaluations_per_cpu_s"] = evaluations * iterations / std::max(cpu, 1e-9);
    state.counters["cpu_over_wall"] = cpu / std::max(wall, 1e-9);
    state.counters["layout_hash"] = static_cast<double>(std::hash<std::string> {}(layout) % 1000000);
    if (evaluationsPerSecond.count(1) != 0) {
        state.counters["speedup_over_one"] = perSecond / evaluationsPerSecond[1];
    }
}
BENCHMARK(BM_ShirtsSearchWorkers)
    ->Arg(1)
    ->Arg(4)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// The time-limited search as a user runs it: ESICUP "shirts" with a fixed
// wall time per search, counting the evaluations that ran to their end in
// that time on 1, 4 and 15 workers. The worker counts take turns, round after
// round, so that a change of the machine's load during the run falls on all of
// them alike; `ratio_4` and `ratio_15` are their evaluations per second over
// one worker's. `cpu_over_wall_N` says how many cores each count kept busy,
// `generations_N` how far each search got: more workers search further in
// the same time, where a layout holds more parts and an evaluation costs more.
// Run it under `taskset -c 0-3` for 4 workers against 1 on the same 4 cores.
void BM_ShirtsTimeLimitedWorkers(benchmark::State& state)
{
    auto instance = nknest::testing::loadEsicup("shirts");
    if (!instance) {
        state.SkipWithError("fixture nesting/shirts.json not found");
        return;
    }
    const std::int32_t angleConcept = instance->settings.angleConcepts.front();
    const nknest::detail::Problem problem = nknest::detail::buildProblem(
        instance->parts, instance->settings, nknest::detail::workerCount(0), angleConcept);
    std::vector<std::uint32_t> instances;
    for (std::size_t p = 0; p < instance->parts.size(); ++p) {
        instances.insert(
            instances.end(), static_cast<std::size_t>(instance->parts[p].maxCount), static_cast<std::uint32_t>(p));
    }
    constexpr std::uint64_t searchMicroseconds = 6000000;
    const std::vector<unsigned> workerCounts { 1, 4, 15 };
    std::map<unsigned, double> evaluations;
    std::map<unsigned, double> wall;
    std::map<unsigned, double> cpu;
    std::map<unsigned, double> generations;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (const unsigned workers : workerCounts) {
            nknest::detail::SearchSettings settings;
            settings.populationSize = instance->settings.populationSize;
            settings.eliteCount = instance->settings.eliteCount;
            settings.threads = workers;
            const nknest::ga::Termination termination(0, 0, searchMicroseconds, false);
            std::vector<nknest::detail::SearchResult> evaluated;
            nknest::detail::SearchStatistics statistics;
            const auto start = Clock::now();
            const double cpuStart = processCpuSeconds();
            benchmark::DoNotOptimize(
                nknest::detail::search({ &problem }, instances, settings, termination, evaluated, &statistics));
            wall[workers] += std::chrono::duration<double>(Clock::now() - start).count();
            cpu[workers] += processCpuSeconds() - cpuStart;
            evaluations[workers] += static_cast<double>(statistics.evaluations);
            generations[workers] += static_cast<double>(statistics.generations);
        }
    }
    const auto perSecond = [&](unsigned workers) { return evaluations[workers] / std::max(wall[workers], 1e-9); };
    for (const unsigned workers : workerCounts) {
        const std::string n = std::to_string(workers);
        state.counters["evaluations_per_s_" + n] = perSecond(workers);
        state.counters["cpu_over_wall_" + n] = cpu[workers] / std::max(wall[workers], 1e-9);
        state.counters["generations_" + n] = generations[workers] / static_cast<double>(state.iterations());
        if (workers != 1) {
            state.counters["ratio_" + n] = perSecond(workers) / std::max(perSecond(1), 1e-9);
        }
    }
}
BENCHMARK(BM_ShirtsTimeLimitedWorkers)->Unit(benchmark::kSecond)->Iterations(2);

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
