// Die group choice for one bend: the table rows of the nearest thickness,
// interpolated at the bend angle, ordered by priority and closeness to the
// constructed radius, with the neutral axis as the fallback.
#include "dieselector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using kelo::BendDieChoice;
using kelo::BendDieChoiceType;
using kelo::backend::DieSelector;

constexpr double degree = std::numbers::pi / 180.0;

DieSelector::Option row(
    const char* upper, const char* lower, double thickness, double angle, double radius, double sharpDeduction = 0.0)
{
    DieSelector::Option option;
    option.sheetBendingMaterialId = "steel";
    option.upperDieGroupId = upper;
    option.lowerDieGroupId = lower;
    option.thickness = thickness;
    option.bendAngle = angle;
    option.innerRadius = radius;
    option.sharpDeduction = sharpDeduction;
    return option;
}

DieSelector::Input tables(std::vector<DieSelector::Option> options)
{
    DieSelector::Input input;
    input.options = std::move(options);
    input.upperDieGroups = { { "U1", "U1", "", 1.0 }, { "U3", "U3", "", 3.0 } };
    input.lowerDieGroups = { { "L16", "L16", "", 16.0 }, { "L40", "L40", "", 40.0 } };
    input.addNeutralAxisChoice = true;
    return input;
}

std::string describe(const std::vector<BendDieChoice>& choices)
{
    std::string text;
    for (const auto& c : choices) {
        text += c.type == BendDieChoiceType::neutralAxis
            ? std::string("neutral")
            : (c.upperDieGroupId + "/" + c.lowerDieGroupId + "@" + QString::number(c.thickness)).toStdString();
        text += " ";
    }
    return text;
}

TEST(DieSelector, NearestThicknessGroupsAndTheNeutralAxisFallback)
{
    struct Case {
        const char* name;
        std::vector<DieSelector::Option> options;
        double thickness;
        const char* expected;
    };
    const std::vector<Case> cases {
        { "no options", {}, 2.0, "neutral " },
        // 0.0 takes part in the nearest thickness: 4 and 5 are farther.
        { "only thicker rows", { row("U1", "L16", 4.0, 90, 2), row("U1", "L16", 5.0, 90, 2) }, 2.0, "neutral " },
        { "equal distance: the first wins", { row("U1", "L16", 1.0, 90, 2), row("U3", "L16", 3.0, 90, 2) }, 2.0,
            "U1/L16@1 neutral " },
        // The groups are taken from the back; the two tie on every criterion.
        { "two thicknesses of one pair within the filter",
            { row("U1", "L16", 2.0, 90, 2), row("U1", "L16", 2.03, 90, 2) }, 2.0, "U1/L16@2.03 U1/L16@2 neutral " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DieSelector::Query query { c.thickness, 90 * degree, 100.0 };
        EXPECT_EQ(describe(DieSelector::select(tables(c.options), query, 2.0)), c.expected);
    }
}

TEST(DieSelector, InterpolationBetweenRowsAndItsLimits)
{
    const std::vector<DieSelector::Option> single { row("U1", "L16", 2, 90, 3, 4) };
    const auto near = DieSelector::interpolateDeduction(single, 90.4);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->bendAngle, 90.0);
    EXPECT_FALSE(DieSelector::interpolateDeduction(single, 90.5));

    const std::vector<DieSelector::Option> rows { row("U1", "L16", 2, 90, 2, 6), row("U1", "L16", 2, 30, 8, 1),
        row("U1", "L16", 2, 60, 4, 3) };
    EXPECT_FALSE(DieSelector::interpolateDeduction(rows, 96));
    const auto beyond = DieSelector::interpolateDeduction(rows, 94);
    ASSERT_TRUE(beyond);
    EXPECT_NEAR(beyond->innerRadius, 2.0 - 2.0 * 4.0 / 30.0, 1e-12);
    EXPECT_NEAR(beyond->sharpDeduction, 6.0 + 3.0 * 4.0 / 30.0, 1e-12);
    // Below the first row the radius runs towards 5000 at 0°.
    const auto low = DieSelector::interpolateDeduction(rows, 20);
    ASSERT_TRUE(low);
    EXPECT_NEAR(low->innerRadius, 5000.0 + (8.0 - 5000.0) * 20.0 / 30.0, 1e-9);
    EXPECT_NEAR(low->sharpDeduction, 20.0 / 30.0, 1e-12);
    // A radius that falls to nothing is kept just above it.
    const auto tiny
        = DieSelector::interpolateDeduction({ row("U1", "L16", 2, 30, 1), row("U1", "L16", 2, 60, 0.0001) }, 60);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->innerRadius, 0.0002);
    // Two rows at one angle give no slope and no division by zero.
    const auto flat
        = DieSelector::interpolateDeduction({ row("U1", "L16", 2, 90, 2, 5), row("U1", "L16", 2, 90, 3, 5) }, 91);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(std::isfinite(flat->innerRadius));
    EXPECT_TRUE(std::isfinite(flat->sharpDeduction));
}

// A die pair of higher priority goes first; among equal priorities the one
// nearer the constructed radius, then the smaller upper radius; the neutral
// axis comes before pairs that cannot make the bend.
TEST(DieSelector, ChoicesAreOrderedByPriorityClosenessAndSuitability)
{
    auto input = tables({ row("U1", "L16", 2, 90, 2.0), row("U3", "L16", 2, 90, 2.0), row("U1", "L40", 2, 90, 6.0) });
    const DieSelector::Query query { 2.0, 90 * degree, 30.0 };
    // The 40 mm die is wider than the flanges allow.
    EXPECT_EQ(describe(DieSelector::select(input, query, 2.0)), "U1/L16@2 U3/L16@2 neutral U1/L40@2 ");
    input.dieGroupPriorities = { { "U3", "L16", "steel", 2.0, 5 } };
    EXPECT_EQ(describe(DieSelector::select(input, query, 2.0)), "U3/L16@2 U1/L16@2 neutral U1/L40@2 ");
    input.addNeutralAxisChoice = false;
    EXPECT_EQ(describe(DieSelector::select(input, query, 2.0)), "U3/L16@2 U1/L16@2 U1/L40@2 ");
}

TEST(DieSelector, ChoiceValues)
{
    const auto input = tables({});
    // 90° with radius 2, sheet 2: outer radius 4, d = 4, 2d + 0 - π/2·4.
    const auto choice = DieSelector::toDieChoice(input, row("U1", "L16", 2, 90, 2));
    EXPECT_NEAR(choice.roundDeduction, 8.0 - std::numbers::pi / 2.0 * 4.0, 1e-12);
    EXPECT_EQ(choice.innerRadius, 2.0);
    EXPECT_EQ(choice.type, BendDieChoiceType::database);
    // A narrow opening limits the radius.
    const auto limited = DieSelector::toDieChoice(input, row("U1", "L16", 2, 90, 20));
    EXPECT_NEAR(limited.innerRadius, 8.0 / std::sin(45 * degree), 1e-12);
    const auto neutral = DieSelector::neutralAxisChoice({ 2.0, -90 * degree, 10.0 }, 1.5);
    // A downward bend deducts as an upward one does.
    EXPECT_NEAR(neutral.roundDeduction, -0.5 * 90 * degree * 2.0, 1e-12);
    EXPECT_EQ(neutral.innerRadius, 1.5);
    EXPECT_TRUE(neutral.upperDieGroupId.isEmpty());
    // Sharp bends are made at the constructed radius.
    const auto sharp = DieSelector::select(tables({ row("U1", "L16", 2, 160, 3) }), { 2.0, 160 * degree, 100.0 }, 2.5);
    ASSERT_EQ(sharp.size(), 2u);
    EXPECT_EQ(sharp[0].innerRadius, 2.5);
    EXPECT_EQ(sharp[1].innerRadius, 2.5);
}

// Half the sheet thickness along the bend, whichever way the bend goes.
TEST(DieSelector, TheNeutralAxisChoiceDeductsTheSameForBothDirections)
{
    for (const double angle : { 90.0, -90.0 }) {
        SCOPED_TRACE(angle);
        const auto choices = DieSelector::select(tables({}), { 2.0, angle * degree, 30.0 }, 2.4);
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_DOUBLE_EQ(choices[0].roundDeduction, -0.5 * (std::numbers::pi / 2) * 2.0);
        EXPECT_DOUBLE_EQ(choices[0].innerRadius, 2.4);
    }
}

} // namespace

// A sharp bend is made at the constructed radius r whatever die: with r at
// least the sheet's thickness the choices are ordered on the radii the dies
// give and then all get r; with r below it they all get r first, so that the
// ordering sees r alone and the smaller upper die goes first.
TEST(DieSelector, ASharpBendOrdersOnTheDiesRadiiOrOnTheConstructedOne)
{
    struct Case {
        const char* what;
        double angle;
        double radius;
        std::vector<DieSelector::Option> rows;
        const char* order;
        std::vector<double> radii;
    };
    const Case cases[] = {
        { "r at least T", 160, 2.5, { row("U3", "L16", 2, 160, 2.5), row("U1", "L16", 2, 160, 6.0) },
            "U3/L16@2 U1/L16@2 neutral ", { 2.5, 2.5, 2.5 } },
        { "r below T", 160, 1.0, { row("U3", "L16", 2, 160, 1.0), row("U1", "L16", 2, 160, 6.0) },
            "U1/L16@2 U3/L16@2 neutral ", { 1.0, 1.0, 1.0 } },
        { "r below T, not sharp", 149.9, 1.0, { row("U3", "L16", 2, 150, 1.0), row("U1", "L16", 2, 150, 6.0) },
            "U3/L16@2 U1/L16@2 neutral ", { 1.0, 6.0, 1.0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto choices = DieSelector::select(tables(c.rows), { 2.0, c.angle * degree, 100.0 }, c.radius);
        EXPECT_EQ(describe(choices), c.order);
        std::vector<double> radii;
        for (const auto& choice : choices) {
            radii.push_back(choice.innerRadius);
        }
        EXPECT_EQ(radii, c.radii);
    }
}
