// What the program's guards of the script engine cost: script texts run in
// the engine as the program makes it (kelo_guarded_script_engine) and in the
// engine as Qt makes it (kelo_bare_script_engine), each in a process of its
// own. The guards change the engine's tables of operations, which every
// engine of a process shares, so a bare engine beside the program's in one
// process would pay for them too. Each iteration starts the bare program,
// then the guarded one, on the same file of cases: a setup, then the text
// measured; each program writes the milliseconds the text took. The counter
// "engine_ratio" is the quotient of the guarded time and the bare time.
#include "programrun.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// What a program wrote for the case measured: its value and milliseconds;
// no value when it wrote none.
struct CaseRun {
    bool answered = false;
    QByteArray value;
    double milliseconds = 0;
};

CaseRun runCase(const char* program, const std::string& caseFile)
{
    const kelo::bench::ProgramOutput output = kelo::bench::runProgram(program, { "--cases", caseFile, "0" });
    const QList<QByteArray> fields = QByteArray::fromStdString(output.out).trimmed().split('\t');
    if (fields.size() < 3) {
        return {};
    }
    return { true, fields[1], fields[2].toDouble() };
}

// `setup` run once, then `measured`, in each program in turn, every
// iteration.
void runAgainstBare(benchmark::State& state, const char* setup, const char* measured)
{
    const kelo::bench::ProgramHome home("kelo-guardcost", {});
    const std::string caseFile = home.scripts() + "/cases.json";
    std::ofstream(caseFile) << QJsonDocument(
        QJsonObject { { QStringLiteral("prelude"), QString::fromUtf8(setup) },
            { QStringLiteral("cases"), QJsonArray { QString::fromUtf8(measured) } } })
                                   .toJson(QJsonDocument::Compact)
                                   .toStdString();
    double bare = 0;
    double guarded = 0;
    for (auto _ : state) {
        const CaseRun bareRun = runCase(KELO_BARE_SCRIPT_ENGINE, caseFile);
        const CaseRun guardedRun = runCase(KELO_GUARDED_SCRIPT_ENGINE, caseFile);
        if (!bareRun.answered || !guardedRun.answered || bareRun.value != guardedRun.value) {
            state.SkipWithError(
                ("the engines differ: bare " + bareRun.value + ", guarded " + guardedRun.value).constData());
            return;
        }
        bare += bareRun.milliseconds;
        guarded += guardedRun.milliseconds;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["engine_ratio"] = bare > 0 ? guarded / bare : 0;
    state.counters["bare_ms"] = bare / iterations;
    state.counters["guarded_ms"] = guarded / iterations;
}

// A text of `matches` matches of /ab/g, the replacement function called for
// each; `functions` function declarations compiled before.
const char* const replaceSetup = R"js(
var made = [];
for (var i = 0; i < functions; ++i) { made.push('function f' + i + '(a) { return a + ' + i + '; }'); }
(0, eval)(made.join('\n'));
made = null;
var text = 'ab '.repeat(matches);
var replaceAll = function (replacement) {
    var length = 0;
    for (var i = 0; i < rounds; ++i) { length += text.replace(/ab/g, replacement).length; }
    return length;
};
)js";

void BM_ReplaceByFunction(benchmark::State& state)
{
    const std::string setup = "var matches = " + std::to_string(state.range(0)) + ", functions = "
        + std::to_string(state.range(1)) + ", rounds = " + std::to_string(state.range(2)) + ";" + replaceSetup;
    runAgainstBare(state, setup.c_str(), "replaceAll(function (m) { return m.toUpperCase(); })");
}
BENCHMARK(BM_ReplaceByFunction)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({ "matches", "functions", "rounds" })
    ->Args({ 4000, 0, 20 })
    ->Args({ 16000, 0, 5 })
    ->Args({ 64000, 0, 1 })
    ->Args({ 16000, 20000, 1 })
    ->Args({ 64000, 20000, 1 })
    ->Iterations(3);

void BM_ReplaceByText(benchmark::State& state)
{
    const std::string setup = "var matches = 64000, functions = 0, rounds = 20;" + std::string(replaceSetup);
    runAgainstBare(state, setup.c_str(), "replaceAll('AB')");
}
BENCHMARK(BM_ReplaceByText)->Unit(benchmark::kMillisecond)->Iterations(5);

// Texts of other built-ins and operations the guards stand in front of: row
// 0 writes through a proxy, 1 `in` along a prototype chain of 64 links, 2
// map, 3 fill of a new array, 4 fill of an array of numbers, 5 a spread, 6
// small sources of eval, 7 a long sort by a comparator, 8 one by the text
// order, 9 the JSON text of many objects, 10 of an array of numbers, 11 of
// an object of many members, indented, 12 of small objects.
const char* const rowSetup = R"js(
var proxy = new Proxy({}, {});
var chain = {};
for (var i = 0; i < 64; ++i) { chain = Object.create(chain); }
var numbers = [];
for (var i = 0; i < 1000000; ++i) { numbers.push(i); }
var objects = [];
for (var i = 0; i < 300000; ++i) { objects.push({ k: i, s: 'abc', t: [1, { u: null }] }); }
var members = {};
for (var i = 0; i < 200000; ++i) { members['m' + i] = i % 3 ? i : 'x' + i; }
var shuffled = function () { var a = []; for (var i = 0; i < 300000; ++i) { a.push((i * 7919) % 300007); } return a; };
var rows = [
    function () { for (var i = 0; i < 2000000; ++i) { proxy.x = i; } return proxy.x; },
    function () { var n = 0; for (var i = 0; i < 300000; ++i) { if ('x' in chain) { ++n; } } return n; },
    function () { var n = 0; for (var i = 0; i < 3; ++i) { n += numbers.map(function (x) { return x + 1; }).length; } return n; },
    function () { var n = 0; for (var i = 0; i < 10; ++i) { n += new Array(1000000).fill(i).length; } return n; },
    function () { var n = 0; for (var i = 0; i < 10; ++i) { n += numbers.fill(i).length; } return n; },
    function () { var n = 0; for (var i = 0; i < 5; ++i) { n += [...numbers].length; } return n; },
    function () { var n = 0; for (var i = 0; i < 20000; ++i) { n += (0, eval)('var t = [' + i + ']; t.length'); } return n; },
    function () { return shuffled().sort(function (x, y) { return x - y; })[150000]; },
    function () { return shuffled().sort()[150000]; },
    function () { return JSON.stringify(objects).length; },
    function () { var n = 0; for (var i = 0; i < 3; ++i) { n += JSON.stringify(numbers).length; } return n; },
    function () { return JSON.stringify(members, null, 2).length; },
    function () { var n = 0; for (var i = 0; i < 200000; ++i) { n += JSON.stringify({ a: i, b: [1, 'x'] }).length; } return n; }
];
)js";

void BM_GuardedRow(benchmark::State& state)
{
    const std::string measured = "rows[" + std::to_string(state.range(0)) + "]()";
    runAgainstBare(state, rowSetup, measured.c_str());
}
BENCHMARK(BM_GuardedRow)->Unit(benchmark::kMillisecond)->ArgName("row")->DenseRange(0, 12)->Iterations(5);

} // namespace
