// The ESICUP strip-packing instances nested as a script's cam.nest2 job nests
// them: the strip as the sheet, the parts and settings prepared by the sheet
// nesting glue (staircase search, 150 individuals with 10 elite, at most 50
// generations and 10 without improvement, no clusters), one sheet. Each
// instance is a second row too, "open search": the engine with clusters and
// without generation limits, stopped by the time only, which no script gets.
// KELO_NEST_SECONDS (60 unless set) is the time limit of every sheet search.
// Utilisation = item area / (strip height x used length), checked
// independently; the best published utilisation of each instance (the fixtures' manifest) beside it.
#include "esicup.h"
#include "layoutchecker.h"

#include <kelo/base/cam/sheetnesting.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Best published strip utilisations in per cent (fixtures' MANIFEST.md), in
// the order of the instance names.
constexpr double bestKnown[]
    = { 89.821, 86.224, 90.172, 92.396, 89.247, 87.717, 86.867, 92.015, 69.978, 76.719, 90.92, 79.826, 92.615 };
static_assert(std::size(bestKnown) == std::size(nknest::testing::esicupInstanceNames));

std::int32_t timeoutMs()
{
    const char* seconds = std::getenv("KELO_NEST_SECONDS");
    return static_cast<std::int32_t>((seconds ? std::atof(seconds) : 60.0) * 1000.0);
}

// The job as a script hands it to cam.nest2.
kelo::cam::NestorInput scriptInput(const nknest::testing::EsicupInstance& instance)
{
    kelo::cam::NestorInput input;
    input.targetBoundary = instance.settings.targetBoundary;
    input.nestingDistance = 0.0;
    for (const auto& part : instance.parts) {
        kelo::cam::NestorInput::Part p;
        p.iop = part.iop;
        p.minCount = part.minCount;
        p.maxCount = part.maxCount;
        for (const double r : part.rotations) {
            p.fixedRotations.push_back(r * 180.0 / M_PI);
        }
        input.parts.push_back(std::move(p));
    }
    return input;
}

void report(benchmark::State& state, const char* name, const char* row, const std::vector<nknest::api::InputIop>& parts,
    const nknest::api::GlobalSettings& settings, double height, std::size_t index)
{
    double utilisation = 0.0;
    for (auto _ : state) {
        const auto result = nknest::nest(parts, settings, 1);
        const auto checked = nknest::testing::checkLayout(parts, settings, result, true);
        if (!checked.errors.empty()) {
            state.SkipWithError(checked.errors.c_str());
            return;
        }
        utilisation = result.nestings.empty() ? 0.0 : checked.itemArea / (height * checked.maxX);
        std::cout << name << " (" << row << "): length " << checked.maxX << ", utilisation " << 100 * utilisation
                  << " %, best known " << bestKnown[index] << " %\n";
    }
    state.SetLabel(std::string(name) + ", " + row);
    state.counters["utilisation"] = 100 * utilisation;
    state.counters["bestKnown"] = bestKnown[index];
}

void BM_EsicupAsNest2(benchmark::State& state)
{
    const auto index = static_cast<std::size_t>(state.range(0));
    const char* name = nknest::testing::esicupInstanceNames[index];
    const auto instance = nknest::testing::loadEsicup(name);
    if (!instance) {
        state.SkipWithError("fixture not found");
        return;
    }
    const auto input = scriptInput(*instance);
    const kelo::cam::NestorConfig config { static_cast<double>(timeoutMs()), 1 };
    const auto settings = kelo::cam::nestingSettings(input, config, false);
    const auto parts = kelo::cam::prepareNestingParts(input, settings);
    report(state, name, "cam.nest2", parts, settings, instance->height, index);
}
BENCHMARK(BM_EsicupAsNest2)->DenseRange(0, 12)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EsicupOpenSearch(benchmark::State& state)
{
    const auto index = static_cast<std::size_t>(state.range(0));
    const char* name = nknest::testing::esicupInstanceNames[index];
    auto instance = nknest::testing::loadEsicup(name);
    if (!instance) {
        state.SkipWithError("fixture not found");
        return;
    }
    instance->settings.timeLimit = std::int64_t { timeoutMs() } * 1000;
    instance->settings.generationLimit = 0;
    instance->settings.stagnationLimit = 0;
    report(state, name, "open search", instance->parts, instance->settings, instance->height, index);
}
BENCHMARK(BM_EsicupOpenSearch)->DenseRange(0, 12)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
