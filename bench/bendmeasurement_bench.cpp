// Bend drawings: the synthetic part of 20 bends (plain, and with 100 holes),
// and every sheet model of the shared fixtures.
#include "support/sheetbodies.h"

#include <nkcad/bendmeasurement/bendmeasurement.h>
#include <nkcad/sheet/partdetection.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <string>

namespace {

// Only the first detected part counts. The result is null when there is no body, when no part is
// found or when the first one is not a sheet; drawPart turns that into a skipped benchmark.
std::shared_ptr<const nkcad::Part> sheetPart(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    if (!brep) {
        return nullptr;
    }
    auto parts = nkcad::detectSheetParts(*brep, true);
    return parts.empty() || !parts.front().isSheet() ? nullptr
                                                     : std::make_shared<const nkcad::Part>(std::move(parts.front()));
}

// The part is built and detected by the caller, before the timed loop, so the time covers the
// making of the scenes and the counting of their objects.
void drawPart(benchmark::State& state, const std::shared_ptr<const nkcad::Part>& part)
{
    if (!part) {
        state.SkipWithError("no sheet part");
        return;
    }
    for (auto _ : state) {
        const auto views = nkcad::bendMeasurementScenes(*part, 30);
        std::uint64_t objects = 0;
        for (const auto& view : views) {
            objects += view.scene.objectCount();
        }
        // Assigned anew in each iteration, so the counters show the values of the last one and not
        // a sum.
        state.counters["views"] = static_cast<double>(views.size());
        state.counters["objects"] = static_cast<double>(objects);
    }
}

void drawCorrugated(benchmark::State& state, double angle, bool holes)
{
    drawPart(state, sheetPart(sheetbodies::corrugated(angle, holes)));
}

void drawFixture(benchmark::State& state, const std::string& file)
{
    drawPart(state, sheetPart(sheetbodies::fixtureBrep(file)));
}

int registerAll()
{
    spdlog::set_level(spdlog::level::err);
    benchmark::RegisterBenchmark("bendmeasurement/synthetic_20_bends_60deg", drawCorrugated, 60.0, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bendmeasurement/synthetic_20_bends_90deg", drawCorrugated, 90.0, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bendmeasurement/synthetic_20_bends_90deg_100_holes", drawCorrugated, 90.0, true)
        ->Unit(benchmark::kMillisecond);
    const auto root = sheetbodies::fixturesRoot();
    for (const char* folder : { "step", "generated" }) {
        // Iterating over an absent folder would throw, and here that would happen before main and
        // end the program.
        if (!std::filesystem::exists(root / folder)) {
            continue;
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            const std::string name = entry.path().filename().string();
            // From "step" only names beginning with "sm_" are taken: sm_hat_bracket_t2.step is,
            // tube_square_perforated_1to48.step is not. From "generated" everything is taken
            // except names beginning with "tube".
            const bool sheet
                = name.rfind("sm_", 0) == 0 || (std::string(folder) == "generated" && name.rfind("tube", 0) != 0);
            if (entry.path().extension() == ".step" && sheet) {
                files.push_back(std::string(folder) + "/" + name);
            }
        }
        // A directory is listed in no particular order; sorting keeps the order of the benchmarks
        // the same from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            benchmark::RegisterBenchmark(("bendmeasurement/" + file).c_str(), drawFixture, file)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}

// The initializer runs registerAll before main, so the benchmarks are already registered when the
// library selects the ones to run.
const int registered = registerAll();

} // namespace
