// Hull rings, minimum enclosing circle and point boxes.
#include <nkgeo/nest/enclosingshapes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace nkgeo;
using namespace nkgeo::d2;

// Pins down the three result forms: points as doubles give a closed clockwise ring, integer points
// one padded to at least four entries, and an IntRing one that does not repeat its first point.
// Empty input stays empty in each form.
TEST(HullRings, ClosedClockwiseAndPaddedForms)
{
    // Unordered corners plus the inner point (0.5, 0.5), which must not appear in the hull.
    const std::vector<Point2d> square { { 1.0, 1.0 }, { 0.0, 0.0 }, { 0.5, 0.5 }, { 1.0, 0.0 }, { 0.0, 1.0 } };
    EXPECT_EQ(convexHullRing(square),
        (std::vector<Point2d> { { 0.0, 0.0 }, { 0.0, 1.0 }, { 1.0, 1.0 }, { 1.0, 0.0 }, { 0.0, 0.0 } }));
    EXPECT_TRUE(convexHullRing(std::vector<Point2d> {}).empty());

    const std::vector<IntPoint> one { { 3, 4 } };
    EXPECT_EQ(convexHullRing(one), (std::vector<IntPoint>(4, IntPoint { 3, 4 })));
    const std::vector<IntPoint> two { { 5, 5 }, { 1, 2 } };
    // The hull starts at the smaller point, goes to the other and back, and the start is repeated
    // once more to reach four entries.
    EXPECT_EQ(convexHullRing(two), (std::vector<IntPoint> { { 1, 2 }, { 5, 5 }, { 1, 2 }, { 1, 2 } }));
    EXPECT_TRUE(convexHullRing(std::vector<IntPoint> {}).empty());

    const IntRing ccw { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    const IntRing hull = convexHullRing(ccw);
    EXPECT_EQ(hull, (IntRing { { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 } }));
    EXPECT_EQ(orientation(hull), -1);
    EXPECT_TRUE(convexHullRing(IntRing {}).empty());
}

TEST(HullRings, IntegerHullAtTheScaleBoundContainsEveryPoint)
{
    std::mt19937 random(7);
    // 46341 squared is 2147488281, just above the largest 32-bit signed value 2147483647, so
    // products of such coordinates need wider arithmetic.
    std::uniform_int_distribution<int> coordinate(-46341, 46341);
    std::vector<IntPoint> points;
    for (int i = 0; i < 500; ++i) {
        points.push_back({ coordinate(random), coordinate(random) });
    }
    const IntRing hull = convexHullRing(IntRing(points));
    // Stops the test here if the hull has collapsed, since the edge checks below would say little
    // about it.
    ASSERT_GE(hull.size(), 3u);
    EXPECT_EQ(orientation(hull), -1);
    for (const IntPoint& p : points) {
        for (std::size_t i = 0; i < hull.size(); ++i) {
            // Clockwise: every point lies right of or on every edge.
            EXPECT_LE(cross(hull[i], hull[(i + 1) % hull.size()], p), 0);
        }
    }
}

TEST(EnclosingCircle, SmallCases)
{
    const Circle none = minimumEnclosingCircle({});
    // A radius of -1 marks the empty input; 0 would be mistaken for the circle around a single
    // point.
    EXPECT_EQ(none.radius, -1.0);
    EXPECT_EQ(none.center, Point2d(0.0, 0.0));
    const Circle one = minimumEnclosingCircle({ { 3.0, 4.0 } });
    EXPECT_EQ(one.radius, 0.0);
    EXPECT_EQ(one.center, Point2d(3.0, 4.0));
    const Circle two = minimumEnclosingCircle({ { 0.0, 0.0 }, { 2.0, 0.0 } });
    EXPECT_EQ(two.center, Point2d(1.0, 0.0));
    EXPECT_EQ(two.radius, 1.0);
    const Circle square = minimumEnclosingCircle({ { 0.0, 0.0 }, { 2.0, 0.0 }, { 2.0, 2.0 }, { 0.0, 2.0 } });
    EXPECT_NEAR(square.center.x(), 1.0, 1e-12);
    EXPECT_NEAR(square.center.y(), 1.0, 1e-12);
    EXPECT_NEAR(square.radius, std::sqrt(2.0), 1e-12);
    // Collinear points never ask for the circle through three points of a line.
    const Circle line = minimumEnclosingCircle({ { 0.0, 0.0 }, { 1.0, 0.0 }, { 4.0, 0.0 }, { 2.0, 0.0 } });
    // The extreme points 0 and 4 alone fix the circle, although they are neither first and last
    // nor next to each other in the input.
    EXPECT_NEAR(line.radius, 2.0, 1e-12);
    EXPECT_TRUE(std::isfinite(line.center.x()));
}

TEST(EnclosingCircle, ManyPointsNeedNoDeepRecursionAndAreEnclosed)
{
    // A polygonized circle of 200,000 points: a recursive form would nest
    // 200,000 calls deep.
    std::vector<Point2d> points;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        // 7919 shares no factor with 200000, so i * 7919 % n visits each position once in
        // scattered order. The largest product, 199999 * 7919 = 1583792081, still fits a 32-bit
        // int.
        const double a = 2 * M_PI * ((i * 7919) % n) / n;
        points.push_back({ 5 + 100 * std::cos(a), -3 + 100 * std::sin(a) });
    }
    const Circle c = minimumEnclosingCircle(points);
    EXPECT_NEAR(c.radius, 100.0, 1e-6);
    EXPECT_NEAR(c.center.x(), 5.0, 1e-6);
    EXPECT_NEAR(c.center.y(), -3.0, 1e-6);

    // The fixed seed gives the same clouds in every run with the same standard library, so a
    // failing round can be repeated.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-50, 50);
    for (int round = 0; round < 50; ++round) {
        std::vector<Point2d> cloud;
        for (int i = 0; i < 40; ++i) {
            cloud.push_back({ u(random), u(random) });
        }
        const Circle e = minimumEnclosingCircle(cloud);
        int onBoundary = 0;
        for (const Point2d& p : cloud) {
            const double d = std::hypot(p.x() - e.center.x(), p.y() - e.center.y());
            EXPECT_LE(d, e.radius + 1e-6);
            onBoundary += std::abs(d - e.radius) < 1e-6 ? 1 : 0;
        }
        // The smallest circle touches at least two points.
        EXPECT_GE(onBoundary, 2);
    }
}

TEST(PointBoxes, InvertedWhenEmpty)
{
    const Box2d empty = boundingBox(std::vector<Point2d> {});
    // An empty box has its lower corner at the largest double and its upper corner at the most
    // negative one. Extending it by minimum and maximum with a first point gives exactly that
    // point.
    EXPECT_EQ(empty.lower, Point2d(1.7976931348623157e308, 1.7976931348623157e308));
    EXPECT_EQ(empty.upper, Point2d(-1.7976931348623157e308, -1.7976931348623157e308));
    const Box2d b = boundingBox(std::vector<Point2d> { { 1.0, 5.0 }, { -2.0, 3.0 } });
    EXPECT_EQ(b.lower, Point2d(-2.0, 3.0));
    EXPECT_EQ(b.upper, Point2d(1.0, 5.0));
}
