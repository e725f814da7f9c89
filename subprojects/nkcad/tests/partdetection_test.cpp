// The detected part model, its queries, the detection entry and the ranking.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/bendgraph/flangearea.h>
#include <nkcad/bendgraph/flatsolid.h>
#include <nkcad/sheet/partdetection.h>
#include <nkcad/tube/rectangulartube.h>
#include <nkcad/tube/tubedetection.h>
#include <nkcore/deadline.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace {

using namespace nkgeo;
namespace kit = nkgeo::kit;
using d3::BodyBuilder;
using d3::BuilderFrame;

std::shared_ptr<const d3::Brep> builtTube()
{
    auto body = BodyBuilder::cylinder(120, 30, BuilderFrame {});
    auto bore = BodyBuilder::cylinder(140, 27, BuilderFrame { Point3d(0, 0, -10) });
    BodyBuilder::merge(2, body, bore);
    return BodyBuilder::toBrep(body);
}

// Stored parts carry each element's alternative index, so the order is fixed.
static_assert(std::is_same_v<std::variant_alternative_t<0, nkcad::Part::Element>, nkcad::Sheet>);
static_assert(std::is_same_v<std::variant_alternative_t<1, nkcad::Part::Element>, nkcad::Protrusion>);
static_assert(std::is_same_v<std::variant_alternative_t<2, nkcad::Part::Element>, nkcad::Beading>);
static_assert(std::is_same_v<std::variant_alternative_t<3, nkcad::Part::Element>, nkcad::Pocket>);
static_assert(std::is_same_v<std::variant_alternative_t<4, nkcad::Part::Element>, nkcad::Countersinking>);
static_assert(std::is_same_v<std::variant_alternative_t<5, nkcad::Part::Element>, nkcad::CircularTube>);
static_assert(std::variant_size_v<nkcad::Part::Element> == 6);

TEST(Part, WithoutElementsIsNeitherKind)
{
    const auto body = builtTube();
    nkcad::Part part(*body, {});
    EXPECT_FALSE(part.isSheet());
    EXPECT_FALSE(part.isTube());
    EXPECT_EQ(part.elementCount(), 0);
    EXPECT_TRUE(part.faceUses().empty());
    EXPECT_EQ(part.coveredAreaRatio(), 0.0);
    EXPECT_THROW((void)part.element(0), std::out_of_range);
}

// A conversion that fails halfway through an emplace leaves the element without a value.
struct NoProtrusion {
    operator nkcad::Protrusion() const { throw std::runtime_error("no protrusion"); }
};

nkcad::PartElement valuelessElement()
{
    nkcad::PartElement element = nkcad::Protrusion {};
    try {
        element.emplace<nkcad::Protrusion>(NoProtrusion {});
    } catch (const std::runtime_error&) {
    }
    return element;
}

TEST(Part, AnElementWithoutAValueRaisesTheStandardLibrarysValuelessError)
{
    ASSERT_TRUE(valuelessElement().valueless_by_exception());
    const auto brep = sheetbodies::brepOf(sheetbodies::plate(30, 20, 2));
    auto detected = nkcad::detectSheetParts(*brep, true);
    ASSERT_EQ(detected.size(), 1u);
    const auto error = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const std::bad_variant_access& e) {
            return e.what();
        }
        return "no error";
    };
    const std::string valueless = "std::visit: variant is valueless";

    std::vector<nkcad::PartElement> elements;
    elements.push_back(detected.front().feature(0));
    elements.push_back(valuelessElement());
    nkcad::Part part(*brep, std::move(elements));
    const auto& upper = part.sheet().surfaceGraph;
    EXPECT_EQ(error([&] { (void)nkcad::bendgraph::flangeArea(upper, 0, part, std::nullopt); }), valueless);
    EXPECT_EQ(error([&] { (void)nkcad::bendgraph::projectFeatures(part, 0, true); }), valueless);
    EXPECT_EQ(error([&] { (void)nkcad::elementFaceUses(part.feature(1)); }), valueless);
    EXPECT_EQ(error([&] { (void)nkcad::isPocketOrCountersinking(part.feature(1)); }), valueless);
    EXPECT_EQ(error([&] { part.rebindSheetGraphs(); }), valueless);

    std::vector<nkcad::PartElement> first;
    first.push_back(valuelessElement());
    std::vector<nkcad::Part> parts;
    parts.emplace_back(*brep, std::move(first));
    EXPECT_EQ(error([&] { (void)nkcad::rankParts(std::move(parts)); }), valueless);
}

TEST(Part, TubePartQueriesAndBodyOwnership)
{
    const auto body = builtTube();
    auto parts = nkcad::detectTubeParts(*body);
    ASSERT_EQ(parts.size(), 1u);
    const nkcad::Part& part = parts.front();
    EXPECT_TRUE(part.isTube());
    EXPECT_EQ(part.brep(), body);
    EXPECT_EQ(part.coveredAreaRatio(), 0.0);
    EXPECT_THROW((void)part.sheet(), std::bad_variant_access);
    const auto& tube = part.tube();
    // Outer, inner, connecting, repeats kept; the part's list sorted and unique.
    const auto uses = nkcad::elementFaceUses(part.element(0));
    EXPECT_EQ(uses, tube.faceUses());
    auto sorted = uses;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(part.faceUses(), sorted);
    EXPECT_EQ(uses.size(), body->faceCount());

    // A body no shared handle owns cannot become a part.
    const d3::Brep loose(*body);
    EXPECT_THROW(nkcad::detectTubeParts(loose), std::bad_weak_ptr);
    EXPECT_THROW(nkcad::Part(loose, {}), std::bad_weak_ptr);
}

TEST(Part, FullyCoveredSheetHasRatioExactlyOne)
{
    const auto body = sheetbodies::brepOf(sheetbodies::profile(2.0, 2.4, 40.0, { 50.0, 30.0 }, { 90.0 }));
    auto parts = nkcad::detectParts(*body, true);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_TRUE(parts.front().isSheet());
    EXPECT_EQ(parts.front().coveredAreaRatio(), 1.0);
    EXPECT_THROW((void)parts.front().tube(), std::bad_variant_access);
    nkcad::Part rebound = parts.front();
    rebound.rebindSheetGraphs();
    EXPECT_EQ(rebound.sheet().surfaceGraph.brep(), body);
}

TEST(Part, RankingOrdersByCoveredShareAndKeepsTies)
{
    const auto body = builtTube();
    std::vector<nkcad::Part> parts;
    parts.emplace_back(*body, nkstd::vector<nkcad::PartElement> {});
    auto tubes = nkcad::detectTubeParts(*body);
    ASSERT_EQ(tubes.size(), 1u);
    parts.push_back(tubes.front());
    parts.emplace_back(*body, nkstd::vector<nkcad::PartElement> { nkcad::Protrusion {} });
    const auto ranked = nkcad::rankParts(std::move(parts));
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_TRUE(ranked[0].isTube());
    // Both score 0 and keep their order.
    EXPECT_EQ(ranked[1].elementCount(), 0);
    EXPECT_EQ(ranked[2].elementCount(), 1);
    EXPECT_TRUE(nkcad::rankParts({}).empty());
}

// The share snaps to 1 only within the rounding of two sums of the same faces.
TEST(Part, CoveredShareIsOneWithinRoundingOnly)
{
    struct Case {
        double covered, total, expected;
    };
    const double total = 71726.25994236453;
    const Case cases[] = {
        // Raw quotients below 1 by less than 1e-9.
        { std::nextafter(total, 0.0), total, 1.0 },
        { total * (1.0 - 4e-10), total, 1.0 },
        { 1.0 - 9e-10, 1.0, 1.0 },
        // Below 1 by more, kept as they are.
        { 1.0 - 2e-9, 1.0, 1.0 - 2e-9 },
        { 0.25, 1.0, 0.25 },
        // Above 1, and no share at all.
        { total * (1.0 + 1e-6), total, 1.0 },
        { 0.0, total, 0.0 },
        { -1.0, total, 0.0 },
        { 0.0, 0.0, 0.0 },
        { std::nan(""), total, 0.0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nkcad::coveredShare(c.covered, c.total), c.expected) << c.covered << " / " << c.total;
    }
    // The first three really differ from 1 before the snap.
    for (std::size_t i = 0; i < 3; ++i) {
        const double raw = cases[i].covered / cases[i].total;
        EXPECT_LT(raw, 1.0);
        EXPECT_GT(raw, 1.0 - 1e-9);
    }
}

// Bodies that cannot be measured are neither kind, and rank without a NaN.
// Most of them have faces: faces of no area, degenerate cylinders and
// coordinates that are not finite reach the detection.
// Tube detection asks the kit about every face. On a body of many faces it
// polls the run's stop: a stopped run ends it with the deadline error rather
// than an answer, while outside a run the same body is answered (no tube).
TEST(Part, TubeDetectionOfManyFacesEndsWhenItsRunIsStopped)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::perforatedPlate(2.0, 20, 8));
    ASSERT_GE(brep->faceCount(), 128u);
    // Also makes the body's mesh, so that below only the detection itself can stop.
    EXPECT_FALSE(nkcad::detectCircularTube(*brep));
    EXPECT_FALSE(nkcad::detectRectangularTube(*brep));
    const auto stop = std::make_shared<nkcore::RunStop>();
    stop->requestStop("Error: Interrupted: time limit of 1 s exceeded");
    const nkcore::ScopedRunStop runStop(stop);
    EXPECT_THROW(nkcad::detectCircularTube(*brep), nkcore::DeadlineExceeded);
    EXPECT_THROW(nkcad::detectRectangularTube(*brep), nkcore::DeadlineExceeded);
}

TEST(Part, BadBodiesAreNeither)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::shared_ptr<const d3::Brep> brep;
        std::uint32_t faces;
        // Only the flat cylinder has tessellated area: its two discs.
        bool hasArea = false;
    };
    const auto built = [](BodyBuilder builder) { return BodyBuilder::toBrep(builder); };
    const auto rectangle = [](const Point2d& corner, double width, double height) {
        kit::Body body(1e-4);
        EXPECT_TRUE(kit::addRectangleFace(body, corner, width, height));
        return sheetbodies::brepOf(std::move(body));
    };
    const auto placedBox = [](const Point3d& origin) {
        kit::Body box = kit::makeBox(Point3d(0, 0, 0), 10, 10, 10);
        EXPECT_TRUE(kit::placeBody(box, origin, Vector3d { 1, 0, 0 }, Vector3d { 0, 1, 0 }));
        return sheetbodies::brepOf(std::move(box));
    };
    const Case cases[] = {
        { "no faces", d3::Brep::create(), 0 },
        // The kit refuses this one: an empty body.
        { "cylinder of no height", built(BodyBuilder::cylinder(0.0, 10, BuilderFrame {})), 0 },
        // Faces of no tessellated area.
        { "cylinder of no radius", built(BodyBuilder::cylinder(10, 0.0, BuilderFrame {})), 1 },
        { "face 1e-200 wide", rectangle(Point2d(0, 0), 1e-200, 10), 1 },
        { "cylinder of radius 1e-6", sheetbodies::brepOf(kit::makeCylinder(Point3d(0, 0, 0), 1e-6, 10)), 3 },
        { "cylinder of radius 1e-300", sheetbodies::brepOf(kit::makeCylinder(Point3d(0, 0, 0), 1e-300, 10)), 1 },
        // A cylinder face far below the tolerance, between two discs.
        { "cylinder of height 1e-6", sheetbodies::brepOf(kit::makeCylinder(Point3d(0, 0, 0), 10, 1e-6)), 3, true },
        // Coordinates that are not finite.
        { "radius not a number", built(BodyBuilder::cylinder(10, nan, BuilderFrame {})), 3 },
        { "face at a NaN corner", rectangle(Point2d(nan, 0), 10, 10), 1 },
        { "face at an infinite corner", rectangle(Point2d(inf, 0), 10, 10), 1 },
        { "box at a NaN corner", sheetbodies::brepOf(kit::makeBox(Point3d(nan, 0, 0), 10, 10, 10)), 6 },
        { "box placed at infinity", placedBox(Point3d(0, inf, 0)), 6 },
        { "cylinder of infinite radius", sheetbodies::brepOf(kit::makeCylinder(Point3d(0, 0, 0), inf, 10)), 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.brep);
        EXPECT_EQ(c.brep->faceCount(), c.faces);
        const double area = nkcad::brepSurfaceArea(*c.brep);
        EXPECT_EQ(area > 0.0, c.hasArea) << area;
        EXPECT_FALSE(std::isnan(area));
        EXPECT_TRUE(nkcad::detectParts(*c.brep, true).empty());
        EXPECT_TRUE(nkcad::detectParts(*c.brep, false).empty());
        // Tube detection on its own, without the entry's check of the extent.
        EXPECT_FALSE(nkcad::detectCircularTube(*c.brep));
        // Parts on such a body, most of them of area 0, score 0 and keep their order.
        std::vector<nkcad::Part> parts;
        parts.emplace_back(*c.brep, nkstd::vector<nkcad::PartElement> {});
        parts.emplace_back(*c.brep, nkstd::vector<nkcad::PartElement> { nkcad::Protrusion {} });
        parts.emplace_back(*c.brep, nkstd::vector<nkcad::PartElement> { nkcad::Protrusion {}, nkcad::Protrusion {} });
        const auto ranked = nkcad::rankParts(std::move(parts));
        ASSERT_EQ(ranked.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ranked[i].elementCount(), i);
            EXPECT_EQ(ranked[i].coveredAreaRatio(), 0.0);
        }
    }
}

// Every single-body fixture model: tubes of every section with the radius,
// sides and wall of their description, sheet-metal parts as sheets, the rest as
// neither or as nothing at all. Under the sanitizers one model of each road: a
// round and a rectangular tube, a bent profile, a flat plate, a countersunk
// plate, solid blocks and the formed cover.
TEST(PartDetectionFixtures, EveryModelIsTheKindItIs)
{
    if (sheetbodies::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    enum Kind { none, neither, sheet, tube };
    struct Case {
        const char* file;
        Kind kind;
        // Round tubes: the outer radius; others: the outer corner radius.
        double outerRadius = 0.0, wall = 0.0;
        // The outer sides of a rectangular section, longer first.
        std::optional<std::pair<double, double>> sides = std::nullopt;
        double tolerance = 1e-6;
        // The tessellation of the perforated tube's many small holes is coarse.
        double areaShare = 1e-2;
    };
    const Case cases[] = {
        { "generated/tube_round_40.step", tube, 20.0, 2.0 },
        // Outer corner radius 4.5 around the inner one of 1.5.
        { "generated/tube_rect_60x40.step", tube, 4.5, 3.0, std::pair { 60.0, 40.0 } },
        // 1.5 in square tube of 12 gauge at 1:48, inner corner radius 0.032.
        { "step/tube_square_perforated_1to48.step", tube, 0.032 + 0.0556, 0.0556, std::pair { 0.79375, 0.79375 }, 1e-3,
            2e-2 },
        { "generated/L90.step", sheet },
        { "generated/L45.step", sheet },
        { "generated/L135.step", sheet },
        { "generated/L120_thin.step", sheet },
        { "generated/U90.step", sheet },
        { "generated/Z90.step", sheet },
        { "generated/hat4.step", sheet },
        { "generated/mixed4.step", sheet },
        { "generated/box_120x80.step", sheet },
        { "generated/plate_200x100.step", sheet },
        { "step/sm_hat_bracket_t2.step", sheet },
        { "step/sm_support_bracket_t1p2.step", sheet },
        { "step/sm_lidar_support_t1p2.step", sheet },
        { "step/sm_wheel_bracket_inner_t2.step", sheet },
        { "step/sm_wheel_bracket_outer_t2.step", sheet },
        { "step/sm_front_panel_t2.step", sheet },
        { "step/sm_side_panel_t0p8.step", sheet },
        { "step/sm_cover_t0p8.step", sheet },
        { "step/sm_center_bracket_t2.step", sheet },
        { "step/sm_base_tray_t2.step", sheet },
        { "step/plate_kb_switch_t1p5.step", sheet },
        { "step/plate_kb_back_t2p5_tilted.step", sheet },
        { "step/ns_drive_shaft.step", neither },
        { "step/ns_cube_cylinder.step", neither },
        // Its corners are curved both ways: formed, not bent, and no tube.
        { "step/ns_thermoformed_cover_t3.step", none },
    };
    const char* const representatives[] = { "generated/tube_round_40.step", "generated/tube_rect_60x40.step",
        "generated/L90.step", "generated/plate_200x100.step", "step/plate_kb_back_t2p5_tilted.step",
        "step/ns_cube_cylinder.step", "step/ns_thermoformed_cover_t3.step" };
    for (const Case& c : cases) {
        if (!kelo::testing::runsInThisBuild(c.file, representatives)) {
            continue;
        }
        SCOPED_TRACE(c.file);
        const auto brep = sheetbodies::fixtureBrep(c.file);
        ASSERT_TRUE(brep);
        const auto parts = nkcad::detectParts(*brep, true);
        switch (c.kind) {
        case tube: {
            ASSERT_FALSE(parts.empty());
            ASSERT_TRUE(parts.front().isTube());
            const auto& found = parts.front().tube();
            EXPECT_NEAR(found.outerRadius(), c.outerRadius, c.tolerance);
            EXPECT_NEAR(found.wallThickness(), c.wall, c.tolerance);
            const nkcad::TubeSection section = nkcad::tubeSection(found);
            EXPECT_NEAR(section.outerRadius, c.outerRadius, c.tolerance);
            ASSERT_EQ(section.sides.has_value(), c.sides.has_value());
            if (c.sides) {
                EXPECT_NEAR(section.sides->first, c.sides->first, c.tolerance);
                EXPECT_NEAR(section.sides->second, c.sides->second, c.tolerance);
            }
            // Every face is the tube's: outer, inner or joining them.
            EXPECT_EQ(found.faceUses().size(), brep->faceCount());
            // A solid: its region 0 holds each face once, from outside.
            EXPECT_NEAR(nkcad::brepSurfaceArea(*brep), d3::area(*brep), c.areaShare * d3::area(*brep));
            break;
        }
        case sheet:
            ASSERT_FALSE(parts.empty());
            EXPECT_TRUE(parts.front().isSheet());
            break;
        case neither:
            for (const auto& p : parts) {
                EXPECT_FALSE(p.isTube());
                EXPECT_LT(p.coveredAreaRatio(), 1.0);
            }
            break;
        case none:
            EXPECT_TRUE(parts.empty());
            break;
        }
    }
}

} // namespace
