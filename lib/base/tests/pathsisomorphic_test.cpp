/*
 * Compares sets of paths for equal shape within a tolerance, regardless of position, quarter
 * turns, mirroring and the order of the paths. Small builders make closed outlines from points,
 * and a table of pairs runs them through pathsIsomorphic. A second test calls liesOn and
 * moveToOrigin directly, to pin down how end points, empty paths and arcs are treated.
 */
#include <kelo/base/pathset/pathsisomorphic.h>

#include <gtest/gtest.h>

namespace kelo {
namespace {

using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

// Joins n points by n - 1 segments and closes the path only if the last point repeats the first.
// Writing i + 1 on the left keeps an empty list from wrapping below zero.
Path polyline(std::vector<Point2d> points)
{
    Path path;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        path.emplace_back(points[i], points[i + 1]);
    }
    return path;
}

Path rectangle(double x, double y, double w, double h)
{
    return polyline({ { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h }, { x, y } });
}

// A mirror of -1 flips the shape in x. The legs of 30 and 40 differ, so no rotation alone turns
// one version into the other.
Path lShape(double mirror)
{
    return polyline({ { 0, 0 }, { mirror * 30, 0 }, { mirror * 30, 10 }, { mirror * 10, 10 }, { mirror * 10, 40 },
        { 0, 40 }, { 0, 0 } });
}

TEST(PathsIsomorphic, Cases)
{
    const Path square = rectangle(0, 0, 10, 10);
    // The top side as an arc through the same corners bulging upwards.
    Path arcTop = polyline({ { 0, 10 }, { 0, 0 }, { 10, 0 }, { 10, 10 } });
    // The arc peaks at (5, 15), but the lower left corner of the bounding box stays at (0, 0), so
    // the corners still coincide with those of the square.
    arcTop.emplace_back(Point2d(10, 10), Point2d(0, 10), Point2d(5, 10), Segment::Type::arcCcw);
    Path arcBelow = polyline({ { 0, 10 }, { 0, 0 } });
    // This arc dips to (5, -5). Moving the box to the origin lifts the corners by 5, away from
    // those of the square.
    arcBelow.emplace_back(Point2d(0, 0), Point2d(10, 0), Point2d(5, 0), Segment::Type::arcCcw);
    arcBelow.push_back(Segment(Point2d(10, 0), Point2d(10, 10)));
    arcBelow.push_back(Segment(Point2d(10, 10), Point2d(0, 10)));

    struct Case {
        const char* name;
        std::vector<Path> first;
        std::vector<Path> second;
        double tolerance;
        bool expected;
    };
    // The lengths 100 and 100.05 differ by 0.05, which passes at 0.1 and fails at 0.01.
    const std::vector<Case> cases {
        { "two empty sets", {}, {}, 0.1, true },
        { "one path against none", { square }, {}, 0.1, false },
        { "tolerance 0 never matches", { square }, { square }, 0, false },
        { "moved", { rectangle(0, 0, 100, 50) }, { rectangle(300, 200, 100, 50) }, 0.1, true },
        { "quarter turn", { rectangle(0, 0, 100, 50) }, { rectangle(5, 5, 50, 100) }, 0.1, true },
        { "mirror image", { lShape(1) }, { lShape(-1) }, 0.1, true },
        { "slightly longer within tolerance", { rectangle(0, 0, 100, 50) }, { rectangle(0, 0, 100.05, 50) }, 0.1,
            true },
        { "slightly longer beyond tolerance", { rectangle(0, 0, 100, 50) }, { rectangle(0, 0, 100.05, 50) }, 0.01,
            false },
        { "order of the second set", { rectangle(0, 0, 1, 1), rectangle(0, 0, 5, 5) },
            { rectangle(9, 9, 5, 5), rectangle(3, 3, 1, 1) }, 0.1, true },
        { "arc bulging upwards", { square }, { arcTop }, 0.1, true },
        { "arc bulging below moves the box", { square }, { arcBelow }, 0.1, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathsIsomorphic(c.first, c.second, c.tolerance), c.expected) << c.name;
    }
}

TEST(PathsIsomorphic, OpenPathsTestTheirLastEndAndMovingUsesArcExtremes)
{
    const Path open = polyline({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    const Path shorter = polyline({ { 0, 0 }, { 10, 0 }, { 10, 5 } });
    // The end (10, 5) is no vertex of the longer path; lying on one of its segments is enough.
    EXPECT_TRUE(liesOn(shorter, open, 0.1));
    EXPECT_FALSE(liesOn(open, shorter, 0.1)) << "the last end point (10, 10) is a vertex of an open path";
    // An empty path has no point that could be off, but as the target it offers nothing to lie on.
    EXPECT_TRUE(liesOn({}, open, 0.1));
    EXPECT_FALSE(liesOn(open, {}, 0.1));

    // Counter-clockwise from left to right: through (5, -5).
    Path arc { Segment(Point2d(0, 0), Point2d(10, 0), Point2d(5, 0), Segment::Type::arcCcw) };
    // The box starts at x = 0 and y = -5, so the shift is (0, 5).
    const auto moved = moveToOrigin(arc);
    EXPECT_NEAR(moved.front().from.x(), 0, 1e-12);
    EXPECT_NEAR(moved.front().from.y(), 5, 1e-9) << "the arc's lowest point sets the corner";
    EXPECT_TRUE(moveToOrigin({}).empty());
}

} // namespace
} // namespace kelo
