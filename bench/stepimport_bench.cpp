// The cost of reading STEP files in a child process: the fixture set read
// through the child and by the kit's reader in this process, interleaved in
// each iteration (the order alternates), so that the machine's load falls on
// both alike. "ratio" is child / in-process.
#include <kelo/testing/fixtures.h>
#include <nkgeo/kit/stepguard.h>
#include <nkgeo/kit/stepinprocess.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> fixtureTexts()
{
    std::vector<std::string> texts;
    const auto root = kelo::testing::fixturesRoot();
    if (root.empty()) {
        return texts;
    }
    std::vector<std::filesystem::path> paths;
    for (const char* folder : { "step", "generated" }) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() == ".step") {
                paths.push_back(entry.path());
            }
        }
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        texts.push_back(kelo::testing::readFixture(path.lexically_relative(root).string()));
    }
    return texts;
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_StepFixtureSetChildAgainstInProcess(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::off);
    const auto texts = fixtureTexts();
    if (texts.empty()) {
        state.SkipWithError("fixtures absent");
        return;
    }
    double child = 0.0;
    double inProcess = 0.0;
    bool childFirst = false;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            for (int turn = 0; turn < 2; ++turn) {
                const auto start = Clock::now();
                if ((turn == 0) == childFirst) {
                    const auto outcome = nkgeo::kit::readStepGuarded(text);
                    child += since(start);
                    if (!outcome.model) {
                        state.SkipWithError(outcome.error.c_str());
                        return;
                    }
                } else {
                    benchmark::DoNotOptimize(nkgeo::kit::readStepTextInProcess(text));
                    inProcess += since(start);
                }
            }
        }
        childFirst = !childFirst;
    }
    state.counters["files"] = static_cast<double>(texts.size());
    state.counters["child_s"] = child / static_cast<double>(state.iterations());
    state.counters["inprocess_s"] = inProcess / static_cast<double>(state.iterations());
    state.counters["ratio"] = child / inProcess;
}
BENCHMARK(BM_StepFixtureSetChildAgainstInProcess)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
