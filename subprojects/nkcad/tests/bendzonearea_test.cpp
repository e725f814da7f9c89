// The developed zone of one bend, read straight from a sheet's surface graph:
// the strip of a real bend on both sides, the zones it refuses with their
// warnings, and a zone of faces of different shapes.
#include "support/sheetbodies.h"

#include <kelo/testing/logcapture.h>
#include <nkcad/bendgraph/bendzonearea.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkgeo/d2/areaequality.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>
#include <nkgeo/d3tod2/facearea.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using nkcad::bendgraph::area;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;
constexpr double pi = std::numbers::pi;

// An L of thickness 2 and inner radius 2.4, 40 wide along z, bent by 90
// degrees: the zone is a quarter cylinder of radius 4.4 on one side, 2.4 on
// the other.
std::shared_ptr<const Brep> bentL()
{
    return sheetbodies::brepOf(sheetbodies::profile(2, 2.4, 40, { 45.6, 25.6 }, { 90 }));
}

// One side's surface graph (a copy that a test may change), its only bend and
// the frame and signed radius the unfolding develops that bend with.
struct Bend {
    nkcad::SurfaceGraph graph;
    nkgraph::Edge edge;
    nkcad::Frame frame;
    double radius = 0;

    explicit Bend(const nkcad::SurfaceGraph& side)
        : graph(side)
        , edge(*graph.edges().begin())
        , frame(nkcad::reversedBendAxis(edge, graph, edge.source()))
        , radius(nkcad::bendAngleAndRadius(edge, graph).second)
    {
    }

    nkgeo::d3::graph::EdgeBlock& block() { return graph[edge]; }
    const nkgeo::d3::graph::EdgeBlock& block() const { return graph[edge]; }
    const Brep& brep() const { return *graph.brep(); }
    FaceUseDescriptor flangeFace() const { return graph[edge.source()].upwardFaces.front(); }
};

// The first edge use of the face use's outer loop whose edge passes the test.
std::optional<EdgeUseDescriptor> loopEdgeUse(
    const Brep& brep, FaceUseDescriptor f, const std::function<bool(nkgeo::d3::EdgeDescriptor)>& test)
{
    for (const EdgeUseDescriptor k : brep.edgeUses(brep.outerLoopUse(f))) {
        if (test(brep.edgeOf(k))) {
            return k;
        }
    }
    return std::nullopt;
}

std::vector<std::string> warnings(const kelo::testing::LogCapture& log)
{
    std::vector<std::string> result;
    for (const auto& line : log.lines()) {
        if (line.level == spdlog::level::warn) {
            EXPECT_EQ(line.function, "area") << line.message;
            result.push_back(line.message);
        }
    }
    return result;
}

TEST(BendZoneArea, AQuarterCylinderDevelopsIntoItsStrip)
{
    const auto brep = bentL();
    const auto sheet = nkcad::detectSheet(*brep, true);
    ASSERT_TRUE(sheet);
    for (const auto* side : { &sheet->surfaceGraph, &sheet->lowerSurfaceGraph }) {
        Bend bend(*side);
        ASSERT_EQ(bend.block().upwardFaces.size(), 1u);
        const double width = pi / 2 * std::abs(bend.radius);
        SCOPED_TRACE("radius " + std::to_string(bend.radius));
        EXPECT_TRUE(std::abs(std::abs(bend.radius) - 4.4) < 1e-6 || std::abs(std::abs(bend.radius) - 2.4) < 1e-6);

        kelo::testing::LogCapture log;
        const auto zone = area(bend.edge, bend.graph, bend.frame);
        EXPECT_TRUE(warnings(log).empty());
        // Across the bend from the first flange's edge, along the bend line
        // centred on the frame's origin.
        const auto box = zone.tightBoundingBox();
        EXPECT_NEAR(box.lower[0], 0, 1e-4);
        EXPECT_NEAR(box.upper[0], width, 1e-4);
        EXPECT_NEAR(box.upper[1] - box.lower[1], 40, 1e-4);
        EXPECT_NEAR(zone.area(), width * 40, 1e-3);
        EXPECT_EQ(nkgeo::d2::innerOuterPolygons(zone, 1e-4, 1e-4, 1e-4).size(), 1u);

        // A descriptor without its data position finds the same bend.
        const nkgraph::Edge bare(bend.edge.source(), bend.edge.target());
        ASSERT_EQ(bare.dataPosition(), nullptr);
        EXPECT_TRUE(nkgeo::d2::isEqual(area(bare, bend.graph, bend.frame), zone, 1e-6));
    }
}

TEST(BendZoneArea, RefusedZonesAreEmptyWithTheirWarnings)
{
    const auto brep = bentL();
    const auto sheet = nkcad::detectSheet(*brep, true);
    ASSERT_TRUE(sheet);
    const std::string noFrame = "Nonvalid coordinate system for Polygoncreation";
    const std::string notParallel
        = "Tried to create bend polygon for invalid bend strcuture. Returning empty bendPolygon";
    const std::string planar = "Given bend structure not yet supported";

    // Edges of the zone face's own loop: an arc at either end, and of the
    // flange's loop one that runs straight across the bend line.
    const Bend plain(sheet->surfaceGraph);
    const FaceUseDescriptor zoneFace = plain.block().upwardFaces.front();
    const auto arc
        = loopEdgeUse(*brep, zoneFace, [&](nkgeo::d3::EdgeDescriptor e) { return !nkgeo::d3::isLinear(*brep, e); });
    ASSERT_TRUE(arc);
    const auto tangent = plain.block().boundaryEUsFrom.front();
    const auto across = loopEdgeUse(*brep, plain.flangeFace(), [&](nkgeo::d3::EdgeDescriptor e) {
        return nkgeo::d3::isLinear(*brep, e)
            && !nkgeo::d3::areEdgesParallel(nullptr, *brep, brep->edgeOf(tangent), nullptr, *brep, e);
    });
    ASSERT_TRUE(across);

    struct Case {
        std::string name;
        std::function<void(Bend&)> change;
        bool withFrame;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        { "no frame", [](Bend&) {}, false, { noFrame } },
        // A zone without faces is refused before the frame is looked at, silently.
        { "no zone faces", [](Bend& b) { b.block().upwardFaces.clear(); }, true, {} },
        { "no zone faces and no frame", [](Bend& b) { b.block().upwardFaces.clear(); }, false, {} },
        // The first tangent edge is tested against itself: a curved one fails at once.
        { "curved first tangent edge", [&](Bend& b) { b.block().boundaryEUsFrom.front() = *arc; }, true,
            { notParallel } },
        { "second tangent list not parallel", [&](Bend& b) { b.block().boundaryEUsTo.push_back(*across); }, true,
            { notParallel } },
        // A sharp fold: its only zone face is planar.
        { "one planar zone face", [](Bend& b) { b.block().upwardFaces = { b.flangeFace() }; }, true, { planar } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bend bend(sheet->surfaceGraph);
        c.change(bend);
        kelo::testing::LogCapture log;
        const auto zone
            = area(bend.edge, bend.graph, c.withFrame ? std::optional(bend.frame) : std::optional<nkcad::Frame>());
        EXPECT_FALSE(zone.hasRegion());
        EXPECT_EQ(warnings(log), c.warnings);
    }
}

TEST(BendZoneArea, EveryZoneFaceIsUnbentWhateverItsShape)
{
    const auto brep = bentL();
    const auto sheet = nkcad::detectSheet(*brep, true);
    ASSERT_TRUE(sheet);
    Bend bend(sheet->surfaceGraph);
    const FaceUseDescriptor cylinder = bend.block().upwardFaces.front();
    ASSERT_FALSE(nkgeo::d3::isPlanar(*brep, Brep::faceOf(cylinder)));
    // A planar face in the zone next to the cylinder: the first flange's face,
    // which meets the developed cylinder along x = 0.
    const FaceUseDescriptor flat = bend.flangeFace();
    ASSERT_TRUE(nkgeo::d3::isPlanar(*brep, Brep::faceOf(flat)));
    const double strip = pi / 2 * std::abs(bend.radius) * 40;
    const auto flatAlone = nkgeo::d3tod2::unbendFace(*brep, Brep::faceOf(flat), bend.frame, bend.radius);
    ASSERT_GT(flatAlone.area(), 1.0);
    const auto flatBox = flatAlone.tightBoundingBox();
    ASSERT_LT(flatBox.upper[0], 1e-4);

    for (const auto& faces :
        { nkstd::vector<FaceUseDescriptor> { cylinder, flat }, nkstd::vector<FaceUseDescriptor> { flat, cylinder } }) {
        bend.block().upwardFaces = faces;
        kelo::testing::LogCapture log;
        const auto zone = area(bend.edge, bend.graph, bend.frame);
        EXPECT_TRUE(warnings(log).empty());
        // The union of both developed faces: one region, their areas added.
        EXPECT_NEAR(zone.area(), strip + flatAlone.area(), 1e-3);
        EXPECT_EQ(nkgeo::d2::innerOuterPolygons(zone, 1e-4, 1e-4, 1e-4).size(), 1u);
        const auto box = zone.tightBoundingBox();
        EXPECT_NEAR(box.lower[0], flatBox.lower[0], 1e-4);
        EXPECT_NEAR(box.upper[0], pi / 2 * std::abs(bend.radius), 1e-4);
    }
}

} // namespace
