// A real job on the cores: 40 uploads of the shared fixture models (bent
// sheet, tubes, plates, assemblies, parts that are no sheet at all and the
// generated profiles, the sheet-metal parts twice) added to one graph with
// the shipped hooks, on 1, 4 and 15 threads, measured inside the program from
// the add to the processed graph. The yardstick is the longest of its parts
// uploaded on its own (15 threads, one program run each, measured the same
// way): a job that uses the cores takes little more than its longest part
// (`over_longest_part`). The program runs with `--jobs <threads>`; pin the
// benchmark (taskset) to as many cores as the largest count to compare
// counts on the same cores. Skipped without the fixtures.
#include "programrun.h"

#include <kelo/testing/fixtures.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Adds every file given as one upload each and answers the milliseconds of
// the add, the node count and the nodes of each process type.
constexpr const char* jobModule = R"(
export function run() {
  var files = kelo.sharedData.positionalArguments(), inputs = [];
  files.forEach(function (file, i) {
    inputs.push({ type: 'assembly', content: { data: kelo.io.fs.readFile(file), id: file + '#' + i } });
  });
  var start = Date.now();
  kelo.graphManipulator.add(inputs);
  var ms = Date.now() - start, types = {}, vertices = kelo.graph.vertices();
  vertices.forEach(function (v) {
    var t = String(kelo.node.processType(v));
    types[t] = (types[t] || 0) + 1;
  });
  return { ms: ms, nodes: vertices.length, types: types };
}
)";

class Home : public kelo::bench::ProgramHome {
public:
    Home()
        : ProgramHome("kelo-fixturejob-bench", { { "job.js", jobModule } })
    {
    }
};

const std::vector<std::string>& distinctParts()
{
    static const std::vector<std::string> parts { "step/sm_hat_bracket_t2.step", "step/sm_support_bracket_t1p2.step",
        "step/sm_lidar_support_t1p2.step", "step/sm_wheel_bracket_inner_t2.step", "step/sm_wheel_bracket_outer_t2.step",
        "step/sm_front_panel_t2.step", "step/sm_side_panel_t0p8.step", "step/sm_cover_t0p8.step",
        "step/sm_center_bracket_t2.step", "step/sm_base_tray_t2.step", "step/tube_square_perforated_1to48.step",
        "step/plate_kb_switch_t1p5.step", "step/plate_kb_back_t2p5_tilted.step", "step/asm_support_rivnuts.step",
        "step/asm_as1_nested.step", "step/ns_drive_shaft.step", "step/ns_cube_cylinder.step",
        "step/ns_thermoformed_cover_t3.step", "generated/L90.step", "generated/L45.step", "generated/L135.step",
        "generated/L120_thin.step", "generated/U90.step", "generated/Z90.step", "generated/hat4.step",
        "generated/mixed4.step", "generated/box_120x80.step", "generated/plate_200x100.step",
        "generated/tube_rect_60x40.step", "generated/tube_round_40.step" };
    return parts;
}

// The 30 distinct models, then the ten sheet-metal parts once more.
std::vector<std::string> jobParts()
{
    std::vector<std::string> parts = distinctParts();
    for (const auto& part : distinctParts()) {
        if (part.rfind("step/sm_", 0) == 0) {
            parts.push_back(part);
        }
    }
    return parts;
}

struct Run {
    double ms = 0;
    double nodes = 0;
    QJsonObject types;
};

// One program run adding the given fixtures; empty (and the benchmark
// skipped) when a fixture is missing or the run fails.
std::optional<Run> runJob(benchmark::State& state, const std::vector<std::string>& parts, int threads)
{
    const Home home;
    std::vector<std::string> arguments { "--script-dir", home.scripts(), "--jobs", std::to_string(threads), "-c", "-m",
        "job.js", "--function", "run" };
    for (const auto& part : parts) {
        const auto path = kelo::testing::fixturePath(part);
        if (path.empty()) {
            state.SkipWithError(kelo::testing::fixtureAbsent(part).c_str());
            return std::nullopt;
        }
        arguments.push_back(path.string());
    }
    const std::string out = kelo::bench::runProgram(KELOCLI_PATH, arguments).out;
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    const QJsonObject result = answer.value("return").toObject();
    if (answer.value("type").toString() != "Success" || !result.contains("ms")) {
        state.SkipWithError(("the job run failed: " + out.substr(0, 2000)).c_str());
        return std::nullopt;
    }
    return Run { result.value("ms").toDouble(), result.value("nodes").toDouble(), result.value("types").toObject() };
}

// Milliseconds of the longest single part, once measured.
std::optional<double>& longestPartMs()
{
    static std::optional<double> ms;
    return ms;
}

void BM_FixtureJobLongestSinglePart(benchmark::State& state)
{
    double longest = 0;
    double total = 0;
    std::size_t longestIndex = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < distinctParts().size(); ++i) {
            const auto run = runJob(state, { distinctParts()[i] }, 15);
            if (!run) {
                return;
            }
            total += run->ms;
            if (run->ms > longest) {
                longest = run->ms;
                longestIndex = i;
            }
        }
        state.SetIterationTime(longest / 1000.0);
    }
    longestPartMs() = longest;
    state.counters["longest_part_index"] = static_cast<double>(longestIndex);
    state.counters["sum_of_parts_ms"] = total;
    state.SetLabel(distinctParts()[longestIndex]);
}
BENCHMARK(BM_FixtureJobLongestSinglePart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FixtureJobOf40Parts(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const auto parts = jobParts();
    Run last;
    for (auto _ : state) {
        const auto run = runJob(state, parts, threads);
        if (!run) {
            return;
        }
        last = *run;
        state.SetIterationTime(run->ms / 1000.0);
    }
    state.counters["uploads"] = static_cast<double>(parts.size());
    state.counters["nodes"] = last.nodes;
    if (longestPartMs()) {
        state.counters["over_longest_part"] = last.ms / *longestPartMs();
    }
    std::string label;
    for (auto it = last.types.begin(); it != last.types.end(); ++it) {
        label += (label.empty() ? "" : " ") + it.key().toStdString() + "=" + std::to_string(it.value().toInt());
    }
    state.SetLabel(label);
}
BENCHMARK(BM_FixtureJobOf40Parts)
    ->Arg(1)
    ->Arg(4)
    ->Arg(15)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
