// The detected part model, its queries, the detection entry and the ranking.
#include "support/sheetbodies.h"

#include <nkcad/sheet/partdetection.h>
#include <nkcad/tube/tubedetection.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brepgeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using namespace nkgeo;
using d3::BodyBuilder;
using d3::BuilderFrame;

std::shared_ptr<const d3::Brep> builtTube()
{
    auto body = BodyBuilder::cylinder(120, 30, BuilderFrame {});
    auto bore = BodyBuilder::cylinder(140, 27, BuilderFrame { Point3d(0, 0, -10) });
    BodyBuilder::merge(2, body, bore);
    return BodyBuilder::toBrep(body);
}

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

// Bodies that cannot be measured are neither kind, and rank without a NaN.
TEST(Part, BadBodiesAreNeither)
{
    struct Case {
        const char* what;
        std::shared_ptr<const d3::Brep> brep;
    };
    std::vector<Case> cases;
    cases.push_back({ "no faces", d3::Brep::create() });
    {
        auto flat = BodyBuilder::cylinder(0.0, 10, BuilderFrame {});
        cases.push_back({ "cylinder of no height", BodyBuilder::toBrep(flat) });
    }
    {
        auto thin = BodyBuilder::cylinder(10, 0.0, BuilderFrame {});
        cases.push_back({ "cylinder of no radius", BodyBuilder::toBrep(thin) });
    }
    {
        auto nan = BodyBuilder::cylinder(10, std::nan(""), BuilderFrame {});
        cases.push_back({ "radius not a number", BodyBuilder::toBrep(nan) });
    }
    for (const Case& c : cases) {
        EXPECT_TRUE(nkcad::detectParts(*c.brep, true).empty()) << c.what;
        std::vector<nkcad::Part> one;
        one.emplace_back(*c.brep, nkstd::vector<nkcad::PartElement> {});
        EXPECT_EQ(nkcad::rankParts(std::move(one)).size(), 1u) << c.what;
    }
}

// Every single-body fixture model: tubes with the radius and wall of their
// description, sheet-metal parts as sheets, the rest as neither.
TEST(PartDetectionFixtures, EveryModelIsTheKindItIs)
{
    if (sheetbodies::fixturesRoot().empty()) {
        GTEST_SKIP() << "shared fixtures absent";
    }
    enum Kind { neither, sheet, tube };
    struct Case {
        const char* file;
        Kind kind;
        double outerRadius = 0.0, wall = 0.0;
    };
    const Case cases[] = {
        { "generated/tube_round_40.step", tube, 20.0, 2.0 },
        // The round tube is the only circular one; tubes of other sections are
        // closed folded sheets to the part model.
        { "generated/tube_rect_60x40.step", sheet },
        { "step/tube_square_perforated_1to48.step", sheet },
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
        { "step/ns_thermoformed_cover_t3.step", neither },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto brep = sheetbodies::fixtureBrep(c.file);
        ASSERT_TRUE(brep);
        const auto parts = nkcad::detectParts(*brep, true);
        switch (c.kind) {
        case tube:
            ASSERT_FALSE(parts.empty());
            ASSERT_TRUE(parts.front().isTube());
            EXPECT_NEAR(parts.front().tube().outerRadius(), c.outerRadius, 1e-6);
            EXPECT_NEAR(parts.front().tube().wallThickness(), c.wall, 1e-6);
            // A solid: its region 0 holds each face once, from outside.
            EXPECT_NEAR(nkcad::brepSurfaceArea(*brep), d3::area(*brep), 1e-2 * d3::area(*brep));
            break;
        case sheet:
            ASSERT_FALSE(parts.empty());
            EXPECT_TRUE(parts.front().isSheet());
            break;
        case neither:
            // The thermoformed cover passes the sheet tests by its even wall; its
            // spherical corners leave part of it uncovered, so it never unfolds.
            for (const auto& p : parts) {
                EXPECT_FALSE(p.isTube());
                EXPECT_LT(p.coveredAreaRatio(), 1.0);
            }
            break;
        }
    }
}

} // namespace
