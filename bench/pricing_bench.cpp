// Pricing a job of 10, 50 and 200 flat laser parts plus one joining (the
// rivnut support assembly): the times and costs of every node and the order's
// price, with a fresh calculation cache each time, measured inside the
// program on a job built once per size. Reports the time per node as well,
// which should stay about the same as the job grows.
//
// The completion time of an assembly of 50 and 200 laser parts in three
// levels (ten parts to a group, five groups to a sub-assembly, the
// sub-assemblies to the top) along its longest path: with a fresh cache, so
// that every node's times are computed too, and again on a cache that holds
// them, which leaves the walk over the paths. Skipped without the fixtures.
//
// The shop's back-end data of the same jobs (project document, graph
// representation, bill of materials and calculation document from one
// request) as well, with the laser time computations and the state reads it
// makes per node: they stay the same per node when each node's times, costs
// and state are computed once.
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

constexpr int repetitions = 5;

// Builds the job, then prices it again and again; answers the milliseconds of
// every pricing and the node count.
constexpr const char* pricingModule = R"(
import { computeNodeTimes } from 'qrc:/js/src/export_calc_times.js';
import { computeNodeCosts, computeProjectSellingPrice } from 'qrc:/js/src/export_calc_costs.js';
import { createCalcCache } from 'qrc:/js/src/export_calc_cache.js';
export function run() {
  var a = kelo.sharedData.positionalArguments(), count = Number(a[2]), data = kelo.io.fs.readFile(a[0]);
  var inputs = [{ type: 'assembly', content: { data: kelo.io.fs.readFile(a[1]), id: a[1] } }];
  for (var i = 0; i < count; ++i) {
    inputs.push({ type: 'assembly', content: { data: data, id: a[0] + i } });
  }
  kelo.graphManipulator.add(inputs);
  var vertices = kelo.graph.vertices(), times = [], priced = 0;
  for (var r = 0; r < Number(a[3]); ++r) {
    var start = Date.now(), cache = createCalcCache();
    priced = 0;
    vertices.forEach(function (v) {
      var t = computeNodeTimes(v, undefined, cache), c = computeNodeCosts(v, undefined, cache);
      if (t !== undefined && c !== undefined) { ++priced; }
    });
    computeProjectSellingPrice(cache);
    times.push(Date.now() - start);
  }
  return { nodes: vertices.length, priced: priced, times: times };
}
)";

// Builds the assembly by graph edits, then computes its completion time again
// and again; answers the milliseconds of each run, fresh and on a full cache,
// with the node and path counts.
constexpr const char* completionModule = R"(
import { computeMinCompletionTime } from 'qrc:/js/src/export_calc_completion_time.js';
import { createCalcCache } from 'qrc:/js/src/export_calc_cache.js';
import { visitMaximalPaths } from 'qrc:/js/lib/graph_utils.js';
const g = kelo.graph, node = kelo.node, gm = kelo.graphManipulator;
export function run() {
  var a = kelo.sharedData.positionalArguments(), count = Number(a[1]), data = kelo.io.fs.readFile(a[0]), inputs = [];
  for (var i = 0; i < count; ++i) {
    inputs.push({ type: 'assembly', content: { data: data, id: a[0] + i } });
  }
  gm.add(inputs);
  var parts = g.vertices().filter(function (v) { return g.targets(v).length === 0; }).map(node.rootId);
  function joining() { return node.rootId(gm.createNode('joining', 'joiningId')); }
  function arc(source, target) {
    if (!gm.addArc(node.vertexFromRootId(source), node.vertexFromRootId(target))) { throw new Error('arc refused'); }
  }
  var top = joining(), middle = [], lower = [];
  parts.forEach(function (part, k) {
    if (k % 10 === 0) {
      lower.push(joining());
      if (lower.length % 5 === 1) { middle.push(joining()); arc(middle[middle.length - 1], top); }
      arc(lower[lower.length - 1], middle[middle.length - 1]);
    }
    arc(part, lower[lower.length - 1]);
  });
  var paths = 0;
  visitMaximalPaths(function () { ++paths; });
  var fresh = [], cached = [], value = 0, cache = createCalcCache();
  computeMinCompletionTime(cache);
  for (var r = 0; r < Number(a[2]); ++r) {
    var start = Date.now();
    value = computeMinCompletionTime(createCalcCache());
    fresh.push(Date.now() - start);
    start = Date.now();
    computeMinCompletionTime(cache);
    cached.push(Date.now() - start);
  }
  return { nodes: g.vertices().length, paths: paths, seconds: value, fresh: fresh, cached: cached };
}
)";

constexpr const char* shopModule = R"(
import { callApiFunction } from 'qrc:/js/src/external_api_shop.js';
export function run() {
  var a = kelo.sharedData.positionalArguments(), count = Number(a[2]), data = kelo.io.fs.readFile(a[0]);
  var inputs = [{ type: 'assembly', content: { data: kelo.io.fs.readFile(a[1]), id: a[1] } }];
  for (var i = 0; i < count; ++i) {
    inputs.push({ type: 'assembly', content: { data: data, id: a[0] + i } });
  }
  kelo.graphManipulator.add(inputs);
  var real = kelo, counts = { laser: 0, states: 0 };
  function copy(object) {
    var result = {};
    Object.keys(object).forEach(function (k) {
      result[k] = typeof object[k] === 'function' ? function () { return object[k].apply(object, arguments); }
                                                  : object[k];
    });
    return result;
  }
  var root = copy(real), cam = copy(real.cam), laser = copy(real.cam.laser), node = copy(real.node);
  Object.keys(laser).forEach(function (k) {
    laser[k] = function () { ++counts.laser; return real.cam.laser[k].apply(real.cam.laser, arguments); };
  });
  node.camReplyStateIndicators = function (v) { ++counts.states; return real.node.camReplyStateIndicators(v); };
  cam.laser = laser; root.cam = cam; root.node = node;
  var vertices = kelo.graph.vertices(), times = [], calls = [];
  var laserNodes = vertices.filter(function (v) { return kelo.node.processType(v) === 'laserSheetCutting'; }).length;
  for (var r = 0; r < Number(a[3]); ++r) {
    counts = { laser: 0, states: 0 };
    var start = Date.now(), result;
    kelo = root;
    try { result = callApiFunction('createShopBackendProjectData', '[[]]'); } finally { kelo = real; }
    times.push(Date.now() - start);
    calls.push(counts);
  }
  var priced = result.projectObject.articles.filter(function (x) { return x.approxPrice !== undefined; }).length;
  return { nodes: vertices.length, laserNodes: laserNodes, priced: priced, times: times, calls: calls };
}
)";

class Home : public kelo::bench::ProgramHome {
public:
    Home()
        : ProgramHome("kelo-pricing-bench",
            { { "pricing.js", pricingModule }, { "completion.js", completionModule }, { "shop.js", shopModule } })
    {
    }
};

// The program's printed answer, its standard error discarded.
std::string runProgram(const std::vector<std::string>& arguments)
{
    return kelo::bench::runProgram(KELOCLI_PATH, arguments).out;
}

// The return value of a module's `run` in a fresh home, with the fixture
// paths, the size and the repetitions as its arguments; the benchmark is
// skipped when a fixture is missing, when the run fails or when one of
// `series` does not hold a value for every repetition.
std::optional<QJsonObject> runModule(benchmark::State& state, const char* module,
    const std::vector<const char*>& fixtures, const std::vector<const char*>& series, const char* what,
    std::size_t shown = std::string::npos)
{
    std::vector<std::string> arguments { "--script-dir", "", "-c", "-m", module, "--function", "run" };
    for (const char* fixture : fixtures) {
        const auto path = kelo::testing::fixturePath(fixture);
        if (path.empty()) {
            state.SkipWithError(kelo::testing::fixtureAbsent(fixture).c_str());
            return std::nullopt;
        }
        arguments.push_back(path.string());
    }
    arguments.push_back(std::to_string(state.range(0)));
    arguments.push_back(std::to_string(repetitions));
    const Home home;
    arguments[1] = home.scripts();
    const std::string out = runProgram(arguments);
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    const QJsonObject result = answer.value("return").toObject();
    const bool complete = std::all_of(series.begin(), series.end(),
        [&](const char* name) { return result.value(name).toArray().size() == repetitions; });
    if (answer.value("type").toString() != "Success" || !complete) {
        state.SkipWithError((std::string("the ") + what + " run failed: " + out.substr(0, shown)).c_str());
        return std::nullopt;
    }
    return result;
}

// Gives the iterations the measured times in turn; answers their mean in
// milliseconds.
double replayTimes(benchmark::State& state, const QJsonArray& times)
{
    double total = 0;
    int index = 0;
    for (auto _ : state) {
        const double seconds = times.at(index++ % repetitions).toDouble() / 1000.0;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    return 1000.0 * total / static_cast<double>(index);
}

void BM_PriceJobOfFlatParts(benchmark::State& state)
{
    const auto result = runModule(state, "pricing.js",
        { "generated/plate_200x100.step", "step/asm_support_rivnuts.step" }, { "times" }, "pricing");
    if (!result) {
        return;
    }
    const double nodes = result->value("nodes").toDouble();
    const double meanMs = replayTimes(state, result->value("times").toArray());
    state.counters["nodes"] = nodes;
    state.counters["priced"] = result->value("priced").toDouble();
    state.counters["ms_per_node"] = meanMs / nodes;
}
BENCHMARK(BM_PriceJobOfFlatParts)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(repetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CompletionTimeOfAnAssemblyInThreeLevels(benchmark::State& state)
{
    const auto result = runModule(
        state, "completion.js", { "generated/plate_200x100.step" }, { "fresh", "cached" }, "completion time");
    if (!result) {
        return;
    }
    const QJsonArray fresh = result->value("fresh").toArray();
    const QJsonArray cached = result->value("cached").toArray();
    double cachedTotal = 0;
    int index = 0;
    for (auto _ : state) {
        state.SetIterationTime(fresh.at(index % repetitions).toDouble() / 1000.0);
        cachedTotal += cached.at(index % repetitions).toDouble();
        ++index;
    }
    state.counters["nodes"] = result->value("nodes").toDouble();
    state.counters["paths"] = result->value("paths").toDouble();
    state.counters["completion_s"] = result->value("seconds").toDouble();
    state.counters["ms_on_full_cache"] = cachedTotal / static_cast<double>(index);
}
BENCHMARK(BM_CompletionTimeOfAnAssemblyInThreeLevels)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(repetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ShopBackendProjectData(benchmark::State& state)
{
    const auto result = runModule(state, "shop.js", { "generated/plate_200x100.step", "step/asm_support_rivnuts.step" },
        { "times" }, "shop", 2000);
    if (!result) {
        return;
    }
    const double nodes = result->value("nodes").toDouble();
    const QJsonObject calls = result->value("calls").toArray().at(0).toObject();
    const double meanMs = replayTimes(state, result->value("times").toArray());
    state.counters["nodes"] = nodes;
    state.counters["priced_articles"] = result->value("priced").toDouble();
    state.counters["ms_per_node"] = meanMs / nodes;
    state.counters["laser_calls_per_laser_node"]
        = calls.value("laser").toDouble() / std::max(1.0, result->value("laserNodes").toDouble());
    state.counters["state_reads_per_node"] = calls.value("states").toDouble() / nodes;
}
BENCHMARK(BM_ShopBackendProjectData)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(repetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
