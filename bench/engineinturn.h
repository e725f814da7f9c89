// A script text run in the program's engine and in a bare engine of the
// same library, in turn, for the benchmarks that pair the two.
#pragma once

#include <kelo/scripting/scriptengine.h>

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The script text `run` in the program's engine, whose results come to
// `result`, and in the bare engine, in turn in every iteration; both give the
// same value. The counters: their times' quotient and each one's time.
inline void runInTurn(benchmark::State& state, kelo::backend::MainScriptEngine& engine,
    const kelo::ScriptResult& result, const QString& run, QJSEngine& bare)
{
    QJSValue bareRun = bare.evaluate(QStringLiteral("(function () { return ") + run + QStringLiteral("; })"));
    Clock::duration ours {};
    Clock::duration bareTime {};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        engine.onRunScript("run", run, {});
        ours += Clock::now() - start;
        const Clock::time_point bareStart = Clock::now();
        const QJSValue bareValue = bareRun.call();
        bareTime += Clock::now() - bareStart;
        if (result.type != kelo::ScriptResult::Type::Success || result.returnValue.toString() != bareValue.toString()) {
            state.SkipWithError(qPrintable(QStringLiteral("the values differ: ") + result.error));
            return;
        }
    }
    state.counters["engine_ratio"]
        = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(bareTime).count();
    state.counters["engine_ms"] = 1e3 * std::chrono::duration<double>(bareTime).count() / state.iterations();
    state.counters["ours_ms"] = 1e3 * std::chrono::duration<double>(ours).count() / state.iterations();
}

} // namespace
