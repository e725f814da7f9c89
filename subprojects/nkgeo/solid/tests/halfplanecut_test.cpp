#include "drawnregions.h"
#include "samearea.h"

#include <nkcore/nkexception.h>
#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/halfplanecut.h>
#include <nkgeo/kit/bspline.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/indexedbody.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace nkgeo;
using namespace nkgeo::d2;
using namespace nkgeo::testing;

namespace {

// A square with a square hole whose lower side runs along y = 4.
Area squareWithSquareHole()
{
    return region(
        loop({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }), { loop({ { 3, 4 }, { 3, 7 }, { 7, 7 }, { 7, 4 } }) });
}

Area disc()
{
    return region(circle(Point2d(0, 0), 3, false));
}

// A U open to +y with a hole in each arm; a round one in the right arm.
Area yoke()
{
    return region(loop({ { 0, 0 }, { 6, 0 }, { 6, 4 }, { 4, 4 }, { 4, 1 }, { 2, 1 }, { 2, 4 }, { 0, 4 } }),
        { loop({ { 0.5, 2 }, { 0.5, 3 }, { 1.5, 3 }, { 1.5, 2 } }), circle(Point2d(5, 2.5), 0.5, true) });
}

struct Case {
    std::string name;
    std::function<Area()> area;
    DirectedLine line;
    // The cut leaves regions that meet in a point on the line: the Booleans make it.
    bool meets = false;
};

} // namespace

// Both sides of the split cut on the loops are the regions the Booleans cut:
// holes crossed, beside the line on either side and opened by it, arcs
// tangent to the line and crossed twice, edges along the line either way,
// lines through corners, regions on one side and lines that miss them.
TEST(HalfPlaneCut, SplitMatchesTheBooleans)
{
    const std::vector<Case> cases {
        { "hole crossed", squareWithRoundHole, ln(5, 0, 5, 1) },
        { "hole crossed, other way", squareWithRoundHole, ln(5, 1, 5, 0) },
        { "hole crossed off its centre", squareWithRoundHole, ln(0, 3.5, 1, 3.5) },
        { "hole wholly on the right", squareWithRoundHole, ln(8, 0, 8, 1) },
        { "hole wholly on the left", squareWithRoundHole, ln(2, 0, 2, 1) },
        { "hole tangent to the line at a corner", squareWithRoundHole, ln(3, 1, 3, 0), true },
        { "hole tangent to the line, other way", squareWithRoundHole, ln(3, 0, 3, 1) },
        { "hole's side along the line", squareWithSquareHole, ln(0, 4, 1, 4) },
        { "hole's side along the line, other way", squareWithSquareHole, ln(1, 4, 0, 4) },
        { "hole's corners on a slanted line", squareWithSquareHole, ln(3, 4, 7, 7) },
        { "disc tangent, outside", disc, ln(-1, 3, 1, 3) },
        { "disc tangent, inside", disc, ln(1, 3, -1, 3) },
        { "disc cut off its centre", disc, ln(1.2, -1, 1.2, 1) },
        { "disc cut through its centre", disc, ln(0, -1, 0, 1) },
        { "disc through its arcs' joints", disc, ln(-4, 0, 4, 0) },
        { "slot's arc crossed twice", slot, ln(6.5, 1, 6.5, -1) },
        { "slot at the arc's joints", slot, ln(6, -1, 6, 1) },
        { "slot along its side", slot, ln(0, 1, 6, 1) },
        { "slot slanted", slot, ln(0, -1.5, 6, 1.5) },
        { "edge along the line, outside", ell, ln(0, 1, 0, 0) },
        { "edge along the line, inside", ell, ln(0, 0, 0, 1) },
        { "inner edge along the line", ell, ln(1, 0, 1, 1) },
        { "inner edge along the line, other way", ell, ln(1, 1, 1, 0) },
        { "line through a corner", ell, ln(0, 0, 4, 4) },
        { "line through two corners", ell, ln(4, 1, 1, 4) },
        { "line through a reflex corner", ell, ln(0, 2, 1, 1), true },
        { "arms cut apart, holes kept in each", yoke, ln(0, 1.5, 1, 1.5) },
        { "arms cut apart, other way", yoke, ln(1, 1.5, 0, 1.5) },
        { "arms and holes crossed", yoke, ln(0, 2.5, 1, 2.5) },
        { "arms crossed slanted", yoke, ln(0, 3.2, 6, 1.4) },
        { "two pieces, one cut", twoPieces, ln(6, -1, 6, 3) },
        { "two pieces, between them", twoPieces, ln(3, 1, 3, 0) },
        { "two pieces, the disc tangent", twoPieces, ln(0, 2, 1, 2) },
        { "region wholly left", squareWithRoundHole, ln(20, 0, 20, 1) },
        { "region wholly right", squareWithRoundHole, ln(-1, 0, -1, 1) },
        { "line along the region's side", squareWithRoundHole, ln(0, 0, 1, 0) },
        { "line along the region's side, other way", squareWithRoundHole, ln(1, 0, 0, 0) },
        { "mirrored face", mirrored, ln(-5, 0, -5, 1) },
        { "mirrored face, hole wholly on one side", mirrored, ln(0, 8, 1, 8) },
    };
    for (const auto& c : cases) {
        const Area area = c.area();
        // Only where pieces would meet in a point are the Booleans asked.
        EXPECT_EQ(cutLeftOfLines(area, { c.line }).has_value(), !c.meets) << c.name;
        const auto [left, right] = splitAtLine(area, c.line.from, c.line.to);
        const auto [boolLeft, boolRight] = splitAtLineByBooleans(area, c.line.from, c.line.to);
        EXPECT_EQ(nkgeo::testing::areaDifference(left, boolLeft, 1e-6), "") << c.name << ", left";
        EXPECT_EQ(nkgeo::testing::areaDifference(right, boolRight, 1e-6), "") << c.name << ", right";
        EXPECT_EQ(left.hasRegion(), boolLeft.hasRegion()) << c.name;
        EXPECT_EQ(right.hasRegion(), boolRight.hasRegion()) << c.name;
    }
}

// Several lines in turn cut a region as the splits at each line in turn do.
TEST(HalfPlaneCut, LinesInTurnMatchTheSplitsInTurn)
{
    const std::vector<std::pair<std::function<Area()>, std::vector<DirectedLine>>> cases {
        { squareWithRoundHole, { ln(3.5, 0, 6.5, 0), ln(6.5, 0, 6.5, 10), ln(6.5, 10, 3.5, 10), ln(3.5, 10, 3.5, 0) } },
        { yoke, { ln(0, 1.5, 1, 1.5), ln(5, 0, 5, 1) } },
        { slot, { ln(6.5, 1, 6.5, -1), ln(0, 0.5, 1, 0.5) } },
        { twoPieces, { ln(1, -1, 1, 3), ln(0, 1, 10, 1) } },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Area area = cases[i].first();
        Area expected(area);
        for (const auto& line : cases[i].second) {
            expected = splitAtLineByBooleans(expected, line.from, line.to).first;
        }
        const auto cut = cutLeftOfLines(area, cases[i].second);
        ASSERT_TRUE(cut.has_value()) << "case " << i;
        EXPECT_EQ(nkgeo::testing::areaDifference(*cut, expected, 1e-6), "") << "case " << i;
    }
}

// A wavy top edge through (0, 0) and (10, 0) over a rectangle down to y = -5.
Area wavy()
{
    std::vector<Point3d> points;
    for (int i = 0; i <= 20; ++i) {
        points.emplace_back(0.5 * i, std::sin(0.5 * i), 0.0);
    }
    std::reverse(points.begin(), points.end());
    const kit::Curve top = kit::interpolatedCurve(points, {}, 1e-6);
    return createAreaFromCurves(
        { kit::lineCurve(Point3d(0, 0, 0), Point3d(0, -5, 0)), kit::lineCurve(Point3d(0, -5, 0), Point3d(10, -5, 0)),
            kit::lineCurve(Point3d(10, -5, 0), Point3d(10, std::sin(10.0), 0)), top },
        1e-4);
}

// Edges held as splines that are lines and arcs are cut on the loops; other
// curves are left to the Booleans, which the split still gives.
TEST(HalfPlaneCut, SplinesOfLinesAndArcsAreCutOtherCurvesGoToTheBooleans)
{
    const Area splines = rebuildFromEdgeCurves(squareWithRoundHole());
    const Area free = wavy();
    ASSERT_FALSE(free.isEmptyOperand());
    // A square whose top is a spline of degree 5 over poles on one line, as a
    // bend's unfolded edges come.
    const kit::Curve top = kit::makeBsplineCurve(5,
        { Point3d(10, 10, 0), Point3d(7, 10, 0), Point3d(5.5, 10, 0), Point3d(4, 10, 0), Point3d(2, 10, 0),
            Point3d(0, 10, 0) },
        { 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1 });
    const Area straight = createAreaFromCurves(
        { kit::lineCurve(Point3d(0, 10, 0), Point3d(0, 0, 0)), kit::lineCurve(Point3d(0, 0, 0), Point3d(10, 0, 0)),
            kit::lineCurve(Point3d(10, 0, 0), Point3d(10, 10, 0)), top },
        1e-4);
    ASSERT_FALSE(straight.isEmptyOperand());
    // A top through the line at every 32nd of its range that rises off it
    // between two of them: one pole off the line, whose span lies between them.
    const kit::Curve bump = kit::makeBsplineCurve(2,
        { Point3d(10, 10, 0), Point3d(8, 10, 0), Point3d(5.2, 10, 0), Point3d(5, 11, 0), Point3d(4.8, 10, 0),
            Point3d(2, 10, 0), Point3d(0, 10, 0) },
        { 0, 0, 0, 0.51, 0.515, 0.52, 0.525, 1, 1, 1 });
    const Area bumped = createAreaFromCurves(
        { kit::lineCurve(Point3d(0, 10, 0), Point3d(0, 0, 0)), kit::lineCurve(Point3d(0, 0, 0), Point3d(10, 0, 0)),
            kit::lineCurve(Point3d(10, 0, 0), Point3d(10, 10, 0)), bump },
        1e-4);
    ASSERT_FALSE(bumped.isEmptyOperand());
    EXPECT_GT(bumped.area(), 100.01);
    // A quarter circle of three rational pieces, the middle one, over 2 degrees
    // and a 50th of the range, pushed off the circle between two samples.
    const auto onCircle = [](double degrees, double r) {
        const double a = degrees * std::numbers::pi / 180;
        return Point3d(r * std::cos(a), r * std::sin(a), 0);
    };
    const double side = std::cos(22 * std::numbers::pi / 180), middle = std::cos(std::numbers::pi / 180);
    const kit::Curve arc = kit::makeBsplineCurve(2,
        { onCircle(0, 5), onCircle(22, 5 / side), onCircle(44, 5), onCircle(45, 5 / middle + 0.5), onCircle(46, 5),
            onCircle(68, 5 / side), onCircle(90, 5) },
        { 0, 0, 0, 0.5, 0.5, 0.51, 0.51, 1, 1, 1 }, { 1, side, 1, middle, 1, side, 1 });
    const Area offArc = createAreaFromCurves(
        { kit::lineCurve(Point3d(0, 0, 0), Point3d(5, 0, 0)), arc, kit::lineCurve(Point3d(0, 5, 0), Point3d(0, 0, 0)) },
        1e-4);
    ASSERT_FALSE(offArc.isEmptyOperand());
    EXPECT_GT(offArc.area(), 25 * std::numbers::pi / 4 + 0.01);
    for (const auto& [name, area, native] :
        { std::tuple { "splines", &splines, true }, std::tuple { "straight spline", &straight, true },
            std::tuple { "spline off its line between samples", &bumped, false },
            std::tuple { "spline off its circle between samples", &offArc, false },
            std::tuple { "free curve", &free, false } }) {
        for (const auto& line : { ln(5, 0, 5, 1), ln(0, -1, 1, -1), ln(3, 0, 7, 1) }) {
            EXPECT_EQ(cutLeftOfLines(*area, { line }).has_value(), native) << name;
            const auto [left, right] = splitAtLine(*area, line.from, line.to);
            const auto [boolLeft, boolRight] = splitAtLineByBooleans(*area, line.from, line.to);
            EXPECT_EQ(nkgeo::testing::areaDifference(left, boolLeft, 1e-6), "") << name;
            EXPECT_EQ(nkgeo::testing::areaDifference(right, boolRight, 1e-6), "") << name;
        }
    }
}

TEST(HalfPlaneCut, NoLineNoRegionAndAPoint)
{
    const Area area = squareWithRoundHole();
    const auto whole = cutLeftOfLines(area, {});
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(nkgeo::testing::areaDifference(*whole, area, 1e-9), "");
    const auto none = cutLeftOfLines(Area(), { ln(0, 0, 0, 1) });
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->hasRegion());
    const auto outside = cutLeftOfLines(area, { ln(-1, 0, -1, 1) });
    ASSERT_TRUE(outside.has_value());
    EXPECT_TRUE(outside->isEmptyOperand());
    EXPECT_THROW(cutLeftOfLines(area, { ln(1, 1, 1, 1) }), NKexception);
}

// A line that a region keeps clear of, if only by less than the tolerance
// (1e-4 here), leaves it whole: an edge running at that distance is not
// told on the line, whichever of its ends the tolerance takes. The cut by the
// other lines is the Booleans' one.
TEST(HalfPlaneCut, LinesTheRegionKeepsClearOfWithinTheToleranceCutNothing)
{
    // Its lower edge rises by 2e-12 from left to right.
    const auto tilted = [] { return region(loop({ { 0, 0 }, { 10, 2e-12 }, { 10, 5 }, { 0, 5 } })); };
    const double gap = 1e-4 - 1e-12;
    const std::vector<Case> cases {
        { "edge at the tolerance from the line", tilted, ln(0, -gap, 1, -gap) },
        { "edge at half the tolerance", tilted, ln(0, -0.5e-4, 1, -0.5e-4) },
        { "edge at the tolerance, the line slanted", tilted, ln(0, -gap, 10, -gap + 1e-12) },
        { "disc at half the tolerance", disc, ln(-1, -3.00005, 1, -3.00005) },
    };
    for (const auto& c : cases) {
        const Area area = c.area();
        ASSERT_NEAR(area.tolerance(), 1e-4, 1e-12) << c.name;
        const auto cut = cutLeftOfLines(area, { c.line });
        ASSERT_TRUE(cut.has_value()) << c.name;
        EXPECT_EQ(nkgeo::testing::areaDifference(*cut, area, 1e-9), "") << c.name;
        // With the other sides of a box about the region's corner.
        const double y = c.line.from.y();
        const auto corner = cutLeftOfLines(area, { c.line, ln(1, y, 1, 1), ln(1, 1, -5, 1), ln(-5, 1, -5, y) });
        ASSERT_TRUE(corner.has_value()) << c.name;
        const Area boolean = intersection(Area(area), createArea(Box2d { Point2d(-5, y), Point2d(1, 1) }));
        EXPECT_EQ(nkgeo::testing::areaDifference(*corner, boolean, 1e-6), "") << c.name;
    }
}

// A convex polygon of lines gives its sides, in order, the region on their
// left; arcs, holes, several faces and a turn to the right give none.
TEST(HalfPlaneCut, ConvexPolygonsGiveTheirSides)
{
    struct Polygon {
        std::string name;
        std::function<Area()> area;
        std::size_t sides;
    };
    const std::vector<Polygon> cases {
        { "square",
            [] {
                return region(loop({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }));
            },
            4 },
        { "slanted hexagon",
            [] {
                return region(loop({ { 0, 0 }, { 3, -1 }, { 5, 1 }, { 5, 3 }, { 2, 4 }, { -1, 2 } }));
            },
            6 },
        { "a corner that does not turn",
            [] {
                return region(loop({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 0, 1 } }));
            },
            5 },
        { "mirrored square",
            [] {
                Area area = region(loop({ { 0, 0 }, { 3, 0 }, { 3, 1 }, { 0, 1 } }));
                CoordinateSystem2d cs;
                cs.rotationMatrix.entries = { -1.0, 0.0, 0.0, 1.0 };
                area.transform(cs);
                return area;
            },
            4 },
        { "ell", ell, 0 },
        { "square with a hole", squareWithSquareHole, 0 },
        { "disc", disc, 0 },
        { "slot", slot, 0 },
        { "two pieces", twoPieces, 0 },
        { "no region", [] { return Area(); }, 0 },
    };
    for (const auto& c : cases) {
        const Area polygon = c.area();
        const auto sides = convexSides(polygon);
        ASSERT_EQ(sides.has_value(), c.sides > 0) << c.name;
        if (!sides) {
            continue;
        }
        EXPECT_EQ(sides->size(), c.sides) << c.name;
        for (std::size_t i = 0; i < sides->size(); ++i) {
            EXPECT_LT(distance((*sides)[i].to, (*sides)[(i + 1) % sides->size()].from), 1e-9) << c.name;
        }
        // A large region cut on the sides is the polygon.
        const Area large = region(loop({ { -10, -10 }, { 10, -10 }, { 10, 10 }, { -10, 10 } }));
        const auto cut = cutLeftOfLines(large, *sides);
        ASSERT_TRUE(cut.has_value()) << c.name;
        EXPECT_EQ(nkgeo::testing::areaDifference(*cut, polygon, 1e-9), "") << c.name;
    }
}

// Two regions brought together across a line overlap where the Booleans on
// the whole regions say, when each is first cut to where the other can
// reach: holes crossing the overlap, arcs tangent to its ends, edges along
// the line, pieces on one side only, a slanted line and regions that only touch.
TEST(HalfPlaneCut, OverlapAcrossALineIsTheOneOfTheWholeRegions)
{
    const auto shifted = [](Area area, double dx, double dy) {
        CoordinateSystem2d cs;
        cs.origin = Vector2d { dx, dy };
        area.transform(cs);
        return area;
    };
    // Left of x = 0, a round hole near the line; right of it, a square one.
    const auto left = [&] {
        return region(loop({ { -10, 0 }, { 0, 0 }, { 0, 10 }, { -10, 10 } }), { circle(Point2d(-1.5, 5), 1, true) });
    };
    const auto right = [&] { return shifted(squareWithSquareHole(), 0, -2); };
    struct Overlap {
        std::string name;
        std::function<Area()> a;
        std::function<Area()> b;
        Point2d p0;
        Point2d p1;
        double d1;
        double d2;
    };
    const std::vector<Overlap> cases {
        { "holes crossing", left, right, Point2d(0, 0), Point2d(0, 1), 4.0, 2.5 },
        { "holes crossing, other way", right, left, Point2d(0, 1), Point2d(0, 0), 4.0, 2.5 },
        { "narrow strip beside the holes", left, right, Point2d(0, 0), Point2d(0, 1), 0.2, 0.1 },
        { "arc tangent to the strip's end", [&] { return shifted(slot(), -7, 3); }, right, Point2d(0, 0), Point2d(0, 1),
            1.0, 1.0 },
        { "disc across the line", disc, [&] { return shifted(disc(), 5, 0); }, Point2d(2.5, 0), Point2d(2.5, 1), 2.0,
            1.0 },
        { "edges on the line", left, right, Point2d(0, 0), Point2d(0, 1), 0.0, 0.0 },
        { "one side only", left, [&] { return shifted(squareWithSquareHole(), 30, 0); }, Point2d(0, 0), Point2d(0, 1),
            0.2, 0.1 },
        { "two pieces", [&] { return shifted(twoPieces(), -8, 0); }, right, Point2d(0, 0), Point2d(0, 1), 2.0, 2.0 },
        { "slanted line", yoke, [&] { return shifted(yoke(), 3, 3); }, Point2d(0, 6), Point2d(6, 0), 1.0, 0.5 },
        // One of the two, cut to where the other can reach, is a convex polygon.
        { "a strip against holes",
            [&] {
                return region(loop({ { -3, -1 }, { 0, -1 }, { 0, 12 }, { -3, 12 } }));
            },
            right, Point2d(0, 0), Point2d(0, 1), 2.0, 1.0 },
        { "holes against a strip", right,
            [&] {
                return region(loop({ { -3, -1 }, { 0, -1 }, { 0, 12 }, { -3, 12 } }));
            },
            Point2d(0, 1), Point2d(0, 0), 2.0, 1.0 },
        { "a slanted hexagon against a yoke",
            [] {
                return region(loop({ { 0, 0 }, { 3, -1 }, { 5, 1 }, { 5, 3 }, { 2, 4 }, { -1, 2 } }));
            },
            yoke, Point2d(0, 6), Point2d(6, 0), 1.5, 0.5 },
        { "two strips that only touch",
            [&] {
                return region(loop({ { -3, 0 }, { 0, 0 }, { 0, 5 }, { -3, 5 } }));
            },
            [&] {
                return region(loop({ { 0, 0 }, { 3, 0 }, { 3, 5 }, { 0, 5 } }));
            },
            Point2d(0, 0), Point2d(0, 1), 0.0, 0.0 },
        { "two strips apart",
            [&] {
                return region(loop({ { -3, 0 }, { 0, 0 }, { 0, 5 }, { -3, 5 } }));
            },
            [&] {
                return region(loop({ { 1, 0 }, { 3, 0 }, { 3, 5 }, { 1, 5 } }));
            },
            Point2d(0, 0), Point2d(0, 1), 0.2, 0.1 },
    };
    for (const auto& c : cases) {
        const Area native = overlapAcrossLine(c.a(), c.b(), c.p0, c.p1, c.d1, c.d2);
        const Area whole = overlapAcrossLineByBooleans(c.a(), c.b(), c.p0, c.p1, c.d1, c.d2);
        EXPECT_EQ(native.isEmptyOperand(), whole.isEmptyOperand()) << c.name;
        EXPECT_EQ(nkgeo::testing::areaDifference(native, whole, 1e-6), "") << c.name;
    }
}
