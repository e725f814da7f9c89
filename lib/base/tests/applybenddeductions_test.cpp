// One bend reshaped for a chosen die: radius, flange material, zone and the
// stretch the derivation applies.
#include "bendgraph_helpers.h"

#include <kelo/base/cam/applybenddeductions.h>
#include <kelo/base/cam/camexception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using kelo::cam::applyBendDeductions;
using kelo::cam::BendDeduction;
using nkcad::bendgraph::standardData;
constexpr double pi = std::numbers::pi;

double width(const nkgeo::d2::Area& area)
{
    const auto box = area.tightBoundingBox();
    return box.upper[0] - box.lower[0];
}

struct Case {
    const char* name;
    double radius; // outer radius of the unfolded bend, thickness 1
    double zoneWidth;
    double innerRadius; // of the die
    double flangeChange; // of each flange's length next to the bend
    double newZoneWidth;
};

TEST(ApplyBendDeductions, RadiusChangesMoveMaterialBetweenZoneAndFlanges)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    const std::vector<Case> cases = {
        { "same radius", 3, pi, 2, 0, pi },
        { "tighter die", 3, pi, 1, 1, pi / 2 },
        { "wider die", 3, pi, 3, -1, 1.5 * pi },
        { "wider die on a sharp bend", 1, 0, 1, -1, pi / 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto graph = bendtest::lGraph(50, 30, 40, pi / 2, c.radius, c.zoneWidth, part);
        const BendDeduction deduction { 0.25, c.innerRadius };
        const auto applied = applyBendDeductions(0, deduction, graph, graph, 1.0, 0.5);
        EXPECT_EQ(applied.u, 0u);
        EXPECT_EQ(applied.v, 1u);
        EXPECT_NEAR(applied.areaU.area(), (50 + c.flangeChange) * 40, 1e-4);
        EXPECT_NEAR(applied.areaV.area(), (30 + c.flangeChange) * 40, 1e-4);
        const auto& data = standardData(applied.bend);
        EXPECT_NEAR(data.radius, c.innerRadius + 1, 1e-12);
        EXPECT_EQ(data.angle, pi / 2);
        EXPECT_NEAR(width(data.area), c.newZoneWidth, 1e-6);
        EXPECT_NEAR(data.area.area(), c.newZoneWidth * 40, 1e-6);
        // The derivation stretches the zone to the outer arc plus the round deduction.
        EXPECT_NEAR(data.extraLength, pi / 2 * (c.innerRadius + 1) + 0.25 - pi / 2 * c.innerRadius, 1e-12);

        // The flat part keeps its outer mould lines: flange v's edge stays
        // where the zone's far end lands.
        const auto& sideV = applied.bend.vertexBendData[1];
        EXPECT_EQ(sideV.vertex, 1u);
        const auto end = nkgeo::apply(sideV.bendFrame, nkgeo::Point2d(c.newZoneWidth, 0));
        EXPECT_NEAR(end[0], -c.flangeChange, 1e-6);
    }
}

TEST(ApplyBendDeductions, ABendOpeningTheOtherWayDeductsOnlyTheRoundDeduction)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    // Negative angle: the reference radius is the outer one, the zone is 3 * pi/2 wide.
    const auto graph = bendtest::lGraph(50, 30, 40, -pi / 2, 3, 1.5 * pi, part);
    const auto applied = applyBendDeductions(0, BendDeduction { -0.5, 2 }, graph, graph, 1.0, 0.5);
    EXPECT_NEAR(standardData(applied.bend).extraLength, -0.5, 1e-12);
    EXPECT_NEAR(applied.areaU.area(), 50 * 40, 1e-6);
}

TEST(ApplyBendDeductions, AWiderDieOnABendWithoutZoneIsRefused)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    const auto graph = bendtest::lGraph(50, 30, 40, pi / 2, 3, 0, part);
    try {
        applyBendDeductions(0, BendDeduction { 0, 3 }, graph, graph, 1.0, 0.5);
        FAIL() << "no exception";
    } catch (const kelo::cam::Exception& e) {
        EXPECT_EQ(e.what(), std::string("Error when applying the bend deductions. Bend without bend area encountered"));
    }
}

TEST(ApplyBendDeductions, ATighterDieOnAHalfTurnMovesTheFlangesByTheRadiusChange)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    // Parallel flanges: the tangent of a quarter turn is no measure of their growth.
    const auto graph = bendtest::lGraph(50, 30, 40, pi, 3, 2 * pi, part);
    const auto applied = applyBendDeductions(0, BendDeduction { 0, 1 }, graph, graph, 1.0, 0.5);
    EXPECT_NEAR(applied.areaU.area(), 51 * 40, 1e-4);
    EXPECT_NEAR(applied.areaV.area(), 31 * 40, 1e-4);
    EXPECT_NEAR(width(standardData(applied.bend).area), pi, 1e-6);
}

TEST(ApplyBendDeductions, AReflexBendIsCutToAHalfTurn)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    const double a = 200 * pi / 180;
    const double rho = 2; // outer radius 3, thickness 1
    const auto graph = bendtest::lGraph(50, 30, 40, a, 3, a * rho, part);
    const auto applied = applyBendDeductions(0, BendDeduction { 0, 2 }, graph, graph, 1.0, 0.5);
    const auto& data = standardData(applied.bend);
    EXPECT_EQ(data.angle, pi);
    EXPECT_NEAR(width(data.area), pi * rho, 1e-6);
    // Flange v is reached where the cut zone ends.
    const auto end = nkgeo::apply(applied.bend.vertexBendData[1].bendFrame, nkgeo::Point2d(pi * rho, 0));
    EXPECT_NEAR(end[0], 0, 1e-9);
    EXPECT_NEAR(applied.areaV.area(), 30 * 40, 1e-6);
}

} // namespace
