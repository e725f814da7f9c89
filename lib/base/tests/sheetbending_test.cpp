// The sheet-bending step: its refusals, its follow-up, the die-choice update
// with its failure replies, the die opening limit and the deduction bend graph.
#include "bendgraph_helpers.h"

#include <kelo/base/cam/benddiechoice.h>
#include <kelo/base/cam/sheetbendingworkstep.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/nkcadexception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using kelo::cam::BendDeduction;
using kelo::cam::WorkStep;
using kelo::cam::WorkStepType;
using Indicator = kelo::cam::bend::ReplyStateIndicator;
using nkcad::bendgraph::BendGraph;
constexpr double pi = std::numbers::pi;

// A bending step over an unfolded graph of the plate part, with the given dies.
WorkStep bendingStep(BendGraph graph, std::vector<BendDeduction> deductions)
{
    WorkStep step;
    step.type = WorkStepType::sheetBending;
    step.part = graph.graphData().part;
    // The graph is copied here and moved only in the next statement; the other way round this copy
    // would be taken from a moved-from graph. The part above is read before the move for the same
    // reason.
    step.internalDetails.bendGraph = std::make_shared<const BendGraph>(graph);
    step.internalDetails.deductionBendGraph
        = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(std::move(graph), false);
    // An empty flat part of its own, so that a test can tell by the pointer whether an update
    // replaced it.
    step.twoDimRep = std::make_shared<const kelo::cam::TwoDimRepresentation>();
    step.content = kelo::cam::WorkStepDataContent<WorkStepType::sheetBending> { std::move(deductions) };
    return step;
}

// A U unfolded: flanges of 50, 20 and 30 along x, both bends 90 degrees with
// outer radius 3 at thickness 1 (zones pi wide).
BendGraph uGraph(const std::shared_ptr<const nkcad::Part>& part)
{
    using namespace nkcad::bendgraph;
    BendGraph graph;
    graph.addVertex(VertexData(bendtest::rect(0, 0, 50, 40), {}));
    graph.addVertex(VertexData(bendtest::rect(0, 0, 20, 40), {}));
    graph.addVertex(VertexData(bendtest::rect(0, 0, 30, 40), {}));
    // The third value is the x at which flange u ends, 50 and then 20, where the bend zone begins.
    // Seen from flange v the zone runs from -pi to 0, where v begins.
    for (const auto& [u, v, edge] : { std::tuple { 0u, 1u, 50.0 }, std::tuple { 1u, 2u, 20.0 } }) {
        Bend bend;
        bend.data = BendDataStandard(3, pi / 2, bendtest::rect(0, 0, pi, 40), 0.0);
        bend.vertexBendData[0] = { u, makeFrame2d(edge, 0, 1, 0, 0, 1) };
        bend.vertexBendData[1] = { v, makeFrame2d(-pi, 0, 1, 0, 0, 1) };
        graph.addEdge(u, v, std::move(bend));
    }
    // bendingStep takes the step's part, and with it the sheet thickness, from here.
    graph.graphData().part = part;
    return graph;
}

// Extent along x over all pieces of the flat part. Without any piece the start values give -2e300,
// which no expected length matches.
double flatLength(const WorkStep& step)
{
    double lower = 1e300;
    double upper = -1e300;
    for (const auto& iop : step.twoDimRep->innerOuterPolygons) {
        const auto box = iop.outerPolygon.boundingBox();
        lower = std::min(lower, box.lower[0]);
        upper = std::max(upper, box.upper[0]);
    }
    return upper - lower;
}

TEST(BendDieChoice, TwoBendsAtOneFlangeBothChangeIt)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    const WorkStep step = bendingStep(uGraph(part), { { 0.0, 1.0 }, { 0.0, 1.0 } });
    const auto r = kelo::cam::updateBendDieChoice(step);
    ASSERT_EQ(r.status, 1);
    // A success still carries the indicator map of the bending step, but with nothing set in it.
    const auto& map = r.replyStateIndicators.member<WorkStepType::sheetBending>();
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->empty());
    EXPECT_EQ(r.workStep.internalDetails.bendGraph, step.internalDetails.bendGraph);
    EXPECT_NE(r.workStep.internalDetails.deductionBendGraph, step.internalDetails.deductionBendGraph);
    EXPECT_NE(r.workStep.twoDimRep, step.twoDimRep);
    // Inner radius 2 -> 1: the outer flanges grow by 1, the middle one by 2;
    // each zone becomes the outer arc pi/2 * 2 with no round deduction.
    EXPECT_NEAR(flatLength(r.workStep), 51 + 22 + 31 + 2 * pi, 1e-3);
    const auto& changed = r.workStep.internalDetails.deductionBendGraph->bendGraph();
    // The outer radius goes from 3 to 2, and at 90 degrees each bend gives its flange (3 - 2) *
    // tan(45 degrees) = 1. The middle flange gets this from both sides, 20 + 1 + 1 = 22; if one
    // bend's change overwrote the other's it would be 21.
    EXPECT_NEAR((*changed)[1].area.area(), 22 * 40, 1e-3);
    EXPECT_EQ(r.workStep.content, step.content);
}

TEST(BendDieChoice, TwoBendsBetweenTheSameFlangesKeepTheirOwnRecords)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    auto graph = bendtest::lGraph(50, 30, 40, pi / 2, 3, pi, part);
    auto& first = graph[*graph.edge(0, 1)];
    // The two zones lie at y 0 to 15 and 25 to 40, so the lower y later tells which bend a record
    // belongs to.
    nkcad::bendgraph::standardData(first).area = bendtest::rect(0, 0, pi, 15);
    nkcad::bendgraph::Bend second = first;
    nkcad::bendgraph::standardData(second).area = bendtest::rect(0, 25, pi, 40);
    // Both bends join vertices 0 and 1, so the vertex pair does not identify a bend; the results
    // are read edge by edge.
    graph.addParallelEdge(0, 1, std::move(second));
    const auto r = kelo::cam::updateBendDieChoice(bendingStep(std::move(graph), { { 0.0, 1.0 }, { 0.0, 1.0 } }));
    ASSERT_EQ(r.status, 1);
    const auto& changed = *r.workStep.internalDetails.deductionBendGraph->bendGraph();
    std::vector<double> lows;
    for (const auto& edge : changed.edges()) {
        const auto box = nkcad::bendgraph::standardData(changed[edge]).area.tightBoundingBox();
        lows.push_back(box.lower[1]);
        // The stored zone is as wide as the arc at the inner radius: pi/2 * 2 = pi before, pi/2 *
        // 1 now.
        EXPECT_NEAR(box.upper[0] - box.lower[0], pi / 2, 1e-6);
    }
    ASSERT_EQ(lows.size(), 2u);
    // Besides keeping the zones apart, this expects the edges in the order in which they were
    // added.
    EXPECT_NEAR(lows[0], 0, 1e-6);
    EXPECT_NEAR(lows[1], 25, 1e-6);
}

TEST(BendDieChoice, FailuresLeaveTheStepUnchanged)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    auto broken = bendtest::lGraph(50, 30, 40, pi / 2, 3, pi, part);
    // The edge still joins flanges 0 and 1, but the bend's own record now names another vertex.
    broken[*broken.edge(0, 1)].vertexBendData[1].vertex = 7;
    // The second bend of the U fails: the flange between the bends takes the
    // first bend's change alone, and the failure is the second bend's.
    auto secondBroken = uGraph(part);
    secondBroken[*secondBroken.edge(1, 2)].vertexBendData[1].vertex = 7;
    struct Case {
        const char* name;
        WorkStep step;
        Indicator indicator;
    };
    // The U has two bends, so one deduction is too few. In the case without zone the inner radius
    // would grow from 2 (outer 3 less thickness 1) to 3, with a zone of width 0 to stretch. The
    // NaN case matters because every ordered comparison with NaN is false, so a plain limit check
    // does not catch it. The last two cases differ from the others in their indicator.
    const std::vector<Case> cases = {
        { "too few deductions", bendingStep(uGraph(part), { { 0.0, 1.0 } }), Indicator::undefinedError },
        { "a sharp die", bendingStep(uGraph(part), { { 0.0, 1.0 }, { 0.0, 1e-4 } }), Indicator::undefinedError },
        { "wider die on a bend without zone",
            bendingStep(bendtest::lGraph(50, 30, 40, pi / 2, 3, 0, part), { { 0.0, 3 } }), Indicator::undefinedError },
        { "a radius that is no number", bendingStep(uGraph(part), { { 0.0, 1.0 }, { 0.0, std::nan("") } }),
            Indicator::undefinedError },
        { "an infinite deduction", bendingStep(uGraph(part), { { INFINITY, 1.0 }, { 0.0, 1.0 } }),
            Indicator::undefinedError },
        { "a bend not joining its flanges", bendingStep(std::move(broken), { { 0.0, 1.0 } }), Indicator::invalidBend },
        { "a later bend not joining its flanges", bendingStep(std::move(secondBroken), { { 0.0, 1.0 }, { 0.0, 1.0 } }),
            Indicator::invalidBend },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = kelo::cam::updateBendDieChoice(c.step);
        EXPECT_EQ(r.status, 0);
        const auto& map = r.replyStateIndicators.member<WorkStepType::sheetBending>();
        ASSERT_TRUE(map);
        EXPECT_TRUE(map->has(c.indicator));
        // These compare pointers: a failed update must hand back the very objects it was given,
        // not equal copies.
        EXPECT_EQ(r.workStep.twoDimRep, c.step.twoDimRep);
        EXPECT_EQ(r.workStep.internalDetails.deductionBendGraph, c.step.internalDetails.deductionBendGraph);
        EXPECT_EQ(r.workStep.assembly, c.step.assembly);
    }

    // A step whose content holds no die list is a caller's error and throws, unlike the cases
    // above, which reply with status 0.
    WorkStep withoutContent = bendingStep(uGraph(part), {});
    withoutContent.content = {};
    EXPECT_THROW(kelo::cam::updateBendDieChoice(withoutContent), std::bad_variant_access);
}

TEST(BendDieChoice, RadiusForDieOpening)
{
    // The radius is limited to half the opening over the sine of half the angle: 2 / sin(45
    // degrees) is about 2.83, less than the 5 asked for. At angle pi the limit is 2 / 1 = 2. An
    // opening of 40 allows about 28.3, so the radius 1 stays, and a negative radius gives 0.
    EXPECT_NEAR(kelo::cam::radiusForDieOpening(5, pi / 2, 4), 2 / std::sin(pi / 4), 1e-12);
    EXPECT_EQ(kelo::cam::radiusForDieOpening(-1, pi / 2, 4), 0.0);
    EXPECT_EQ(kelo::cam::radiusForDieOpening(5, pi, 4), 2.0);
    EXPECT_EQ(kelo::cam::radiusForDieOpening(1, pi / 2, 40), 1.0);
}

TEST(SheetBendingWorkStep, PartsThatCannotBeBentAreRefused)
{
    WorkStep noPart;
    noPart.inputAssembly = nkgeo::d3::Assembly::create();
    const auto refused = kelo::cam::createSheetBendingWorkStep(noPart, std::nullopt);
    EXPECT_EQ(refused.status, 0);
    // Unlike a failed die choice, this refusal gives no indicator, and the step it returns has no
    // type.
    EXPECT_TRUE(refused.replyStateIndicators.empty());
    EXPECT_EQ(refused.workStep.type, WorkStepType::undefined);

    // A flat plate has a single flange: nothing to bend.
    WorkStep plate;
    plate.part = bendtest::platePart(2.0);
    ASSERT_TRUE(plate.part);
    const auto flat = kelo::cam::createWorkStep(plate, WorkStepType::sheetBending, std::nullopt);
    EXPECT_EQ(flat.status, 0);
    EXPECT_FALSE(flat.workStep.twoDimRep);
}

TEST(SheetBendingWorkStep, FollowUpSharesTheFlatPartAndBothGraphs)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    // The step has the sheet-bending content with an empty die list, which is not the same as no
    // content; the follow-up must drop it and have index 0.
    WorkStep step = bendingStep(uGraph(part), {});
    step.inputAssembly = nkgeo::d3::Assembly::create();
    // Set to something other than the default, as is the input assembly above, so that the checks
    // below can see both being reset.
    step.internalDetails.createWorkStepOptions.flipSide = true;
    const auto r = kelo::cam::updateAfterProcessing(step);
    EXPECT_EQ(r.status, 1);
    // Must stop the test on a wrong count, since front() on an empty vector is undefined.
    ASSERT_EQ(r.sources.size(), 1u);
    const auto& next = r.sources.front();
    EXPECT_TRUE(next.arcEntries.empty());
    EXPECT_EQ(next.workStep.type, WorkStepType::undefined);
    EXPECT_EQ(next.workStep.part, step.part);
    EXPECT_EQ(next.workStep.twoDimRep, step.twoDimRep);
    EXPECT_EQ(next.workStep.internalDetails.bendGraph, step.internalDetails.bendGraph);
    EXPECT_EQ(next.workStep.internalDetails.deductionBendGraph, step.internalDetails.deductionBendGraph);
    EXPECT_FALSE(next.workStep.inputAssembly);
    EXPECT_EQ(next.workStep.content.index(), 0u);
    EXPECT_EQ(next.workStep.internalDetails.createWorkStepOptions, kelo::cam::CreateWorkStepOptions {});
}

TEST(DeductionBendGraph, AFailedDerivationReachesEveryReader)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    auto graph = bendtest::lGraph(50, 30, 40, pi / 2, 3, pi, part);
    auto& bend = graph[*graph.edge(0, 1)];
    nkcad::bendgraph::standardData(bend).extraLength = 0.5;
    bend.vertexBendData[1].vertex = 7;
    // Made without deriving; each reader gets the derivation's error.
    const auto shared = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(std::move(graph), false);
    const auto copy = shared;
    // Both pointers lead to one object, so the second call meets a derivation that has already
    // failed once. It must throw again and not hand out an empty or half-made graph.
    EXPECT_THROW(shared->deductedBendGraph(), nkcad::Exception);
    EXPECT_THROW(copy->deductedBendGraph(), nkcad::Exception);
}

} // namespace
