/*
 * Checks the circle layouts by geometry and by count, first through the packing functions and then
 * through the whole nesting call. One helper lists circles that leave the box or overlap, the
 * other counts the circles of one radius. The packing cases combine both, because a layout can be
 * valid and still place too few circles. The last test feeds many-cornered polygons to nest and
 * has its result judged by the layout checker.
 */
#include "layoutchecker.h"

#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/circlepacking.h>
#include <nknest/nest.h>

#include <cmath>

using nknest::CircleBox;
using nknest::CircleItem;
using nknest::CirclePlacement;

namespace {

// Inside the box and pairwise apart, within 1e-6.
std::string problems(const std::vector<CirclePlacement>& circles, const CircleBox& box)
{
    // An empty text means a valid layout; otherwise a failed comparison prints every violation
    // with the circles' indices.
    std::string out;
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const auto& c = circles[i];
        if (c.x - c.radius < box.minX - 1e-6 || c.x + c.radius > box.maxX + 1e-6 || c.y - c.radius < box.minY - 1e-6
            || c.y + c.radius > box.maxY + 1e-6) {
            out += "circle " + std::to_string(i) + " outside\n";
        }
        // Starting after i looks at each pair once and never compares a circle with itself.
        for (std::size_t j = i + 1; j < circles.size(); ++j) {
            const auto& d = circles[j];
            // Circles that touch are allowed, since the centres may be as close as the sum of the
            // radii, less the tolerance.
            if (std::hypot(c.x - d.x, c.y - d.y) < c.radius + d.radius - 1e-6) {
                out += "circles " + std::to_string(i) + " and " + std::to_string(j) + " overlap\n";
            }
        }
    }
    return out;
}

std::size_t countOf(const std::vector<CirclePlacement>& circles, double radius)
{
    return static_cast<std::size_t>(std::count_if(
        circles.begin(), circles.end(), [&](const CirclePlacement& c) { return std::abs(c.radius - radius) < 1e-9; }));
}

} // namespace

// In the closing case, a staggered layout of radius 10 in a 100 by 100 box gets rows of 5, 4, 5, 4
// and 5, or 23 circles, against 25 on the grid.
TEST(CirclePacking, SquareGridCountsAndBudget)
{
    const CircleBox box { 0, 0, 100, 50 };
    const auto ten = nknest::packSquareGrid({ 10, 100, 0, 0 }, box, 0);
    // A diameter of 20 gives five columns and two rows in a box of 100 by 50, so 10 of the 100
    // wanted circles fit.
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten[1].x, 10);
    // The grid fills a column upward before it moves right: the second circle is above the first,
    // and the third of three starts the next column at x = 30.
    EXPECT_EQ(ten[1].y, 30);
    EXPECT_EQ(ten[9].x, 90);
    const auto three = nknest::packSquareGrid({ 10, 3, 0, 0 }, box, 0);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].x, 30);
    EXPECT_EQ(three[2].y, 10);
    // Each circle takes 1.0 from a budget of 2.5, so a third one would need 3.0 and is left out.
    EXPECT_EQ(nknest::packSquareGrid({ 10, 100, 1.0, 0 }, box, 2.5).size(), 2u);
    // Square grid wins the count comparison in a square box.
    EXPECT_EQ(nknest::packStaggered({ 10, 100, 0, 0 }, { 0, 0, 100, 100 }, 0).size(), 25u);
}

TEST(CirclePacking, EveryArrangementStaysInsideAndApart)
{
    struct Case {
        const char* name;
        CircleItem first;
        CircleItem second;
        CircleBox box;
    };
    // The sizes steer the choice of arrangement. In the first case a grid has one row of 5, while
    // two staggered rows need a height of 20 + 17.32 = 37.32, just under 37.4, and hold 9.
    const Case cases[] = {
        { "staggered beats the grid", { 10, 1000, 0, 0 }, { 10, 0, 0, 1 }, { 0, 0, 100, 37.4 } },
        { "tall box off the origin", { 7, 1000, 0, 0 }, { 7, 0, 0, 1 }, { -50, 20, 10, 300 } },
        { "grid with gap filling", { 30, 25, 0, 0 }, { 10, 100, 0, 1 }, { 0, 0, 300, 300 } },
        { "gap filling, partial last column", { 30, 12, 0, 0 }, { 10, 200, 0, 1 }, { 0, 0, 300, 240 } },
        { "ratio exactly 2.5", { 25, 30, 0, 0 }, { 10, 60, 0, 1 }, { 0, 0, 300, 200 } },
        { "alternating columns", { 20, 40, 0, 0 }, { 10, 80, 0, 1 }, { 0, 0, 250, 180 } },
        { "alternating, tall box off the origin", { 20, 40, 0, 0 }, { 12, 80, 0, 1 }, { 100, -40, 260, 400 } },
        { "equal sizes merge", { 10, 7, 0, 0 }, { 10, 9, 0, 1 }, { 0, 0, 100, 100 } },
    };
    for (const auto& c : cases) {
        const auto circles = nknest::packTwoSizes(c.first, c.second, c.box, 0);
        EXPECT_FALSE(circles.empty()) << c.name;
        EXPECT_EQ(problems(circles, c.box), "") << c.name;
        // The bound adds both counts because equal radii cannot be told apart: in the merging case
        // 7 + 9 circles share radius 10.
        EXPECT_LE(countOf(circles, c.first.radius), static_cast<std::size_t>(c.first.count + c.second.count)) << c.name;
        const auto one = nknest::packOneSize(c.first, c.box, 0);
        EXPECT_EQ(problems(one, c.box), "") << c.name;
    }
    // The large grid of 5 x 5 with small circles in its 16 inner gaps.
    const auto gaps = nknest::packTwoSizes({ 30, 25, 0, 0 }, { 10, 16, 0, 1 }, { 0, 0, 300, 300 }, 0);
    EXPECT_EQ(countOf(gaps, 30), 25u);
    // Five by five large circles enclose four by four gaps, and a gap between circles of radius 30
    // holds a radius up to about 12.4.
    EXPECT_EQ(countOf(gaps, 10), 16u);
    EXPECT_EQ(nknest::packTwoSizes({ 10, 7, 0, 0 }, { 10, 9, 0, 1 }, { 0, 0, 100, 100 }, 0).size(), 16u);
}

TEST(CircleNesting, CirclesAreNestedAndRepeatedByTheCircleLayouts)
{
    // A polygon of 32 corners covers about 3.12 r² of the circle's 3.14 r², well within what
    // isNearlyCircular accepts, so chooseStrategy takes the circle layouts on a rectangular sheet.
    auto disc = [](double r, int count) {
        std::vector<nkgeo::Point2d> points;
        for (int i = 0; i < 32; ++i) {
            points.push_back({ r * std::cos(2 * M_PI * i / 32), r * std::sin(2 * M_PI * i / 32) });
        }
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints(points, 1.0);
        return nknest::preparePart(iop, count, count, { 0 }, 0);
    };
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 1000, 0 }, { 1000, 500 }, { 0, 500 } }, 1.0));
    settings.nestingDistance = 10;
    std::vector<nknest::api::InputIop> parts { disc(50, 200), disc(15, 300) };
    // The helper gives every disc index 0, so the second part needs its own.
    parts[1].inputIndex = 1;
    const auto result = nknest::nest(parts, settings, -1);
    ASSERT_FALSE(result.nestings.empty());
    EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "");

    // Two of one size per sheet, ten wanted: one layout used five times.
    settings = nknest::api::GlobalSettings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 230, 0 }, { 230, 115 }, { 0, 115 } }, 1.0));
    // The settings were replaced as a whole, so the distance has to be set again.
    settings.nestingDistance = 10;
    std::vector<nknest::api::InputIop> ten { disc(50, 10) };
    const auto repeated = nknest::nest(ten, settings, -1);
    ASSERT_EQ(repeated.nestings.size(), 1u);
    // Two discs and the gap between them take 210 of the width of 230, a third would need 320, and
    // the height holds one row.
    EXPECT_EQ(repeated.nestings[0].nestedParts.size(), 2u);
    EXPECT_EQ(repeated.nestings[0].multiplicity, 5);
    EXPECT_EQ(nknest::testing::checkLayout(ten, settings, repeated, true).errors, "");
}
