/*
 * Checks how a nesting strategy is chosen from the parts and the sheet, how a single part is
 * placed, which outlines count as nearly circular and how prepared parts are ordered. Most tests
 * build outlines as point lists, prepare them through part and compare the answer with one worked
 * out by hand or in closed form. Tables of named cases print the name on failure, so that a wrong
 * row can be found.
 */
#include "layoutchecker.h"

#include <nkgeo/d2/polygon.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>
#include <nknest/strategy.h>

#include <cmath>

using nkgeo::Point2d;
using nkgeo::d2::polygonFromPoints;

namespace {

// The part has no holes, and its counts and rotations are handed to preparePart. The tests use
// prepared parts because chooseStrategy, nest and isNearlyCircular take InputIop.
nknest::api::InputIop part(std::vector<Point2d> outer, int minCount, int maxCount, std::vector<double> rotations)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = polygonFromPoints(outer, 1.0);
    return nknest::preparePart(iop, minCount, maxCount, std::move(rotations), 0);
}

// Corners run counterclockwise from (r, 0) on a circle of radius r; the first corner is not
// repeated at the end.
std::vector<Point2d> regular(int n, double r)
{
    std::vector<Point2d> points;
    for (int i = 0; i < n; ++i) {
        points.push_back({ r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n) });
    }
    return points;
}

} // namespace

TEST(Strategy, RectangleAndCircularityDecide)
{
    const auto sheet = polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }, 1.0);
    const auto clockwiseSheet = polygonFromPoints({ { 0, 0 }, { 0, 50 }, { 100, 50 }, { 100, 0 } }, 1.0);
    const auto triangle = polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 0, 50 } }, 1.0);
    const std::vector<Point2d> lShape { { 0, 0 }, { 40, 0 }, { 40, 10 }, { 10, 10 }, { 10, 30 }, { 0, 30 } };
    struct Case {
        const char* name;
        nkgeo::d2::Polygon boundary;
        std::vector<nknest::api::InputIop> parts;
        nknest::Strategy expected;
    };
    // The octagon has area 282.8 in a circle of 314.2, an excess of 31.3 that is below a fifth of
    // its area. The square has area 200 in the same circle, and 114.2 is far above 40, so it
    // counts as a single part. A second copy, a second part or a sheet that is no rectangle leads
    // to the general strategy.
    const Case cases[] = {
        { "no parts, rectangle", sheet, {}, nknest::Strategy::circles },
        { "no parts, triangle", triangle, {}, nknest::Strategy::general },
        { "octagon once", sheet, { part(regular(8, 10), 1, 1, { 0 }) }, nknest::Strategy::circles },
        { "L once", sheet, { part(lShape, 1, 1, { 0 }) }, nknest::Strategy::singlePart },
        { "L once, clockwise sheet", clockwiseSheet, { part(lShape, 1, 1, { 0 }) }, nknest::Strategy::singlePart },
        { "L twice", sheet, { part(lShape, 1, 2, { 0 }) }, nknest::Strategy::general },
        { "L once on a triangle", triangle, { part(lShape, 1, 1, { 0 }) }, nknest::Strategy::general },
        { "square once is no circle", sheet, { part(regular(4, 10), 1, 1, { 0 }) }, nknest::Strategy::singlePart },
        { "circle then L", sheet, { part(regular(8, 10), 1, 1, { 0 }), part(lShape, 1, 1, { 0 }) },
            nknest::Strategy::general },
    };
    for (const auto& c : cases) {
        nknest::api::GlobalSettings settings(c.boundary);
        EXPECT_EQ(nknest::chooseStrategy(c.parts, settings), c.expected) << c.name;
    }
}

TEST(SinglePart, StandsInTheRotationWithTheBestScore)
{
    nknest::api::GlobalSettings settings(
        polygonFromPoints({ { 0, 0 }, { 3000, 0 }, { 3000, 1500 }, { 0, 1500 } }, 1.0));
    settings.nestingDistance = 10;
    std::vector<nknest::api::InputIop> parts { part(
        { { 0, 0 }, { 1000, 0 }, { 1000, 400 }, { 0, 400 } }, 1, 1, { 0, M_PI / 2 }) };
    // No sheet is asked for, yet the single part is still placed.
    const auto result = nknest::nest(parts, settings, 0);
    ASSERT_EQ(result.nestings.size(), 1u);
    ASSERT_EQ(result.nestings[0].nestedParts.size(), 1u);
    // A quarter turn takes (x, y) to (-y, x). The origin is where the part's own corner (0, 0)
    // lands, which is the lower right corner of the upright box: -400 + 405 = 5 on the left side.
    // The margin of 5 is half the nesting distance of 10.
    const auto& placement = result.nestings[0].nestedParts[0].placement;
    // Upright: the rotated box spans x from -400 to 0 and moves to (5, 5).
    EXPECT_NEAR(placement.origin[0], 405.0, 1e-9);
    EXPECT_NEAR(placement.origin[1], 5.0, 1e-9);
    EXPECT_NEAR(nknest::testing::angleOf(placement), M_PI / 2, 1e-12);
    EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "");

    // Too wide with the margin in its only rotation: nothing.
    settings
        = nknest::api::GlobalSettings(polygonFromPoints({ { 0, 0 }, { 1000, 0 }, { 1000, 1500 }, { 0, 1500 } }, 1.0));
    // The part is 1000 wide and needs 5 on both sides, so 1010 does not go into 1000. Upright it
    // would need 410 by 1010 and fit, which is why the quarter turn is missing from the rotations
    // below.
    settings.nestingDistance = 10;
    // 6.2832 is a full turn to within 0.00002, so both entries stand for the same direction.
    parts[0].rotations = { 0, 6.2832 };
    EXPECT_TRUE(nknest::nest(parts, settings, -1).nestings.empty());
}

// A regular polygon's enclosing circle is its circumcircle, so its answer is
// known in closed form: the hexagon (circle 1.209 times its area) is just no
// circle, the octagon (1.111) is one. Turned, an outline's extent along the
// axes changes while its circle does not; outlines of many points come in
// their order along the contour.
TEST(Strategy, CircularityOfRegularPolygonsInAnyTurn)
{
    for (const int n : { 3, 4, 5, 6, 7, 8, 9, 12, 16, 40, 400, 2000 }) {
        // M_PI / n is half the angle between two corners, so edge midpoints come to lie where
        // corners were.
        for (const double turn : { 0.0, 0.1, M_PI / n, 0.7, 1.3 }) {
            const double radius = 20;
            std::vector<Point2d> points;
            for (int i = 0; i < n; ++i) {
                const double a = turn + 2 * M_PI * i / n;
                // The centre (50, 25) is away from the origin, so an answer that measured from the
                // origin would fail.
                points.push_back({ 50 + radius * std::cos(a), 25 + radius * std::sin(a) });
            }
            const double area = 0.5 * n * radius * radius * std::sin(2 * M_PI / n);
            // The circle may exceed the outline by a fifth of the outline's area. For n = 6 the
            // areas are 1256.6 and 1039.2, and 217.4 is more than 207.8; for n = 7 the outline has
            // 1094.6, and 162.1 is less than 218.9.
            const bool expected = 0.2 * area >= M_PI * radius * radius - area;
            EXPECT_EQ(nknest::isNearlyCircular(part(points, 1, 1, { 0 })), expected) << n << " corners, turn " << turn;
        }
    }
}

// Long outlines of many points: slots of growing length and a thin ring
// sector, none of them a circle, and a slightly flattened 2000-gon that is.
TEST(Strategy, CircularityOfLongOutlines)
{
    // Two half circles of radius 10, the right one first, joined by the straight sides between
    // their end points. The enclosing circle has radius 10 + length / 2. Length 1 gives 346.4
    // around an area of 334.2, which is circular; length 10 gives 706.9 around 514.2, which is
    // not.
    const auto slot = [](double length, int perEnd) {
        std::vector<Point2d> points;
        for (int i = 0; i <= perEnd; ++i) {
            const double a = -M_PI / 2 + M_PI * i / perEnd;
            points.push_back({ length + 10 * std::cos(a), 10 * std::sin(a) });
        }
        for (int i = 0; i <= perEnd; ++i) {
            const double a = M_PI / 2 + M_PI * i / perEnd;
            points.push_back({ 10 * std::cos(a), 10 * std::sin(a) });
        }
        return points;
    };
    std::vector<Point2d> flattened;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2 * M_PI * i / 2000;
        // The half axes 20 and 19 make the circle 20 / 19 = 1.053 times the outline's area, well
        // within 1.2.
        flattened.push_back({ 20 * std::cos(a), 19 * std::sin(a) });
    }
    std::vector<Point2d> sector;
    for (int i = 0; i <= 1000; ++i) {
        const double a = 0.8 * M_PI * i / 1000;
        sector.push_back({ 100 * std::cos(a), 100 * std::sin(a) });
    }
    // The inner arc runs backwards, so the contour closes without crossing itself. The ring of
    // width 5 covers about 1225, while a circle around its ends, 190 apart, covers more than
    // 28000.
    for (int i = 1000; i >= 0; --i) {
        const double a = 0.8 * M_PI * i / 1000;
        sector.push_back({ 95 * std::cos(a), 95 * std::sin(a) });
    }
    struct Case {
        const char* name;
        std::vector<Point2d> outline;
        bool expected;
    };
    const Case cases[] = {
        { "slot 1 wide", slot(1, 1000), true },
        { "slot 10 long", slot(10, 1000), false },
        { "slot 400 long", slot(400, 1000), false },
        { "ring sector", sector, false },
        { "flattened 2000-gon", flattened, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nknest::isNearlyCircular(part(c.outline, 1, 1, { 0 })), c.expected) << c.name;
    }
}

TEST(PartOrder, SmallerPartsFirstThenFewerHolesThenTheHoleSumInWholeUnits)
{
    // A part of the given area with one rectangular hole per hole area.
    const auto withHoles = [](double area, std::vector<double> holes) {
        nknest::api::InputIop p;
        p.iop.outerPolygon = polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }, 1.0);
        for (const double h : holes) {
            // Each hole is 1 wide and h high, so its area is h.
            p.iop.innerPolygons.push_back(
                polygonFromPoints({ { 10, 10 }, { 10, 10 + h }, { 11, 10 + h }, { 11, 10 } }, 1.0));
        }
        // The area is set by hand and has nothing to do with the 100 by 100 outline, so area and
        // holes can be varied separately.
        p.area = area;
        return p;
    };
    struct Case {
        const char* name;
        nknest::api::InputIop a;
        nknest::api::InputIop b;
        bool aFirst;
        bool bFirst;
    };
    const Case cases[] = {
        { "smaller area first", withHoles(40, { 9 }), withHoles(50, {}), true, false },
        { "fewer holes first", withHoles(50, { 9 }), withHoles(50, { 1, 1 }), true, false },
        // 5 then 10 against 5 then 11, though 11.4 is more than 11.3.
        { "hole sum cut after every hole", withHoles(50, { 5.7, 5.7 }), withHoles(50, { 5.2, 6.1 }), true, false },
        { "hole sums equal in whole units", withHoles(50, { 2.5 }), withHoles(50, { 2.9 }), false, false },
        { "an area that is not a number leaves it to the holes", withHoles(NAN, { 1 }), withHoles(50, { 1, 1 }), true,
            false },
    };
    // Both directions are asked because a sort needs a strict order: false both ways means
    // equivalent, as for 2.5 and 2.9, which are both cut to 2. Comparisons with NAN are false both
    // ways as well, so the hole counts 1 and 2 decide there.
    for (const auto& c : cases) {
        EXPECT_EQ(nknest::preparedPartLess(c.a, c.b), c.aFirst) << c.name;
        EXPECT_EQ(nknest::preparedPartLess(c.b, c.a), c.bFirst) << c.name;
    }
}
