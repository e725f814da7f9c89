// geo.util through the script engine: rendering a scene of 100,000 segments to
// DXF and to SVG, the closed tour through 2,000 points, and a drawing of 2^n
// paths from nested blocks read into script values and handed back (twice the
// paths should take about twice the time: the conversion is linear).
#include "qtbenchmarkmain.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/dxfscriptbuilders.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using kelo::backend::MainScriptEngine;

// Scene handles live for one run, so a run builds its scene and times the
// rendering alone (the engine's clock has millisecond resolution).
const char* module = R"(
const u = kelo.geo.util;
let points;
const P = (x, y) => ({ entries: [x, y] });

function build(n) {
    const segments = [];
    for (let k = 0; k < n; ++k) {
        const x = (k % 1000) * 2;
        const y = Math.floor(k / 1000) * 2;
        segments.push(k % 2 === 0 ? { type: "line", content: { from: P(x, y), to: P(x + 1.5, y + 1) } }
                                  : { type: "arc", content: { from: P(x, y), to: P(x + 1, y), center: P(x + 0.5, y), ccw: true } });
    }
    return u.addSegmentsToScene(u.createScene({ material: "", thickness: 1, identifier: "", comment: "",
        globalMaterial: "" }), segments, {});
}

export function render(n, type) {
    const scene = build(n);
    const start = Date.now();
    const bytes = u.renderScene(scene, type, {}).byteLength;
    return { milliseconds: Date.now() - start, bytes: bytes };
}

export function preparePoints(n) {
    points = [];
    let s = 12345;
    for (let k = 0; k < n; ++k) {
        s = (s * 1103515245 + 12345) % 2147483648;
        const x = s % 1000;
        s = (s * 1103515245 + 12345) % 2147483648;
        points.push(P(x, s % 1000));
    }
    return points.length;
}

export function tour() {
    return u.tsp(points).length;
}

export function readDrawing(levels) {
    const bytes = kelo.util.stringToArrayBuffer(doubling(levels));
    const start = Date.now();
    const d = u.createLayered(bytes);
    const count = u.layers(d).length + u.layerPaths(d, 0).length;
    return { milliseconds: Date.now() - start, paths: count };
}
)";

// One engine with the module file it runs. State the module keeps between calls, such as the
// points of the tour, belongs to this engine, so calls that build on each other must go through
// the same Bench.
class Bench {
public:
    Bench()
    {
        QFile file(m_dir.filePath("geo.js"));
        if (!file.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the benchmark module");
        }
        // The builders go in front of the module in one file, because readDrawing calls doubling,
        // which the module text does not define. The file is closed when the constructor ends,
        // before a call can read it.
        file.write(kelo::testing::dxfScriptBuilders);
        file.write(module);
    }
    kelo::ScriptResult call(const QString& function, const QVariantList& arguments = {})
    {
        return engine.runScriptModule("b", m_dir.filePath("geo.js"), function, arguments);
    }

    MainScriptEngine engine { false, false, {}, std::nullopt };

private:
    QTemporaryDir m_dir;
};

// SkipWithError only marks the run as failed and does not leave the benchmark function, so callers
// must return when this answers false.
bool ok(benchmark::State& state, const kelo::ScriptResult& result)
{
    if (result.type != kelo::ScriptResult::Type::Success) {
        state.SkipWithError(qPrintable(result.error));
        return false;
    }
    return true;
}

// Every pass builds a new scene of n segments, half lines and half arcs, but reports only the time
// the script measured around renderScene. It therefore has to be registered with UseManualTime.
void renderScene(benchmark::State& state, const char* type)
{
    Bench bench;
    const int n = static_cast<int>(state.range(0));
    double bytes = 0;
    for (auto _ : state) {
        const auto result = bench.call("render", { n, QString::fromLatin1(type) });
        if (!ok(state, result)) {
            return;
        }
        const auto map = result.returnValue.toMap();
        // The script answers milliseconds and the library wants seconds: 250 becomes 0.25.
        state.SetIterationTime(map.value("milliseconds").toDouble() / 1000.0);
        bytes = map.value("bytes").toDouble();
    }
    state.counters["bytes"] = bytes;
    // Gives segments per second of rendering: 100,000 segments in 0.25 s show as 400,000 per
    // second.
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RenderSceneDxf(benchmark::State& state)
{
    renderScene(state, "dxf");
}
// Without UseManualTime the library would use its own clock, and building the scene in script
// would count as rendering.
BENCHMARK(BM_RenderSceneDxf)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RenderSceneSvg(benchmark::State& state)
{
    renderScene(state, "svg");
}
BENCHMARK(BM_RenderSceneSvg)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Tsp(benchmark::State& state)
{
    Bench bench;
    // Must come before tour, which reads the points left in a module variable. The generator
    // starts from a fixed seed, so runs are comparable and the 100 points are the first 100 of the
    // 2,000.
    if (!ok(state, bench.call("preparePoints", { static_cast<int>(state.range(0)) }))) {
        return;
    }
    // Timed by the library's own clock, so the figure includes the call into the engine. The
    // script returns only the length of the tour, which keeps converting its points to Qt values
    // out of it.
    for (auto _ : state) {
        if (!ok(state, bench.call("tour"))) {
            return;
        }
    }
}
BENCHMARK(BM_Tsp)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReadNestedBlockDrawing(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        // The argument is the nesting depth, not a path count. The script makes the drawing text
        // before it starts its clock, so only reading it and fetching the layers and paths is
        // timed.
        const auto result = bench.call("readDrawing", { static_cast<int>(state.range(0)) });
        if (!ok(state, result)) {
            return;
        }
        state.SetIterationTime(result.returnValue.toMap().value("milliseconds").toDouble() / 1000.0);
    }
    // Depth 16 stands for 65,536 paths and depth 17 for 131,072. With a linear conversion the
    // items per second stay about the same for both.
    state.SetItemsProcessed(state.iterations() * (std::int64_t { 1 } << state.range(0)));
}
BENCHMARK(BM_ReadNestedBlockDrawing)->Arg(16)->Arg(17)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// Takes the place of BENCHMARK_MAIN, so that the benchmarks run through the Qt helper.
int main(int argc, char** argv)
{
    return runBenchmarksInQtApplication(argc, argv);
}
