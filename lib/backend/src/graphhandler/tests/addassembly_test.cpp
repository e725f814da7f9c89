// Adding finished assemblies and flat drawings: the node they become, the
// project-name hook that must not wipe the job's data, and the bodies that
// finalizing drops from an imported tree.

#include "handlertesting.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/stepimport.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::ScriptFolder;
using RootIds = nkstd::vector<kelo::GraphNodeRootId>;
using State = GraphNodeProcessingState;

// Runs counter-clockwise from the lower left corner, each segment starting where the last one
// ended and the fourth returning to a. For example, square(20, 0, 10) covers x from 20 to 30 and y
// from 0 to 10.
nkgeo::d2::Polygon square(double x, double y, double size)
{
    using nkgeo::d2::Segment;
    const nkgeo::Point2d a(x, y);
    const nkgeo::Point2d b(x + size, y);
    const nkgeo::Point2d c(x + size, y + size);
    const nkgeo::Point2d d(x, y + size);
    return nkgeo::d2::Polygon(nkgeo::d2::Path { { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) } });
}

// Only the name is set; tests that need a body put one in afterwards.
std::shared_ptr<nkgeo::d3::Assembly> named(const std::string& name)
{
    auto a = nkgeo::d3::Assembly::create();
    a->name = name;
    return a;
}

class AddAssembly : public kelo::testing::HandlerJob {
protected:
    // Waits for the initial graph, so its result is the first finished value in each test and the
    // requests' results follow.
    void start(std::shared_ptr<const kelo::DocumentGraph> graph = std::make_shared<kelo::DocumentGraph>())
    {
        scripts.writeStandardHooks();
        startHandler(std::move(graph));
        run->wait();
    }
    // The root id must be in the latest graph, as the lookup is not checked.
    const kelo::GraphNode& installedNode(kelo::GraphNodeRootId rootId) const
    {
        const auto& g = *run->graphs.back();
        return *g[*kelo::vertexFromRootId(g, rootId)];
    }
};

TEST_P(AddAssembly, ConstAssembliesBecomeImportNodesWithTheEmptyIdAndTheirProcess)
{
    // This hook returns the name it is given whatever the job already has, so projectName shows
    // which call came last.
    scripts.write("lib/graph_utils.js",
        "export function setProjectNameIfEmpty(name) { return { projectName: name, calls: 1 }; }\n");
    start();
    const std::shared_ptr<const nkgeo::d3::Assembly> first = named("first");
    run->handler->onAddConstAssembly(first);
    // Read before any wait: the node has to be announced during the call itself.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].first, QString());
    ASSERT_EQ(added[0].second.size(), 1u);
    {
        const auto& node = installedNode(added[0].second[0]);
        // Pointers are compared: the node must hold the very assembly that was passed in, not a
        // copy.
        EXPECT_EQ(node.workStep.inputAssembly, first);
        EXPECT_EQ(node.workStep.type, kelo::cam::WorkStepType::undefined);
        EXPECT_EQ(node.processingState, State::CreateWorkStep);
        ASSERT_TRUE(node.importAttributes);
        EXPECT_EQ(node.importAttributes->multiplicity, 1);
        EXPECT_EQ(node.attributes, kelo::GraphNodeAttributes {});
        EXPECT_TRUE(node.articleAttributes);
    }
    EXPECT_EQ(run->graphs.back()->graphData().userData().value("projectName").toString(), "first");
    run->wait(2);
    EXPECT_EQ(run->finishedValues.back(), true);

    // The hook runs for every assembly, also into a graph that has nodes.
    const std::shared_ptr<const nkgeo::d3::Assembly> second = named("second");
    run->handler->onAddConstAssemblyWithProcess(second, kelo::ProcessType::sheetBending, "sb");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].first, QString());
    ASSERT_EQ(added[1].second.size(), 1u);
    const auto& node = installedNode(added[1].second[0]);
    EXPECT_EQ(node.workStep.inputAssembly, second);
    // The process is expected twice, in the attributes and in the node's own type and id.
    EXPECT_EQ(node.attributes, (kelo::GraphNodeAttributes { kelo::ProcessType::sheetBending, "sb" }));
    EXPECT_EQ(node.processType, kelo::ProcessType::sheetBending);
    EXPECT_EQ(node.processId, "sb");
    EXPECT_EQ(run->graphs.back()->graphData().userData().value("projectName").toString(), "second");
    // Both nodes are there: the second request builds on the graph the first one left.
    EXPECT_EQ(run->graphs.back()->numVertices(), 2u);
    run->wait(3);
    EXPECT_EQ(run->finishedValues.back(), true);
    EXPECT_EQ(run->threadSum, 0);

    // Nothing to add.
    run->handler->onAddConstAssembly(nullptr);
    run->handler->onAddConstAssemblyWithProcess(nullptr, kelo::ProcessType::sheetBending, "sb");
    // One true from the start, one for each assembly, then a false for each null one, which
    // arrives without waiting.
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, true, true, false, false }));
    EXPECT_EQ(added.size(), 2u);
}

// Whether the hook fails or answers with something that is no map, the job's
// data stays, for an assembly and for a flat drawing alike.
TEST_P(AddAssembly, UnusableProjectNameHookKeepsTheGraphUserData)
{
    // The first hook throws, the second returns a number where a map is needed.
    const char* hooks[] = { "export function setProjectNameIfEmpty(name) { kelo.throwError('no name'); }\n",
        "export function setProjectNameIfEmpty(name) { return 42; }\n" };
    for (const char* hook : hooks) {
        // Two hooks and two kinds of input make four passes, each with a handler of its own.
        for (const bool drawing : { false, true }) {
            SCOPED_TRACE(std::string(hook) + (drawing ? ", drawing" : ", assembly"));
            scripts.write("lib/graph_utils.js", hook);
            auto graph = std::make_shared<kelo::DocumentGraph>();
            graph->graphData().userData() = { { "project", "P" } };
            // Set up before the handler starts, and still alive when run.reset() below ends it, so
            // it covers the handler's whole life.
            kelo::testing::LogCapture log;
            // The list belongs to the fixture and would otherwise still hold the last pass's node,
            // breaking the count of 1 below.
            added.clear();
            start(graph);
            if (drawing) {
                auto rep = std::make_shared<kelo::cam::TwoDimRepresentation>();
                rep->innerOuterPolygons.push_back({ square(0, 0, 20), {} });
                run->handler->onAddTwoDimRep(rep, 2., "plate", "d");
            } else {
                run->handler->onAddConstAssembly(named("asm"));
            }
            run->wait(2);
            EXPECT_EQ(run->finishedValues.back(), true);
            EXPECT_EQ(added.size(), 1u);
            EXPECT_EQ(run->graph().numVertices(), 1u);
            // Still exactly what was set before the start, with no key added and none lost.
            EXPECT_EQ(run->graph().graphData().userData(), (kelo::UserData { { "project", "P" } }));
            const auto errors = log.messages(spdlog::level::err);
            EXPECT_NE(std::find(errors.begin(), errors.end(),
                          "setProjectNameIfEmpty(): No usable hook result. Graph user data left unchanged"),
                errors.end());
            run.reset();
        }
    }
}

// A body whose outside is bounded by other than one shell is no single part:
// it goes when it has siblings and stays as an only child. Applies to the
// whole tree once finalizing is done, not only to the bodies it finished.
TEST_P(AddAssembly, FinalizingDropsBodiesOfManyShellsThatHaveSiblings)
{
    const std::string text = kelo::testing::readFixture("step/ns_cube_cylinder.step");
    if (text.empty()) {
        // A missing fixture is a failure, not a skipped test.
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/ns_cube_cylinder.step");
    }
    auto assembly = nkgeo::d3::readStep(text);
    ASSERT_TRUE(assembly);
    // There must be unfinished bodies in the import, or finalizing would have nothing to do.
    ASSERT_FALSE(assembly->collectPreBreps().empty());
    const auto before = assembly->recursiveSubAssemblies().size();

    // Squares over x 0 to 10 and 20 to 30 do not touch, so sweeping them by 2 gives one body with
    // two shells.
    const auto twoShells = nkgeo::d3::Brep::fromArea(nkgeo::d2::createArea(std::vector<nkgeo::d2::InnerOuterPolygon> {
                                                         { square(0, 0, 10), {} }, { square(20, 0, 10), {} } }),
        nkgeo::Vector3d(0, 0, 2));
    ASSERT_EQ(twoShells->regionShells(0).size(), 2u);
    // An empty area is the other way to miss the count of one: no shell at all.
    const auto noShell = nkgeo::d3::Brep::fromArea(nkgeo::d2::Area {}, nkgeo::Vector3d(0, 0, 2));
    ASSERT_EQ(noShell->regionShells(0).size(), 0u);
    const auto oneShell = nkgeo::d3::Brep::fromArea(
        nkgeo::d2::createArea(nkgeo::d2::InnerOuterPolygon { square(0, 0, 10), {} }), nkgeo::Vector3d(0, 0, 2));
    ASSERT_EQ(oneShell->regionShells(0).size(), 1u);

    const auto body = [&](const std::string& name, std::shared_ptr<const nkgeo::d3::Brep> brep) {
        auto node = named(name);
        node->setBrep(std::move(brep));
        return node;
    };
    assembly->addSubAssembly(body("twoShells", twoShells));
    assembly->addSubAssembly(body("noShell", noShell));
    assembly->addSubAssembly(body("oneShell", oneShell));
    auto holder = named("holder");
    // The same two-shell body as above; here the lack of siblings is what keeps it.
    holder->addSubAssembly(body("onlyChild", twoShells));
    assembly->addSubAssembly(holder);

    start();
    run->handler->onAddAssembly(assembly, "s");
    run->wait(2);
    run->drain();
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, true }));
    EXPECT_EQ(run->threadSum, 0);
    const auto& input = run->graph()[0]->workStep.inputAssembly;
    ASSERT_TRUE(input);
    std::vector<std::string> names;
    for (const auto& node : input->recursiveSubAssemblies()) {
        names.push_back(node->name);
    }
    // Exactly one match, so a wanted node that appears twice fails as well.
    const auto has = [&](const std::string& name) { return std::count(names.begin(), names.end(), name) == 1; };
    // Five nodes were added, the holder included, and two of them go, which leaves the count below
    // at before + 3.
    EXPECT_FALSE(has("twoShells"));
    EXPECT_FALSE(has("noShell"));
    EXPECT_TRUE(has("oneShell"));
    EXPECT_TRUE(has("holder"));
    EXPECT_TRUE(has("onlyChild"));
    // The imported bodies themselves (one shell each) are all kept.
    EXPECT_EQ(names.size(), before + 3);
}

// Each test runs twice, with false as SingleThread and true as Pool.
INSTANTIATE_TEST_SUITE_P(Modes, AddAssembly, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pool" : "SingleThread"; });

} // namespace
