// Bend graphs inside stored work steps: the current form with its sharing,
// legacy graphs converted once per load, the rebuild of representations that
// older writers stored without their geometry, and damaged input.
#include "../bendgraph_helpers.h"
#include "storedtesting.h"

#include <kelo/base/cam/stored/legacybendgraphconversions.h>
#include <kelo/base/cam/stored/workstepstored.h>
#include <kelo/testing/archivebytes.h>
#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkcad/bendgraph/deductionbendgraphstored.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/stored/portableinput.h>

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace kelo::cam {
namespace {

using nkcad::bendgraph::BendGraph;
using nkcad::bendgraph::DeductionBendGraph;
using nkcad::bendgraph::LegacyBendGraph;
using testing::ArchiveBytes;
using testing::readArchive;
using testing::writeArchive;

std::string writeSteps(const std::vector<WorkStep>& steps)
{
    return writeArchive([&](auto& ar) {
        for (const auto& s : steps) {
            ar(s);
        }
    });
}

std::vector<WorkStep> readSteps(const std::string& bytes, std::size_t count)
{
    std::vector<WorkStep> steps(count);
    const nkgeo::stored::SharedPointerTypeCheck typeCheck;
    const LegacyBendGraphConversions conversions;
    readArchive(bytes, [&](auto& ar) {
        for (auto& s : steps) {
            ar(s);
        }
    });
    return steps;
}

WorkStep bendingStep(std::shared_ptr<const BendGraph> graph, std::shared_ptr<const DeductionBendGraph> deduction)
{
    WorkStep step;
    step.type = WorkStepType::sheetBending;
    step.internalDetails.bendGraph = std::move(graph);
    step.internalDetails.deductionBendGraph = std::move(deduction);
    step.internalDetails.createWorkStepOptions = { true, true, WorkStepType::sheetBending };
    return step;
}

TEST(WorkStepBendGraphs, GraphsAreWrittenOnceAndReadBackShared)
{
    const auto graph = std::make_shared<const BendGraph>(bendtest::twoFlanges());
    const auto deduction = std::make_shared<const DeductionBendGraph>(bendtest::twoFlanges(), true);
    const auto a = bendingStep(graph, deduction);
    auto b = a;
    b.type = WorkStepType::sheetCutting;

    const auto bytes = writeSteps({ a, b });
    const auto one = writeSteps({ a });
    EXPECT_LT(bytes.size() - one.size(), 40u) << "the second step refers to both graphs by id";

    const auto back = readSteps(bytes, 2);
    const auto& details = back[0].internalDetails;
    ASSERT_TRUE(details.bendGraph && details.deductionBendGraph);
    EXPECT_EQ(back[1].internalDetails.bendGraph, details.bendGraph);
    EXPECT_EQ(back[1].internalDetails.deductionBendGraph, details.deductionBendGraph);
    EXPECT_NE(details.bendGraph, details.deductionBendGraph->bendGraph()) << "two objects stay two";
    EXPECT_TRUE(nkcad::bendgraph::isApprox(*details.bendGraph, *graph));
    EXPECT_TRUE(details.deductionBendGraph->improveShape());
    EXPECT_TRUE(
        nkcad::bendgraph::isApprox(*details.deductionBendGraph->deductedBendGraph(), *deduction->deductedBendGraph()));
    EXPECT_EQ(details.createWorkStepOptions, (CreateWorkStepOptions { true, true }));

    // Written again, the read steps give the same bytes.
    EXPECT_EQ(writeSteps(back), bytes);
}

// A step of version 3 with null members and no content, up to its internal
// details.
ArchiveBytes& appendStepHead(ArchiveBytes& b, bool first)
{
    if (first) {
        b.u32(3);
    }
    return b.i32(5).u32(0).u32(0).u8(1).u32(0).u32(0).i32(0);
}

TEST(WorkStepBendGraphs, LegacyGraphSharedByThreeStepsIsConvertedOnce)
{
    const auto legacy = writeArchive([](auto& ar) { ar(bendtest::legacyTwoFlanges()); });
    for (const std::uint32_t version : { 0u, 1u }) {
        SCOPED_TRACE(version);
        ArchiveBytes b;
        for (int i = 0; i < 3; ++i) {
            appendStepHead(b, i == 0);
            if (i == 0) {
                b.u32(version).body(legacy);
            } else {
                b.u32(1);
            }
            b.u32(0);
            if (version == 1 && i == 0) {
                b.u32(3);
            }
            b.u8(i == 1).u8(1);
        }
        const auto steps = readSteps(b.str(), 3);
        const auto& graph = steps[0].internalDetails.bendGraph;
        ASSERT_TRUE(graph);
        EXPECT_EQ(steps[1].internalDetails.bendGraph, graph);
        EXPECT_EQ(steps[2].internalDetails.bendGraph, graph);
        EXPECT_EQ(graph->numVertices(), 2u);
        EXPECT_EQ(graph->numEdges(), 1u);
        EXPECT_TRUE((*graph)[1].projectedFeatures.empty());
        EXPECT_FALSE(steps[0].internalDetails.deductionBendGraph);
        EXPECT_EQ(steps[1].internalDetails.createWorkStepOptions, (CreateWorkStepOptions { true, true }));

        // Each load converts for itself.
        const auto again = readSteps(b.str(), 3);
        EXPECT_NE(again[0].internalDetails.bendGraph, graph);

        // A converted graph lives as long as the steps that hold it: nothing
        // of a load stays behind in the process.
        std::weak_ptr<const BendGraph> left;
        {
            const auto once = readSteps(b.str(), 3);
            left = once[0].internalDetails.bendGraph;
            EXPECT_FALSE(left.expired());
        }
        EXPECT_TRUE(left.expired());
    }
}

// A step of version 2 whose representation (version 3) kept one bend line of
// the older kind, which is dropped on reading; the step's flat input shares
// the representation. With or without a deduction bend graph: an L of two
// flanges from a 2 mm plate.
std::string droppedGeometryStep(bool withDeduction)
{
    ArchiveBytes b;
    b.u32(2).i32(5).u32(0).u32(0);
    b.u8(0).u32(0);
    b.u32(0x80000001u).u32(3).u64(0).u64(1).u32(2).u32(1).u32(0);
    b.f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).f64(0).f64(1).i32(0);
    b.i32(3).u64(0).u64(0).u64(0);
    b.u32(1).u32(3).u64(0).u32(2).u64(0).u64(0);
    b.f64(2);
    b.u32(0).u32(1);
    b.i32(0).u32(2).u32(0);
    if (withDeduction) {
        // Written after one other object, so that its id is 2.
        const auto part = bendtest::platePart(2);
        const auto archive = writeArchive([&](auto& ar) {
            ar(std::make_shared<int>(0));
            ar(std::make_shared<const DeductionBendGraph>(
                bendtest::lGraph(50, 30, 40, std::numbers::pi / 2, 4.4, std::numbers::pi / 2 * 2.4, part), false));
        });
        b.body(archive.substr(8));
    } else {
        b.u32(0);
    }
    b.u32(3).u8(0).u8(0);
    return b.str();
}

TEST(WorkStepBendGraphs, DroppedGeometryIsRebuiltFromTheDeductionGraph)
{
    auto steps = readSteps(droppedGeometryStep(false), 1);
    ASSERT_TRUE(steps[0].twoDimRep);
    EXPECT_TRUE(steps[0].twoDimRep->legacyGeometryDropped) << "nothing to rebuild it from";
    EXPECT_TRUE(steps[0].twoDimRep->bendLines.empty());
    EXPECT_EQ(steps[0].twoDimInput->twoDimRep, steps[0].twoDimRep);

    steps = readSteps(droppedGeometryStep(true), 1);
    const auto& rep = steps[0].twoDimRep;
    ASSERT_TRUE(rep);
    EXPECT_FALSE(rep->legacyGeometryDropped);
    EXPECT_EQ(rep->bendLines.size(), 1u);
    EXPECT_EQ(rep->bendZones.size(), 1u);
    EXPECT_FALSE(rep->innerOuterPolygons.empty());
    EXPECT_TRUE(rep->overlappingAreas.empty()) << "not computed for a rebuilt representation";
    ASSERT_TRUE(steps[0].twoDimInput);
    EXPECT_EQ(steps[0].twoDimInput->twoDimRep, rep) << "rebuilt in place, for every holder";
    EXPECT_EQ(steps[0].twoDimInput->thickness, 2);
}

// Flanges and zones without regions, so that damaged copies exercise the
// graph records rather than the region text.
BendGraph skeleton()
{
    BendGraph graph;
    graph.addVertex();
    graph.addVertex();
    auto bend = bendtest::quarterBend();
    nkcad::bendgraph::standardData(bend).area = nkgeo::d2::Area();
    graph.addEdge(0, 1, std::move(bend));
    graph.graphData().surfaceToBendVertex = std::make_shared<std::map<nkgraph::Vertex, nkgraph::Vertex>>(
        std::map<nkgraph::Vertex, nkgraph::Vertex> { { 4, 0 }, { 7, 1 } });
    return graph;
}

TEST(WorkStepBendGraphs, DamagedGraphsAndForeignIdsAreRefused)
{
    const auto graph = std::make_shared<const BendGraph>(skeleton());
    const auto deduction = std::make_shared<const DeductionBendGraph>(skeleton(), false);
    auto rep = std::make_shared<TwoDimRepresentation>();
    auto step = bendingStep(graph, deduction);
    step.twoDimRep = rep;
    const auto bytes = writeSteps({ step });
    testing::readDamaged(bytes, [](auto& ar) {
        const nkgeo::stored::SharedPointerTypeCheck typeCheck;
        const LegacyBendGraphConversions conversions;
        WorkStep s;
        ar(s);
    });

    // The representation is object 1; a bend graph or a deduction bend graph
    // naming it is refused, and so is a legacy graph naming it.
    const auto fails = [](const std::string& b) {
        try {
            readSteps(b, 1);
        } catch (const cereal::Exception& e) {
            return std::string(e.what());
        } catch (const NKexception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const auto withRep = [&](std::uint32_t version, std::uint32_t bendGraphId, std::uint32_t deductionId) {
        ArchiveBytes b;
        b.u32(3).i32(5).u32(0).u32(0).u8(1).u32(0);
        b.body(writeArchive([&](auto& ar) { ar(std::static_pointer_cast<const TwoDimRepresentation>(rep)); }));
        b.i32(0).u32(version).u32(bendGraphId).u32(deductionId).u32(3).u8(0).u8(0);
        return b.str();
    };
    EXPECT_EQ(fails(withRep(2, 0, 0)), "");
    EXPECT_EQ(fails(withRep(2, 1, 0)), "Shared pointer id names an object of another type");
    EXPECT_EQ(fails(withRep(2, 0, 1)), "Shared pointer id names an object of another type");
    EXPECT_EQ(fails(withRep(1, 1, 0)), "Shared pointer id names an object of another type");
    EXPECT_NE(fails(withRep(2, 2, 0)), "") << "an id never read";
}

} // namespace
} // namespace kelo::cam
