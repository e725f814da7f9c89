// Detection of sheets built by the geometry kit: plates, bent profiles of
// several angles, a tray, placed anywhere in space.
#include "support/sheetbodies.h"
#include "support/sheetsummary.h"

#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkcad/sheet/sheetfaceuseclasses.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::Point3d;
using nkgeo::Vector3d;

constexpr double degree = std::numbers::pi / 180;

struct Profile {
    const char* name;
    double thickness;
    double radius;
    std::vector<double> lengths;
    std::vector<double> angles;
    // Within the fitting tolerance of 1.0 a bend face of 1 degree is a plane:
    // the bend is found, but it is no bend that can be developed.
    bool developable = true;
};

const Profile profiles[] = {
    { "L 90", 2, 2.4, { 50, 30 }, { 90 } },
    { "bend of 1 degree", 2, 2.4, { 50, 30 }, { 1 }, false },
    { "bend of 45 degrees", 1.5, 1.5, { 40, 40 }, { 45 } },
    { "bend of 179 degrees", 1, 3, { 40, 40 }, { 179 } },
    { "U", 3, 3, { 40, 60, 40 }, { 90, 90 } },
    { "Z", 2, 2, { 30, 40, 30 }, { 90, -90 } },
};

TEST(SheetDetectionBodies, ProfilesGiveTheirBendsWithAngleAndRadius)
{
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        const auto brep = sheetbodies::brepOf(sheetbodies::profile(p.thickness, p.radius, 40, p.lengths, p.angles));
        const auto sheet = nkcad::detectSheet(*brep, true);
        ASSERT_TRUE(sheet);
        const auto s = sheetbodies::summarize(*sheet);
        SCOPED_TRACE(sheetbodies::describe(s));
        EXPECT_NEAR(s.thickness, p.thickness, 1e-6);
        EXPECT_NEAR(s.innerRadius, p.developable ? p.radius : 0.0, 1e-6);
        EXPECT_EQ(s.bends, p.angles.size());
        EXPECT_EQ(s.flanges, p.lengths.size());
        EXPECT_TRUE(nkcad::isValidSheet(*sheet));
        EXPECT_TRUE(nkcad::isPrismBody(*sheet));
        EXPECT_TRUE(nkcad::isPrismaticAlongBends(*sheet));
        const auto direction = nkcad::commonBendAxisDirection(*sheet);
        ASSERT_TRUE(direction);
        EXPECT_EQ(nkcad::commonBendDirection(*sheet), direction);
        EXPECT_TRUE(nkcad::areParallel(*direction, Vector3d(0, 0, 1)));
        if (!p.developable) {
            continue;
        }

        // Each bend turns by its angle, in opposite senses on the two sides,
        // with radii r and r + t.
        std::vector<double> seen;
        for (const auto e : sheet->surfaceGraph.edges()) {
            EXPECT_EQ(nkcad::isValidBend(e, sheet->surfaceGraph), p.developable);
            const auto [angleU, radiusU] = nkcad::bendAngleAndRadius(e, sheet->surfaceGraph);
            const auto lowerEdge = nkcad::oppositeEdge(*sheet, e);
            ASSERT_TRUE(lowerEdge);
            const auto [angleL, radiusL] = nkcad::bendAngleAndRadius(*lowerEdge, sheet->lowerSurfaceGraph);
            EXPECT_NEAR(angleU, -angleL, 0.5 * degree);
            EXPECT_NEAR(std::abs(std::abs(radiusU) - std::abs(radiusL)), p.thickness, 1e-6);
            EXPECT_NEAR(std::min(std::abs(radiusU), std::abs(radiusL)), p.radius, 1e-6);
            seen.push_back(std::abs(angleU) / degree);
        }
        std::vector<double> expected;
        for (const double a : p.angles) {
            expected.push_back(std::abs(a));
        }
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(seen.size(), expected.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i], expected[i], 1e-6);
        }
    }
}

TEST(SheetDetectionBodies, PlateWithHolesIsOneFlangeWithHoleWallsAsSideFaces)
{
    const auto body = sheetbodies::withHoles(
        sheetbodies::plate(100, 60, 2), { Point2d(20, 20), Point2d(50, 30), Point2d(80, 40) }, 4, 0, 2);
    const auto brep = sheetbodies::brepOf(body);
    const auto sheet = nkcad::detectSheet(*brep, true);
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->thickness, 2, 1e-9);
    EXPECT_EQ(sheet->surfaceGraph.numVertices(), 1u);
    EXPECT_EQ(sheet->surfaceGraph.numEdges(), 0u);
    // Top surface up.
    const auto top = sheet->surfaceGraph[0].upwardFaces.front();
    EXPECT_GT(nkgeo::d3::faceNormal(*brep, top, 0.5, 0.5).z(), 0.99);

    const auto classes = nkcad::classifySheetFaceUses(*sheet);
    EXPECT_EQ(classes.upperFaces.size(), 1u);
    EXPECT_EQ(classes.lowerFaces.size(), 1u);
    EXPECT_TRUE(classes.upperBendFaces.empty());
    // Four rim faces and the wall of each hole.
    EXPECT_EQ(classes.sideFaces.size(), brep->faceCount() - 2);
    EXPECT_EQ(nkcad::classifiedSheetFaceUses(*sheet).size(), brep->faceCount());
    EXPECT_FALSE(nkcad::commonBendAxisDirection(*sheet));
    EXPECT_FALSE(nkcad::commonBendDirection(*sheet));
    EXPECT_FALSE(nkcad::isPrismBody(*sheet));
    EXPECT_FALSE(nkcad::isPrismaticAlongBends(*sheet));
}

// A cut-out through a flange of a narrow profile leaves a web beside it: the
// web's sides, the profile's end face and the cut-out's wall, lie across the
// material as well, exactly a thickness apart where the web is as wide as the
// sheet is thick, and the end face is larger than any flange's surface. They
// are side faces all the same: every bend stays, whichever end of the profile
// the web lies at and whatever its width.
TEST(SheetDetectionBodies, ACutOutBesideAWebAsWideAsTheSheetIsThickLeavesEveryBend)
{
    const double t = 2;
    const double width = 6;
    for (const double web : { t - 0.001, t, t + 0.001, 1.5, 3.0 }) {
        for (const bool nearEnd : { false, true }) {
            SCOPED_TRACE(std::to_string(web) + (nearEnd ? " at z = 0" : " at z = width"));
            const double z0 = nearEnd ? web : 1.0;
            const double z1 = nearEnd ? width - 1.0 : width - web;
            // The third flange runs along x, its material at 36 <= y <= 38.
            auto body = sheetbodies::profile(t, 2, width, { 40, 30, 30, 30 }, { 90, -90, 90 });
            ASSERT_TRUE(nkgeo::kit::solidBooleanOperation(
                body, nkgeo::kit::makeBox(Point3d(56, 35, z0), 10, t + 2, z1 - z0), nkgeo::kit::BooleanType::subtract));
            const auto brep = sheetbodies::brepOf(body);
            const auto sheet = nkcad::detectSheet(*brep, true);
            ASSERT_TRUE(sheet);
            const auto s = sheetbodies::summarize(*sheet);
            SCOPED_TRACE(sheetbodies::describe(s));
            EXPECT_NEAR(s.thickness, t, 1e-6);
            EXPECT_NEAR(s.innerRadius, 2, 1e-6);
            EXPECT_EQ(s.bends, 3u);
            EXPECT_EQ(s.flanges, 4u);
            EXPECT_TRUE(nkcad::isValidSheet(*sheet));
        }
    }
}

TEST(SheetDetectionBodies, PlacementInSpaceChangesNothingButTheUpperSide)
{
    const auto flat = sheetbodies::profile(2, 2.4, 40, { 50, 30 }, { 90 });
    const auto tilted = sheetbodies::placed(sheetbodies::profile(2, 2.4, 40, { 50, 30 }, { 90 }), Point3d(10, -5, 3),
        Vector3d(0.6, 0.8, 0), Vector3d(0, 0, 1));
    for (const auto& body : { flat, tilted }) {
        const auto brep = sheetbodies::brepOf(body);
        const auto sheet = nkcad::detectSheet(*brep, true);
        ASSERT_TRUE(sheet);
        const auto s = sheetbodies::summarize(*sheet);
        EXPECT_NEAR(s.thickness, 2, 1e-6);
        EXPECT_NEAR(s.innerRadius, 2.4, 1e-6);
        EXPECT_EQ(s.bends, 1u);
        EXPECT_EQ(s.flanges, 2u);
    }
}

TEST(SheetDetectionBodies, TrayWithFourFlanges)
{
    const auto brep = sheetbodies::brepOf(sheetbodies::tray(120, 80, 20, 1.5, 2));
    const auto sheet = nkcad::detectSheet(*brep, true);
    ASSERT_TRUE(sheet);
    const auto s = sheetbodies::summarize(*sheet);
    SCOPED_TRACE(sheetbodies::describe(s));
    EXPECT_NEAR(s.thickness, 1.5, 1e-6);
    EXPECT_NEAR(s.innerRadius, 2, 1e-6);
    EXPECT_EQ(s.bends, 4u);
    EXPECT_EQ(s.flanges, 5u);
    EXPECT_TRUE(sheet->hasAcyclicSurfaceGraph());
    EXPECT_FALSE(nkcad::commonBendAxisDirection(*sheet)) << "bends along x and along y";
}

TEST(SheetDetectionBodies, SolidBlocksAndBodiesWithoutFlatFacesAreNoSheets)
{
    const std::vector<std::pair<const char*, nkgeo::kit::Body>> bodies = {
        { "cube", nkgeo::kit::makeBox(Point3d(0, 0, 0), 10, 10, 10) },
        { "sphere", nkgeo::kit::makeSphere(Point3d(0, 0, 0), 5) },
        { "cone", nkgeo::kit::makeCone(Point3d(0, 0, 0), 5, 2, 10) },
        { "two plates in one body",
            nkgeo::kit::makeCompound(
                { sheetbodies::plate(10, 10, 1), nkgeo::kit::makeBox(Point3d(20, 0, 0), 10, 10, 1) }) },
    };
    for (const auto& [name, body] : bodies) {
        const auto brep = sheetbodies::brepOf(body);
        EXPECT_FALSE(nkcad::detectSheet(*brep, true)) << name;
    }
}

} // namespace
