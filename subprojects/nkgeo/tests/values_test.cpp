/*
 * Fixes the layout and conventions of the basic geometry values: points, vectors, coordinate
 * systems and boxes. The layout is checked while compiling, the arithmetic at run time on small
 * numbers that can be followed by hand. The tests are independent of one another.
 */
#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>

#include <gtest/gtest.h>

#include <numbers>
#include <type_traits>
#include <vector>

namespace {

using nkgeo::Box2d;
using nkgeo::CoordinateSystem2d;
using nkgeo::Matrix2d;
using nkgeo::Point2d;
using nkgeo::Vector2d;

static_assert(std::is_trivially_copyable_v<Point2d>);
static_assert(std::is_trivially_copyable_v<CoordinateSystem2d>);
static_assert(std::is_trivially_copyable_v<Box2d>);
// Two and four doubles without padding.
static_assert(sizeof(Point2d) == 16 && sizeof(Matrix2d) == 32);

TEST(GeometryValues, ArithmeticOfPointsAndVectors)
{
    // The difference (3, 4) has length 5, so the norm and the squared distance come out whole.
    const Point2d p(1, 2);
    const Point2d q(4, 6);
    EXPECT_EQ(q - p, Vector2d(3, 4));
    EXPECT_EQ(p + Vector2d(3, 4), q);
    EXPECT_EQ(q - Vector2d(3, 4), p);
    EXPECT_DOUBLE_EQ(nkgeo::norm(q - p), 5.0);
    EXPECT_DOUBLE_EQ(nkgeo::squaredDistance(p, q), 25.0);
    EXPECT_EQ(nkgeo::midPoint(p, q), Point2d(2.5, 4));
    // Positive when the second vector lies counterclockwise from the first; swapping the arguments
    // flips the sign.
    EXPECT_DOUBLE_EQ(nkgeo::cross(Vector2d(1, 0), Vector2d(0, 1)), 1.0);
    EXPECT_DOUBLE_EQ(nkgeo::cross(Vector2d(0, 1), Vector2d(1, 0)), -1.0);
    EXPECT_DOUBLE_EQ(nkgeo::dot(Vector2d(1, 2), Vector2d(3, 4)), 11.0);
    EXPECT_DOUBLE_EQ(nkgeo::angle(Vector2d(-1, 0)), std::numbers::pi);
    const auto r = nkgeo::rotated(Point2d(1, 0), std::numbers::pi / 2);
    // The cosine of the double nearest to pi / 2 is not exactly zero, so an exact comparison would
    // fail.
    EXPECT_NEAR(r.x(), 0, 1e-15);
    EXPECT_NEAR(r.y(), 1, 1e-15);
}

TEST(GeometryValues, CoincidenceIsStrict)
{
    // The limit applies to the squared distance and is itself excluded; 0.99e-4 squared is
    // 0.9801e-8 and passes.
    EXPECT_FALSE(nkgeo::coincide(Point2d(0, 0), Point2d(1e-4, 0))); // exactly 1e-8 squared
    EXPECT_TRUE(nkgeo::coincide(Point2d(0, 0), Point2d(0.99e-4, 0)));
}

TEST(GeometryValues, CoordinateSystemsMapMatrixFirstThenTranslation)
{
    struct Case {
        // Column by column: { 0, 1, -1, 0 } sends (1, 0) to (0, 1), and adding the origin gives
        // (10, 21). Translating first would give (-20, 11) instead.
        Matrix2d matrix;
        double determinant;
        Point2d image; // of (1, 0) with origin (10, 20)
    };
    const Case cases[] = {
        { { 1, 0, 0, -1 }, -1.0, { 11, 20 } },
        { { 0, 1, -1, 0 }, 1.0, { 10, 21 } },
    };
    for (const auto& c : cases) {
        const CoordinateSystem2d cs { { 10, 20 }, c.matrix };
        EXPECT_DOUBLE_EQ(nkgeo::determinant(c.matrix), c.determinant);
        EXPECT_EQ(nkgeo::apply(cs, Point2d(1, 0)), c.image);
        // A vector is a direction, so the origin must not be added to it.
        EXPECT_EQ(nkgeo::apply(cs, Vector2d(1, 0)), c.image - Point2d(10, 20));
    }
    // The mirror maps (0, 1) to (0, -1).
    EXPECT_EQ(nkgeo::apply(CoordinateSystem2d { { 0, 0 }, { 1, 0, 0, -1 } }, Point2d(0, 1)), Point2d(0, -1));
    // Default: identity.
    EXPECT_EQ(nkgeo::apply(CoordinateSystem2d {}, Point2d(3, 4)), Point2d(3, 4));
    const nkgeo::CoordinateSystem3d cs3 { { 1, 2, 3 }, { 0, 1, 0, -1, 0, 0, 0, 0, 1 } };
    EXPECT_EQ(nkgeo::apply(cs3, nkgeo::Point3d(1, 0, 0)), nkgeo::Point3d(1, 3, 3));
}

TEST(GeometryValues, EmptyBoxIsTheNeutralStartOfUnions)
{
    const Box2d empty;
    // With the bounds the wrong way round at the extremes, the first minimum and maximum take over
    // whatever point comes.
    EXPECT_EQ(empty.lower, Point2d(1.7976931348623157e308, 1.7976931348623157e308));
    EXPECT_EQ(empty.upper, Point2d(-1.7976931348623157e308, -1.7976931348623157e308));
    EXPECT_TRUE(nkgeo::isEmpty(empty));
    EXPECT_EQ(nkgeo::boundingBox(std::span<const Point2d>()), empty);

    Box2d b;
    nkgeo::extend(b, Point2d(1, 2));
    EXPECT_EQ(b.lower, Point2d(1, 2));
    EXPECT_EQ(b.upper, Point2d(1, 2));
    // A box around one point has equal corners and still counts as not empty.
    EXPECT_FALSE(nkgeo::isEmpty(b));
    EXPECT_EQ(nkgeo::united(b, empty), b);
    // Each bound is merged on its own: the lower corner takes x from the new box and y from the
    // old one.
    nkgeo::extend(b, Box2d { { -1, 5 }, { 0, 6 } });
    EXPECT_EQ(b.lower, Point2d(-1, 2));
    EXPECT_EQ(b.upper, Point2d(1, 6));
}

} // namespace
