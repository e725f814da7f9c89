// Graph and node queries of a job of 2,000 nodes: one module run that walks
// every vertex through kelo.graph and reads every attribute of its node
// through kelo.node, as the calculation modules do for a whole job.
#include "qtbenchmarkmain.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/scripting/scriptengine.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using kelo::backend::MainScriptEngine;
using kelo::cam::WorkStepType;

// Articles of four nodes (sheet -> sheetCutting -> sheetBending -> userDefined),
// every tenth article's last node feeding a joining node.
std::shared_ptr<const kelo::DocumentGraph> job(int nodes)
{
    auto graph = std::make_shared<kelo::DocumentGraph>();
    // Each article is one chain of these four steps, linked in this order by arcs.
    const WorkStepType chain[]
        = { WorkStepType::sheet, WorkStepType::sheetCutting, WorkStepType::sheetBending, WorkStepType::userDefined };
    // Lives outside the loop so that one joining node serves several articles. Article 0 sets it,
    // since 0 % 10 is 0, so it holds a vertex at every later dereference.
    std::optional<nkgraph::Vertex> joining;
    // The size is tested only between articles, so the graph can pass the number asked for. Ten
    // articles make 41 nodes: ten chains of four and one joining node. For 200, 48 articles give
    // 197 nodes and the 49th brings them to 201.
    for (int i = 0; graph->numVertices() < static_cast<std::size_t>(nodes); ++i) {
        // Starts empty for each article, so its sheet node gets no arc from the article before.
        std::optional<nkgraph::Vertex> previous;
        for (const auto type : chain) {
            auto node = kelo::createGraphNode();
            node->workStep.type = type;
            node->processingState = kelo::GraphNodeProcessingState::Finished;
            node->userData.insert("index", i);
            if (type == WorkStepType::sheet) {
                node->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::sheet> { 2.0 };
            }
            if (type == WorkStepType::sheetCutting || type == WorkStepType::sheetBending) {
                node->workStep.twoDimInput = kelo::cam::WorkStep::TwoDimInput { nullptr, 2.0 };
            }
            if (type == WorkStepType::sheetCutting) {
                node->importAttributes = kelo::ImportGraphNodeAttributes { 2 };
            }
            const auto v = graph->addVertex(node);
            if (previous) {
                graph->addArc(*previous, v);
            }
            previous = v;
        }
        if (i % 10 == 0) {
            auto node = kelo::createGraphNode();
            node->workStep.type = WorkStepType::joining;
            joining = graph->addVertex(node);
        }
        // Runs for every article: articles 0 to 9 feed the joining node made at 0, articles 10 to
        // 19 the one made at 10.
        graph->addArc(*previous, *joining);
    }
    return graph;
}

// The results of 33 queries go into an array for each vertex, and its length enters the sum, so
// the returned number depends on the whole walk. The multiplicity is asked a second time for the
// sum.
const char* const module = R"(
export function readAll() {
    const node = kelo.node;
    const graph = kelo.graph;
    let sum = 0;
    for (const v of graph.vertices()) {
        const a = [node.nodeId(v), node.rootId(v), node.multiplicity(v), node.processId(v), node.processType(v),
            node.userData(v), node.deducedData(v), node.isImport(v), node.importMultiplicity(v),
            node.workStepType(v), node.sheetThickness(v), node.articleAttributes(v), node.isInitial(v),
            node.flipSide(v), node.bendCorrection(v), node.packagingContainerWeights(v), node.joining(v),
            node.dieChoiceMap(v), node.forcedProcessType(v), node.camReplyStateIndicators(v),
            node.hasProblematicGeometries(v), node.tubeProfileGeometry(v), node.twoDimRep(v), node.assembly(v),
            node.inputAssembly(v), node.computeBendLineData(v), node.twoDimRepTransformation(v),
            node.prismBodyCamera(v), node.tubeNestingResult(v), node.layered(v), graph.sources(v),
            graph.targets(v), graph.article(v)];
        sum += a.length + node.multiplicity(v);
    }
    return sum + graph.articles().length;
}
)";

void BM_ReadAllNodeAttributes(benchmark::State& state)
{
    // Removes the directory when it goes out of scope, so it has to outlive every run of the
    // module.
    QTemporaryDir dir;
    QFile file(dir.filePath("nodes.js"));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the benchmark module");
        return;
    }
    file.write(module);
    // Closing flushes the buffered text, so the engine finds the complete module under this path.
    file.close();
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // The signal is called directly to hand the engine its graph. Engine and graph are made before
    // the loop, so their cost stays out of the time.
    emit engine.documentGraphChanged(job(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const auto result = engine.runScriptModule("1", dir.filePath("nodes.js"), "readAll", {});
        if (result.type != kelo::ScriptResult::Type::Success) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    // Counts the nodes asked for, so the rate is per nominal node.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAllNodeAttributes)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksInQtApplication(argc, argv);
}
