// The import steps that complete stored data natively, the refusal of the
// sheet-filter migration hook's result, and graphs that cannot be imported.

#include "handlertesting.h"

#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::partNode;
using kelo::testing::ScriptFolder;
using RootIds = nkstd::vector<kelo::GraphNodeRootId>;
using State = GraphNodeProcessingState;
using SheetContent = kelo::WorkStepSpecificContent<WorkStepType::sheet>;

// A stored node whose details and process fit its work step, so that only
// the step under test changes it.
std::shared_ptr<kelo::GraphNode> storedNode(WorkStepType type, kelo::ProcessType process)
{
    auto n = partNode(type);
    // Work step type and process must agree, as the import otherwise forces the node to its
    // process and restarts it.
    n->processType = process;
    n->processingState = State::Finished;
    // A marker that has to survive when a step replaces the node by a completed copy.
    n->userData = { { "kept", true } };
    return n;
}

// Gives the node empty details of the given type. The type is a template argument because each
// work step type has its own details type, which must be known at compile time. It has to be the
// type passed to storedNode().
template <WorkStepType type> void fitDetails(kelo::GraphNode& node)
{
    node.workStep.content = kelo::cam::WorkStepDataContent<type> {};
}

// Starts from an empty graph unless a test passes another one. With an empty start the stored
// nodes can be installed as they are, which the identity checks below depend on.
class ImportSteps : public kelo::testing::HandlerJob {
protected:
    void start(std::shared_ptr<const kelo::DocumentGraph> graph = std::make_shared<kelo::DocumentGraph>())
    {
        scripts.writeStandardHooks();
        startHandler(std::move(graph));
    }
    // Looks up by root id, since a completed node gets a new node id but keeps its root id. The
    // node must be in the graph, because the lookup result is dereferenced directly.
    static const kelo::GraphNode& nodeOf(const kelo::DocumentGraph& g, const std::shared_ptr<kelo::GraphNode>& n)
    {
        return *g[*kelo::vertexFromRootId(g, n->rootId)];
    }
};

// A sheet stored without its filter gets an empty one; a user-defined base
// part that neither reaches nor is reached by an import node becomes one. The
// nodes keep their state and root id, and only they get new node ids.
TEST_P(ImportSteps, SheetsGetAFilterAndIsolatedBasePartsBecomeImportNodes)
{
    auto stored = std::make_shared<kelo::DocumentGraph>();
    // Holds no sheet content at all, which is not the same as content with an empty id list. The
    // import turns the first into the second.
    auto bare = storedNode(WorkStepType::sheet, kelo::ProcessType::sheet);
    fitDetails<WorkStepType::sheet>(*bare);
    auto filtered = storedNode(WorkStepType::sheet, kelo::ProcessType::sheet);
    fitDetails<WorkStepType::sheet>(*filtered);
    filtered->workStepSpecificData = SheetContent { { { "s1" } } };
    auto cutA = storedNode(WorkStepType::sheetCutting, kelo::ProcessType::sheetCutting);
    fitDetails<WorkStepType::sheetCutting>(*cutA);
    auto cutB = storedNode(WorkStepType::sheetCutting, kelo::ProcessType::sheetCutting);
    fitDetails<WorkStepType::sheetCutting>(*cutB);
    // Gets no arcs, so no import node can be reached from it in either direction.
    auto isolated = storedNode(WorkStepType::userDefinedBase, kelo::ProcessType::externalPart);
    fitDetails<WorkStepType::userDefinedBase>(*isolated);
    // Feeds the product below, which is an import node already, so this part must not become one
    // itself.
    auto fed = storedNode(WorkStepType::userDefinedBase, kelo::ProcessType::externalPart);
    fitDetails<WorkStepType::userDefinedBase>(*fed);
    auto product = storedNode(WorkStepType::joining, kelo::ProcessType::joining);
    fitDetails<WorkStepType::joining>(*product);
    // Two rather than the one that a promoted node gets, so the values cannot be confused.
    product->importAttributes = kelo::ImportGraphNodeAttributes { 2 };
    const auto bv = stored->addVertex(bare);
    const auto fv = stored->addVertex(filtered);
    const auto av = stored->addVertex(cutA);
    const auto cv = stored->addVertex(cutB);
    stored->addVertex(isolated);
    const auto dv = stored->addVertex(fed);
    const auto pv = stored->addVertex(product);
    // Three separate pairs, bare to cutA, filtered to cutB and fed to product. With the isolated
    // node that makes the seven vertices counted below.
    stored->addArc(bv, av);
    stored->addArc(fv, cv);
    stored->addArc(dv, pv);

    start();
    run->handler->onAddDocumentGraph(stored, "i");
    const auto& g = *run->graphs.at(1);
    ASSERT_EQ(g.numVertices(), 7u);

    const auto& sheet = nodeOf(g, bare);
    // get_if gives null when the node holds another alternative, so a sheet left without its
    // filter content fails at the assertion.
    const auto* content = std::get_if<SheetContent>(&sheet.workStepSpecificData);
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->sheetFilter.ids.empty());
    // The completed node is a copy under a new node id, while its state and user data are carried
    // over.
    EXPECT_NE(sheet.nodeId, bare->nodeId);
    EXPECT_EQ(sheet.processingState, State::Finished);
    EXPECT_TRUE(sheet.userData.value("kept").toBool());

    const auto& promoted = nodeOf(g, isolated);
    ASSERT_TRUE(promoted.importAttributes);
    EXPECT_EQ(promoted.importAttributes->multiplicity, 1);
    EXPECT_NE(promoted.nodeId, isolated->nodeId);
    EXPECT_EQ(promoted.processingState, State::Finished);

    // Nothing to complete: the stored objects themselves.
    for (const auto& n : { filtered, cutA, cutB, fed, product }) {
        // Addresses are compared, so a needless copy fails even if its values are equal.
        EXPECT_EQ(&nodeOf(g, n), n.get());
    }
    run->wait();
    EXPECT_EQ(run->finishedValues.back(), true);
    ASSERT_EQ(added.size(), 1u);
}

// The hook answers with a vertex number that exists but under the name of a foreign graph, and
// that one entry is enough to end the import. As the current graph is not empty, the test also
// shows that a half-done merge leaves no trace in it.
TEST_P(ImportSteps, RefusedSheetFilterMigrationEndsTheRequestWithoutInstalling)
{
    scripts.write("src/backend_hooks_import.js",
        "export function migrateSheetFilterSheetIds(list) {\n"
        "  return [ { vertex: { vertex: 0, documentGraph: 'elsewhere' }, userData: {} } ];\n"
        "}\n");
    auto current = std::make_shared<kelo::DocumentGraph>();
    current->addVertex(storedNode(WorkStepType::sheetBending, kelo::ProcessType::sheetBending));
    auto stored = std::make_shared<kelo::DocumentGraph>();
    auto sheet = storedNode(WorkStepType::sheet, kelo::ProcessType::sheet);
    sheet->workStepSpecificData = SheetContent { { { "s1" } } };
    auto cut = storedNode(WorkStepType::sheetCutting, kelo::ProcessType::sheetCutting);
    // The two addVertex calls may run in either order, so the vertex numbers are open. The arc
    // still runs from sheet to cutting, which is all this test needs.
    stored->addArc(stored->addVertex(sheet), stored->addVertex(cut));
    kelo::testing::LogCapture log;
    start(current);
    run->handler->onAddDocumentGraph(stored, "m");
    run->drain();
    // The true belongs to the initial graph and the false to the import.
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, false }));
    EXPECT_EQ(run->handler->currentDocumentGraph(), current);
    EXPECT_TRUE(added.empty());
    const auto errors = log.messages(spdlog::level::err);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                  "migrateSheetFilterSheetIds(): Invalid user data map submitted. Cannot update user data"),
        errors.end());
}

// Nothing to import, or a graph whose arcs run in a circle, which no
// processing order can take: refused, the graph stays and nothing is added.
TEST_P(ImportSteps, NullOrCyclicGraphIsRefused)
{
    // Two nodes that feed each other, a to b and b to a, are the smallest circle between separate
    // nodes.
    auto cyclic = std::make_shared<kelo::DocumentGraph>();
    const auto a = cyclic->addVertex(storedNode(WorkStepType::joining, kelo::ProcessType::joining));
    const auto b = cyclic->addVertex(storedNode(WorkStepType::joining, kelo::ProcessType::joining));
    cyclic->addArc(a, b);
    cyclic->addArc(b, a);
    // Importing into an empty graph installs the stored graph itself, while a filled one calls for
    // a merge. The refusal has to come on both paths.
    for (const bool emptyStart : { true, false }) {
        SCOPED_TRACE(emptyStart);
        auto current = std::make_shared<kelo::DocumentGraph>();
        if (!emptyStart) {
            current->addVertex(storedNode(WorkStepType::sheetBending, kelo::ProcessType::sheetBending));
        }
        added.clear();
        start(current);
        run->handler->onAddDocumentGraph(nullptr, "n");
        run->handler->onAddDocumentGraph(cyclic, "c");
        run->drain();
        // One report per request, in order: initial graph, null graph, cyclic graph.
        EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, false, false }));
        EXPECT_EQ(run->handler->currentDocumentGraph(), current);
        // The one entry is the initial graph, so neither refused request installed anything, not
        // even for a moment.
        EXPECT_EQ(run->graphs.size(), 1u);
        EXPECT_TRUE(added.empty());
        // Ends the handler of this pass before the next pass starts one on another graph.
        run.reset();
    }
}

// The parameter false runs the handler on a single thread and true on the pool; the lambda puts
// the mode into the test name.
INSTANTIATE_TEST_SUITE_P(Modes, ImportSteps, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pool" : "SingleThread"; });

} // namespace
