// Detection of the shared public models: sheets with their thickness, inner
// bend radius, bends and flanges; the other models are no sheets.
#include "support/sheetbodies.h"
#include "support/sheetsummary.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/sheet/curvedwalls.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkcad/sheet/sheetsurfacefeatures.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkgeo/d3/brepgeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

struct Expected {
    const char* file;
    bool sheet;
    double thickness;
    double innerRadius;
    int bends;
    int flanges;
    kelo::testing::SweepCase sweep = {};
};

// Under the sanitizers one model of each road: a bent profile, a flat plate,
// a bent part of a CAD system, a tilted countersunk plate, and a file of two
// solid blocks.
using kelo::testing::representative;

const Expected fixtures[] = {
    // Generated models: thickness and radius from the JSON beside each file.
    { "generated/plate_200x100.step", true, 1.5, 0, 0, 1, representative },
    { "generated/L90.step", true, 2, 2.4, 1, 2, representative },
    { "generated/L45.step", true, 1.5, 1.5, 1, 2 },
    { "generated/L135.step", true, 2, 3, 1, 2 },
    { "generated/L120_thin.step", true, 0.8, 1.2, 1, 2 },
    { "generated/U90.step", true, 3, 3, 2, 3 },
    { "generated/Z90.step", true, 2, 2, 2, 3 },
    { "generated/hat4.step", true, 1.5, 2, 4, 5 },
    { "generated/mixed4.step", true, 1, 1.5, 4, 5 },
    { "generated/box_120x80.step", true, 1.5, 2, 4, 5 },
    // A cut-out leaves a web exactly as wide as the sheet is thick (and a
    // hundredth wider): the web's two sides are no surfaces of the sheet.
    { "generated/web_at_t_4p7.step", true, 4.7, 3.8, 4, 5 },
    { "generated/web_above_t_4p7.step", true, 4.7, 3.8, 4, 5 },
    // A long slot leaves a web t wide beside the end face, and its wall is
    // larger than the short flange, which the file lists first.
    { "generated/L90_slot_web_at_t_3.step", true, 3, 3, 1, 2 },
    // Real models: thickness and inner bend radius from the manifest, bends
    // from its bend axes.
    { "step/sm_hat_bracket_t2.step", true, 2, 2.4, 4, 5, representative },
    { "step/sm_support_bracket_t1p2.step", true, 1.2, 1.5, 4, 5 },
    { "step/sm_lidar_support_t1p2.step", true, 1.2, 1.5, 5, 6 },
    { "step/sm_wheel_bracket_inner_t2.step", true, 2, 2.4, 5, 6 },
    { "step/sm_wheel_bracket_outer_t2.step", true, 2, 2.4, 2, 3 },
    { "step/sm_front_panel_t2.step", true, 2, 2.4, 4, 5 },
    { "step/sm_side_panel_t0p8.step", true, 0.8, 1.2, 16, 17 },
    { "step/sm_cover_t0p8.step", true, 0.8, 0.05, 10, 11 },
    { "step/sm_center_bracket_t2.step", true, 2, 1.5, 16, 17 },
    { "step/sm_base_tray_t2.step", true, 2, 2.4, 10, 11 },
    { "step/plate_kb_switch_t1p5.step", true, 1.5, 0, 0, 1 },
    { "step/plate_kb_back_t2p5_tilted.step", true, 2.5, 0, 0, 1, representative },
    // Solid blocks: no sheet.
    { "step/ns_drive_shaft.step", false, 0, 0, 0, 0 },
    { "step/ns_cube_cylinder.step", false, 0, 0, 0, 0, representative },
};

TEST(SheetDetectionFixtures, EveryModelAsItsManifestSays)
{
    if (sheetbodies::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    for (const Expected& c : fixtures) {
        if (!kelo::testing::runsInThisBuild(c.sweep)) {
            continue;
        }
        const auto breps = sheetbodies::fixtureBreps(c.file);
        if (breps.empty()) {
            ADD_FAILURE() << c.file << ": not read";
            continue;
        }
        if (!c.sheet) {
            for (const auto& brep : breps) {
                const auto sheet = nkcad::detectSheet(*brep, true);
                EXPECT_FALSE(sheet) << c.file << ": "
                                    << (sheet ? sheetbodies::describe(sheetbodies::summarize(*sheet)) : "");
            }
            continue;
        }
        ASSERT_EQ(breps.size(), 1u) << c.file;
        const std::optional<nkcad::Sheet> sheet = nkcad::detectSheet(*breps.front(), true);
        if (!sheet) {
            ADD_FAILURE() << c.file << ": no sheet";
            continue;
        }
        const auto s = sheetbodies::summarize(*sheet);
        SCOPED_TRACE(std::string(c.file) + ": " + sheetbodies::describe(s));
        EXPECT_NEAR(s.thickness, c.thickness, 1e-3);
        EXPECT_NEAR(s.innerRadius, c.innerRadius, 1e-3);
        EXPECT_EQ(s.bends, static_cast<std::size_t>(c.bends));
        EXPECT_EQ(s.flanges, static_cast<std::size_t>(c.flanges));
        EXPECT_TRUE(nkcad::isValidSheet(*sheet));
        // What the part dispatch builds from it: a part whose first element is the sheet.
        const auto features = nkcad::detectSheetFeatures(*sheet);
        EXPECT_TRUE(!features.empty() && std::holds_alternative<nkcad::Sheet>(features.front()));
    }
}

// The wall search without any bound: the exact distance of every ordered
// pair, the first pair within a twentieth of the thickness.
std::optional<std::pair<nkgeo::d3::FaceDescriptor, nkgeo::d3::FaceDescriptor>> exhaustiveWall(
    const nkgeo::d3::Brep& brep, const std::vector<nkgeo::d3::FaceDescriptor>& curved, double thickness)
{
    for (const auto f : curved) {
        const auto p = nkgeo::d3::facePoint(brep, f, 0.5, 0.5);
        const auto n = nkgeo::d3::faceNormal(brep, f, 0.5, 0.5);
        for (const double side : { 1.0, -1.0 }) {
            const auto q = p + (side * thickness) * n;
            for (const auto g : curved) {
                const auto c = nkgeo::d3::closestFacePoint(brep, g, q);
                if (g != f && c.x() != nkgeo::d3::undefinedValue && std::isfinite(norm(c - q))
                    && norm(c - q) < 0.05 * thickness) {
                    return std::pair { f, g };
                }
            }
        }
    }
    return std::nullopt;
}

// A uniform 3 mm wall with flat faces, coaxial R and R + t cylinders and
// spherical corners. Thickness, facing flat surfaces and cylindrical bends all
// hold, but the spherical corners face spherical corners across the wall: a
// wall curved in two directions is formed, not bent, and no sheet at all.
TEST(SheetDetectionFixtures, ThermoformedCoverIsNoSheet)
{
    const auto brep = sheetbodies::fixtureBrep("step/ns_thermoformed_cover_t3.step");
    if (!brep) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/ns_thermoformed_cover_t3.step");
    }
    EXPECT_FALSE(nkcad::detectSheet(*brep, true));
    EXPECT_FALSE(nkcad::detectSheet(*brep, false));
    EXPECT_TRUE(nkcad::detectSheetCandidates(*brep, true).empty());
    const auto curved = nkcad::doublyCurvedFaces(*brep);
    // The 32 spherical corners and the torus transitions.
    EXPECT_GE(curved.size(), 32u);
    const auto wall = nkcad::doublyCurvedWall(*brep, curved, 3.0);
    ASSERT_TRUE(wall);
    // The faces whose surface stays away are passed over unsearched; the
    // pair found is still the first of all ordered pairs.
    EXPECT_EQ(wall, exhaustiveWall(*brep, curved, 3.0));
}

// Cones of countersinks and the tori rounding them are curved faces of sheets
// too, but nothing curved in two directions faces them across the sheet.
TEST(SheetDetectionFixtures, CountersunkSheetsHaveNoDoublyCurvedWall)
{
    for (const char* file : { "step/plate_kb_back_t2p5_tilted.step", "step/sm_base_tray_t2.step" }) {
        SCOPED_TRACE(file);
        const auto brep = sheetbodies::fixtureBrep(file);
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        const auto sheet = nkcad::detectSheet(*brep, true);
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(nkcad::doublyCurvedWall(*brep, nkcad::doublyCurvedFaces(*brep), sheet->thickness));
    }
}

// A round tube has no flat face to start from. A rectangular tube is four
// flat walls joined by four cylindrical corners: a closed ring of bends.
TEST(SheetDetectionFixtures, Tubes)
{
    const auto round = sheetbodies::fixtureBrep("generated/tube_round_40.step");
    const auto rect = sheetbodies::fixtureBrep("generated/tube_rect_60x40.step");
    if (!round || !rect) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent(
            !round ? "generated/tube_round_40.step" : "generated/tube_rect_60x40.step");
    }
    EXPECT_FALSE(nkcad::detectSheet(*round, true));
    const auto sheet = nkcad::detectSheet(*rect, true);
    ASSERT_TRUE(sheet);
    const auto s = sheetbodies::summarize(*sheet);
    EXPECT_NEAR(s.thickness, 3, 1e-3);
    EXPECT_NEAR(s.innerRadius, 1.5, 1e-3);
    EXPECT_EQ(s.flanges, 4u);
    EXPECT_EQ(s.bends, 4u);
    EXPECT_FALSE(sheet->hasAcyclicSurfaceGraph());
}

} // namespace
