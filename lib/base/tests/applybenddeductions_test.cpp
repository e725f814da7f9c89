// One bend reshaped for a chosen die: radius, flange material, zone and the
// stretch the derivation applies.
#include "bendgraph_helpers.h"

#include <kelo/base/cam/applybenddeductions.h>
#include <kelo/base/cam/camexception.h>
#include <nkgeo/d2/area.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using kelo::cam::applyBendDeductions;
using kelo::cam::BendDeduction;
using kelo::cam::FlangeChange;
using nkcad::bendgraph::standardData;
using nkgeo::d2::Area;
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

// The measure of what one area has and the other has not, both ways.
double apart(const Area& a, const Area& b)
{
    return nkgeo::d2::subtractAll(Area(a), { Area(b) }).area() + nkgeo::d2::subtractAll(Area(b), { Area(a) }).area();
}

// The flange as the changes leave it, each change made in turn.
Area changedInTurn(Area flange, std::vector<FlangeChange> changes)
{
    std::size_t made = 0;
    kelo::cam::applyInTurn(flange, std::move(changes), made);
    return flange;
}

// A wider die takes a strip from each flange next to the bend. Where the strip
// is all of the flange beyond its inner side, the flange is cut along that
// side, and comes out as the Boolean cut of the strip leaves it. A tab of the
// flange beyond the bend's end, on that side of the line, keeps the Boolean cut.
TEST(ApplyBendDeductions, AStripThatIsTheFlangesWholeEdgeIsCutAlongItsInnerSide)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    struct Tabbed {
        const char* name;
        std::optional<Area> tab; // united with flange 0, [0, 50] x [0, 40]
        bool alongU;
    };
    const Tabbed cases[] = {
        { "plain flanges", std::nullopt, true },
        { "a tab past the bend's end", bendtest::rect(49.5, 40, 52, 45), false },
        { "a tab past the bend's end, clear of the strip's side", bendtest::rect(40, 40, 48, 45), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = bendtest::lGraph(50, 30, 40, pi / 2, 3, pi, part);
        if (c.tab) {
            graph[0].area = nkgeo::d2::uniteAll({ graph[0].area, *c.tab });
        }
        const double before = graph[0].area.area();
        // Inner radius 3 for 2: each flange gives a strip 1 wide.
        auto bend = kelo::cam::deductBend(0, BendDeduction { 0.25, 3 }, graph, 1.0, 0.5);
        ASSERT_TRUE(bend.changeU && bend.changeV);
        EXPECT_EQ(bend.changeU->along.has_value(), c.alongU);
        EXPECT_TRUE(bend.changeV->along.has_value());
        for (auto [flange, change] : { std::pair { 0, &*bend.changeU }, std::pair { 1, &*bend.changeV } }) {
            SCOPED_TRACE(flange);
            Area byBooleans = graph[flange].area;
            FlangeChange(*change).applyTo(byBooleans, false);
            Area alongTheLine = graph[flange].area;
            FlangeChange(*change).applyTo(alongTheLine, true);
            EXPECT_NEAR(alongTheLine.area(), byBooleans.area(), 1e-9);
            EXPECT_LT(apart(alongTheLine, byBooleans), 1e-9);
            if (flange == 0 && c.alongU) {
                EXPECT_NEAR(alongTheLine.area(), before - 40, 1e-6);
            }
        }
    }
}

// Cuts along a line after other changes of the same flange, [0, 50] x [0, 40],
// whose strip [49, 50] x [0, 40] is all there is of it beyond x = 49: a region
// added across the line must stay, so that cut falls back to the Booleans;
// regions added clear of it, or cut anywhere, leave the cut along the line.
TEST(ApplyBendDeductions, ACutAlongALineKeepsWhatWasAddedAcrossIt)
{
    const nkgeo::d2::DirectedLine keepBelow49 { nkgeo::Point2d(49, 0), nkgeo::Point2d(49, 1) };
    const auto strip = [&] { return FlangeChange { false, { bendtest::rect(49, 0, 50, 40) }, keepBelow49 }; };
    struct Earlier {
        const char* name;
        FlangeChange change;
        double area;
    };
    const Earlier cases[] = {
        { "a tab added across the line", { true, { bendtest::rect(46, 40, 52, 41) }, std::nullopt }, 49 * 40 + 6 },
        { "a tab added clear of it", { true, { bendtest::rect(10, 40, 20, 41) }, std::nullopt }, 49 * 40 + 10 },
        { "a corner cut across it", { false, { bendtest::rect(45, 35, 50, 40) }, std::nullopt }, 49 * 40 - 20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FlangeChange> changes;
        changes.push_back(c.change);
        changes.push_back(strip());
        const Area changed = changedInTurn(bendtest::rect(0, 0, 50, 40), std::move(changes));
        EXPECT_NEAR(changed.area(), c.area, 1e-9);
        Area byBooleans = bendtest::rect(0, 0, 50, 40);
        FlangeChange(c.change).applyTo(byBooleans);
        strip().applyTo(byBooleans);
        EXPECT_LT(apart(changed, byBooleans), 1e-9);
    }
    // Boxes on the line's left, clear of it by more than a millionth; an empty
    // box changes nothing anywhere.
    const std::pair<nkgeo::Box2d, bool> boxes[] = {
        { nkgeo::Box2d { { 0, 0 }, { 48.999, 5 } }, true },
        { nkgeo::Box2d { { 0, 0 }, { 49, 5 } }, false },
        { nkgeo::Box2d { { 0, 0 }, { 49 - 1e-7, 5 } }, false },
        { nkgeo::Box2d { { 50, 0 }, { 51, 1 } }, false },
        { nkgeo::Box2d::empty(), true },
    };
    for (const auto& [box, left] : boxes) {
        EXPECT_EQ(kelo::cam::leftOf(box, keepBelow49), left) << box.upper[0];
    }
}

} // namespace
