// graphManipulator.add of 50 parts into an empty job on the main engine with
// handler editors and the program's work-step code: flat sheet parts from
// drawings, and bent fixture parts from STEP (skipped without the fixtures).
#include <kelo/graphhandler/handlergrapheditor.h>
#include <kelo/graphhandler/workstepdispatchcode.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/fixtures.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using kelo::ScriptResult;

// Created on the first call and shared by both benchmarks, since Qt allows one application object
// at a time.
QCoreApplication& app()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does;
    // hence static, like the application itself.
    static int argc = 1;
    static char name[] = "graphmanipulator_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    return application;
}

// The hooks of a sheet-metal shop, written to a script folder.
void writeHooks(const QString& dir)
{
    const auto write = [&](const QString& rel, const QByteArray& text) {
        // Creates the folder part of the path first, since QFile does not make missing folders:
        // for lib/graph_utils.js that is lib under the script folder.
        QDir().mkpath(QFileInfo(dir + "/" + rel).path());
        QFile f(dir + "/" + rel);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    };
    // In the process table each row names its parent by identifier, and parents stand before their
    // children. The sheetCutting row 'sc', for example, hangs under 'ro', then 'c', then the root
    // 'm'; 's0' is the second root. Only createWorkStep answers with data.
    write("src/backend_hooks_node_pre_processing.js",
        "const row = (id, parent, type) => ({ identifier: id, parentIdentifier: parent, type: type, name: id,\n"
        "  costCenter: '', active: true, childrenActive: true, description: '' });\n"
        "const table = [ row('m', '', 'manufacturing'), row('s0', '', 'semiManufactured'), row('sh', 's0', 'sheet'),\n"
        "  row('f', 'm', 'forming'), row('bf', 'f', 'bendForming'), row('sb', 'bf', 'sheetBending'),\n"
        "  row('c', 'm', 'cutting'), row('ro', 'c', 'removalOperation'), row('sc', 'ro', 'sheetCutting') ];\n"
        "export function createWorkStep(v) { return { processTable: table }; }\n"
        "export function updateWorkStep(v) { return undefined; }\n"
        "export function fillFromSources(v) { return null; }\n"
        "export function afterFillFromSources(v) { return undefined; }\n");
    // createWorkStep hands back the process type, process id and user data it reads from the node
    // itself, so it sets no values of its own. createSources passes its argument on as the source.
    write("src/backend_hooks_node_post_processing.js",
        "export function createWorkStep(v) {\n"
        "  return { processType: kelo.node.processType(v), processId: kelo.node.processId(v),\n"
        "    userData: kelo.node.userData(v) };\n"
        "}\n"
        "export function updateWorkStep(v) { return undefined; }\n"
        "export function createSources(v) { return { source: v, deducedDataOfSource: {} }; }\n");
    write("lib/graph_utils.js", "export function setProjectNameIfEmpty(name) { return { name: name }; }\n");
}

// An engine with its own script folder. The folder is declared first, so it is made before the
// engine and removed only after the engine is gone; swapping the two members would delete the
// hooks under a living engine.
struct Job {
    QTemporaryDir scripts;
    kelo::backend::MainScriptEngine engine { true, false, {}, std::nullopt };

    Job()
    {
        // The hook files are written before the engine is told of their folder, and both the
        // folder and the editor factory are set before a script can run.
        writeHooks(scripts.path());
        kelo::ScriptLocations locations;
        locations.customScriptDir = scripts.path();
        emit engine.scriptLocationsChanged(locations);
        engine.setGraphEditorFactory(std::make_shared<kelo::backend::HandlerGraphEditorFactory>(
            std::make_shared<const kelo::cam::WorkStepDispatchCode>()));
    }

    // Hands back the result that the engine reports by signal. This relies on the signal being
    // emitted before onRunScript returns; otherwise the caller gets a default-constructed result.
    ScriptResult run(const QString& script, const QVariantList& arguments = {})
    {
        ScriptResult result;
        const auto connection = QObject::connect(
            &engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const ScriptResult& r) { result = r; });
        engine.onRunScript("bench", script, arguments);
        // The lambda holds a reference to the local result, so the connection must end here. Left
        // in place, the next run on this engine would write to a variable that no longer exists.
        QObject::disconnect(connection);
        return result;
    }
};

// Parts of different sizes, so that no two share a body; their outlines run
// counter-clockwise. Answers the parts added and the sheet-cutting nodes made.
const char* const addSquares
    = "(function (n) {\n"
      "  var inputs = [];\n"
      "  for (var i = 0; i < n; ++i) {\n"
      "    var s = 20 + i;\n"
      "    var p = function (x, y) { return { entries: [x, y] }; };\n"
      "    var c = [p(0, 0), p(s, 0), p(s, s), p(0, s), p(0, 0)];\n"
      "    var segments = [];\n"
      "    for (var k = 0; k < 4; ++k) {\n"
      "      segments.push({ type: 1, from: c[k], to: c[k + 1], center: p(0, 0), radius: -1, length: s });\n"
      "    }\n"
      "    inputs.push({ type: 'layered', content: { data: { layers: [{ name: '0', number: 0 }],\n"
      "      layeredPaths: [{ first: 0, second: segments }], layerToLayeredPathDescriptors: [[0]] },\n"
      "      thickness: 2, tolerance: 0.01, name: 'p' + i, id: 'p' + i } });\n"
      "  }\n"
      "  var r = kelo.graphManipulator.add(inputs);\n"
      "  var cut = kelo.graph.vertices().filter(function (v) {\n"
      "    return kelo.node.workStepType(v) === 'sheetCutting'; });\n"
      "  return r.filter(function (x) { return x.status === 'success'; }).length + ',' + cut.length;\n"
      "})";

void BM_AddFlatParts(benchmark::State& state)
{
    // The application has to exist before the first Job creates its engine.
    app();
    const int parts = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Every pass needs an empty job, so it gets a new engine and script folder. Setting these
        // up is kept out of the time.
        state.PauseTiming();
        auto job = std::make_unique<Job>();
        state.ResumeTiming();
        const auto result = job->run(addSquares, { parts });
        state.PauseTiming();
        // The script answers two counts, successful adds and sheet-cutting nodes. arg replaces
        // both markers, so 50 parts must give "50,50"; a part that was added without its cutting
        // node fails the check.
        if (result.type != ScriptResult::Type::Success
            || result.returnValue.toString() != QStringLiteral("%1,%1").arg(parts)) {
            state.SkipWithError("add did not make a sheet-cutting part of every drawing");
        }
        job.reset();
        // Work still queued in the global pool is waited for while the clock stands, so that it
        // cannot slow the next pass.
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
    // The rate multiplies the parts by the iterations and divides by the measured time; kInvert
    // turns that into time per part. With 50 parts, 3 iterations and 6 s, 150 / 6 = 25 parts per
    // second become 0.04 s per part.
    state.counters["ms/part"] = benchmark::Counter(
        static_cast<double>(parts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AddStepParts(benchmark::State& state)
{
    app();
    const auto fixtures = kelo::testing::fixturesRoot();
    // Checked before the loop, so a machine without the fixtures reports a skipped benchmark
    // instead of failing in the script.
    if (fixtures.empty()) {
        state.SkipWithError(kelo::testing::fixtureAbsent().c_str());
        return;
    }
    const QString step = QString::fromStdString((fixtures / "step" / "sm_hat_bracket_t2.step").string());
    const int parts = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto job = std::make_unique<Job>();
        state.ResumeTiming();
        // The file is read once per pass, inside the timed run, and the same bytes go into all n
        // inputs. Only the ids differ, so unlike the squares these parts all have the same shape.
        const auto result = job->run("(function (path, n) { var inputs = [], bytes = kelo.io.fs.readFile(path);\n"
                                     "  for (var i = 0; i < n; ++i) {\n"
                                     "    inputs.push({ type: 'assembly', content: { data: bytes, id: 'p' + i } });\n"
                                     "  }\n"
                                     "  return kelo.graphManipulator.add(inputs).length; })",
            { step, parts });
        state.PauseTiming();
        if (result.type != ScriptResult::Type::Success) {
            state.SkipWithError("add failed");
        }
        // The engine goes first and the pool is drained after it, both off the clock, as in
        // BM_AddFlatParts.
        job.reset();
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
}

// Wall-clock time, because the CPU time of the calling thread would leave out work done on pool
// threads. The fixed iteration count keeps the library from repeating these long runs until its
// minimum time is reached.
BENCHMARK(BM_AddFlatParts)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AddStepParts)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
