// Detection of sheets built by the geometry kit: plates, bent profiles of
// several angles, a tray, placed anywhere in space.
#include "support/sheetbodies.h"
#include "support/sheetsummary.h"

#include <kelo/testing/sweep.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkcad/sheet/sheetfaceuseclasses.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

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

// Where flange `index` of a profile (sheetbodies::profile) starts its
// straight part, on the side where flange 0 has y = 0, and which way it runs
// and which way into the material.
struct FlangeFrame {
    Point3d start;
    Vector3d along;
    Vector3d into;
};

FlangeFrame flangeFrame(
    double t, double r, const std::vector<double>& lengths, const std::vector<double>& angles, std::size_t index)
{
    double x = 0;
    double y = 0;
    double heading = 0;
    for (std::size_t i = 0;; ++i) {
        const double dx = std::cos(heading * degree);
        const double dy = std::sin(heading * degree);
        if (i == index) {
            return { Point3d(x, y, 0), Vector3d(dx, dy, 0), Vector3d(-dy, dx, 0) };
        }
        x += lengths[i] * dx;
        y += lengths[i] * dy;
        const double bend = angles[i];
        const double centre = bend > 0 ? r + t : -r;
        const double cx = x - centre * dy;
        const double cy = y + centre * dx;
        heading += bend;
        x = cx + centre * std::sin(heading * degree);
        y = cy - centre * std::cos(heading * degree);
    }
}

// The orders of sheetbodies::faceOrders by name.
std::string faceOrderName(std::size_t order)
{
    return order == 0 ? "faces as written"
        : order == 1  ? "faces reversed"
                      : "face " + std::to_string(order - 1) + " first";
}

// A slot through a flange: `length` along its straight part from `from` on,
// `width` across from z0 on, with round ends or square ones.
nkgeo::kit::Body slotted(nkgeo::kit::Body body, const FlangeFrame& f, double t, double from, double length, double z0,
    double width, bool roundEnds)
{
    const double end = roundEnds ? width / 2 : 0.0;
    const auto at = [&](double a, double z) { return f.start + a * f.along - 1.0 * f.into + Vector3d(0, 0, z); };
    auto box = nkgeo::kit::makeBox(Point3d(0, 0, 0), length - 2 * end, t + 2, width);
    EXPECT_TRUE(nkgeo::kit::placeBody(box, at(from + end, z0), f.along, f.into));
    EXPECT_TRUE(nkgeo::kit::solidBooleanOperation(body, std::move(box), nkgeo::kit::BooleanType::subtract));
    if (roundEnds) {
        for (const double a : { from + end, from + length - end }) {
            auto round = nkgeo::kit::makeCylinder(Point3d(0, 0, 0), end, t + 2);
            EXPECT_TRUE(nkgeo::kit::placeBody(round, at(a, z0 + end), Vector3d(0, 0, 1), f.along));
            EXPECT_TRUE(nkgeo::kit::solidBooleanOperation(body, std::move(round), nkgeo::kit::BooleanType::subtract));
        }
    }
    return body;
}

// An L of t 3, r 3, width 20, flanges `shortFlange` and 100 (outer lengths),
// a slot through the long flange, centred 53 from the bend's sharp, its edge
// `web` from the end face z = 20; described from its short flange or from its
// long one.
nkgeo::kit::Body lBracket(double shortFlange, double slot, double web, bool fromShortFlange)
{
    const double t = 3;
    const double r = 3;
    const std::vector<double> lengths
        = fromShortFlange ? std::vector<double> { shortFlange - 6, 94 } : std::vector<double> { 94, shortFlange - 6 };
    const std::vector<double> angles { fromShortFlange ? 90.0 : -90.0 };
    auto body = sheetbodies::profile(t, r, 20, lengths, angles);
    const auto frame = flangeFrame(t, r, lengths, angles, fromShortFlange ? 1 : 0);
    return slotted(std::move(body), frame, t, 47 - slot / 2, slot, 20 - web - 5, 5, false);
}

// A U rail of t 2, r 2, width 20, flanges 10, 150 and 10, a slot 100 x 6
// with round ends in the middle of the base, its edge `web` from the end face
// z = 20; bent to the left or to the right.
nkgeo::kit::Body uRail(double web, bool left)
{
    const double t = 2;
    const double r = 2;
    const std::vector<double> lengths { 6, 142, 6 };
    const std::vector<double> angles { left ? 90.0 : -90.0, left ? 90.0 : -90.0 };
    auto body = sheetbodies::profile(t, r, 20, lengths, angles);
    return slotted(std::move(body), flangeFrame(t, r, lengths, angles, 1), t, 21, 100, 20 - web - 6, 6, true);
}

// A profile t 2 thick, 6 wide, bent 90, -90 and 90 degrees, with a short
// cut-out through its third flange that leaves a web `web` wide beside it, at
// z = 0 or at z = 6.
nkgeo::kit::Body shortCutOut(double web, bool nearEnd)
{
    const double t = 2;
    const double width = 6;
    const double z0 = nearEnd ? web : 1.0;
    const double z1 = nearEnd ? width - 1.0 : width - web;
    auto body = sheetbodies::profile(t, 2, width, { 40, 30, 30, 30 }, { 90, -90, 90 });
    EXPECT_TRUE(nkgeo::kit::solidBooleanOperation(
        body, nkgeo::kit::makeBox(Point3d(56, 35, z0), 10, t + 2, z1 - z0), nkgeo::kit::BooleanType::subtract));
    return body;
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
    for (const double web : { t - 0.001, t, t + 0.001, 1.5, 3.0 }) {
        for (const bool nearEnd : { false, true }) {
            SCOPED_TRACE(std::to_string(web) + (nearEnd ? " at z = 0" : " at z = width"));
            const auto brep = sheetbodies::brepOf(shortCutOut(web, nearEnd));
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

// Where a web beside a cut-out is as wide as the sheet is thick, the web's two
// sides (the profile's end face and the cut-out's wall) lie across the
// material from each other; and where the cut-out is long, the wall is larger
// than a short flange. The web's pair is side faces all the same, and every
// flange stays a flange, in whatever order the body lists its faces: as the
// kit wrote it, reversed, and each face first in turn.
TEST(SheetDetectionBodies, AWebAsWideAsTheSheetIsThickLeavesEveryFlangeInEveryOrderOfTheFaces)
{
    struct Case {
        std::string name;
        nkgeo::kit::Body body;
        double thickness;
        double radius;
        std::size_t bends;
        kelo::testing::SweepCase sweep = {};
    };
    using kelo::testing::representative;
    std::vector<Case> cases;
    for (const bool fromShortFlange : { true, false }) {
        const std::string end = fromShortFlange ? ", from the short flange" : ", from the long flange";
        const auto sweep = fromShortFlange ? representative : kelo::testing::SweepCase {};
        cases.push_back({ "L, slot 80, web t" + end, lBracket(15, 80, 3, fromShortFlange), 3, 3, 1, sweep });
        cases.push_back({ "L, slot 50, web t" + end, lBracket(15, 50, 3, fromShortFlange), 3, 3, 1 });
        cases.push_back({ "L, short flange 30, slot 80, web t" + end, lBracket(30, 80, 3, fromShortFlange), 3, 3, 1 });
        cases.push_back({ "L, slot 80, web 3.05" + end, lBracket(15, 80, 3.05, fromShortFlange), 3, 3, 1 });
    }
    for (const bool left : { true, false }) {
        const std::string sense = left ? ", bent left" : ", bent right";
        cases.push_back({ "U, slot 100 x 6, web t" + sense, uRail(2, left), 2, 2, 2,
            left ? representative : kelo::testing::SweepCase {} });
        cases.push_back({ "U, slot 100 x 6, web 2.05" + sense, uRail(2.05, left), 2, 2, 2 });
    }
    for (const double web : { 2 - 0.001, 2.0, 2 + 0.001, 1.5, 3.0 }) {
        for (const bool nearEnd : { false, true }) {
            cases.push_back({ "short cut-out, web " + std::to_string(web) + (nearEnd ? " at z = 0" : " at z = width"),
                shortCutOut(web, nearEnd), 2, 2, 3,
                web == 2.0 && !nearEnd ? representative : kelo::testing::SweepCase {} });
        }
    }
    for (const Case& c : cases) {
        if (!kelo::testing::runsInThisBuild(c.sweep)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        const auto orders = sheetbodies::faceOrders(sheetbodies::stepText(c.body));
        for (std::size_t order = 0; order < orders.size(); ++order) {
            SCOPED_TRACE(faceOrderName(order));
            const auto breps = sheetbodies::stepBreps(orders[order]);
            ASSERT_EQ(breps.size(), 1u);
            const auto sheet = nkcad::detectSheet(*breps.front(), true);
            ASSERT_TRUE(sheet) << "a bought part";
            const auto s = sheetbodies::summarize(*sheet);
            SCOPED_TRACE(sheetbodies::describe(s));
            EXPECT_NEAR(s.thickness, c.thickness, 1e-6);
            EXPECT_NEAR(s.innerRadius, c.radius, 1e-6);
            EXPECT_EQ(s.bends, c.bends);
            EXPECT_EQ(s.flanges, c.bends + 1);
            EXPECT_TRUE(nkcad::isValidSheet(*sheet));
        }
    }
}

// A bar as wide as it is thick pairs its top and bottom as well as its two
// sides, and each pair lies at the other's rim with as much material: the
// pair facing along z is the strip's sheet, its sides are side faces, in
// whatever order the body lists its faces.
TEST(SheetDetectionBodies, ABarAsWideAsItIsThickIsTheSameStripInEveryOrderOfItsFaces)
{
    const auto orders = sheetbodies::faceOrders(sheetbodies::stepText(nkgeo::kit::makeBox(Point3d(0, 0, 0), 60, 3, 3)));
    for (std::size_t order = 0; order < orders.size(); ++order) {
        SCOPED_TRACE(faceOrderName(order));
        const auto breps = sheetbodies::stepBreps(orders[order]);
        ASSERT_EQ(breps.size(), 1u);
        const auto sheet = nkcad::detectSheet(*breps.front(), true);
        ASSERT_TRUE(sheet);
        EXPECT_NEAR(sheet->thickness, 3, 1e-9);
        ASSERT_EQ(sheet->surfaceGraph.numVertices(), 1u);
        const auto top = sheet->surfaceGraph[0].upwardFaces.front();
        EXPECT_GT(nkgeo::d3::faceNormal(*breps.front(), top, 0.5, 0.5).z(), 0.99);
        EXPECT_EQ(nkcad::classifySheetFaceUses(*sheet).sideFaces.size(), 4u);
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
