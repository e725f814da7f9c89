// Flat drawings as nodes: the sheet body built for them, the segment limit,
// the project-name hook, and thickness changes of sheet-cutting nodes.

#include "handlertesting.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::partNode;
using kelo::testing::ScriptFolder;
using RootIds = nkstd::vector<kelo::GraphNodeRootId>;

// A regular polygon around a square hole, `segments` segments in all.
std::shared_ptr<const kelo::cam::TwoDimRepresentation> flatPart(std::size_t segments)
{
    using nkgeo::d2::Segment;
    std::vector<Segment> outer;
    // The square hole takes four of the segments and the outer polygon gets the rest: 1024 gives
    // 1020 corners, 8 gives a square. The count is unsigned, so a value below 4 would wrap around
    // to a huge one.
    segments -= 4;
    // The modulo maps the index after the last corner back to 0. The closing segment thus ends on
    // exactly the point where the first begins, without the rounding difference that the cosine
    // and sine of a full turn would bring.
    const auto corner = [segments](std::size_t i) {
        const double a = 2. * std::numbers::pi * static_cast<double>(i % segments) / static_cast<double>(segments);
        return nkgeo::Point2d(50. * std::cos(a), 50. * std::sin(a));
    };
    for (std::size_t i = 0; i < segments; ++i) {
        outer.emplace_back(corner(i), corner(i + 1));
    }
    // In this order the hole runs clockwise, against the counter-clockwise outer polygon. Its
    // corners are about 7.1 from the centre, well inside even the square outline of radius 50 that
    // flatPart(8) makes.
    const nkgeo::Point2d a(-5, -5), b(-5, 5), c(5, 5), d(5, -5);
    auto rep = std::make_shared<kelo::cam::TwoDimRepresentation>();
    rep->innerOuterPolygons.push_back({ nkgeo::d2::Polygon(nkgeo::d2::Path(std::move(outer))),
        { nkgeo::d2::Polygon(nkgeo::d2::Path({ Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) })) } });
    return rep;
}

// Only nodes that carry a brep count, so an assembly that merely groups others adds nothing.
std::size_t bodyCount(const nkgeo::d3::Assembly& assembly)
{
    std::size_t count = 0;
    for (const auto& node : assembly.recursiveSubAssemblies()) {
        count += node->brep() ? 1 : 0;
    }
    return count;
}

struct TwoDimRep : kelo::testing::HandlerJob {
    // Starting the handler puts one value of its own into finishedValues. The lists the tests
    // expect therefore begin with true, and their counts are one higher than the number of
    // requests.
    void start(std::shared_ptr<const kelo::DocumentGraph> graph = std::make_shared<kelo::DocumentGraph>())
    {
        scripts.writeStandardHooks();
        // The name of the first part becomes the project's.
        scripts.write(
            "lib/graph_utils.js", "export function setProjectNameIfEmpty(name) { return { projectName: name }; }\n");
        // The hook scripts are written before this call, so they are in place when the handler
        // starts.
        startHandler(std::move(graph));
        run->wait();
    }
    // Looks the node up by root id, since its node id changes whenever it is replaced. The
    // lookup's result is used unchecked, so the root id must be present in the current graph.
    const kelo::GraphNode& nodeOf(kelo::GraphNodeRootId rootId)
    {
        return *run->graph()[*kelo::vertexFromRootId(run->graph(), rootId)];
    }
};

TEST_P(TwoDimRep, DrawingsGetASheetBodyUpToTheSegmentLimit)
{
    start();
    // The two drawings sit on either side of the limit: 1024 segments still get a body, 1025 do
    // not.
    run->handler->onAddTwoDimRep(flatPart(1024), 2., "first", "a");
    // Waits for the start and the first drawing, so that the second one comes into a graph that
    // already has a part. The check of the project name at the end depends on this.
    run->wait(2);
    // Too complex to sweep: added at once, without a body.
    run->handler->onAddTwoDimRep(flatPart(1025), 1.5, "second", "b");
    // Checked ahead of wait(3): the second drawing has to be reported by the time its call
    // returns.
    ASSERT_EQ(added.size(), 2u);
    run->wait(3);
    run->drain();
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, true, true }));
    EXPECT_EQ(run->threadSum, 0);
    EXPECT_EQ(added[0].first, "a");
    EXPECT_EQ(added[1].first, "b");
    ASSERT_EQ(added[0].second.size(), 1u);
    ASSERT_EQ(added[1].second.size(), 1u);

    const auto& first = nodeOf(added[0].second.front());
    ASSERT_TRUE(first.workStep.twoDimInput);
    EXPECT_EQ(first.workStep.twoDimInput->thickness, 2.);
    ASSERT_TRUE(first.workStep.assembly);
    EXPECT_EQ(first.workStep.assembly->name, "first");
    EXPECT_EQ(bodyCount(*first.workStep.assembly), 1u);
    EXPECT_EQ(first.importAttributes->multiplicity, 1);

    const auto& second = nodeOf(added[1].second.front());
    // Without a body the node still keeps its drawing and thickness, so only the assembly is
    // missing.
    ASSERT_TRUE(second.workStep.twoDimInput);
    EXPECT_EQ(second.workStep.twoDimInput->thickness, 1.5);
    EXPECT_FALSE(second.workStep.assembly);
    // Two drawings added one after the other are separate articles.
    EXPECT_NE(first.articleAttributes, second.articleAttributes);
    // Only the drawing that came into the empty graph named the project.
    EXPECT_EQ(run->graph().graphData().userData().value("projectName").toString(), "first");
}

TEST_P(TwoDimRep, MissingOrEmptyDrawingIsRefused)
{
    start();
    run->handler->onAddTwoDimRep(nullptr, 1., "x", "a");
    run->handler->onAddTwoDimRep(std::make_shared<kelo::cam::TwoDimRepresentation>(), 1., "x", "b");
    // Read without waiting: both refusals are reported within the calls themselves.
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, false, false }));
    // No sheet body can be built without a positive, finite thickness.
    const double unusable[] = { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 0., -1. };
    for (const double t : unusable) {
        run->handler->onAddTwoDimRep(flatPart(8), t, "x", "c");
        EXPECT_EQ(run->finishedValues.back(), false) << t;
    }
    // One value from the start, two refused drawings and five refused thicknesses make eight, so
    // each request is answered exactly once.
    EXPECT_EQ(run->finishedValues.size(), 8u);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(run->graph().numVertices(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, TwoDimRep, ::testing::Values(false, true), kelo::testing::modeName);

struct Thickness : TwoDimRep {
    // Kept as members so that a test can compare the handler's graph with the very nodes it was
    // given. The cutting node is added first and is therefore vertex 0.
    std::shared_ptr<kelo::GraphNode> cutting = partNode(WorkStepType::sheetCutting);
    std::shared_ptr<kelo::GraphNode> other = partNode(WorkStepType::userDefined);

    void startWithCuttingNode()
    {
        cutting->workStep.twoDimInput = kelo::cam::WorkStep::TwoDimInput { flatPart(8), 2. };
        cutting->userData = { { "kept", true } };
        auto graph = std::make_shared<kelo::DocumentGraph>();
        // Both nodes count as finished, so starting the handler has nothing to process and leaves
        // them in place as the same objects.
        for (auto* n : { &cutting, &other }) {
            (*n)->processingState = GraphNodeProcessingState::Finished;
            graph->addVertex(*n);
        }
        start(graph);
    }
};

TEST_P(Thickness, NewThicknessRebuildsTheWorkStepFromTheDrawing)
{
    startWithCuttingNode();
    run->handler->onChangeThickness(cutting->nodeId, 3.);
    run->wait(2);
    run->drain();
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, true }));
    EXPECT_EQ(run->threadSum, 0);
    // A change of thickness is not reported as an added part.
    EXPECT_TRUE(added.empty());
    // As the request installed it: same root id and user data, a new work step.
    const auto& installed = *run->graphs.at(1);
    // A snapshot from the middle of the run: the step is reset to an undefined type and waits for
    // CreateWorkStep. The graph read through nodeOf further down is the one after processing.
    const auto& changed = *installed[*kelo::vertexFromRootId(installed, cutting->rootId)];
    EXPECT_NE(changed.nodeId, cutting->nodeId);
    EXPECT_TRUE(changed.userData.value("kept").toBool());
    EXPECT_EQ(changed.workStep.type, WorkStepType::undefined);
    EXPECT_EQ(changed.processingState, GraphNodeProcessingState::CreateWorkStep);
    const auto& node = nodeOf(cutting->rootId);
    ASSERT_TRUE(node.workStep.twoDimInput);
    EXPECT_EQ(node.workStep.twoDimInput->thickness, 3.);
    // The same drawing object is carried over, not a copy; only the thickness beside it is new.
    EXPECT_EQ(node.workStep.twoDimInput->twoDimRep, cutting->workStep.twoDimInput->twoDimRep);
    ASSERT_TRUE(node.workStep.assembly);
    EXPECT_EQ(bodyCount(*node.workStep.assembly), 1u);
    EXPECT_EQ(node.processingState, GraphNodeProcessingState::Finished);
}

TEST_P(Thickness, UnchangedThicknessEndsAtOnceAndBadRequestsAreRefused)
{
    startWithCuttingNode();
    const auto graphsBefore = run->graphs.size();
    // 2 is the thickness that startWithCuttingNode gave the part, so the request succeeds without
    // installing another graph.
    run->handler->onChangeThickness(cutting->nodeId, 2.);
    EXPECT_EQ(run->finishedValues.back(), true);
    EXPECT_EQ(run->graphs.size(), graphsBefore);
    const double refusedThicknesses[]
        = { 0., -1., std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    for (const double t : refusedThicknesses) {
        run->handler->onChangeThickness(cutting->nodeId, t);
        EXPECT_EQ(run->finishedValues.back(), false) << t;
    }
    // This node is user-defined and was given no drawing, so there is no thickness to change.
    run->handler->onChangeThickness(other->nodeId, 3.);
    EXPECT_EQ(run->finishedValues.back(), false);
    run->handler->onChangeThickness(kelo::GraphNodeId(999999), 3.);
    EXPECT_EQ(run->finishedValues.back(), false);
    // One value from the start, one for the unchanged thickness, four refused thicknesses and two
    // refused nodes make eight.
    EXPECT_EQ(run->finishedValues.size(), 8u);
    EXPECT_EQ(run->graphs.size(), graphsBefore);
    // Still the same object, so none of the requests put a new version in its place.
    EXPECT_EQ(run->graph()[0], cutting);
}

// The part's occurrences in an assembly stem from its input assembly, which a
// part rebuilt from its drawing no longer has: the change is refused before
// anything is installed, and the graph stays as it was.
TEST_P(Thickness, PartWhoseOccurrencesFeedAnAssemblyKeepsItsThickness)
{
    // One part object is used three times: as a sub-assembly of top, as the cutting node's input
    // assembly and as the occurrence on the arc. These links go by the object, so a separate part
    // with the same name would not do.
    auto part = nkgeo::d3::Assembly::create();
    part->name = "plate";
    auto top = nkgeo::d3::Assembly::create();
    top->subAssemblies.push_back(part);
    cutting->workStep.twoDimInput = kelo::cam::WorkStep::TwoDimInput { flatPart(8), 2. };
    cutting->workStep.inputAssembly = part;
    auto joining = partNode(WorkStepType::joining);
    joining->workStep.inputAssembly = top;
    auto graph = std::make_shared<kelo::DocumentGraph>();
    for (const auto& n : { cutting, joining }) {
        n->processingState = GraphNodeProcessingState::Finished;
    }
    const auto cv = graph->addVertex(cutting);
    const auto jv = graph->addVertex(joining);
    kelo::ArcData occurrences;
    occurrences.individualSources.push_back({ part });
    graph->addArc(cv, jv, occurrences);
    start(graph);
    // The start has to succeed first, so that the later false can only come from the change of
    // thickness.
    ASSERT_EQ(run->finishedValues, std::vector<bool> { true });
    const auto graphsBefore = run->graphs.size();

    run->handler->onChangeThickness(cutting->nodeId, 3.);
    run->drain();
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, false }));
    EXPECT_EQ(run->graphs.size(), graphsBefore);
    EXPECT_EQ(run->graph()[cv], cutting);
    EXPECT_TRUE(kelo::isConsistent(run->graph()));
}

// Parameterised tests are instantiated by suite, so the instantiation for TwoDimRep does not cover
// this derived fixture.
INSTANTIATE_TEST_SUITE_P(Modes, Thickness, ::testing::Values(false, true), kelo::testing::modeName);

} // namespace
