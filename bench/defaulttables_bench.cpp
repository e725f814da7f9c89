// Building the default tables, reading the bend-deduction resource, and the
// process graph of a large process table.
#include <kelo/base/data/processtree/processgraph.h>
#include <kelo/base/data/processtree/processhierarchy.h>
#include <kelo/base/data/usertables/defaults/defaultbenddeductions.h>
#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/js/resourcetrees.h>

#include <QFile>

#include <benchmark/benchmark.h>

#include <variant>

namespace {

using kelo::rowapi::Type;

// Measures kelo's default tables and process graphs, keeping setup out of the timed loops. The
// table benchmarks run from single default tables to the bare JSON parse of the bend deductions,
// which can be set against the call that returns the finished table. The process benchmarks share
// largeProcessTable, one timing the building of the graph and the other a query on a graph built
// beforehand.
void allDefaultTables(benchmark::State& state)
{
    for (auto _ : state) {
        // Casts 0 to 56 to Type, so a table type numbered 57 or higher is not timed until this
        // bound is raised.
        for (int type = 0; type < 57; ++type) {
            benchmark::DoNotOptimize(kelo::defaultTable(static_cast<Type>(type)));
        }
    }
}
BENCHMARK(allDefaultTables)->Unit(benchmark::kMillisecond);

void defaultTubePrices(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelo::defaultTable(Type::tubePrice));
    }
}
BENCHMARK(defaultTubePrices)->Unit(benchmark::kMillisecond);

// What every call would cost without keeping the parsed rows.
void parseBendDeductionResource(benchmark::State& state)
{
    // Comes before the open because the ":/" path is looked up in Qt's resource system.
    kelo::initResourceTrees();
    QFile file(QStringLiteral(":/tables/bend_deductions.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("resource missing");
        return;
    }
    // Read once outside the loop, so the time is that of parsing alone.
    const QByteArray json = file.readAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelo::detail::bendDeductionsFromJson(json));
    }
}
BENCHMARK(parseBendDeductionResource)->Unit(benchmark::kMillisecond);

void defaultBendDeductions(benchmark::State& state)
{
    // An untimed first call, so that work done only once does not count in the loop.
    benchmark::DoNotOptimize(kelo::defaultBendDeductionTable());
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelo::defaultBendDeductionTable());
    }
}
BENCHMARK(defaultBendDeductions)->Unit(benchmark::kMillisecond);

// A valid process table of n rows: one root, every other row a refinement of
// the row a quarter of its number.
kelo::ProcessRows largeProcessTable(int n)
{
    kelo::ProcessRows rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        kelo::ProcessRow row;
        row.identifier = QStringLiteral("p%1").arg(i);
        // The parent's number is smaller than the row's own, so no cycle can arise: rows 4 to 7
        // refine p1. Row 0 needs the empty parent, since 0 / 4 would make it its own.
        row.parentIdentifier = i == 0 ? QString() : QStringLiteral("p%1").arg(i / 4);
        row.type = kelo::ProcessType::manufacturing;
        row.name = row.identifier;
        rows.push_back(row);
    }
    return rows;
}

void createProcessGraph(benchmark::State& state)
{
    const auto rows = largeProcessTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto graph = kelo::createProcessGraph(rows);
        if (!graph) {
            state.SkipWithError("no graph");
            return;
        }
        benchmark::DoNotOptimize(graph);
    }
    // Gives the row count to Complexity(), which fits the growth over 500, 2000 and 8000 rows.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(createProcessGraph)->Arg(500)->Arg(2000)->Arg(8000)->Complexity()->Unit(benchmark::kMillisecond);

void processActivity(benchmark::State& state)
{
    // The last row lies deepest: p1999 climbs through p499, p124, p31, p7 and p1 to p0.
    const auto graph = kelo::createProcessGraph(largeProcessTable(2000));
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelo::isProcessActive(QStringLiteral("p1999"), *graph));
    }
}
BENCHMARK(processActivity)->Unit(benchmark::kMicrosecond);

} // namespace
