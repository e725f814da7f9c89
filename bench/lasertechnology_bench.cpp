// The cut technology choice for every row of the default laser cutting speed
// table: the default technology of the sheet, and the technology read from an
// LTT entry that lists the row's speed.
#include <kelo/base/data/usertables/defaults/defaulttable.h>

#include <benchmark/benchmark.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/lstextraction.h>
#include <nkcam/manufacturer/trumpf/laser/nozzledata.h>
#include <spdlog/spdlog.h>

#include <utility>
#include <vector>

namespace {

using kelo::rowapi::Type;
namespace laser = nkcam::manufacturer::trumpf::laser;

// One row of the speed table, with its texts already turned into enumerators so that no timed loop
// parses them.
struct Row {
    laser::MaterialClass material;
    laser::GasType gas;
    double thickness;
    double speed;
};

std::vector<Row> speedRows()
{
    std::vector<Row> rows;
    // Held in a named variable because std::get returns a reference into it, which the loop below
    // walks.
    const auto table = kelo::defaultTable(Type::laserSheetCuttingSpeed);
    for (const auto& r : std::get<static_cast<std::size_t>(Type::laserSheetCuttingSpeed)>(table)) {
        // Any gas id other than "O2" counts as N2.
        rows.push_back({ *laser::materialFromText(r.sheetCuttingMaterialId.toStdString()),
            r.laserSheetCuttingGasId == "O2" ? laser::GasType::O2 : laser::GasType::N2, r.thickness, r.speed });
    }
    return rows;
}

// Of each row only the thickness is used here; material, gas and speed play no part in this
// choice.
void defaultTechnologyPerRow(benchmark::State& state)
{
    const std::vector<Row> rows = speedRows();
    laser::LaserTechnology technology;
    technology.machine.name = "L3050";
    for (auto _ : state) {
        for (const Row& row : rows) {
            // One technology object is changed in place, so the time holds the choice and not the
            // set-up of a technology.
            technology.sheet.thickness = row.thickness;
            benchmark::DoNotOptimize(laser::cutTechnology(technology, ""));
        }
    }
    // An item is one row, so the rate stays comparable when the table grows.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(defaultTechnologyPerRow)->Unit(benchmark::kMicrosecond);

void lttTechnologyPerRow(benchmark::State& state)
{
    // The readers warn about every value the entry leaves out; the benchmark measures the reading, not the log.
    spdlog::set_level(spdlog::level::off);
    const std::vector<Row> rows = speedRows();
    // Makes an entry of the identifier table; the number is both its key and a member of the
    // identifier.
    const auto unit = [](std::uint32_t n, const char* u) {
        return std::pair { n, nkcam::manufacturer::trumpf::program::Identifier { n, "", u, 'Z' } };
    };
    for (auto _ : state) {
        for (const Row& row : rows) {
            // Built anew for each row because it is moved into the entry below. Building it is
            // therefore part of the measured time.
            laser::LttData data;
            data.identifiers = { unit(270, "m/min"), unit(380, "m/min"), unit(490, "m/min") };
            // The gas is stored as its enumerator's number plus one, so an enumerator of 0 is
            // written as 1. Both gas values get the same number, and all three speeds are the
            // row's speed.
            data.values
                = { { 220, static_cast<std::int32_t>(row.gas) + 1 }, { 230, static_cast<std::int32_t>(row.gas) + 1 },
                      { 270, row.speed }, { 380, row.speed }, { 490, row.speed } };
            const std::vector<laser::LttEntry> entries { { "LTT", std::move(data) } };
            benchmark::DoNotOptimize(laser::nozzleData({}, entries, row.thickness, row.material, false, std::nullopt));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(lttTechnologyPerRow)->Unit(benchmark::kMicrosecond);

} // namespace
