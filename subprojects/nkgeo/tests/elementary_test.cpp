/*
 * Pins down the elementary geometry functions with hand-computed cases: nearest points in space,
 * crossing of plane segments, and coordinate systems. Results computed with divisions go through
 * expectPoint and its 1e-12 slack, while frames are compared exactly because their values are
 * taken over or negated without rounding. The frame cases build on one another: coordinateSystem
 * and the CoordinateSystem2d constructor must yield equal frames, and apply reads their axes back.
 */
#include <nkgeo/elementary.h>

#include <gtest/gtest.h>

using namespace nkgeo;

namespace {
void expectPoint(const Point3d& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x(), x, 1e-12);
    EXPECT_NEAR(p.y(), y, 1e-12);
    EXPECT_NEAR(p.z(), z, 1e-12);
}
} // namespace

TEST(Elementary, ClosestPoints)
{
    const LineSegment3d s { Point3d(0, 0, 0), Point3d(10, 0, 0) };
    // The foot of the perpendicular would be at x = -5, before the segment, so the result is
    // clamped to the nearer end.
    expectPoint(closestPoint(Point3d(-5, 3, 0), s), 0, 0, 0);
    expectPoint(closestPoint(Point3d(15, 1, 0), s), 10, 0, 0);
    expectPoint(closestPoint(Point3d(4, 7, 2), s), 4, 0, 0);
    const Triangle3d t { Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(0, 10, 0) };
    expectPoint(closestPoint(Point3d(2, 2, 5), t), 2, 2, 0);
    expectPoint(closestPoint(Point3d(-3, 4, 1), t), 0, 4, 0);
    // Parallel lines have no unique nearest pair; the start of s is the answer then. For the
    // crossing direction below, the point lies on the second argument: (3, 0, 2) has z = 2, while
    // s stays at z = 0.
    expectPoint(closestPointOnLine(s, LineSegment3d { Point3d(0, 5, 3), Point3d(1, 5, 3) }), 0, 0, 0);
    expectPoint(closestPointOnLine(s, LineSegment3d { Point3d(3, -1, 2), Point3d(3, 1, 2) }), 3, 0, 2);
}

TEST(Elementary, SegmentsIntersect)
{
    struct Case {
        Point2d p0, p1, q0, q1;
        bool expected;
    };
    // Touching at a shared end counts as intersecting; collinear segments with a gap between them
    // do not. In the last case the lines meet at x = 5, beyond the first segment's end at x = 4.
    const Case cases[] = {
        { Point2d(0, 0), Point2d(2, 2), Point2d(0, 2), Point2d(2, 0), true },
        { Point2d(0, 0), Point2d(1, 0), Point2d(0, 1), Point2d(1, 1), false },
        { Point2d(0, 0), Point2d(1, 1), Point2d(2, 2), Point2d(3, 3), false },
        { Point2d(0, 0), Point2d(2, 2), Point2d(2, 2), Point2d(4, 0), true },
        { Point2d(0, 0), Point2d(4, 0), Point2d(1, -1), Point2d(1, 1), true },
        { Point2d(0, 0), Point2d(4, 0), Point2d(5, -1), Point2d(5, 1), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(segmentsIntersect(c.p0, c.p1, c.q0, c.q1), c.expected);
    }
}

TEST(Elementary, CoordinateSystems)
{
    // A zero y axis asks for the x axis turned left by 90 degrees with its length kept: (0, 2)
    // gives (-2, 0), stored in column 1.
    const auto cs = coordinateSystem(Point2d(1, 1), Vector2d { 0, 2 }, Vector2d { 0, 0 });
    EXPECT_EQ(cs.rotationMatrix(0, 1), -2.0);
    EXPECT_EQ(cs.rotationMatrix(1, 1), 0.0);
    CoordinateSystem3d frame;
    frame.origin = Vector3d { 1, 2, 3 };
    const auto inv = inverted(frame);
    EXPECT_EQ(inv.origin, (Vector3d { -1, -2, -3 }));
    EXPECT_EQ(inv.rotationMatrix, (Matrix<double, 3, 3>::identity()));
    EXPECT_EQ(frame.inverted(), inv);
}

TEST(Elementary, TwoDimensionalFramesFromOriginAndAxes)
{
    struct Case {
        Point2d origin;
        Vector2d x, y;
        Vector2d expectedY;
    };
    // Just an exactly zero y axis is replaced; even one of length 1e-300 is kept.
    const Case cases[] = {
        { Point2d(1, 1), Vector2d { 0, 2 }, Vector2d { 0, 0 }, Vector2d { -2, 0 } },
        { Point2d(0, 0), Vector2d { 3, 4 }, Vector2d { 0, 0 }, Vector2d { -4, 3 } },
        // Taken over as given: neither normalised nor made orthogonal.
        { Point2d(-2, 5), Vector2d { 1, 0 }, Vector2d { 1, 3 }, Vector2d { 1, 3 } },
        { Point2d(0, 0), Vector2d { 1, 0 }, Vector2d { 0, -1e-300 }, Vector2d { 0, -1e-300 } },
    };
    for (const Case& c : cases) {
        const CoordinateSystem2d frame(c.origin, c.x, c.y);
        EXPECT_EQ(frame.origin, c.origin.toVector());
        // Applying a frame to a vector leaves the origin out, so the unit vectors return the bare
        // axes.
        EXPECT_EQ(apply(frame, Vector2d { 1, 0 }), c.x);
        EXPECT_EQ(apply(frame, Vector2d { 0, 1 }), c.expectedY);
        EXPECT_EQ(coordinateSystem(c.origin, c.x, c.y), frame);
    }
    // The other forms stay: the identity frame, and origin with a matrix.
    EXPECT_EQ(CoordinateSystem2d {}.rotationMatrix, (Matrix<double, 2, 2>::identity()));
    const CoordinateSystem2d moved { Vector2d { 1, 2 } };
    EXPECT_EQ(moved.rotationMatrix, (Matrix<double, 2, 2>::identity()));
    // The matrix values run column by column: x maps to (0, 1), and a point also gets the origin
    // added, so (1, 0) becomes (1, 2) + (0, 1) = (1, 3).
    const CoordinateSystem2d turned { Vector2d { 1, 2 }, Matrix<double, 2, 2>(0.0, 1.0, -1.0, 0.0) };
    EXPECT_EQ(apply(turned, Point2d(1, 0)), Point2d(1, 3));
}
