/*
 * Pins the results of hashing, rotations, inverses, text output, box frames, enclosing circles and
 * hull chains against literal values. The tests share no state, so each can run alone.
 * Whole-number inputs are compared exactly or to a few units in the last place; only the circle
 * through computed sines and cosines gets a wider tolerance.
 */
#include <nkgeo/valueops.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

using namespace nkgeo;

TEST(ValueOps, Hash)
{
    EXPECT_EQ(hash(Point2d(0.0, 0.0)), 0xe6546b64ULL);
    // Negative zero compares equal to zero, so both must hash alike.
    EXPECT_EQ(hash(Point2d(-0.0, 0.0)), 0xe6546b64ULL);
    EXPECT_EQ(hash(Point2d(1.0, 0.0)), 0xa6b00000e6546b64ULL);
    EXPECT_EQ(hash(Point2d(0.0, 1.0)), 0x242d1a82ac8b55c4ULL);
    EXPECT_EQ(hash(Point2d(1.0, 2.0)), 0x30d694362eb0eb64ULL);
}

TEST(ValueOps, Rotations)
{
    const auto r = rotationBetween(Vector3d { 1, 0, 0 }, Vector3d { 0, 1, 0 });
    // Entries run column by column: the first three, (0, 1, 0), are the image of the x axis.
    EXPECT_EQ(r.entries, (std::array<double, 9> { 0, 1, 0, -1, 0, 0, 0, 0, 1 }));
    // Opposite vectors leave the rotation axis open; the half turn expected here is about x, so y
    // changes sign along with z.
    const auto half = rotationBetween(Vector3d { 0, 0, 1 }, Vector3d { 0, 0, -1 });
    EXPECT_EQ(half.entries, (std::array<double, 9> { 1, 0, 0, 0, -1, 0, 0, 0, -1 }));
    Matrix<double, 4, 4> m = Matrix<double, 4, 4>::identity();
    m(0, 3) = 5.0;
    m(1, 1) = 2.0;
    const auto inv = inverse(m);
    EXPECT_DOUBLE_EQ(inv(0, 3), -5.0);
    EXPECT_DOUBLE_EQ(inv(1, 1), 0.5);
}

TEST(ValueOps, TextOfAFrame)
{
    std::ostringstream os;
    os << CoordinateSystem2d {};
    EXPECT_EQ(os.str(), "(0, 0)((1, 0), (0, 1))");
}

TEST(ValueOps, ExtentOrderedFrame)
{
    const auto frame = d3::extentOrderedFrame(Box3d { Point3d(0, 0, 0), Point3d(1, 3, 2) });
    // Axes y, z, x: the box maps onto [0, 3] x [0, 2] x [0, 1].
    const Point3d far = apply(frame, Point3d(1, 3, 2));
    EXPECT_EQ(far, Point3d(3, 2, 1));
    EXPECT_EQ(apply(frame, Point3d(0, 0, 0)), Point3d(0, 0, 0));
    // Equal extents keep the order x, y, z.
    const auto cube = d3::extentOrderedFrame(Box3d { Point3d(0, 0, 0), Point3d(1, 1, 1) });
    EXPECT_EQ(cube.rotationMatrix, (Matrix<double, 3, 3>::identity()));
    // An empty box has its upper bounds at the negated largest value, and the origin lands there.
    // For int that is one above the smallest int.
    EXPECT_EQ(d3::extentOrderedFrame(Box3d {}).origin.x(), -1.7976931348623157e308);
    EXPECT_EQ(d3::extentOrderedFrame(Box<int, 3> {}).origin.x(), -2147483647);
}

TEST(ValueOps, EnclosingCircleAndHullChains)
{
    const std::vector<Point2d> two { Point2d(0, 0), Point2d(2, 0) };
    // The result holds the centre in x and y and the radius in z. A single point has radius 0,
    // while no points give -1.
    EXPECT_EQ(d2::smallestEnclosingCircle(two, {}), Point3d(1, 0, 1));
    const std::vector<Point2d> one { Point2d(3, 4) };
    EXPECT_EQ(d2::smallestEnclosingCircle(one, {}), Point3d(3, 4, 0));
    EXPECT_EQ(d2::smallestEnclosingCircle({}, {}), Point3d(0, 0, -1));
    // Many points, one stack frame each in the classic recursion: no deep recursion here.
    std::vector<Point2d> ring;
    for (int i = 0; i < 100000; ++i) {
        const double a = 2 * M_PI * i / 100000.0;
        ring.push_back(Point2d(5 + 2 * std::cos(a), -1 + 2 * std::sin(a)));
    }
    std::shuffle(ring.begin(), ring.end(), std::mt19937(7));
    const Point3d c = d2::smallestEnclosingCircle(ring, {});
    EXPECT_NEAR(c.x(), 5, 1e-6);
    EXPECT_NEAR(c.y(), -1, 1e-6);
    EXPECT_NEAR(c.z(), 2, 1e-6);
    const std::vector<Point2d> line { Point2d(0, 0), Point2d(1, 1), Point2d(2, 2) };
    // The middle points lie on the line to (3, 3), so the chain drops them.
    EXPECT_EQ(d2::hullChainForward(line, Point2d(3, 3)), (std::vector<Point2d> { Point2d(0, 0), Point2d(3, 3) }));
    EXPECT_EQ(d2::hullChainBackward(two, Point2d(1, 5)), (std::vector<Point2d> { Point2d(2, 0), Point2d(0, 0) }));
}
