// The script engine's hot path: calls of an exported module function through
// runScriptModule, as the server makes them per request; script text runs as
// the shell makes them; and the cost of a module's first import in a fresh
// engine.
#include "qtbenchmarkmain.h"

#include <kelo/scripting/scriptengine.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using kelo::backend::MainScriptEngine;

// Holds a temporary folder with one module file. QTemporaryDir deletes the folder on destruction,
// so the object has to outlive the engine runs that use its path; the benchmarks declare it ahead
// of the engine.
class ModuleDir {
public:
    ModuleDir()
    {
        // The local QFile is flushed and closed when the constructor ends, so the module is
        // complete on disk before a path is handed out.
        QFile file(m_dir.filePath("bench.js"));
        if (!file.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the benchmark module");
        }
        file.write("export function trivial() { return 1; }\n"
                   "export function echo(x) { return x; }\n");
    }
    QString modulePath() const { return m_dir.filePath("bench.js"); }

private:
    QTemporaryDir m_dir;
};

// Called before the loop, a failure keeps the loop from running at all; called after it, the
// failure still marks the benchmark as failed.
void checkSuccess(benchmark::State& state, const kelo::ScriptResult& result)
{
    if (result.type != kelo::ScriptResult::Type::Success) {
        state.SkipWithError(qPrintable(result.error));
    }
}

void BM_RunScriptModuleTrivial(benchmark::State& state)
{
    ModuleDir dir;
    MainScriptEngine engine { false, false, {}, std::nullopt };
    const QString path = dir.modulePath();
    // This untimed call also takes the extra cost of a first run, so the loop measures repeated
    // calls only.
    checkSuccess(state, engine.runScriptModule("1", path, "trivial", {}));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.runScriptModule("1", path, "trivial", {}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunScriptModuleTrivial);

void BM_RunScriptModuleEchoRecord(benchmark::State& state)
{
    ModuleDir dir;
    MainScriptEngine engine { false, false, {}, std::nullopt };
    const QString path = dir.modulePath();
    // The outer list is the argument list, with one map as its single entry; `echo` returns it, so
    // a nested value of mixed types travels both ways.
    const QVariantList arguments { QVariantMap {
        { "modulePath", "a" }, { "values", QVariantList { 1, 2.5, "x", true } } } };
    checkSuccess(state, engine.runScriptModule("1", path, "echo", arguments));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.runScriptModule("1", path, "echo", arguments));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunScriptModuleEchoRecord);

void BM_RunScriptText(benchmark::State& state)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    kelo::ScriptResult result;
    // onRunScript hands over its result through this signal. Connected without a context object,
    // the lambda runs directly in the emitting thread.
    QObject::connect(
        &engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const kelo::ScriptResult& r) { result = r; });
    for (auto _ : state) {
        engine.onRunScript("1", "1 + 1", {});
        benchmark::DoNotOptimize(result);
    }
    // Looks at the result left by the last iteration.
    checkSuccess(state, result);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunScriptText);

void BM_EngineConstruction(benchmark::State& state)
{
    for (auto _ : state) {
        // The engine lives inside the loop body, so its destruction is timed along with its
        // construction.
        MainScriptEngine engine { false, false, {}, std::nullopt };
        benchmark::DoNotOptimize(&engine);
    }
}
BENCHMARK(BM_EngineConstruction)->Unit(benchmark::kMillisecond);

// The first run of a module in a fresh engine: import, evaluation, call.
void firstImport(benchmark::State& state, const QString& path, const QString& function)
{
    // Kept outside the loop so that the engine can be created and destroyed while the timer is
    // paused, leaving just the run itself timed.
    std::unique_ptr<MainScriptEngine> engine;
    for (auto _ : state) {
        state.PauseTiming();
        engine = std::make_unique<MainScriptEngine>(false, false, QStringList {}, std::nullopt);
        state.ResumeTiming();
        // Both callers get the same argument; `trivial` takes no parameters, and JavaScript
        // ignores the surplus one.
        benchmark::DoNotOptimize(engine->runScriptModule("1", path, function, { "nestorTimeLimit" }));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}

void BM_FirstImportCustomDirectory(benchmark::State& state)
{
    ModuleDir dir;
    firstImport(state, dir.modulePath(), "trivial");
}
BENCHMARK(BM_FirstImportCustomDirectory)->Unit(benchmark::kMicrosecond);

void BM_FirstImportEmbeddedTree(benchmark::State& state)
{
    // A path starting with ":/" names a Qt resource, so no module folder is needed here.
    firstImport(state, ":/js/lib/shared_data.js", "getSharedDataEntry");
}
BENCHMARK(BM_FirstImportEmbeddedTree)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksInQtApplication(argc, argv);
}
