/*
 * Exercises plane areas end to end: building them from boxes, polygons and loose curves, combining
 * them with Booleans, splitting, comparing, saving and turning them back into polygons. Most tests
 * hold a result against a value worked out by hand or against a second route to the same region,
 * such as pairwise unions or the loop search over the bare curves. Small builders make the inputs,
 * and since Booleans consume their operands, the case tables store functions that build fresh
 * areas for every use. The last tests draw random regions from a fixed seed. The tests share no
 * state except spdlog's default logger, which one helper swaps for the length of a scope.
 */
#include "samearea.h"

#include <nkcore/nkexception.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/areaequality.h>
#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/halfplanecut.h>
#include <nkgeo/d2/rectangleunion.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/bspline.h>
#include <nkgeo/kit/curve.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <utility>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

// Needs x0 < x1 and y0 < y1: a box with swapped, equal or NaN corners gives an area without a
// region, as CreateAreaFromShapes checks, and a test using it would then compare nothing.
Area square(double x0, double y0, double x1, double y1)
{
    return createArea(Box2d { Point2d(x0, y0), Point2d(x1, y1) });
}

// Both directions start at the corner (x0, y0). With x0 < x1 and y0 < y1 the default runs
// counter-clockwise, so its signed area is positive; the clockwise form is the usual one for holes
// here.
Polygon rectangle(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    Path p;
    const Point2d a(x0, y0), b(x1, y0), c(x1, y1), d(x0, y1);
    if (clockwise) {
        p = { Segment(a, d), Segment(d, c), Segment(c, b), Segment(b, a) };
    } else {
        p = { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) };
    }
    return Polygon(p);
}

// The tolerance is absolute and applies to each of the four sides separately, so a caller with
// large coordinates has to allow for rounding itself.
void expectBox(const Box2d& box, double x0, double y0, double x1, double y1, double tol = 1e-6)
{
    EXPECT_NEAR(box.lower.x(), x0, tol);
    EXPECT_NEAR(box.lower.y(), y0, tol);
    EXPECT_NEAR(box.upper.x(), x1, tol);
    EXPECT_NEAR(box.upper.y(), y1, tol);
}

// Both ends get the same z, so a loop made of these lines is flat but may lie off the plane z = 0,
// which the flattening test relies on.
kit::Curve line(double x0, double y0, double x1, double y1, double z = 0.0)
{
    return kit::lineCurve(Point3d(x0, y0, z), Point3d(x1, y1, z));
}

// Counts the warnings logged while it lives.
class WarningCounter {
public:
    // The old default logger is taken in the initializer list, before the body replaces it, so the
    // destructor can put it back. Code that logs through spdlog's default logger writes here in
    // between. The pattern keeps only the message and its line end, and the level drops whatever
    // is below a warning.
    WarningCounter()
        : m_previous(spdlog::default_logger())
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_text);
        auto logger = std::make_shared<spdlog::logger>("test", sink);
        logger->set_pattern("%v");
        logger->set_level(spdlog::level::warn);
        spdlog::set_default_logger(logger);
    }
    ~WarningCounter() { spdlog::set_default_logger(m_previous); }
    // Searches the whole text logged so far, so a count taken later includes the earlier messages.
    // Each search resumes one character after the last hit, so overlapping hits count too.
    // Counting "\n" gives the number of logged lines.
    int count(const std::string& text) const
    {
        int n = 0;
        const std::string all = m_text.str();
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++n;
        }
        return n;
    }

private:
    // The sink writes into this stream by reference, so the stream has to outlive the logger's
    // time as the default one. It does: the destructor's body restores the old logger before any
    // member is destroyed.
    std::ostringstream m_text;
    std::shared_ptr<spdlog::logger> m_previous;
};

} // namespace

TEST(Area, EmptyAreaAnswersNeutrally)
{
    Area empty;
    EXPECT_TRUE(isEmpty(empty.boundingBox()));
    EXPECT_TRUE(isEmpty(empty.tightBoundingBox()));
    EXPECT_EQ(empty.tolerance(), 0.0);
    EXPECT_EQ(empty.area(), 0.0);
    std::ostringstream os;
    empty.save(os);
    EXPECT_EQ(os.str(), "");
    // Moving an area that holds no region has to be a harmless no-op, because callers transform
    // results without asking first whether anything is left.
    empty.transform(CoordinateSystem2d { Vector2d { 1.0, 2.0 }, Matrix<double, 2, 2>::identity() });
    const Area copy(empty);
    EXPECT_FALSE(copy.hasRegion());
    // A negative tolerance is taken by its magnitude.
    EXPECT_EQ(Area(-0.5).tolerance(), 0.5);
}

TEST(Area, BoxesCopiesMovesAndScale)
{
    Area unit = square(0, 0, 1, 1);
    expectBox(unit.tightBoundingBox(), 0, 0, 1, 1);
    expectBox(unit.boundingBox(), 0, 0, 1, 1, 1e-6);
    Area copy(unit);
    // The copy is moved by 5 and the original checked afterwards: a transform must not reach
    // another area through a body the two might share.
    copy.transform(CoordinateSystem2d { Vector2d { 5.0, 0.0 }, Matrix<double, 2, 2>::identity() });
    expectBox(unit.tightBoundingBox(), 0, 0, 1, 1);
    expectBox(copy.tightBoundingBox(), 5, 0, 6, 1);
    Area moved = std::move(copy);
    // A moved-from area is not just valid but empty, and other tests here count on that after
    // handing over an operand.
    EXPECT_FALSE(copy.hasRegion());
    expectBox(moved.tightBoundingBox(), 5, 0, 6, 1);
    // The factors apply to x and y separately: the unit square becomes 2 by 0.5, so the box
    // changes while the area stays 2 * 0.5 = 1.
    const Area scaled = scale(2.0, 0.5, Area(unit));
    expectBox(scaled.tightBoundingBox(), 0, 0, 2, 0.5);
    EXPECT_NEAR(scaled.area(), 1.0, 1e-9);
}

TEST(Area, MirrorTransformMirrors)
{
    // An L shape, so that a rotation cannot pass for the mirror.
    Path l { Segment(Point2d(0, 0), Point2d(2, 0)), Segment(Point2d(2, 0), Point2d(2, 1)),
        Segment(Point2d(2, 1), Point2d(1, 1)), Segment(Point2d(1, 1), Point2d(1, 3)),
        Segment(Point2d(1, 3), Point2d(0, 3)), Segment(Point2d(0, 3), Point2d(0, 0)) };
    // The foot measures 2 by 1 and the upright above it 1 by 2, which gives the area of 4 expected
    // after the mirroring.
    Area area = createArea(InnerOuterPolygon { Polygon(l), {} });
    CoordinateSystem2d mirror;
    // The determinant is -1. The matrix is diagonal, so the result does not depend on whether the
    // entries are stored by rows or by columns.
    mirror.rotationMatrix.entries = { -1.0, 0.0, 0.0, 1.0 }; // x -> -x
    area.transform(mirror);
    expectBox(area.tightBoundingBox(), -2, 0, 0, 3);
    EXPECT_NEAR(area.area(), 4.0, 1e-9);
    // The notch sits at x in (-2, -1), y in (1, 3): a probe there misses the region.
    const Area probe = square(-1.9, 1.5, -1.1, 2.5);
    EXPECT_LT(intersection(Area(area), Area(probe)).area(), 1e-9);
    // The mirrored upright covers x from -1 to 0 and y from 1 to 3, so this probe of 0.8 by 1 lies
    // wholly inside and comes back as 0.8. Together with the miss above it pins down which side
    // the notch is on.
    EXPECT_NEAR(intersection(Area(area), square(-0.9, 1.5, -0.1, 2.5)).area(), 0.8, 1e-9);
    const auto polygons = innerOuterPolygons(area, 1e-4, 1e-4, 1e-4);
    ASSERT_EQ(polygons.size(), 1u);
    // Mirroring reverses the sense of a loop, yet the outer polygon still has to come out
    // counter-clockwise, that is with a positive signed area.
    EXPECT_GT(polygons[0].outerPolygon.signedArea(), 0.0);
}

TEST(Area, Measures)
{
    EXPECT_NEAR(square(0, 0, 1, 1).area(), 1.0, 1e-12);
    for (const bool clockwise : { false, true }) {
        // The hole runs against the outline in both rounds, and the sense of the pair must not
        // matter: 4 * 4 - 2 * 2 = 12 either way.
        const InnerOuterPolygon holed { rectangle(0, 0, 4, 4, clockwise), { rectangle(1, 1, 3, 3, !clockwise) } };
        EXPECT_NEAR(createArea(holed).area(), 12.0, 1e-9);
    }
    const Area disc = createArea(2.0, Point2d(1, 1));
    EXPECT_NEAR(disc.area(), 4.0 * std::numbers::pi, 4.0 * std::numbers::pi * 1e-3);
    // Circular arcs are measured exactly, not by chords within a share of the
    // region's size, so that two regions of one shape measure alike wherever
    // their edges are split.
    EXPECT_NEAR(disc.area(), 4.0 * std::numbers::pi, 1e-9);
}

TEST(Area, BooleansWithEmptyOperands)
{
    {
        Area a;
        Area b = square(0, 0, 1, 1);
        // The first number selects the operation: 0 unites, 1 intersects, 2 subtracts the operand,
        // and 3 keeps all pieces split. Uniting into an empty area takes over the operand's
        // region, and the operand is left without one.
        a.booleanOperation(std::move(b), 0, 1);
        EXPECT_NEAR(a.area(), 1.0, 1e-12);
        EXPECT_FALSE(b.hasRegion());
    }
    {
        Area a = square(0, 0, 1, 1);
        a.booleanOperation(Area(), 1, 1);
        EXPECT_FALSE(a.hasRegion());
    }
    {
        Area a = square(0, 0, 1, 1);
        // Subtracting nothing leaves the area as it was, while the intersection above with the
        // same empty operand leaves nothing.
        a.booleanOperation(Area(), 2, 1);
        EXPECT_NEAR(a.area(), 1.0, 1e-12);
    }
    {
        Area a;
        // The difference is not symmetric: an empty area minus a square stays empty and must not
        // pick up the operand's region.
        a.booleanOperation(square(0, 0, 1, 1), 2, 1);
        EXPECT_FALSE(a.hasRegion());
    }
}

TEST(Area, BooleansOfSquares)
{
    struct Case {
        unsigned type;
        double expected;
    };
    // The squares share the strip from x = 0.5 to 1, of area 0.5. The union is 1 + 1 - 0.5 = 1.5,
    // and both the intersection and what is left of the first square are 0.5.
    for (const Case c : { Case { 0, 1.5 }, Case { 1, 0.5 }, Case { 2, 0.5 } }) {
        Area a = square(0, 0, 1, 1);
        Area b = square(0.5, 0, 1.5, 1);
        a.booleanOperation(std::move(b), c.type, 1);
        EXPECT_NEAR(a.area(), c.expected, 1e-9) << c.type;
        EXPECT_FALSE(b.body()) << "the other operand gives up its body";
    }
    // The union of two touching squares is one face again.
    Area a = square(0, 0, 1, 1);
    a.booleanOperation(square(1, 0, 2, 1), 0, 1);
    // The measured area would be 2 even if the common edge at x = 1 had stayed, so the face count
    // is what shows the merge.
    EXPECT_EQ(splitIntoFaceAreas(a).size(), 1u);
    // Modes outside 0..2 do nothing and keep the other operand.
    Area other = square(5, 5, 6, 6);
    // With mode 7 the call returns without consuming its operand, although it was passed as an
    // rvalue, so the body is still there afterwards.
    a.booleanOperation(std::move(other), 0, 7);
    EXPECT_TRUE(other.body());
    EXPECT_NEAR(a.area(), 2.0, 1e-9);
}

namespace {

// The pieces of an area and the holes in them.
std::pair<std::size_t, std::size_t> facesAndHoles(const Area& area)
{
    // Counts through the polygon conversion rather than the body's faces, so a face whose outer
    // loop collapses at these distances is not counted.
    const auto regions = innerOuterPolygons(area, 1e-4, 1e-4, 1e-4);
    std::size_t holes = 0;
    for (const auto& region : regions) {
        holes += region.innerPolygons.size();
    }
    return { regions.size(), holes };
}

} // namespace

// The union of many areas in one operation is the region the pairwise unions
// give: every operand counted, touching ones merged into one face, a hole
// closed in by the operands kept, empty operands left out.
TEST(Area, UniteAllIsThePairwiseUnionOfEveryOperand)
{
    // Operands are built on demand because each case needs them twice, once for the pairwise union
    // and once for uniteAll, and both consume what they get.
    struct Case {
        const char* name;
        std::function<std::vector<Area>()> operands;
        double area; // 0: none known beforehand
        std::size_t faces;
        std::size_t holes;
    };
    const std::vector<Case> cases {
        { "overlapping chain",
            [] {
                return std::vector<Area> { square(0, 0, 2, 1), square(1, 0, 3, 1), square(2, 0, 4, 1) };
            },
            4.0, 1, 0 },
        { "touching row",
            [] {
                return std::vector<Area> { square(0, 0, 1, 1), square(1, 0, 2, 1), square(2, 0, 3, 1),
                    square(3, 0, 4, 1) };
            },
            4.0, 1, 0 },
        { "disjoint and empty",
            [] {
                std::vector<Area> v;
                v.emplace_back();
                v.push_back(square(0, 0, 1, 1));
                v.emplace_back();
                v.push_back(square(5, 0, 6, 2));
                v.push_back(square(5.5, 1, 7, 2));
                return v;
            },
            1.0 + 2.0 + 1.0, 2, 0 },
        { "frame around a hole",
            [] {
                return std::vector<Area> { square(0, 0, 4, 1), square(3, 0, 4, 4), square(0, 3, 4, 4),
                    square(0, 0, 1, 4) };
            },
            16.0 - 4.0, 1, 1 },
        { "disc over a square's corner",
            [] {
                return std::vector<Area> { square(0, 0, 2, 2), createArea(1.0, Point2d(2, 2)),
                    square(2.5, 1.5, 4, 2.5) };
            },
            0.0 /* held against the pairwise union only */, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty, so the first union simply takes over the first operand. Empty operands in
        // the list pass through this loop as well and serve as the reference for uniteAll leaving
        // them out.
        Area pairwise;
        for (Area& operand : c.operands()) {
            pairwise.booleanOperation(std::move(operand), 0, 1);
        }
        const Area united = uniteAll(c.operands());
        EXPECT_NEAR(united.area(), pairwise.area(), 1e-6);
        EXPECT_TRUE(isEqual(united, pairwise, 1e-6));
        // Equal areas would not reveal an inner edge left standing or a hole filled and made up
        // for elsewhere, so the pieces and holes are counted too. The frame of four strips, for
        // example, must give one face with one hole.
        EXPECT_EQ(facesAndHoles(united), std::pair(c.faces, c.holes));
        if (c.area > 0) {
            EXPECT_NEAR(united.area(), c.area, 1e-6);
        }
    }
    EXPECT_FALSE(uniteAll({}).hasRegion());
    // Three areas without a region are a different input from an empty list: there are operands,
    // but none is left once the empty ones are dropped.
    std::vector<Area> empties(3);
    EXPECT_TRUE(uniteAll(std::move(empties)).isEmptyOperand());
}

// Rectangles along the axes that fill their box unite to that box, its corners
// the rectangles' own values: overlapping, touching, across a gap the kit's
// Booleans close, several faces in one area, any order. Any other region, a
// gap and a single area give none.
TEST(Area, RectanglesThatFillTheirBoxUniteToIt)
{
    // About 6.91, a value with no short binary form. An edge recomputed along the way would
    // probably differ in its last bits, which the exact comparison of the corners below would
    // catch.
    const double x = 4.4 * std::numbers::pi / 2;
    const auto exact = [](double x0, double y0, double x1, double y1) {
        InnerOuterPolygon r;
        r.outerPolygon = rectangle(x0, y0, x1, y1);
        return createArea(r);
    };
    // Takes the sides as given, which allows outlines whose sides lean a little, something the
    // corner-based helper cannot express.
    const auto fromPath = [](Path path) {
        InnerOuterPolygon r;
        r.outerPolygon = Polygon(std::move(path));
        return createArea(r);
    };
    struct Case {
        const char* name;
        std::function<std::vector<Area>()> areas;
        bool fills;
    };
    const std::vector<Case> cases {
        { "zone between strips",
            [&] {
                // Three strips that share the edges x = 0 and x = x. Every case that fills gives
                // the same box, from -0.16 to x + 0.16 and from -45 to 45, so one list of corners
                // serves them all.
                return std::vector<Area> { exact(0, -45, x, 45), exact(-0.16, -45, 0, 45),
                    exact(x, -45, x + 0.16, 45) };
            },
            true },
        { "overlapping, last first",
            [&] {
                return std::vector<Area> { exact(x, -45, x + 0.16, 45), exact(-0.16, -45, 1, 45),
                    exact(0.5, -45, x, 45) };
            },
            true },
        { "a sliver between them",
            [&] {
                // The gap between the two is 2e-12 wide and counts as closed. The case further
                // down with a gap of 2e-6 marks the other side of the limit.
                return std::vector<Area> { exact(-0.16, -45, -1e-12, 45), exact(1e-12, -45, x + 0.16, 45) };
            },
            true },
        { "two faces in one, a corner piece, an empty area",
            [&] {
                // The first entry is one area with two faces, the strips at either end, which the
                // second entry joins.
                std::vector<Area> v { uniteAll({ exact(-0.16, -45, 0, 45), exact(x, -45, x + 0.16, 45) }),
                    exact(0, -45, x, 45) };
                v.emplace_back();
                // Lies entirely within the left strip, covering its lowest 0.1, so it adds nothing
                // and must not disturb the result.
                v.push_back(exact(-0.16, -45, 0, -44.9));
                return v;
            },
            true },
        { "sides cut with rounding",
            [&] {
                // The second outline lies inside the first rectangle and its right side leans by
                // 1e-13 over a height of 90, which still passes as upright.
                return std::vector<Area> { exact(-0.16, -45, x + 0.16, 45),
                    fromPath(Path { Segment(Point2d(0, -45), Point2d(1, -45)),
                        Segment(Point2d(1, -45), Point2d(1 + 1e-13, 45)),
                        Segment(Point2d(1 + 1e-13, 45), Point2d(0, 45)), Segment(Point2d(0, 45), Point2d(0, -45)) }) };
            },
            true },
        { "a side that leans",
            [&] {
                // Here the right side leans by 1e-9 over the same height. That is already too
                // much, so the answer is none rather than a box that is slightly off.
                return std::vector<Area> { exact(-0.16, -45, 0, 45),
                    fromPath(Path { Segment(Point2d(0, -45), Point2d(x + 0.16, -45)),
                        Segment(Point2d(x + 0.16, -45), Point2d(x + 0.16 + 1e-9, 45)),
                        Segment(Point2d(x + 0.16 + 1e-9, 45), Point2d(0, 45)),
                        Segment(Point2d(0, 45), Point2d(0, -45)) }) };
            },
            false },
        { "a gap the kit keeps",
            [&] {
                return std::vector<Area> { exact(-0.16, -45, -1e-6, 45), exact(1e-6, -45, x + 0.16, 45) };
            },
            false },
        { "an ell",
            [&] {
                // The lower half spans the full width but the upper half only x from -0.16 to 0,
                // so the box is not filled at the upper right.
                return std::vector<Area> { exact(-0.16, -45, x + 0.16, 0), exact(-0.16, 0, 0, 45) };
            },
            false },
        { "a slanted square",
            [&] {
                // The triangle lies inside the square, so the union would fill the box. The answer
                // is still none, because one of the operands is not made of rectangles along the
                // axes.
                return std::vector<Area> { exact(0, 0, 2, 2),
                    createArea(std::array { Point2d(0, 0), Point2d(2, 0), Point2d(2, 2) }) };
            },
            false },
        { "a rectangle with a hole",
            [&] {
                // The second rectangle covers the hole, so again the union would be a full box,
                // but an operand with a hole rules the result out.
                InnerOuterPolygon holed;
                holed.outerPolygon = rectangle(0, 0, 4, 4);
                holed.innerPolygons.push_back(rectangle(1, 1, 2, 2, true));
                return std::vector<Area> { createArea(holed), exact(0, 0, 4, 4) };
            },
            false },
        { "a disc",
            [&] {
                return std::vector<Area> { exact(0, 0, 2, 2), createArea(1.0, Point2d(1, 1)) };
            },
            false },
        { "one area", [&] { return std::vector<Area> { exact(-0.16, -45, x + 0.16, 45) }; }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto filled = filledRectangle(c.areas());
        // Has to be fatal: the lines below dereference the result, and a case that should not fill
        // ends at the continue.
        ASSERT_EQ(filled.has_value(), c.fills);
        if (!filled) {
            continue;
        }
        Area pairwise;
        for (Area& area : c.areas()) {
            pairwise.booleanOperation(std::move(area), 0, 1);
        }
        EXPECT_EQ(nkgeo::testing::areaDifference(*filled, pairwise, 1e-9), "");
        const auto regions = innerOuterPolygons(*filled, 1e-4, 1e-4, 1e-4);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_TRUE(regions.front().innerPolygons.empty());
        // The corners exactly, from the lower left one.
        const auto sides = convexSides(*filled);
        ASSERT_TRUE(sides.has_value());
        std::vector<Point2d> corners;
        // Each side starts where the one before it ends, so the start points alone give every
        // corner once, in order.
        for (const auto& side : *sides) {
            corners.push_back(side.from);
        }
        // Compared without a tolerance, and in order: the list starts at the lower left corner and
        // runs counter-clockwise. A result with the right corners but another starting point
        // fails.
        EXPECT_EQ(corners,
            (std::vector<Point2d> {
                Point2d(-0.16, -45), Point2d(x + 0.16, -45), Point2d(x + 0.16, 45), Point2d(-0.16, 45) }));
        // The areas' tolerances are not merged: the result carries that of the first one.
        EXPECT_EQ(filled->tolerance(), c.areas().front().tolerance());
    }
    EXPECT_FALSE(filledRectangle({}).has_value());
}

// Cutting several tools at once leaves what cutting them in turn leaves:
// tools that overlap, touch, reach past the edge, make a hole, split the area
// in two or miss it, and empty ones, which are left out.
TEST(Area, SubtractAllIsTheCutsInTurn)
{
    struct Case {
        std::string name;
        std::function<std::vector<Area>()> tools;
        std::size_t faces;
        std::size_t holes;
    };
    const std::vector<Case> cases {
        { "overlapping strips at one side",
            [] {
                // The tools overlap in the square's corner region and reach past its edge at x =
                // 4. By hand the rest is 12 - 2 - 1 + 0.5 = 9.5, and it stays in one piece through
                // the part above y = 2.
                return std::vector<Area> { square(3, 0, 4.5, 2), square(3.5, 1, 5, 3) };
            },
            1, 0 },
        { "strips at opposite sides, one empty",
            [] {
                std::vector<Area> v { square(-1, 0, 0.5, 3) };
                v.emplace_back();
                v.push_back(square(3.5, 0, 5, 3));
                return v;
            },
            1, 0 },
        { "touching pieces across the middle",
            [] {
                // The two tools touch at x = 2 and together remove x from 1 to 2.5 over the full
                // height. The pieces left are 1 and 1.5 wide, hence two faces.
                return std::vector<Area> { square(1, -1, 2, 4), square(2, -1, 2.5, 4) };
            },
            2, 0 },
        { "a hole and a disc beside it",
            [] {
                // Both tools lie clear of the border and of each other, so each one leaves a hole
                // of its own.
                return std::vector<Area> { square(0.5, 0.5, 1, 1), createArea(0.4, Point2d(2.5, 1.5)) };
            },
            1, 2 },
        { "tools that miss",
            [] {
                return std::vector<Area> { square(10, 10, 11, 11), square(-5, -5, -4, -4) };
            },
            1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference: the same tools subtracted one after the other from the same 4 by 3
        // square.
        Area inTurn = square(0, 0, 4, 3);
        for (Area& tool : c.tools()) {
            inTurn.booleanOperation(std::move(tool), 2, 1);
        }
        const Area together = subtractAll(square(0, 0, 4, 3), c.tools());
        EXPECT_NEAR(together.area(), inTurn.area(), 1e-9);
        EXPECT_TRUE(isEqual(together, inTurn, 1e-9));
        EXPECT_EQ(facesAndHoles(together), std::pair(c.faces, c.holes));
    }
    // One tool is the difference itself; none, or only empty ones, leave the area.
    Area one = square(0, 0, 4, 3);
    one.booleanOperation(square(3, 0, 5, 1), 2, 1);
    EXPECT_TRUE(isEqual(subtractAll(square(0, 0, 4, 3), { square(3, 0, 5, 1) }), one));
    EXPECT_TRUE(isEqual(subtractAll(square(0, 0, 4, 3), {}), square(0, 0, 4, 3)));
    std::vector<Area> empties(2);
    EXPECT_TRUE(isEqual(subtractAll(square(0, 0, 4, 3), std::move(empties)), square(0, 0, 4, 3)));
    // With nothing to cut from, the tools must not end up in the result.
    EXPECT_TRUE(subtractAll(Area(), { square(0, 0, 1, 1), square(1, 0, 2, 1) }).isEmptyOperand());
    // The whole area cut away.
    EXPECT_NEAR(subtractAll(square(0, 0, 4, 3), { square(-1, -1, 2, 4), square(2, -1, 5, 4) }).area(), 0.0, 1e-12);
}

// The fourth kind keeps every piece of both operands, split where they meet:
// the overlap is a face of its own between what is left of each.
TEST(Area, TheFourthBooleanKindKeepsEveryPieceOfBoth)
{
    Area a = square(0, 0, 1, 1);
    Area b = square(0.5, 0, 1.5, 1);
    // Cuts at x = 0.5 and x = 1 give three pieces of 0.5 each. A plain union would have the same
    // area of 1.5, so only the number and size of the pieces tell the two apart.
    a.booleanOperation(std::move(b), 3, 1);
    EXPECT_FALSE(b.body());
    EXPECT_NEAR(a.area(), 1.5, 1e-9);
    const auto pieces = splitIntoFaceAreas(a);
    ASSERT_EQ(pieces.size(), 3u);
    std::vector<double> areas;
    for (const Area& piece : pieces) {
        areas.push_back(piece.area());
    }
    // The order of the pieces is not part of the contract, so they are sorted before they are
    // looked at one by one.
    std::sort(areas.begin(), areas.end());
    for (const double area : areas) {
        EXPECT_NEAR(area, 0.5, 1e-9);
    }
    // Apart, both stay whole.
    Area c = square(0, 0, 1, 1);
    // Operands that do not meet are neither cut nor dropped: 1 + 2 = 3 in two faces.
    c.booleanOperation(square(3, 0, 4, 2), 3, 1);
    EXPECT_NEAR(c.area(), 3.0, 1e-9);
    EXPECT_EQ(splitIntoFaceAreas(c).size(), 2u);
}

TEST(Area, UnsupportedBooleanTypeFailsLoudly)
{
    Area a = square(0, 0, 1, 1);
    try {
        // The kinds end at 3. The FAIL after the call makes sure that a silent return does not
        // pass for the expected exception.
        a.booleanOperation(square(0.5, 0, 1.5, 1), 4, 1);
        FAIL();
    } catch (const NKexception& e) {
        EXPECT_EQ(e.what(), "Boolean operation result != IW_SUCCESS");
    }
    // After the throw the area holds no region, so a caller that catches the exception cannot
    // carry on with the old one.
    EXPECT_FALSE(a.hasRegion());
}

TEST(Area, SplitAtLine)
{
    const Area sq = square(0, 0, 2, 2);
    // The sides follow the direction from the first point to the second: this line runs upwards,
    // so the part with x < 1 is the left one and comes first.
    auto [left, right] = splitAtLine(sq, Point2d(1, 0), Point2d(1, 1));
    expectBox(left.tightBoundingBox(), 0, 0, 1, 2);
    expectBox(right.tightBoundingBox(), 1, 0, 2, 2);
    // The whole square lies to the left of x = 3, so it comes back uncut and the right part has no
    // region.
    auto [whole, none] = splitAtLine(sq, Point2d(3, 0), Point2d(3, 1));
    EXPECT_NEAR(whole.area(), 4.0, 1e-9);
    EXPECT_FALSE(none.hasRegion());
    // The tiny square lies completely to the right of the line, yet neither part has a region: at
    // 0.001 a side, a piece is dropped instead of returned. The two results therefore need not add
    // up to the input.
    auto [a, b] = splitAtLine(square(0, 0, 0.001, 0.001), Point2d(0, 0), Point2d(0, 1));
    EXPECT_FALSE(a.hasRegion());
    EXPECT_FALSE(b.hasRegion());
    // Two equal points give no direction and so no left or right, which is reported by an
    // exception instead of an empty pair.
    EXPECT_THROW(splitAtLine(sq, Point2d(1, 1), Point2d(1, 1)), NKexception);
}

TEST(Area, OverlapAcrossLine)
{
    const Area a = square(-2, 0, -0.2, 1);
    const Area b = square(0.2, 0, 2, 1);
    // The areas stop 0.2 short of the line on either side. Reaching 0.3 further, the left one gets
    // to x = 0.1 and the right one to -0.1, so they share a strip 0.2 wide and 1 high.
    const Area overlap = overlapAcrossLine(a, b, Point2d(0, 0), Point2d(0, 1), 0.3, 0.3);
    EXPECT_NEAR(overlap.area(), 0.2, 1e-9);
}

TEST(Area, Equality)
{
    EXPECT_TRUE(isEqual(Area(), Area()));
    // Tolerances are not compared: two areas without a region are equal even if one carries 1e-4
    // and the other 0.
    EXPECT_TRUE(isEqual(Area(), Area(1e-4)));
    const Area sq = square(0, 0, 1, 1);
    EXPECT_TRUE(isEqual(sq, Area(sq)));
    EXPECT_FALSE(isEqual(sq, square(0, 0, 1, 2)));
    const Area ab
        = createArea(std::vector<InnerOuterPolygon> { { rectangle(0, 0, 1, 1), {} }, { rectangle(3, 0, 4, 1), {} } });
    const Area ba
        = createArea(std::vector<InnerOuterPolygon> { { rectangle(3, 0, 4, 1), {} }, { rectangle(0, 0, 1, 1), {} } });
    // The same two faces in the opposite order. Equality is about the region covered, so the order
    // of the faces in the body must not count.
    EXPECT_TRUE(isEqual(ab, ba, 1e-6));
    EXPECT_FALSE(isEqual(ab, sq, 1e-6));
}

TEST(Area, CurvesInAnyOrderAndDirection)
{
    // The list is out of order, the last line runs against the other three, and a null curve sits
    // in the middle. The null one is skipped instead of breaking the loop.
    const Area a = createAreaFromCurves(
        { line(1, 0, 1, 1), line(0, 0, 1, 0), kit::Curve(), line(0, 1, 0, 0), line(0, 1, 1, 1) }, 1e-4);
    EXPECT_NEAR(a.area(), 1.0, 1e-12);
    expectBox(a.tightBoundingBox(), 0, 0, 1, 1);
    // An island inside a hole is a face of its own.
    const Area island = createArea(std::vector<InnerOuterPolygon> {
        { rectangle(0, 0, 10, 10), { rectangle(2, 2, 8, 8, true) } }, { rectangle(4, 4, 6, 6), {} } });
    EXPECT_EQ(splitIntoFaceAreas(island).size(), 2u);
    EXPECT_NEAR(island.area(), 100.0 - 36.0 + 4.0, 1e-9);
}

TEST(Area, CurvesThatCloseNoLoopGiveAFacelessArea)
{
    WarningCounter warnings;
    const Area a = createAreaFromCurves({ line(0, 0, 1, 0), line(1, 0, 1, 1) }, 1e-4);
    // An area can have a body and still count as an empty operand, namely when the body has no
    // faces. Checking the body alone therefore does not tell whether there is a region.
    ASSERT_TRUE(a.body());
    EXPECT_TRUE(a.isEmptyOperand());
    EXPECT_EQ(a.area(), 0.0);
    // Quietly: the faceless area is the answer, no log line at all.
    EXPECT_EQ(warnings.count("\n"), 0);
}

TEST(Area, ToleranceClamp)
{
    struct Case {
        double given, expected;
    };
    // Values are held between 1e-4 and 1e-3: 1e-6 is raised, 0.5 is lowered and 5e-4 passes. NaN
    // compares false with everything, so it needs care in a clamp; it ends at the lower bound.
    for (const Case c : { Case { 1e-6, 1e-4 }, Case { 0.5, 1e-3 }, Case { std::nan(""), 1e-4 }, Case { 5e-4, 5e-4 } }) {
        // No curves are needed for this: the tolerance is set even when there is nothing to build.
        EXPECT_EQ(createAreaFromCurves({}, c.given).tolerance(), c.expected);
    }
}

TEST(Area, LoopsOutsideThePlaneAreFlattenedWithAWarning)
{
    // Matched against the log as plain text, so a change to the wording of the message has to be
    // made here as well.
    const std::string warning = "Large inaccuracy in smlib functionality during area creation.";
    {
        WarningCounter warnings;
        // The loop is flat but lies at z = 0.5. Flattening keeps x and y, so box and area are
        // those of the unit square, and the whole loop gives exactly one warning.
        const Area a = createAreaFromCurves(
            { line(0, 0, 1, 0, 0.5), line(1, 0, 1, 1, 0.5), line(1, 1, 0, 1, 0.5), line(0, 1, 0, 0, 0.5) }, 1e-4);
        EXPECT_EQ(warnings.count(warning), 1);
        expectBox(a.tightBoundingBox(), 0, 0, 1, 1);
        EXPECT_NEAR(a.area(), 1.0, 1e-9);
    }
    {
        WarningCounter warnings;
        // A tilt of about one degree: the height grows with x to roughly 0.0175 at x = 1. Unlike
        // the loop above it is not parallel to the plane, and here the number of warnings is left
        // open.
        const double s = std::sin(std::numbers::pi / 180.0);
        const auto p = [&](double x, double y) { return Point3d(x, y, x * s); };
        (void)createAreaFromCurves({ kit::lineCurve(p(0, 0), p(1, 0)), kit::lineCurve(p(1, 0), p(1, 1)),
                                       kit::lineCurve(p(1, 1), p(0, 1)), kit::lineCurve(p(0, 1), p(0, 0)) },
            1e-4);
        EXPECT_GE(warnings.count(warning), 1);
    }
}

TEST(Area, RebuildAndSplitIntoFaces)
{
    const Area sq = square(0, 0, 1, 1);
    EXPECT_TRUE(isEqual(rebuildFromEdgeCurves(sq), sq, 1e-4));
    const Area holed = createArea(InnerOuterPolygon { rectangle(0, 0, 4, 4), { rectangle(1, 1, 3, 3, true) } });
    EXPECT_NEAR(rebuildFromEdgeCurves(holed).area(), 12.0, 1e-9);
    const Area disc = createArea(1.0, Point2d(0, 0));
    // The tolerance is wider than for the straight-edged areas above, as the circle goes through
    // its edge curves and back.
    EXPECT_NEAR(rebuildFromEdgeCurves(disc).area(), disc.area(), 1e-3);
    const Area two
        = createArea(std::vector<InnerOuterPolygon> { { rectangle(0, 0, 1, 1), {} }, { rectangle(3, 0, 4, 1), {} } });
    const auto parts = splitIntoFaceAreas(two);
    ASSERT_EQ(parts.size(), 2u);
    // Only the sum is checked, as it holds whichever face comes first.
    EXPECT_NEAR(parts[0].area() + parts[1].area(), 2.0, 1e-9);
    EXPECT_TRUE(splitIntoFaceAreas(Area()).empty());
    EXPECT_TRUE(splitIntoFaceAreas(Area(1e-4)).empty());
}

TEST(Area, SaveAndLoad)
{
    const Area holed = createArea(InnerOuterPolygon { rectangle(0, 0, 4, 4), { rectangle(1, 1, 3, 3, true) } });
    std::stringstream text;
    holed.save(text);
    Area loaded;
    loaded.load(text);
    EXPECT_TRUE(isEqual(loaded, holed, 1e-9));
    EXPECT_NEAR(loaded.area(), 12.0, 1e-9);
    // A default area starts with tolerance 0, as the first test shows, so this value was set by
    // loading.
    EXPECT_EQ(loaded.tolerance(), 1e-4);

    // Text of white space only is valid input and means an area without a region. It replaces what
    // was loaded before, so loading never leaves an old region behind on success.
    std::istringstream blank("  \n");
    loaded.load(blank);
    EXPECT_FALSE(loaded.hasRegion());

    Area kept = square(0, 0, 1, 1);
    std::istringstream broken("");
    // The stream has already failed before the call. Were it not told apart from empty text, the
    // area would be cleared silently; it throws instead and keeps its region.
    broken.setstate(std::ios::failbit);
    EXPECT_THROW(kept.load(broken), NKexception);
    EXPECT_NEAR(kept.area(), 1.0, 1e-12);
    // The header is well formed but the body does not parse. The message is checked, and the area
    // after it: a failed read must leave the target as it was.
    std::istringstream garbage("OCCT-BREP 1\ntolerance 1\nno body here");
    try {
        kept.load(garbage);
        FAIL();
    } catch (const NKexception& e) {
        EXPECT_EQ(e.what(), "Broken istream");
    }
    EXPECT_NEAR(kept.area(), 1.0, 1e-12);

    // A write that fails is reported, not lost.
    std::ostringstream failing;
    failing.setstate(std::ios::badbit);
    EXPECT_THROW(holed.save(failing), NKexception);

    // Two areas written one after the other into the same stream.
    std::stringstream twice;
    square(0, 0, 1, 1).save(twice);
    square(5, 5, 7, 7).save(twice);
    Area first;
    try {
        first.load(twice);
        FAIL();
    } catch (const NKexception& e) {
        EXPECT_EQ(e.what(), "Stream contains invalid number of breps");
    }
    // Unlike the broken inputs above, this one changes the target: the first area is read and kept
    // although the call throws because of the second.
    EXPECT_NEAR(first.area(), 1.0, 1e-12);
}

// An area read from text writes that text again, byte for byte (here with
// white space the writer would not write), and its copies too; once changed,
// it writes what it has become.
TEST(Area, ReadAreasWriteTheirTextUntilChanged)
{
    std::ostringstream written;
    createArea(InnerOuterPolygon { rectangle(0, 0, 4, 4), { rectangle(1, 1, 3, 3, true) } }).save(written);
    // The two extra line ends make the text differ from what the writer produces. If an area were
    // simply written anew, the comparisons below would fail.
    const std::string text = written.str() + "\n\n";
    const auto read = [&] {
        std::istringstream in(text);
        Area area;
        area.load(in);
        return area;
    };
    const auto textOf = [](const Area& area) {
        std::ostringstream os;
        area.save(os);
        return os.str();
    };
    EXPECT_EQ(textOf(read()), text);
    const Area copy(read());
    EXPECT_EQ(textOf(copy), text);
    Area moved = read();
    // The kept text moves along with the body, so an area built from an rvalue writes the same
    // bytes too.
    EXPECT_EQ(textOf(Area(std::move(moved))), text);
    std::ostringstream failing;
    failing.setstate(std::ios::badbit);
    // Writing the kept text takes another route than writing a body, and a failing stream has to
    // be reported on that route as well.
    EXPECT_THROW(read().save(failing), NKexception);

    struct Change {
        const char* name;
        std::function<void(Area&)> apply;
    };
    // Each entry changes the area in a different way, and each must discard the kept text. The
    // hardest to notice is the change in place: it works on the body itself and calls no method of
    // the area that alters it.
    const Change changes[] = {
        { "transform",
            [](Area& a) {
                a.transform(CoordinateSystem2d { Vector2d { 5.0, 0.0 }, Matrix<double, 2, 2>::identity() });
            } },
        { "union", [](Area& a) { a.booleanOperation(square(3, 3, 6, 6), 0, 0); } },
        { "difference", [](Area& a) { a.booleanOperation(square(-1, -1, 2, 2), 2, 0); } },
        { "body changed in place", [](Area& a) { EXPECT_TRUE(kit::scaleInPlane(*a.body(), 2.0, 1.0)); } },
        { "scaled", [](Area& a) { a = scale(0.5, 3.0, std::move(a)); } },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        Area area = read();
        change.apply(area);
        const std::string after = textOf(area);
        // Text that stayed the same would mean the old region gets saved and the change is lost.
        // Reading it back then shows that the new text describes the changed region and not merely
        // something different.
        EXPECT_NE(after, text);
        std::istringstream in(after);
        Area back;
        back.load(in);
        EXPECT_TRUE(isEqual(back, area, 1e-9));
        EXPECT_NEAR(back.area(), area.area(), 1e-9);
    }
}

TEST(Area, InnerOuterPolygons)
{
    EXPECT_TRUE(innerOuterPolygons(Area(), 1e-4, 1e-4, 1e-4).empty());
    const Area holed = createArea(InnerOuterPolygon { rectangle(0, 0, 4, 4), { rectangle(1, 1, 3, 3, true) } });
    const auto polygons = innerOuterPolygons(holed, 1e-4, 1e-4, 1e-4);
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].innerPolygons.size(), 1u);
    // The sign gives the sense of a loop: outer ones come out counter-clockwise, hence +16, and
    // holes clockwise, hence -4. Code that sums the signed areas gets 12 directly.
    EXPECT_NEAR(polygons[0].outerPolygon.signedArea(), 16.0, 1e-9);
    EXPECT_NEAR(polygons[0].innerPolygons[0].signedArea(), -4.0, 1e-9);
    EXPECT_EQ(polygons[0].outerPolygon.segments.size(), 4u);

    const auto disc = innerOuterPolygons(createArea(2.0, Point2d(1, 1)), 1e-4, 1e-4, 1e-4);
    ASSERT_EQ(disc.size(), 1u);
    // A full circle is one arc that ends where it starts, not a chain of chords or two halves.
    // Code that walks the segments has to cope with such a one-segment loop.
    ASSERT_EQ(disc[0].outerPolygon.segments.size(), 1u);
    EXPECT_EQ(disc[0].outerPolygon.segments[0].type, Segment::Type::arcCcw);
    EXPECT_NEAR(disc[0].outerPolygon.segments[0].radius, 2.0, 1e-12);

    // Arcs survive the round trip through an area.
    const Polygon slot(Path { Segment(Point2d(0, 0), Point2d(4, 0)),
        Segment(Point2d(4, 0), Point2d(4, 2), Point2d(4, 1), Segment::Type::arcCcw),
        Segment(Point2d(4, 2), Point2d(0, 2)),
        Segment(Point2d(0, 2), Point2d(0, 0), Point2d(0, 1), Segment::Type::arcCcw) });
    const auto back = innerOuterPolygons(createArea(InnerOuterPolygon { slot, {} }), 1e-4, 1e-4, 1e-4);
    ASSERT_EQ(back.size(), 1u);
    const auto& segments = back[0].outerPolygon.segments;
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(std::count_if(
                  segments.begin(), segments.end(), [](const Segment& s) { return s.type == Segment::Type::arcCcw; }),
        2);
    EXPECT_NEAR(back[0].outerPolygon.signedArea(), slot.signedArea(), 1e-6);
}

TEST(Area, InnerOuterPolygonsOfShortArcsSplinesAndSlivers)
{
    // A unit square whose top right corner is rounded by a quarter circle of
    // radius a. A long enough arc stays an arc; the kit does not take an arc
    // as short as 2 pi 1e-4 for a circle, so that one comes out as a line.
    // Either way the chain is closed.
    struct Corner {
        double a;
        bool arcKept;
    };
    // A quarter arc is a * pi / 2 long. For a = 2e-4 that is about 3.1e-4, below the limit of
    // about 6.3e-4; for a = 1e-3 it is about 1.6e-3 and above it.
    for (const Corner c : { Corner { 2e-4, false }, Corner { 1e-3, true } }) {
        const double a = c.a;
        const Polygon rounded(Path { Segment(Point2d(0, 0), Point2d(1, 0)), Segment(Point2d(1, 0), Point2d(1, 1 - a)),
            Segment(Point2d(1, 1 - a), Point2d(1 - a, 1), Point2d(1 - a, 1 - a), Segment::Type::arcCcw),
            Segment(Point2d(1 - a, 1), Point2d(0, 1)), Segment(Point2d(0, 1), Point2d(0, 0)) });
        const auto polygons = innerOuterPolygons(createArea(InnerOuterPolygon { rounded, {} }), 1e-4, 1e-4, 1e-4);
        ASSERT_EQ(polygons.size(), 1u) << a;
        const auto& segments = polygons[0].outerPolygon.segments;
        const auto arcs = std::count_if(segments.begin(), segments.end(), [](const Segment& s) { return s.isArc(); });
        EXPECT_EQ(arcs, c.arcKept ? 1 : 0) << a;
        // The short arc is replaced by one line, not dropped, so both cases have four sides and
        // the corner.
        EXPECT_EQ(segments.size(), 5u) << a;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            // Compares each start with the end of the segment before, exactly and not within a
            // tolerance. For i = 0 that is the last segment; adding the size first keeps the
            // unsigned subtraction from wrapping below zero.
            EXPECT_EQ(segments[i].from, segments[(i + segments.size() - 1) % segments.size()].to) << a << " at " << i;
        }
    }

    // A spline bulging over a straight base: consecutive kept points of the
    // spline are at least minPointDistance apart, except where the last kept
    // segment is made to end at the spline's end point.
    const kit::Curve spline = kit::makeBsplineCurve(
        3, { Point3d(0, 0, 0), Point3d(3, 4, 0), Point3d(7, 4, 0), Point3d(10, 0, 0) }, { 0, 0, 0, 0, 1, 1, 1, 1 });
    ASSERT_TRUE(spline);
    const Area bulge = createAreaFromCurves({ spline, line(10, 0, 0, 0) }, 1e-4);
    // The largest value, so the first round's comparison holds whatever the count. From then on,
    // each larger distance has to give strictly fewer segments.
    std::size_t previous = std::numeric_limits<std::size_t>::max();
    for (const double minPointDistance : { 0.05, 0.5, 2.0 }) {
        const auto polygons = innerOuterPolygons(bulge, minPointDistance, 1e-3, 1e-4);
        ASSERT_EQ(polygons.size(), 1u) << minPointDistance;
        const auto& segments = polygons[0].outerPolygon.segments;
        int base = 0, shortOnes = 0;
        for (const Segment& s : segments) {
            ASSERT_TRUE(s.isLine());
            // Both ends at exactly y = 0 mark the straight base, which is left out of the distance
            // check. There must be one such segment: the base is neither split nor lost.
            if (s.from.y() == 0.0 && s.to.y() == 0.0) {
                ++base;
                continue;
            }
            if (s.length < minPointDistance) {
                ++shortOnes;
                const bool atAnEnd = s.from == Point2d(0, 0) || s.from == Point2d(10, 0) || s.to == Point2d(0, 0)
                    || s.to == Point2d(10, 0);
                EXPECT_TRUE(atAnEnd) << minPointDistance;
            }
        }
        EXPECT_EQ(base, 1) << minPointDistance;
        // Only the piece that is made to end at the spline's end point may be short, so there is
        // one at most, and the check above ties it to an end of the spline.
        EXPECT_LE(shortOnes, 1) << minPointDistance;
        EXPECT_LT(segments.size(), previous) << minPointDistance;
        previous = segments.size();
    }

    // A loop that gives two lines only (spline and base both within
    // minPointDistance of their first points): no polygon; as a face's outer
    // loop it is reported and the face is left out, while a square beside it
    // is still converted.
    {
        const Area withSquare = createAreaFromCurves({ spline, line(10, 0, 0, 0), line(30, 0, 35, 0),
                                                         line(35, 0, 35, 5), line(35, 5, 30, 5), line(30, 5, 30, 0) },
            1e-4);
        // Makes sure that the input really has both faces. Otherwise the single polygon below
        // could come from a face that was never built.
        ASSERT_EQ(splitIntoFaceAreas(withSquare).size(), 2u);
        WarningCounter warnings;
        // With 20 the spline, whose ends are 10 apart, shrinks to one line on top of its base. The
        // square's sides of 5 are shorter than 20 as well, but straight edges keep their ends, so
        // its area stays 25.
        const auto polygons = innerOuterPolygons(withSquare, 20.0, 1e-3, 1e-4);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_NEAR(polygons[0].outerPolygon.signedArea(), 25.0, 1e-9);
        EXPECT_EQ(warnings.count("Empty outer loop encoutered in innerOuterPolygons"), 1);
    }
}

TEST(Area, CreateAreaFromShapes)
{
    // Four boxes without an inside: swapped in x, swapped in y, of zero width, and with a NaN
    // corner. None of them is repaired or reported; each gives an area without a region.
    EXPECT_FALSE(createArea(Box2d { Point2d(1, 0), Point2d(0, 1) }).hasRegion());
    EXPECT_FALSE(createArea(Box2d { Point2d(0, 1), Point2d(1, 0) }).hasRegion());
    EXPECT_FALSE(createArea(Box2d { Point2d(0, 0), Point2d(0, 1) }).hasRegion());
    EXPECT_FALSE(createArea(Box2d { Point2d(0, 0), Point2d(std::nan(""), 1) }).hasRegion());
    // Three points on one line enclose nothing, so they are treated like the flat box above.
    EXPECT_FALSE(createArea(std::array<Point2d, 3> { Point2d(0, 0), Point2d(1, 1), Point2d(2, 2) }).hasRegion());
    EXPECT_NEAR(createArea(std::array<Point2d, 3> { Point2d(0, 0), Point2d(2, 0), Point2d(0, 2) }).area(), 2.0, 1e-12);
    // A clockwise arc and the counter-clockwise arc with swapped ends are one curve.
    const Segment ccw(Point2d(1, 0), Point2d(0, 1), Point2d(0, 0), Segment::Type::arcCcw);
    const Segment cw(Point2d(0, 1), Point2d(1, 0), Point2d(0, 0), Segment::Type::arcCw);
    // Compared at equal parameters and not just as sets of points, so the two curves also have to
    // run in the same direction. Code that builds a loop from such curves cannot read the sense of
    // a clockwise arc from its curve.
    for (double t : { 0.0, 0.3, 1.0 }) {
        const Point3d a = kit::curvePoint(kit::segmentCurve(ccw), t), b = kit::curvePoint(kit::segmentCurve(cw), t);
        EXPECT_NEAR(a.x(), b.x(), 1e-12);
        EXPECT_NEAR(a.y(), b.y(), 1e-12);
    }
}

namespace {

// A random region of every class the plane areas take: an irregular
// star-shaped outline (spiky, or smooth with a round bay among its lines),
// given in either direction, with holes of lines and of arcs
// (whole circles, two half circles) in either direction, or none.
InnerOuterPolygon randomRegion(std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Between 3 and 202 corners, as the draw stays below 1.
    const int n = 3 + static_cast<int>(unit(random) * 200);
    const bool spiky = unit(random) < 0.5;
    std::vector<double> angles;
    for (int i = 0; i < n; ++i) {
        // Each corner keeps to its own slot of the full turn and uses at most the first 0.8 of it.
        // The angles thus rise strictly, with at least a fifth of a slot between neighbours,
        // however the draws fall.
        angles.push_back(2 * std::numbers::pi * (i + 0.8 * unit(random)) / n);
    }
    Path outer;
    std::vector<Point2d> points;
    for (int i = 0; i < n; ++i) {
        // The condition covers only the factor: odd corners of a spiky outline lie between 50 and
        // 95 from the origin, all others between 50 and 60.
        const double r = 50.0 + (spiky && i % 2 ? 45.0 : 10.0) * unit(random);
        points.emplace_back(
            r * std::cos(angles[static_cast<std::size_t>(i)]), r * std::sin(angles[static_cast<std::size_t>(i)]));
    }
    for (int i = 0; i < n; ++i) {
        const Point2d& a = points[static_cast<std::size_t>(i)];
        const Point2d& b = points[static_cast<std::size_t>((i + 1) % n)];
        // The draw happens only for the first side of a smooth outline, as the conditions before
        // it stop the evaluation. Reordering them would change how many numbers are used and with
        // that every region drawn afterwards.
        if (i == 0 && !spiky && unit(random) < 0.5) {
            // A shallow bay: an arc bulging inwards, its centre a chord's length outside.
            const Vector2d chord = b - a;
            // The offset is the chord turned to the right, which is outside for this
            // counter-clockwise outline. For a chord from (0, 0) to (10, 0) the centre is (5,
            // -10), and the clockwise arc rises about 1.18 above the chord.
            const Point2d c((a.x() + b.x()) / 2 + chord.y(), (a.y() + b.y()) / 2 - chord.x());
            outer.push_back(Segment(a, b, c, Segment::Type::arcCw));
        } else {
            outer.push_back(Segment(a, b));
        }
    }
    Polygon outline(outer);
    if (unit(random) < 0.5) {
        outline = oriented(outline, -1);
    }
    std::vector<Polygon> holes;
    // Zero to three holes. Their centres are a quarter turn apart, about 28 mm for neighbours,
    // while none reaches as far as 8 mm from its centre, so they cannot touch each other.
    const int holeCount = static_cast<int>(unit(random) * 4);
    for (int h = 0; h < holeCount; ++h) {
        // Holes on a ring of radius 20 mm, well inside the smallest radius of 50 mm.
        const double t = 2 * std::numbers::pi * h / 4;
        const Point2d c(20 * std::cos(t), 20 * std::sin(t));
        const double r = 2.0 + 5.0 * unit(random);
        const double pick = unit(random);
        Polygon hole;
        if (pick < 0.33) {
            // The whole circle is one arc with equal ends, so only its centre and type tell it
            // from an empty segment.
            const Point2d start(c.x() + r, c.y());
            hole = Polygon(Path { Segment(start, start, c, Segment::Type::arcCw) });
        } else if (pick < 0.66) {
            const Point2d a(c.x() + r, c.y()), b(c.x() - r, c.y());
            hole = Polygon(Path { Segment(a, b, c, Segment::Type::arcCcw), Segment(b, a, c, Segment::Type::arcCcw) });
        } else {
            hole = rectangle(c.x() - r, c.y() - r / 2, c.x() + r, c.y() + r / 2);
        }
        if (unit(random) < 0.5) {
            hole = oriented(hole, 1);
        }
        holes.push_back(hole);
    }
    return InnerOuterPolygon { outline, holes };
}

// Puts the segments of all loops into one flat list. Which loop a curve came from and whether that
// was a hole is lost on purpose: the loop search has to find it again from the curves alone.
std::vector<kit::Curve> curvesOf(const InnerOuterPolygon& region)
{
    std::vector<kit::Curve> curves;
    for (const auto& segment : region.outerPolygon.segments) {
        curves.push_back(kit::segmentCurve(segment));
    }
    for (const auto& hole : region.innerPolygons) {
        for (const auto& segment : hole.segments) {
            curves.push_back(kit::segmentCurve(segment));
        }
    }
    return curves;
}

} // namespace

// A valid region's area is one face made from its loops as they stand; it
// must be the area of the loop search over the same curves and the region's
// own measure, whatever the loops' directions and kinds.
TEST(Area, ValidRegionsGiveTheAreaOfTheLoopSearch)
{
    // The fixed seed makes a failing round repeatable, and the trace names the round. The numbers
    // drawn from the distribution may differ between standard libraries, so a round need not give
    // the same region everywhere.
    std::mt19937 random(20261229);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const InnerOuterPolygon region = randomRegion(random);
        // The region's own measure, taken from its polygons without building a body, so it does
        // not depend on either of the two constructions compared below.
        const double expected = normalized(region).area();
        const Area searched = createAreaFromCurves(curvesOf(region), 1e-4);
        const Area made = createArea(region);
        // Both measures sample arcs; the smallest hole is above a thousandth of the region.
        EXPECT_NEAR(made.area(), expected, 1e-3 * expected);
        // Much tighter than the check above, since both areas are bodies measured in the same way
        // and differ only in how they were built.
        EXPECT_NEAR(made.area(), searched.area(), 1e-6 * expected);
        const Box2d a = made.tightBoundingBox(), b = searched.tightBoundingBox();
        expectBox(a, b.lower.x(), b.lower.y(), b.upper.x(), b.upper.y());
        const auto back = innerOuterPolygons(made, 1e-4, 1e-4, 1e-4);
        ASSERT_EQ(back.size(), 1u);
        // A hole that was lost or merged with another may be too small to stand out in the area,
        // so the holes are counted as well.
        EXPECT_EQ(back[0].innerPolygons.size(), region.innerPolygons.size());
    }
}

// Regions the check refuses (a hole across the outline, a segment twice) go
// through the loop search and keep its result.
TEST(Area, InvalidRegionsGoThroughTheLoopSearch)
{
    // The hole spans x from 8 to 12 and the outline ends at 10, so a piece of 2 by 2 lies on
    // either side of the border. The inner one is taken off and the outer one added, which brings
    // the area back to 100.
    const Polygon outline = rectangle(0, 0, 10, 10);
    // The hole sticks out: even-odd leaves its inner part out and adds the part outside.
    const InnerOuterPolygon across { outline, { rectangle(8, 4, 12, 6, true) } };
    EXPECT_NEAR(createArea(across).area(), 100.0 - 4.0 + 4.0, 1e-6);
    Path doubled = outline.segments;
    // The first side is listed a second time at the end, so the outline is no longer a plain
    // closed chain.
    doubled.push_back(doubled.front());
    const InnerOuterPolygon twice { Polygon(doubled), {} };
    for (const InnerOuterPolygon* region : { &across, &twice }) {
        // Equal to the last bit, not just close: that holds only if createArea runs the same
        // search on the same curves in the same order with the tolerance 1e-4.
        EXPECT_EQ(createArea(*region).area(), createAreaFromCurves(curvesOf(*region), 1e-4).area());
    }
}

// A bay of an arc is taken out of the region (both measures sample arcs).
TEST(Area, ArcBaysAreLeftOut)
{
    // The bottom side bulges inwards, its centre (5, -10) a side's length below.
    const Polygon bay(Path { Segment(Point2d(0, 0), Point2d(10, 0), Point2d(5, -10), Segment::Type::arcCw),
        Segment(Point2d(10, 0), Point2d(10, 10)), Segment(Point2d(10, 10), Point2d(0, 10)),
        Segment(Point2d(0, 10), Point2d(0, 0)) });
    // The radius squared is 5 * 5 + 10 * 10 = 125, and half the arc's angle has the tangent 5 /
    // 10. The bay is then 125 * (0.9273 - 0.8) / 2, about 7.96, which leaves about 92.04 of the
    // square.
    const double r2 = 125.0, half = std::atan(0.5);
    const double expected = 100.0 - r2 * (2 * half - std::sin(2 * half)) / 2;
    EXPECT_NEAR(bay.signedArea(), expected, 1e-4 * expected);
    EXPECT_NEAR(createArea(InnerOuterPolygon { bay, {} }).area(), expected, 1e-4 * expected);
}
