// A script heavy in native calls (bound functions of built-ins and of
// scripts, Math.max, push, for … of, spreads, reads through a proxy) in the
// program's engine, whose stack guards check every native step, against a
// bare engine of the same library, the same script in both. Each iteration
// runs it once in each, in turn; the counter "engine_ratio" is the quotient
// of their times.
#include "engineinturn.h"
#include "qtbenchmarkmain.h"

#include <kelo/scripting/scriptengine.h>

#include <QJSEngine>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

using kelo::backend::MainScriptEngine;

const char* const benchSource = R"js(
var nativeCalls = function (n) {
    var bound = Math.max.bind(null, 1);
    var add = function (a, b) { return a + b; };
    var boundAdd = add.bind(null, 1);
    var proxy = new Proxy({ a: 1, b: 2 }, {});
    var list = [1, 2, 3, 4, 5, 6, 7, 8];
    var sum = 0;
    for (var i = 0; i < n; ++i) {
        sum += bound(i, 2) + boundAdd(i) + Math.max(i, 3, 7);
        var made = [];
        made.push(i, i + 1, i + 2);
        sum += made.length;
        for (var x of list) {
            sum += x;
        }
        sum += Math.max(...list);
        sum += proxy.a + proxy.b;
    }
    return sum;
};
)js";

void BM_NativeCallsAgainstBare(benchmark::State& state)
{
    const QString call = QStringLiteral("nativeCalls(%1)").arg(state.range(0));
    MainScriptEngine engine { false, false, {}, std::nullopt };
    kelo::ScriptResult result;
    QObject::connect(
        &engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const kelo::ScriptResult& r) { result = r; });
    engine.onRunScript("source", QString::fromLatin1(benchSource), {});
    if (result.type != kelo::ScriptResult::Type::Success) {
        state.SkipWithError(qPrintable(result.error));
        return;
    }
    QJSEngine bare;
    bare.evaluate(QString::fromLatin1(benchSource));
    runInTurn(state, engine, result, call, bare);
}
BENCHMARK(BM_NativeCallsAgainstBare)->Unit(benchmark::kMillisecond)->Arg(20000)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksInQtApplication(argc, argv);
}
