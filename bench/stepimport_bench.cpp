// The cost of reading STEP files in a child process: the fixture set read
// through the child and by the kit's reader in this process, interleaved in
// each iteration (the order alternates), so that the machine's load falls on
// both alike. "ratio" is child / in-process. The second benchmark splits the
// child's extra time per file into the answer's writing (in the child), its
// reading and checking (here), the look at the text before the child gets it,
// and the rest (handing over, the process, waiting for the started child).
#include "stepanswer.h"
#include "stepprescan.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/kit/stepguard.h>
#include <nkgeo/kit/stepinprocess.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the .step files of both fixture folders into memory, so that no disk access falls into the
// timed reads. An empty result makes both benchmarks skip themselves.
std::vector<std::string> fixtureTexts()
{
    std::vector<std::string> texts;
    const auto root = kelo::testing::fixturesRoot();
    if (root.empty()) {
        return texts;
    }
    std::vector<std::filesystem::path> paths;
    for (const char* folder : { "step", "generated" }) {
        // The iterator does not descend into subfolders and throws if the folder is missing, so a
        // non-empty root must hold both folders.
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() == ".step") {
                paths.push_back(entry.path());
            }
        }
    }
    // Directory order is unspecified; sorting gives the same file order on every run.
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

// Adds up the seconds of each side over all iterations. One failed child read ends the benchmark,
// since the two sums would no longer cover the same work.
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
                // With childFirst false, turn 0 gives true == false and reads in this process, and
                // turn 1 gives false == false and reads through the child. With childFirst true
                // the turns swap. Either way each side runs once per file.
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
        // Flipped once per iteration, so the four registered iterations give each order twice.
        childFirst = !childFirst;
    }
    state.counters["files"] = static_cast<double>(texts.size());
    // Divided by the iterations, the sums become seconds for one pass over the whole set. The
    // ratio needs no such division, as both sums cover the same passes.
    state.counters["child_s"] = child / static_cast<double>(state.iterations());
    state.counters["inprocess_s"] = inProcess / static_cast<double>(state.iterations());
    state.counters["ratio"] = child / inProcess;
}
BENCHMARK(BM_StepFixtureSetChildAgainstInProcess)->Unit(benchmark::kMillisecond)->Iterations(4);

// Files below this size are the small ones: a sheet part of a few dozen faces.
constexpr std::size_t smallFileBytes = 100'000;

// Seconds summed over file reads, with their number. One instance holds a single file's times and
// is then added to the totals; a file read in three iterations counts three times in files.
struct CostSplit {
    std::size_t files = 0;
    double child = 0.0;
    double inProcess = 0.0;
    double prescan = 0.0;
    double write = 0.0;
    double check = 0.0;

    void add(const CostSplit& file)
    {
        files += file.files;
        child += file.child;
        inProcess += file.inProcess;
        prescan += file.prescan;
        write += file.write;
        check += file.check;
    }
};

void BM_StepChildCostSplit(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::off);
    const auto texts = fixtureTexts();
    if (texts.empty()) {
        state.SkipWithError("fixtures absent");
        return;
    }
    CostSplit small;
    CostSplit all;
    bool childFirst = false;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            CostSplit file;
            file.files = 1;
            // Filled by the in-process turn and kept beyond it, because the answer written below
            // is made from this model.
            std::optional<nkgeo::kit::StepModel> model;
            for (int turn = 0; turn < 2; ++turn) {
                const auto start = Clock::now();
                if ((turn == 0) == childFirst) {
                    const auto outcome = nkgeo::kit::readStepGuarded(text);
                    file.child = since(start);
                    if (!outcome.model) {
                        state.SkipWithError(outcome.error.c_str());
                        return;
                    }
                } else {
                    model = nkgeo::kit::readStepTextInProcess(text);
                    file.inProcess = since(start);
                }
            }
            if (!model) {
                state.SkipWithError("the kit does not read a fixture");
                return;
            }
            // These three steps are timed on their own in this process, after both reads. The
            // order matters for the last two: readStepAnswer needs the text that writeStepAnswer
            // has just made.
            auto start = Clock::now();
            benchmark::DoNotOptimize(nkgeo::kit::detail::prescanStepText(text, 1e10));
            file.prescan = since(start);
            start = Clock::now();
            const std::string answer = nkgeo::kit::detail::writeStepAnswer(*model);
            file.write = since(start);
            start = Clock::now();
            benchmark::DoNotOptimize(nkgeo::kit::detail::readStepAnswer(answer));
            file.check = since(start);
            all.add(file);
            // A small file counts in both totals; one of exactly 100,000 bytes counts only in all.
            if (text.size() < smallFileBytes) {
                small.add(file);
            }
        }
        childFirst = !childFirst;
    }
    // Turns a sum of seconds into milliseconds per file read: 0.6 s over 30 reads gives 20.
    // Without files it gives 0 instead of dividing by zero.
    const auto perFile = [](double seconds, std::size_t files) {
        return files == 0 ? 0.0 : 1e3 * seconds / static_cast<double>(files);
    };
    const double allExtra = all.child - all.inProcess;
    const double smallExtra = small.child - small.inProcess;
    state.counters["ratio"] = all.child / all.inProcess;
    state.counters["extra_ms"] = perFile(allExtra, all.files);
    state.counters["write_ms"] = perFile(all.write, all.files);
    state.counters["check_ms"] = perFile(all.check, all.files);
    state.counters["prescan_ms"] = perFile(all.prescan, all.files);
    // What the three timed steps leave of the extra time: 20 ms extra less 5, 4 and 1 leaves 10.
    // As the steps are timed apart from the child's own run, noise can push this below zero.
    state.counters["rest_ms"] = perFile(allExtra - all.write - all.check - all.prescan, all.files);
    // files counts reads, so it is divided by the iterations: 36 reads in 3 iterations are 12
    // small files. The lower bound of 1 keeps the divisor from being zero.
    state.counters["small_files"] = static_cast<double>(small.files / std::max<std::size_t>(1, state.iterations()));
    state.counters["small_ratio"] = small.inProcess > 0 ? small.child / small.inProcess : 0.0;
    state.counters["small_inprocess_ms"] = perFile(small.inProcess, small.files);
    state.counters["small_extra_ms"] = perFile(smallExtra, small.files);
    state.counters["small_write_ms"] = perFile(small.write, small.files);
    state.counters["small_check_ms"] = perFile(small.check, small.files);
    state.counters["small_prescan_ms"] = perFile(small.prescan, small.files);
    state.counters["small_rest_ms"] = perFile(smallExtra - small.write - small.check - small.prescan, small.files);
}
BENCHMARK(BM_StepChildCostSplit)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
