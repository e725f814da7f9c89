// The consistency run over all default tables, and with a large table beside
// them: once without collisions, once with one duplicated row.
#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/data/usertables/tablechecks.h>
#include <kelo/js/resourcetrees.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <variant>

namespace {

using kelo::rowapi::Type;

kelo::rowapi::AnyTables defaultTables()
{
    kelo::initResourceTrees();
    spdlog::set_level(spdlog::level::off); // the defaults lack no table, but keep runs quiet
    kelo::rowapi::AnyTables tables;
    for (int type = 0; type < 57; ++type) {
        tables.push_back(kelo::defaultTable(static_cast<Type>(type)));
    }
    return tables;
}

template <Type N> kelo::rowapi::Rows<N>& table(kelo::rowapi::AnyTables& tables)
{
    return std::get<static_cast<std::size_t>(N)>(tables[static_cast<std::size_t>(N)]);
}

// 50,000 cutting speeds over the default materials and gases, all distinct.
kelo::rowapi::AnyTables withLargeTable()
{
    auto tables = defaultTables();
    const auto materials = table<Type::sheetCuttingMaterial>(tables);
    const auto gases = table<Type::laserSheetCuttingGas>(tables);
    auto& speeds = table<Type::laserSheetCuttingSpeed>(tables);
    speeds.clear();
    for (int i = 0; i < 50000; ++i) {
        speeds.push_back({ materials[static_cast<std::size_t>(i) % materials.size()].identifier,
            gases[static_cast<std::size_t>(i / 7) % gases.size()].identifier, 0.5 + i * 0.001, 1.0 });
    }
    return tables;
}

void run(benchmark::State& state, const kelo::rowapi::AnyTables& tables)
{
    std::size_t errors = 0;
    for (auto _ : state) {
        errors = kelo::findErrors(tables).size();
        benchmark::DoNotOptimize(errors);
    }
    state.counters["errors"] = static_cast<double>(errors);
}

void findErrorsDefaultTables(benchmark::State& state)
{
    run(state, defaultTables());
}
BENCHMARK(findErrorsDefaultTables)->Unit(benchmark::kMillisecond);

void findErrorsWith50000Rows(benchmark::State& state)
{
    run(state, withLargeTable());
}
BENCHMARK(findErrorsWith50000Rows)->Unit(benchmark::kMillisecond);

// One duplicated bend deduction row sends the scan of that table through its
// pair pass.
void findErrorsWithOneCollision(benchmark::State& state)
{
    auto tables = withLargeTable();
    auto& deductions = table<Type::bendDeduction>(tables);
    deductions.push_back(deductions.front());
    auto& speeds = table<Type::laserSheetCuttingSpeed>(tables);
    speeds.push_back(speeds[25000]);
    run(state, tables);
}
BENCHMARK(findErrorsWithOneCollision)->Unit(benchmark::kMillisecond);

} // namespace
