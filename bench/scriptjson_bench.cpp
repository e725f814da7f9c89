// JSON.stringify in scripts against node's JSON.stringify of the same value
// and against the engine's own JSON.stringify without the program's guards:
// about 10 MB of records of the kind the services return (numbers, names,
// nested lists and flags). Each iteration times one stringify in the
// program's engine, one in a bare engine of the same library and one in a
// node child process kept running beside them, which times its own call; the
// counters "ratio" (to node) and "engine_ratio" (to the bare engine) are
// their time quotients.
#include "qtbenchmarkmain.h"

#include <kelo/scripting/scriptengine.h>

#include <QJSEngine>
#include <QProcess>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using kelo::backend::MainScriptEngine;
using Clock = std::chrono::steady_clock;

// The same source makes the value in both engines, `count` records (62,000
// make 10 MB of text).
const char* const valueSource = R"js(
var records = [];
for (var i = 0; i < count; ++i) {
    records.push({ id: i, name: "part-" + i, thickness: (i % 7) * 0.5 + 1, material: i % 3 ? "1.4301" : "S235JR",
        bends: [i % 3, (i * 7) % 11, 0.25 * i], flags: { sheet: i % 2 === 0, tube: i % 5 === 0 },
        outline: [[0, 0], [i % 100, 1.5], [3.25, i % 17], [0.125, 7]] });
}
var value = { project: "bench", records: records };
)js";

// Reads a line per request and answers with the nanoseconds of one
// JSON.stringify of the value and the length of its text.
const char* const nodeLoop = R"js(
const lines = require("readline").createInterface({ input: process.stdin });
lines.on("line", () => {
    const start = process.hrtime.bigint();
    const text = JSON.stringify(value);
    const ns = process.hrtime.bigint() - start;
    process.stdout.write(ns + " " + text.length + "\n");
});
process.stdout.write("ready\n");
)js";

class NodeAnchor {
public:
    explicit NodeAnchor(const QString& source)
    {
        m_node.setProgram(QStringLiteral("node"));
        m_node.setArguments({ QStringLiteral("-e"), source + QString::fromLatin1(nodeLoop) });
        m_node.start();
        m_ok = m_node.waitForStarted(10000) && readLine() == "ready";
    }
    ~NodeAnchor()
    {
        m_node.closeWriteChannel();
        if (!m_node.waitForFinished(5000)) {
            m_node.kill();
            m_node.waitForFinished(5000);
        }
    }
    bool ok() const { return m_ok; }

    // The time of one stringify and the length of its text.
    std::pair<Clock::duration, qint64> stringify()
    {
        m_node.write("go\n");
        const QList<QByteArray> fields = readLine().split(' ');
        if (fields.size() != 2) {
            return { {}, -1 };
        }
        return { std::chrono::nanoseconds(fields[0].toLongLong()), fields[1].toLongLong() };
    }

private:
    QByteArray readLine()
    {
        while (!m_node.canReadLine()) {
            if (!m_node.waitForReadyRead(60000)) {
                return {};
            }
        }
        return m_node.readLine().trimmed();
    }

    QProcess m_node;
    bool m_ok = false;
};

void BM_JsonStringifyAgainstNode(benchmark::State& state)
{
    const QString source = QStringLiteral("var count = %1;").arg(state.range(0)) + QString::fromLatin1(valueSource);
    NodeAnchor node(source);
    if (!node.ok()) {
        state.SkipWithError("node does not run");
        return;
    }
    MainScriptEngine engine { false, false, {}, std::nullopt };
    kelo::ScriptResult result;
    QObject::connect(
        &engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const kelo::ScriptResult& r) { result = r; });
    engine.onRunScript("value", source + QStringLiteral("records.length"), {});
    if (result.type != kelo::ScriptResult::Type::Success) {
        state.SkipWithError(qPrintable(result.error));
        return;
    }
    QJSEngine bare;
    bare.evaluate(source);
    QJSValue bareStringify = bare.evaluate(QStringLiteral("(function () { return JSON.stringify(value).length; })"));
    Clock::duration ours {};
    Clock::duration theirs {};
    Clock::duration bareTime {};
    qint64 length = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        engine.onRunScript("stringify", QStringLiteral("JSON.stringify(value).length"), {});
        ours += Clock::now() - start;
        const Clock::time_point bareStart = Clock::now();
        const qint64 bareLength = bareStringify.call().toVariant().toLongLong();
        bareTime += Clock::now() - bareStart;
        const auto [time, nodeLength] = node.stringify();
        theirs += time;
        length = result.returnValue.toLongLong();
        if (result.type != kelo::ScriptResult::Type::Success || length != nodeLength || length != bareLength) {
            state.SkipWithError("the texts differ in length");
            return;
        }
    }
    state.counters["ratio"]
        = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
    state.counters["engine_ratio"]
        = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(bareTime).count();
    state.counters["engine_ms"] = 1e3 * std::chrono::duration<double>(bareTime).count() / state.iterations();
    state.counters["ours_ms"] = 1e3 * std::chrono::duration<double>(ours).count() / state.iterations();
    state.counters["node_ms"] = 1e3 * std::chrono::duration<double>(theirs).count() / state.iterations();
    state.counters["MB"] = static_cast<double>(length) / 1e6;
}
BENCHMARK(BM_JsonStringifyAgainstNode)->Unit(benchmark::kMillisecond)->Arg(3000)->Arg(62000)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksInQtApplication(argc, argv);
}
