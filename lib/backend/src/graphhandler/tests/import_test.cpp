// Adding a stored graph: merging, fresh ids, the import hooks and their
// refusals.

#include "handlertesting.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

#include <set>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::partNode;
using kelo::testing::ScriptFolder;
using State = GraphNodeProcessingState;
using SheetContent = kelo::WorkStepSpecificContent<WorkStepType::sheet>;

// Builds a new two-node chain on each call, the sheet feeding the cutting node, both Finished. Two
// calls share no node objects, so a test can hold one graph as current and import another. The
// filter ids, the "old" flag on the nodes and the user data of the graph give migration and
// merging values to work on.
std::shared_ptr<kelo::DocumentGraph> storedGraph()
{
    auto g = std::make_shared<kelo::DocumentGraph>();
    auto sheet = partNode(WorkStepType::sheet);
    auto cut = partNode(WorkStepType::sheetCutting);
    sheet->workStepSpecificData = SheetContent { { { "s1", "s2" } } };
    // Details have to be of the node's own work step type. A cutting node that carries sheet
    // details is rewritten on import, which would blur what a test is after.
    sheet->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::sheet> {};
    cut->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::sheetCutting> {};
    // Processes that fit the work steps: the import leaves such nodes alone.
    sheet->processType = kelo::ProcessType::sheet;
    cut->processType = kelo::ProcessType::sheetCutting;
    for (auto* n : { &sheet, &cut }) {
        (*n)->processingState = State::Finished;
        (*n)->userData = { { "old", true } };
    }
    // The order of insertion fixes the indices the tests use: the sheet is vertex 0 and the
    // cutting node vertex 1.
    const auto s = g->addVertex(sheet);
    const auto c = g->addVertex(cut);
    g->addArc(s, c);
    g->graphData().userData() = { { "imported", 1 } };
    return g;
}

// The corners run a, b, c, d, which is counterclockwise with y pointing up; the clockwise form is
// the same path reversed. A size of 10 encloses an area of 100 either way.
nkgeo::d2::Polygon square(double size, bool clockwise)
{
    using nkgeo::d2::Segment;
    const nkgeo::Point2d a(0, 0);
    const nkgeo::Point2d b(size, 0);
    const nkgeo::Point2d c(size, size);
    const nkgeo::Point2d d(0, size);
    nkgeo::d2::Path path { { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) } };
    return nkgeo::d2::Polygon(clockwise ? nkgeo::d2::reversed(path) : path);
}

// Makes a plate of side 10 with a hole of side 2. Normalized means the outer contour runs
// counterclockwise and the hole clockwise, so the two squares get opposite flags. Passing false
// reverses both contours and leaves the shape as it is.
std::shared_ptr<const kelo::cam::TwoDimRepresentation> flatPart(bool normalized)
{
    auto rep = std::make_shared<kelo::cam::TwoDimRepresentation>();
    rep->innerOuterPolygons.push_back({ square(10, !normalized), { square(2, normalized) } });
    return rep;
}

// Runs imports on a handler started from a chosen graph. A test with its own hook module writes it
// before start(), and that module has to stay in force when the standard hooks are added: the
// merge test reads back a flag that its own mergeUserData() sets.
struct Import : kelo::testing::HandlerJob {
    void start(const std::shared_ptr<const kelo::DocumentGraph>& graph)
    {
        scripts.writeStandardHooks();
        startHandler(graph);
    }
};

TEST_P(Import, IntoAnEmptyGraphTheStoredGraphItselfBecomesCurrent)
{
    const auto stored = storedGraph();
    start(std::make_shared<kelo::DocumentGraph>());
    run->handler->onAddDocumentGraph(stored, "tag");
    // Two reports are awaited, one for the initial graph and one for the import. In graphs, index
    // 0 is the initial graph and index 1 the first graph the import installed.
    run->wait(2);
    // Shared pointers are compared, so an equal copy would fail. With no current nodes there is
    // nothing to merge and no id to collide.
    EXPECT_EQ(run->graphs.at(1), stored);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].first, "tag");
    // The end of the chain is reported by its root id. The sheet is left out, as it feeds the
    // cutting node.
    EXPECT_EQ(added[0].second, nkstd::vector<kelo::GraphNodeRootId> { (*stored)[1]->rootId });
}

TEST_P(Import, SecondImportGetsFreshIdsAndMergedUserData)
{
    const auto stored = storedGraph();
    // The script alone sets "merged", so finding it later proves that the hook's return value
    // became the user data of the graph.
    scripts.write("lib/userdata_utils.js",
        "export function mergeUserData(a, b) { return Object.assign({}, b, a, { merged: true }); }\n");
    // The same object serves as current graph and as import, so the ids of the incoming nodes
    // collide with ids already in use.
    start(stored);
    run->handler->onAddDocumentGraph(stored, "again");
    run->wait(2);
    const auto& g = run->graph();
    ASSERT_EQ(g.numVertices(), 4u);
    std::set<std::uint32_t> nodeIds;
    std::set<std::uint32_t> rootIds;
    for (const auto v : g.vertices()) {
        nodeIds.insert(g[v]->nodeId.value());
        rootIds.insert(g[v]->rootId.value());
    }
    // Sets drop duplicates: two current and two imported nodes give four entries only if no id
    // occurs twice.
    EXPECT_EQ(nodeIds.size(), 4u);
    EXPECT_EQ(rootIds.size(), 4u);
    // Sharing the stored nodes would put each node object at two vertices,
    // which the graph check refuses.
    EXPECT_TRUE(kelo::isConsistent(g));
    EXPECT_TRUE(g.graphData().userData().value("merged").toBool());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].second.size(), 1u);
}

TEST_P(Import, FailingMergeHookKeepsTheGraphUserData)
{
    auto current = storedGraph();
    // Differs from the "imported" entry of the incoming graph, so the check can tell whose data
    // survived.
    current->graphData().userData() = { { "project", "P" } };
    scripts.write("lib/userdata_utils.js", "export function mergeUserData(a, b) { kelo.throwError('no merge'); }\n");
    kelo::testing::LogCapture log;
    start(current);
    run->handler->onAddDocumentGraph(storedGraph(), "x");
    run->wait(2);
    EXPECT_EQ(run->graph().graphData().userData().value("project").toString(), "P");
    const auto errors = log.messages(spdlog::level::err);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                  "mergeUserData(): No usable hook result. Graph user data left unchanged"),
        errors.end());
}

TEST_P(Import, HooksMigrateSheetFiltersAndDeducedData)
{
    // An empty list and undefined both pass as nothing to change, while the migration hook turns
    // filter ids into user data. For the stored sheet that gives ids = s1, s2.
    scripts.write("src/backend_hooks_import.js",
        "export function updateUserData() { return []; }\n"
        "export function migrateSheetFilterSheetIds(list) {\n"
        "  return list.map(e => ({ vertex: e.sheetVertex, userData: { ids: e.sheetFilterSheetIds } }));\n"
        "}\n"
        "export function updateDeducedData() { return undefined; }\n");
    start(std::make_shared<kelo::DocumentGraph>());
    run->handler->onAddDocumentGraph(storedGraph(), "m");
    run->wait(2);
    const auto& sheet = *run->graph()[0];
    EXPECT_EQ(sheet.userData.value("ids").toStringList(), (QStringList { "s1", "s2" }));
    // No returned entry names the cutting node, so its stored user data has to come through.
    EXPECT_TRUE(run->graph()[1]->userData.value("old").toBool());
}

TEST_P(Import, NodeWhoseWorkStepDoesNotFitItsProcessIsForcedToIt)
{
    auto stored = storedGraph();
    // The altered clone takes over vertex 1 in place, so the arc from the sheet still leads to it.
    auto odd = kelo::cloneGraphNode(*(*stored)[1]);
    odd->processType = kelo::ProcessType::sheetBending;
    odd->processId = "sb";
    (*stored)[1] = odd;
    start(std::make_shared<kelo::DocumentGraph>());
    run->handler->onAddDocumentGraph(stored, "f");
    // Read without waiting: this is the graph as the import installed it, before the restarted
    // node goes through its steps.
    const auto& installed = *run->graphs.at(1);
    const auto& node = *installed[*kelo::vertexFromRootId(installed, odd->rootId)];
    // The forced attributes take the process type alone; the id "sb" is not carried over.
    EXPECT_EQ(node.attributes, (kelo::GraphNodeAttributes { kelo::ProcessType::sheetBending, "" }));
    EXPECT_EQ(node.processingState, State::CreateWorkStep);
    EXPECT_EQ(installed[*kelo::vertexFromRootId(installed, (*stored)[0]->rootId)]->processingState, State::Finished);
}

// Details of the wrong type, reversed contours and a sheet stored without its
// nesting are brought up to date before processing.
TEST_P(Import, StoredDataIsRepairedNormalizedAndIncompleteSheetsRestart)
{
    auto stored = storedGraph();
    auto wrongDetails = kelo::cloneGraphNode(*(*stored)[1]);
    wrongDetails->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::sheet> {};
    wrongDetails->workStep.twoDimRep = flatPart(false);
    const auto sheetWithoutNesting = kelo::cloneGraphNode(*(*stored)[0]);
    // These contours are normalized already, so the restart of the sheet comes from its missing
    // nesting and not from its geometry.
    sheetWithoutNesting->workStep.twoDimRep = flatPart(true);
    (*stored)[1] = wrongDetails;
    (*stored)[0] = sheetWithoutNesting;
    auto untouched = partNode(WorkStepType::userDefined);
    untouched->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::userDefined> {};
    untouched->workStep.twoDimRep = flatPart(true);
    untouched->processType = kelo::ProcessType::manufacturing;
    untouched->processingState = State::Finished;
    stored->addVertex(untouched);

    start(std::make_shared<kelo::DocumentGraph>());
    run->handler->onAddDocumentGraph(stored, "n");
    const auto& installed = *run->graphs.at(1);
    const auto& cut = *installed[*kelo::vertexFromRootId(installed, wrongDetails->rootId)];
    // The details are a variant whose alternative for a type sits one place after the type's enum
    // value, hence the + 1.
    EXPECT_EQ(cut.workStep.content.index(), static_cast<std::size_t>(WorkStepType::sheetCutting) + 1);
    // Exchanging details and turning contours does not restart a node, unlike the incomplete sheet
    // below.
    EXPECT_EQ(cut.processingState, State::Finished);
    ASSERT_TRUE(cut.workStep.twoDimRep);
    EXPECT_TRUE(cut.workStep.twoDimRep->innerOuterPolygons.front().isNormalized());
    // 10 * 10 - 2 * 2 = 96, so the hole is still there and still counts as a hole.
    EXPECT_EQ(cut.workStep.twoDimRep->innerOuterPolygons.front().area(), 96.);
    // The stored representation itself is never changed.
    EXPECT_FALSE(wrongDetails->workStep.twoDimRep->innerOuterPolygons.front().isNormalized());
    // A repaired node is a copy with a new node id. Its root id stays, which is how the lookup
    // found it.
    EXPECT_NE(cut.nodeId, wrongDetails->nodeId);

    const auto& sheet = *installed[*kelo::vertexFromRootId(installed, sheetWithoutNesting->rootId)];
    EXPECT_FALSE(sheet.workStep.twoDimRep);
    EXPECT_EQ(sheet.processingState, State::CreateWorkStep);
    // Nodes with nothing to bring up to date are the stored objects themselves.
    EXPECT_EQ(installed[*kelo::vertexFromRootId(installed, untouched->rootId)].get(), untouched.get());
    run->wait();
    EXPECT_EQ(run->finishedValues, std::vector<bool> { true });
}

// QMetaType::type() gives 0 for a name it does not know, and Qt needs the name to pass such a
// value through a queued connection. The script folder is declared before the run so that it
// outlives the handler.
TEST(HandlerMetaTypes, FinalizeStepResultIsRegisteredUnderItsName)
{
    ScriptFolder scripts;
    HandlerRun run(false, scripts.path(), std::make_shared<FakeWorkStepCode>());
    EXPECT_NE(QMetaType::type("kelo::backend::DocumentGraphHandler::FinalizeStepResult"), 0);
}

TEST_P(Import, RefusedHookResultEndsTheRequestWithoutInstalling)
{
    struct Case {
        const char* module;
        const char* message;
    };
    // Current and stored graph have two nodes each, so the merged graph has four: vertex 99 is out
    // of range and vs[3] is the last node.
    const Case cases[] = {
        { "export function updateUserData() { return [ { vertex: { vertex: 0, documentGraph: '0xdead' }, userData: {} "
          "} ]; }\n",
            "updateUserData(): Invalid user data map submitted. Cannot update user data" },
        { "export function updateDeducedData() { return [ { vertex: { vertex: 99, documentGraph: 'x' } } ]; }\n",
            "updateDeducedData(): Invalid user data map submitted. Cannot update deduced data" },
        // Reading ends at an entry whose map does not read: the entries after
        // it are never read, so they name no node and the list is refused,
        // rather than the first node losing its user data.
        { "export function updateUserData() {\n"
          "  const vs = kelo.graph.vertices();\n"
          "  return [ { vertex: vs[0] }, { vertex: vs[1], userData: { x: 1 } } ];\n"
          "}\n",
            "updateUserData(): Invalid user data map submitted. Cannot update user data" },
        { "export function updateDeducedData() {\n"
          "  const vs = kelo.graph.vertices();\n"
          "  return [ { vertex: vs[2], userData: 5 }, { vertex: vs[3], userData: {} } ];\n"
          "}\n",
            "updateDeducedData(): Invalid user data map submitted. Cannot update deduced data" },
    };
    for (const auto& c : cases) {
        // This list belongs to the fixture and outlives each handler, so entries from one case
        // would be seen by the next.
        added.clear();
        scripts.write("src/backend_hooks_import.js", c.module);
        kelo::testing::LogCapture log;
        const auto current = storedGraph();
        start(current);
        run->handler->onAddDocumentGraph(storedGraph(), "r");
        run->drain();
        EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, false })) << c.message;
        // Compares pointers: even an equal copy of the old graph would count as an installation.
        EXPECT_EQ(run->handler->currentDocumentGraph(), current) << c.message;
        EXPECT_TRUE(added.empty()) << c.message;
        const auto errors = log.messages(spdlog::level::err);
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.message), errors.end()) << c.message;
    }
}

// Runs each TEST_P above once per mode. HandlerMetaTypes is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Modes, Import, ::testing::Values(false, true), kelo::testing::modeName);

} // namespace
