// eval and Function in scripts against the engine's own eval and Function
// without the program's guards: data texts (nested lists of records) and
// code texts (many small functions) of 0.1, 1 and 5 MB, the same text in
// both engines, and many small sources of eval, Function and the
// generator-function constructor, one after another. Each iteration compiles
// and runs them once in the program's engine and once in a bare engine of
// the same library, in turn; the counter "engine_ratio" is the quotient of
// their times.
#include "engineinturn.h"
#include "qtbenchmarkmain.h"

#include <kelo/scripting/scriptengine.h>

#include <QJSEngine>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

using kelo::backend::MainScriptEngine;

// `text` of about `bytes` characters: kind 0 a data text, a list of lists of
// 100 records (an expression), kind 1 a code text, small functions in groups
// and a call of the last one; `body` the same for Function. Well within the width limit either way.
const char* const textSource = R"js(
var made = [];
var size = 0;
if (kind === 0) {
    var group = [];
    for (var i = 0; size < bytes; ++i) {
        var record = '{"id":' + i + ',"name":"part-' + i + '","thickness":' + (i % 7) * 0.5 + ',"bends":[' + i % 3
            + ',' + (i * 7) % 11 + '],"sheet":' + (i % 2 === 0) + '}';
        group.push(record);
        size += record.length + 1;
        if (group.length === 100) { made.push('[' + group.join(',') + ']'); group = []; }
    }
    made.push('[' + group.join(',') + ']');
    var text = '[' + made.join(',\n') + '].length';
} else {
    // Groups of 1,000 functions, each group a function of its own.
    var group = [];
    for (var i = 0; size < bytes; ++i) {
        var f = 'function f' + i + '(a, b) { var c = a + b * ' + i % 9 + '; if (c > ' + i % 13
            + ') { return [c, a, b].length; } return c - 1; }\n';
        group.push(f);
        size += f.length;
        if (group.length === 1000) {
            made.push('var g' + made.length + ' = (function () { ' + group.join('') + 'return f' + i + '; })();\n');
            group = [];
        }
    }
    if (group.length > 0) { made.push('var g' + made.length + ' = (function () { ' + group.join('') + 'return f' + (i - 1) + '; })();\n') }
    var text = made.join('') + 'g' + (made.length - 1) + '(1, 2)';
}
var body = kind === 0 ? 'return ' + text : made.join('') + 'return g' + (made.length - 1) + '(1, 2);';
)js";

// road 0: eval, road 1: Function.
void BM_GuardedSourceAgainstBare(benchmark::State& state)
{
    const int road = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const QString source
        = QStringLiteral("var kind = %1, bytes = %2;").arg(kind).arg(state.range(2)) + QString::fromLatin1(textSource);
    const QString run = road == 0 ? QStringLiteral("(0, eval)(text)") : QStringLiteral("Function(body)()");
    MainScriptEngine engine { false, false, {}, std::nullopt };
    kelo::ScriptResult result;
    QObject::connect(
        &engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const kelo::ScriptResult& r) { result = r; });
    engine.onRunScript("text", source + QStringLiteral("text.length"), {});
    if (result.type != kelo::ScriptResult::Type::Success) {
        state.SkipWithError(qPrintable(result.error));
        return;
    }
    const double megabytes = result.returnValue.toDouble() / 1e6;
    QJSEngine bare;
    bare.evaluate(source);
    runInTurn(state, engine, result, run, bare);
    state.counters["MB"] = megabytes;
}
BENCHMARK(BM_GuardedSourceAgainstBare)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({ "road", "kind", "bytes" })
    ->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 100000, 1000000, 5000000 } })
    ->Iterations(5);

// Many small sources in a loop of one script run, each compiled and run
// once: road 0 eval, road 1 Function, road 2 the generator-function
// constructor; kind 0 a short statement new on every call, kind 1 the same
// 13 statements again and again, kind 2 a number alone, new on every call.
// `calls` sources an iteration.
const char* const smallSources = R"js(
var G = Object.getPrototypeOf(function* () {}).constructor;
var loop = function (road, kind, calls) {
    var s = 0;
    for (var i = 0; i < calls; ++i) {
        var k = kind === 1 ? i % 13 : i;
        if (kind === 2) {
            s += road === 0 ? (0, eval)('' + k) : road === 1 ? Function('return ' + k)() : G('yield ' + k)().next().value;
        } else if (road === 0) {
            s += (0, eval)('var t = [' + k + ', ' + (k % 7) + ']; t.length * ' + k);
        } else if (road === 1) {
            s += Function('a', 'b', 'return a * ' + k + ' + b;')(i, 1);
        } else {
            s += G('a', 'yield a + ' + k + ';')(i).next().value;
        }
    }
    return s;
};
)js";

void BM_ManySmallSourcesAgainstBare(benchmark::State& state)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    kelo::ScriptResult result;
    QObject::connect(
        &engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const kelo::ScriptResult& r) { result = r; });
    engine.onRunScript("sources", QString::fromLatin1(smallSources), {});
    if (result.type != kelo::ScriptResult::Type::Success) {
        state.SkipWithError(qPrintable(result.error));
        return;
    }
    QJSEngine bare;
    bare.evaluate(QString::fromLatin1(smallSources));
    runInTurn(state, engine, result,
        QStringLiteral("loop(%1, %2, %3)").arg(state.range(0)).arg(state.range(1)).arg(state.range(2)), bare);
}
BENCHMARK(BM_ManySmallSourcesAgainstBare)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({ "road", "kind", "calls" })
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1, 2 }, { 2000 } })
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksInQtApplication(argc, argv);
}
