// Processing a job of generated sheet-bending parts through the document graph
// handler, pool against single-thread mode, and the cost of the hook calls per
// node. The work-step code is a stand-in that spins for a fixed time per call,
// so the figures measure the pipeline and its hooks, not the CAD code.
//
// Each part is a bending step fed by a cutting step, fed by a sheet of its
// own: three nodes per part. A run counts only when the handler reports
// success and every node ends Finished without a failed step.

#include <kelo/graphhandler/documentgraphhandler.h>
#include <kelo/graphhandler/hooktable.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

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
        } else if (w.type == cam::WorkStepType::sheetCutting) {
            d.sources.push_back({ cam::WorkStep { cam::WorkStepType::sheet }, {} });
        }
        return d;
    }
    cam::joining::Joining createJoining(const std::vector<cam::SourceWorkStep>&) const override { return {}; }
    cam::joining::Joining mergeJoining(const cam::joining::Joining& p, const cam::joining::Joining&) const override
    {
        return p;
    }
    // A node keeps the type it was made with.
    cam::WorkStepResult createWorkStepOfType(const cam::WorkStep& base, cam::WorkStepType type,
        const std::optional<InitialGraphNodeAttributes>&) const override
    {
        if (base.type != type) {
            return {};
        }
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
    cam::WorkStepResult updateSheetWorkStep(const cam::WorkStep& w, const cam::SheetUpdateInput&) const override
    {
        return { 1, {}, w };
    }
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

// Hooks as a shop's would be at their simplest: a process table, a process
// and user data for every node, the source handle back from createSources.
// Every hook call counts itself in a module they share;
// findSheetCuttingSource('count') reads the count.
void writeHooks(const QString& dir)
{
    const auto write = [&](const QString& rel, const QByteArray& text) {
        QDir().mkpath(QFileInfo(dir + "/" + rel).path());
        QFile f(dir + "/" + rel);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    };
    write("src/backend_hooks_node_pre_processing.js",
        "import { count } from '../lib/hook_calls.js';\n"
        "const row = (id, parent, type) => ({ identifier: id, parentIdentifier: parent, type: type, name: id,\n"
        "  costCenter: '', active: true, childrenActive: true, description: '' });\n"
        "const table = [ row('m', '', 'manufacturing'), row('s0', '', 'semiManufactured'),\n"
        "  row('sh', 's0', 'sheet'), row('j', 'm', 'joining'), row('f', 'm', 'forming'),\n"
        "  row('bf', 'f', 'bendForming'), row('sb', 'bf', 'sheetBending'), row('c', 'm', 'cutting'),\n"
        "  row('ro', 'c', 'removalOperation'), row('sc', 'ro', 'sheetCutting'), row('p', 'm', 'packaging') ];\n"
        "export function createWorkStep(v) { count(); return { processTable: table }; }\n"
        "export function updateWorkStep(v) { count(); return undefined; }\n"
        "export function fillFromSources(v) { count(); return null; }\n"
        "export function afterFillFromSources(v) { count(); return undefined; }\n");
    write("src/backend_hooks_node_post_processing.js",
        "import { count } from '../lib/hook_calls.js';\n"
        "export function createWorkStep(v) {\n"
        "  count(); return { processType: 'manufacturing', processId: 'p', userData: { k: 1 } };\n"
        "}\n"
        "export function updateWorkStep(v) { count(); return undefined; }\n"
        "export function createSources(v) { count(); return { source: v, deducedDataOfSource: { d: 1 } }; }\n");
    write("lib/hook_calls.js",
        "const calls = { n: 0 };\n"
        "export function count() { calls.n += 1; }\n"
        "export function counted() { return calls.n; }\n");
    write("src/backend_find_sheet_cutting_source.js",
        "import { count, counted } from '../lib/hook_calls.js';\n"
        "export function findSheetCuttingSource(v) {\n"
        "  if (v === 'count') { return counted(); }\n"
        "  count();\n"
        "  return undefined;\n"
        "}\n");
}

std::shared_ptr<const DocumentGraph> partsGraph(int parts)
{
    auto graph = std::make_shared<DocumentGraph>();
    for (int i = 0; i < parts; ++i) {
        auto node = createGraphNode();
        node->workStep.type = cam::WorkStepType::sheetBending;
        node->articleAttributes = std::make_shared<const ArticleAttributes>();
        graph->addVertex(std::move(node));
    }
    return graph;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void runJob(benchmark::State& state, bool async, std::chrono::microseconds cost)
{
    app();
    const int parts = static_cast<int>(state.range(0));
    const auto expectedNodes = static_cast<std::size_t>(parts) * 3;
    QTemporaryDir dir;
    writeHooks(dir.path());
    auto code = std::make_shared<SpinningWorkStepCode>(cost);
    double handlerCpu = 0.;
    double hookCalls = 0.;
    for (auto _ : state) {
        QEventLoop loop;
        ScriptLocations locations;
        locations.customScriptDir = dir.path();
        auto handler = backend::DocumentGraphHandler::create(async, false, {}, {}, {}, locations, code, &loop);
        std::optional<bool> success;
        QObject::connect(handler.get(), &backend::DocumentGraphHandler::finished, &loop, [&](bool s) {
            success = s;
            loop.quit();
        });
        const auto graph = partsGraph(parts);
        const double cpuBefore = threadCpuSeconds();
        handler->setInitialDocumentGraph(graph);
        if (!success) {
            loop.exec();
        }
        handlerCpu += threadCpuSeconds() - cpuBefore;

        state.PauseTiming();
        // Held here: the checks below run after the handler, which may be its
        // last holder, is gone.
        const auto resultGraph = handler->currentDocumentGraph();
        const auto& result = *resultGraph;
        std::size_t done = 0;
        for (const auto v : result.vertices()) {
            const auto& n = *result[v];
            const bool failed = std::find(n.stepStatuses.begin(), n.stepStatuses.end(), 2) != n.stepStatuses.end();
            done += n.processingState == GraphNodeProcessingState::Finished && !failed ? 1 : 0;
        }
        hookCalls += handler->runScriptModule(1, { QStringLiteral("count") }).toDouble();
        state.counters["nodes"] = static_cast<double>(done);
        handler->setParent(nullptr);
        handler.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        if (!success || !*success) {
            state.SkipWithError("the handler did not finish the job with success");
            break;
        }
        if (done != expectedNodes || result.numVertices() != expectedNodes) {
            state.SkipWithError("not every node of the job ended Finished without a failed step");
            break;
        }
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["handlerCpuMs"] = 1e3 * handlerCpu / iterations;
    state.counters["hookCallsPerNode"] = hookCalls / iterations / static_cast<double>(expectedNodes);
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
}

void BM_JobSingleThread(benchmark::State& s)
{
    runJob(s, false, std::chrono::microseconds(2000));
}
void BM_JobPool(benchmark::State& s)
{
    runJob(s, true, std::chrono::microseconds(2000));
}
// No work-step cost: what is left is the pipeline itself with its hooks.
void BM_PipelineWithHooks(benchmark::State& s)
{
    runJob(s, false, std::chrono::microseconds(0));
}

struct HookFixture {
    QCoreApplication& application = app();
    QTemporaryDir dir;
    QEventLoop loop;
    std::shared_ptr<backend::DocumentGraphHandler> handler;
    QVariantList arguments;

    HookFixture()
    {
        writeHooks(dir.path());
        ScriptLocations locations;
        locations.customScriptDir = dir.path();
        handler = backend::DocumentGraphHandler::create(false, false, {}, {}, {}, locations,
            std::make_shared<SpinningWorkStepCode>(std::chrono::microseconds(0)), &loop);
        handler->setInitialDocumentGraph(partsGraph(1));
        arguments = { QVariantMap { { "vertex", 0u }, { "documentGraph", "0x1" } } };
    }
    ~HookFixture() { handler->setParent(nullptr); }
};

// One pre-processing createWorkStep call, the dearest of them (it returns the
// process table).
void BM_HookCall(benchmark::State& state)
{
    HookFixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.handler->runScriptModule(8, f.arguments));
    }
}

// The hook calls one node goes through on its way from CreateWorkStep to
// Finished: a pre-processing hook per step that has one, and the post-
// processing hooks of the first three steps.
void BM_HookCallsOfOneNode(benchmark::State& state)
{
    HookFixture f;
    std::vector<int> hooks;
    for (const auto s : { GraphNodeProcessingState::CreateWorkStep, GraphNodeProcessingState::UpdateWorkStep,
             GraphNodeProcessingState::CreateSources, GraphNodeProcessingState::FillFromSources,
             GraphNodeProcessingState::AfterFillFromSources }) {
        for (const int hook : { backend::preProcessingHook(s), backend::postProcessingHook(s) }) {
            if (hook != backend::noHook) {
                hooks.push_back(hook);
            }
        }
    }
    for (auto _ : state) {
        for (const int hook : hooks) {
            benchmark::DoNotOptimize(f.handler->runScriptModule(hook, f.arguments));
        }
    }
    state.counters["calls"] = static_cast<double>(hooks.size());
}

BENCHMARK(BM_JobSingleThread)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_JobPool)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PipelineWithHooks)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_HookCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HookCallsOfOneNode)->Unit(benchmark::kMicrosecond);

} // namespace
