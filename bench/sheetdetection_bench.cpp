// Sheet detection: each sheet model of the shared fixtures, and perforated
// plates of two sizes to show how the time grows with the face count; the
// check for walls curved in two directions beside the detection it is part of.
#include "support/sheetbodies.h"

#include <nkcad/sheet/sheetdetection.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

void detectFixture(benchmark::State& state, const std::string& file)
{
    const auto brep = sheetbodies::fixtureBrep(file);
    if (!brep) {
        state.SkipWithError("shared fixtures absent");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkcad::detectSheet(*brep, true));
    }
    state.counters["faces"] = brep->faceCount();
}

// The plate is built once per size; every run detects on the same body (its
// mesh, made on the first run, is then shared as in the program).
void detectPerforatedPlate(benchmark::State& state)
{
    const int holes = static_cast<int>(state.range(0));
    const auto brep = sheetbodies::brepOf(sheetbodies::perforatedPlate(2, holes, 10));
    for (auto _ : state) {
        const auto sheet = nkcad::detectSheet(*brep, true);
        if (!sheet) {
            state.SkipWithError("no sheet");
            return;
        }
    }
    state.counters["faces"] = brep->faceCount();
}

// A new body per run: the mesh the bend weights and distances read is part of the cost.
void detectFreshPerforatedPlate(benchmark::State& state)
{
    const int holes = static_cast<int>(state.range(0));
    const auto body = sheetbodies::perforatedPlate(2, holes, 10);
    for (auto _ : state) {
        state.PauseTiming();
        const auto brep = sheetbodies::brepOf(body);
        state.ResumeTiming();
        benchmark::DoNotOptimize(nkcad::detectSheet(*brep, true));
    }
}

double secondsOf(const auto& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The detection beside the detection without the curved-wall check (the
// anchor), one after the other in every round, so that both see the same
// load; "ratio" is detection / anchor, the factor the check adds.
void detectBesideCheck(benchmark::State& state, const std::string& file)
{
    const auto brep = sheetbodies::fixtureBrep(file);
    if (!brep) {
        state.SkipWithError("shared fixtures absent");
        return;
    }
    double detection = 0.0, anchor = 0.0;
    for (auto _ : state) {
        const double d = secondsOf([&] { benchmark::DoNotOptimize(nkcad::detectSheetCandidates(*brep, true)); });
        anchor += secondsOf(
            [&] { benchmark::DoNotOptimize(nkcad::detectSheetCandidatesWithoutCurvedWallCheck(*brep, true)); });
        detection += d;
        state.SetIterationTime(d);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["detection_ms"] = 1e3 * detection / n;
    state.counters["anchor_ms"] = 1e3 * anchor / n;
    state.counters["ratio"] = anchor > 0.0 ? detection / anchor : 0.0;
    state.counters["faces"] = brep->faceCount();
}

const char* const fixtureSheets[] = {
    "generated/plate_200x100.step",
    "generated/L90.step",
    "generated/U90.step",
    "generated/Z90.step",
    "generated/hat4.step",
    "generated/mixed4.step",
    "generated/box_120x80.step",
    "step/sm_hat_bracket_t2.step",
    "step/sm_support_bracket_t1p2.step",
    "step/sm_lidar_support_t1p2.step",
    "step/sm_wheel_bracket_inner_t2.step",
    "step/sm_wheel_bracket_outer_t2.step",
    "step/sm_front_panel_t2.step",
    "step/sm_side_panel_t0p8.step",
    "step/sm_cover_t0p8.step",
    "step/sm_center_bracket_t2.step",
    "step/sm_base_tray_t2.step",
    "step/plate_kb_switch_t1p5.step",
    "step/plate_kb_back_t2p5_tilted.step",
};

const bool registered = [] {
    spdlog::set_level(spdlog::level::warn);
    for (const char* file : fixtureSheets) {
        benchmark::RegisterBenchmark(("DetectSheet/" + std::string(file)).c_str(), detectFixture, std::string(file))
            ->Unit(benchmark::kMillisecond);
    }
    // Every sheet fixture, and the formed cover that the check refuses.
    std::vector<const char*> checked(std::begin(fixtureSheets), std::end(fixtureSheets));
    checked.push_back("step/ns_thermoformed_cover_t3.step");
    for (const char* file : checked) {
        benchmark::RegisterBenchmark(
            ("DetectSheetBesideCurvedWallCheck/" + std::string(file)).c_str(), detectBesideCheck, std::string(file))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    // 25 and 50 decagonal holes: 256 and 506 faces.
    benchmark::RegisterBenchmark("DetectSheet/perforatedPlate", detectPerforatedPlate)
        ->Arg(25)
        ->Arg(50)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DetectSheet/perforatedPlateWithMesh", detectFreshPerforatedPlate)
        ->Arg(25)
        ->Arg(50)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
