// Processing a job of generated sheet-bending parts through the document graph
// handler, pool against single-thread mode, and the cost of the hook calls per
// node. The work-step code is a stand-in that spins for a fixed time per call,
// so the figures measure the pipeline and its hooks, not the CAD code.

#include <kelo/graphhandler/documentgraphhandler.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace kelo;

void spin(std::chrono::microseconds d)
{
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) { }
}

class SpinningWorkStepCode : public cam::WorkStepCode {
public:
    explicit SpinningWorkStepCode(std::chrono::microseconds cost)
        : m_cost(cost)
    {
    }
    cam::SourceDescription sourcesOf(const cam::WorkStep& w) const override
    {
        spin(m_cost);
        cam::SourceDescription d;
        d.createsSources = w.type == cam::WorkStepType::sheet || w.type == cam::WorkStepType::sheetBending
            || w.type == cam::WorkStepType::sheetCutting;
        if (w.type == cam::WorkStepType::sheetBending) {
            d.sources.push_back({ cam::WorkStep { cam::WorkStepType::sheetCutting }, {} });
        }
        return d;
    }
    cam::joining::Joining createJoining(const std::vector<cam::SourceWorkStep>&) const override { return {}; }
    cam::joining::Joining mergeJoining(const cam::joining::Joining& p, const cam::joining::Joining&) const override
    {
        return p;
    }
    cam::WorkStepResult createWorkStepOfType(
        const cam::WorkStep& base, cam::WorkStepType, const std::optional<InitialGraphNodeAttributes>&) const override
    {
        spin(m_cost);
        return { 1, {}, base };
    }
    std::shared_ptr<const nkcad::Part> detectPart(const nkgeo::d3::Assembly&, const std::vector<cam::WorkStepType>&,
        const std::optional<InitialGraphNodeAttributes>&) const override
    {
        return nullptr;
    }
    cam::WorkStepResult updateTubeWorkStep(const cam::WorkStep& w, const cam::TubeUpdateInput&) const override
    {
        return { 1, {}, w };
    }
    cam::WorkStepResult updateSheetBendingWorkStep(const cam::WorkStep& w) const override
    {
        spin(m_cost);
        return { 1, {}, w };
    }
    cam::WorkStepResult updateSheetWorkStep(const cam::WorkStep& w) const override { return { 1, {}, w }; }
    cam::WorkStepResult fillWorkStepFromSources(const cam::WorkStep& w, const std::vector<cam::SourceWorkStep>&,
        const cam::FillFromSourcesInput&) const override
    {
        spin(m_cost);
        return { 1, {}, w };
    }

private:
    std::chrono::microseconds m_cost;
};

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "graphhandler_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    return application;
}

void writeHooks(const QString& dir, bool withHooks)
{
    if (!withHooks) {
        return;
    }
    const auto write = [&](const QString& rel, const QByteArray& text) {
        QDir().mkpath(QFileInfo(dir + "/" + rel).path());
        QFile f(dir + "/" + rel);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    };
    write("src/backend_hooks_node_pre_processing.js",
        "const row = (id, parent, type) => ({ identifier: id, parentIdentifier: parent, type: type, name: id,\n"
        "  costCenter: '', active: true, childrenActive: true, description: '' });\n"
        "const table = [ row('m', '', 'manufacturing'), row('s0', '', 'semiManufactured'),\n"
        "  row('sh', 's0', 'sheet'), row('j', 'm', 'joining'), row('f', 'm', 'forming'),\n"
        "  row('bf', 'f', 'bendForming'), row('sb', 'bf', 'sheetBending'), row('c', 'm', 'cutting'),\n"
        "  row('ro', 'c', 'removalOperation'), row('sc', 'ro', 'sheetCutting'), row('p', 'm', 'packaging') ];\n"
        "export function createWorkStep(v) { return { processTable: table }; }\n"
        "export function updateWorkStep(v) { return undefined; }\n"
        "export function fillFromSources(v) { return null; }\n"
        "export function afterFillFromSources(v) { return undefined; }\n");
    write("src/backend_hooks_node_post_processing.js",
        "export function createWorkStep(v) { return { processType: 'manufacturing', processId: 'p', userData: {} }; }\n"
        "export function updateWorkStep(v) { return undefined; }\n"
        "export function createSources(v) { return undefined; }\n");
    write("src/backend_find_sheet_cutting_source.js",
        "export function findSheetCuttingSource(v) { return undefined; }\n");
}

void runJob(benchmark::State& state, bool async, bool withHooks, std::chrono::microseconds cost)
{
    app();
    const int parts = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    writeHooks(dir.path(), withHooks);
    auto code = std::make_shared<SpinningWorkStepCode>(cost);
    for (auto _ : state) {
        QEventLoop loop;
        ScriptLocations locations;
        // Without hooks the folder is empty: every hook call is a failed lookup.
        locations.customScriptDir = dir.path();
        auto handler = backend::DocumentGraphHandler::create(async, false, {}, {}, {}, locations, code, &loop);
        QObject::connect(handler.get(), &backend::DocumentGraphHandler::finished, &loop, [&](bool) { loop.quit(); });
        auto graph = std::make_shared<DocumentGraph>();
        for (int i = 0; i < parts; ++i) {
            auto node = createGraphNode();
            node->workStep.type = cam::WorkStepType::sheetBending;
            node->articleAttributes = std::make_shared<const ArticleAttributes>();
            graph->addVertex(std::move(node));
        }
        handler->setInitialDocumentGraph(graph);
        loop.exec();
        handler->setParent(nullptr);
        handler.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
    state.counters["nodes"] = parts * 2;
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
}

void BM_JobSingleThread(benchmark::State& s)
{
    runJob(s, false, true, std::chrono::microseconds(2000));
}
void BM_JobPool(benchmark::State& s)
{
    runJob(s, true, true, std::chrono::microseconds(2000));
}
// No work-step cost: what is left is the pipeline itself with its hooks.
void BM_PipelineWithHooks(benchmark::State& s)
{
    runJob(s, false, true, std::chrono::microseconds(0));
}
// One pre-processing hook call with a vertex handle, as the pipeline makes
// about five to seven of them per node and pass.
void BM_HookCall(benchmark::State& state)
{
    app();
    QTemporaryDir dir;
    writeHooks(dir.path(), true);
    QEventLoop loop;
    ScriptLocations locations;
    locations.customScriptDir = dir.path();
    auto handler = backend::DocumentGraphHandler::create(false, false, {}, {}, {}, locations,
        std::make_shared<SpinningWorkStepCode>(std::chrono::microseconds(0)), &loop);
    const QVariantList arguments { QVariantMap { { "vertex", 0u }, { "documentGraph", "0x1" } } };
    for (auto _ : state) {
        benchmark::DoNotOptimize(handler->runScriptModule(8, arguments));
    }
    handler->setParent(nullptr);
}

BENCHMARK(BM_JobSingleThread)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_JobPool)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PipelineWithHooks)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_HookCall)->Unit(benchmark::kMicrosecond);

} // namespace
