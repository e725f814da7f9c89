/*
 * Checks the free functions on d2::Segment for lines and circular arcs: nearness and equality,
 * splitting, joining and mapping, then intersections, distances and extremes. Most arc checks use
 * two file-wide half circles that differ only in direction, so a result that ignores the arc type
 * fails on one of them. Tables of cases run one pair of inputs through several related functions,
 * so that their answers are held against each other.
 */
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentnear.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Segment;
using Type = Segment::Type;
namespace d2 = nkgeo::d2;
constexpr double pi = std::numbers::pi;

// Compares x and y separately, so tol bounds each coordinate and not the distance; a failure
// message prints only a.
void expectNear(const Point2d& a, const Point2d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tol) << "(" << a.x() << ", " << a.y() << ")";
    EXPECT_NEAR(a.y(), b.y(), tol) << "(" << a.x() << ", " << a.y() << ")";
}

// Both halves run from (1, 0) to (-1, 0) about the origin. This one passes through (0, 1), cwHalf
// through (0, -1).
const Segment ccwHalf({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCcw);
const Segment cwHalf({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCw);

TEST(SegmentNear, PointTests)
{
    struct Case {
        Point2d p;
        Segment s;
        double tol;
        bool near;
        bool interior;
    };
    const Segment line({ 0, 0 }, { 10, 0 });
    const Case cases[] = {
        { { 5, 0.5 }, line, 0.5, false, false }, // exactly tol away: strict
        { { 5, 0.099 }, line, 0.1, true, true },
        { { 0, 0 }, line, 1e-6, true, false }, // own start is never interior
        { { -0.05, 0 }, line, 0.1, true, false }, // before the start, near the end point
        { { 0, 0.5 }, cwHalf, 0.6, false, false },
        { { 0, 0.5 }, ccwHalf, 0.6, true, true },
        { { 0, -1 }, ccwHalf, 0.01, false, false },
        { { 0, -1 }, cwHalf, 0.01, true, true },
        { { 0, 0 }, Segment(), 1, false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d2::isNear(c.p, c.s, c.tol), c.near) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(d2::isNearInterior(c.p, c.s, c.tol), c.interior) << c.p.x() << "," << c.p.y();
    }
    // Outside the angular range, but accepted once the arc's ends lie within cat of each other.
    const Segment almostClosed({ 1, 0 }, { std::cos(-0.01), std::sin(-0.01) }, { 0, 0 }, Type::arcCcw);
    // Lies on the circle in the middle of a gap of 0.01 rad, about 0.005 from either end. That is
    // far more than the tolerance 1e-4, so neither end point can accept it; only the last argument
    // decides, 1e-4 being below the gap and 0.1 above it.
    const Point2d below(std::cos(-0.005), std::sin(-0.005));
    EXPECT_FALSE(d2::isNear(below, almostClosed, 1e-4, 1e-4));
    EXPECT_TRUE(d2::isNear(below, almostClosed, 1e-4, 0.1));
}

TEST(SegmentNear, SegmentFormsAndEquality)
{
    // Crossing in the middles is not "near".
    EXPECT_FALSE(d2::isNear(Segment({ -1, 0 }, { 1, 0 }), Segment({ 0, -1 }, { 0, 1 }), 0.1, 1e-4));
    EXPECT_TRUE(d2::isNear(Segment({ -1, 0 }, { 1, 0 }), Segment({ 0, 0.05 }, { 0, 1 }), 0.1, 1e-4));
    // The line passes 0.02 above the arc's top (0, 1) while the end points of both segments are
    // more than 1 away from the other segment, so the arc's inside has to count here.
    EXPECT_TRUE(d2::isNear(ccwHalf, Segment({ -2, 1.02 }, { 2, 1.02 }), 0.05, 1e-4));
    EXPECT_FALSE(d2::isNear(ccwHalf, Segment({ -2, 1.2 }, { 2, 1.2 }), 0.05, 1e-4));

    EXPECT_TRUE(d2::isAlmostEqual(ccwHalf, Segment({ 1, 1e-5 }, { -1, 0 }, { 0, 0 }, Type::arcCcw), 1e-4));
    // End points and centre agree; the direction alone makes them different.
    EXPECT_FALSE(d2::isAlmostEqual(ccwHalf, cwHalf, 1e-4));
    const Vector2d v(3, 4);
    EXPECT_TRUE(d2::isTranslatedCopy(v, ccwHalf, d2::translate(v, ccwHalf), 1e-6));
    // The sign of the vector matters: with -v the expected copy would be 10 away from the real
    // one.
    EXPECT_FALSE(d2::isTranslatedCopy(-v, ccwHalf, d2::translate(v, ccwHalf), 1e-6));
}

TEST(SegmentEdit, SplitMergeAndMaps)
{
    const auto [first, second] = d2::split({ 0, 1 }, ccwHalf);
    for (const auto& q : { first, second }) {
        expectNear(q.center, { 0, 0 });
        EXPECT_NEAR(q.radius, 1, 1e-12);
        EXPECT_NEAR(q.length, pi / 2, 1e-12);
    }
    // Splitting within 1e-4 of the end leaves a full circle as the second piece.
    const auto nearEnd = d2::split({ -1, 0.00005 }, ccwHalf).second;
    // Measured with the piece's own radius because the split point lies about 1.25e-9 outside the
    // unit circle; times 2 pi that would exceed the tolerance if the radius were taken from it.
    EXPECT_NEAR(nearEnd.length, 2 * pi * nearEnd.radius, 1e-9);

    struct Case {
        Segment a, b;
        bool mergeable;
    };
    const Segment q1({ 1, 0 }, { 0, 1 }, { 0, 0 }, Type::arcCcw);
    const Segment q2({ 0, 1 }, { -1, 0 }, { 0, 0 }, Type::arcCcw);
    // Start and end coincide, which makes this a full circle despite its name.
    const Segment threeQuarters({ 0, -1 }, { 0, -1.0 }, { 0, 0 }, Type::arcCcw);
    // In the second row a sideways step of 0.001 over a length of 1 is already refused at 1e-3.
    // The third row doubles back over the first line, and the clockwise arc after q1 turns back
    // the way q1 came.
    const Case cases[] = {
        { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 2, 0 }), true },
        { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 2, 0.001 }), false },
        { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 0, 0 }), false }, { q1, q2, true },
        { q1, Segment({ 0, 1 }, { -1, 0 }, { 0, 0 }, Type::arcCw), false },
        { threeQuarters, q1, false }, // a full circle never merges
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d2::canJoin(c.a, c.b, 1e-3), c.mergeable);
        EXPECT_EQ(d2::isMergeable(c.a, c.b, 1e-3), c.mergeable);
    }
    EXPECT_EQ(d2::merged(Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 2, 0 })), Segment({ 0, 0 }, { 2, 0 }));
    const auto half = d2::merged(q1, q2);
    expectNear(half.center, { 0, 0 });
    EXPECT_NEAR(half.sweepAngle(), pi, 1e-12);
    // The last quarter onto three quarters closes the circle exactly.
    const Segment tq({ 1, 0 }, { 0, -1 }, { 0, 0 }, Type::arcCcw);
    const Segment last({ 0, -1 }, { 1, 1e-9 }, { 0, 0 }, Type::arcCcw);
    // merged is called only once the pair is known to be joinable.
    ASSERT_TRUE(d2::canJoin(tq, last, 1e-3));
    const auto full = d2::merged(tq, last);
    // Exact equality is needed: last ends 1e-9 past the start of tq, and a counter-clockwise arc
    // keeping that gap would sweep about 1e-9 instead of 2 pi.
    EXPECT_EQ(full.to, full.from);
    EXPECT_NEAR(full.length, 2 * pi, 1e-9);

    const nkgeo::CoordinateSystem2d mirror { { 0, 0 }, { 1, 0, 0, -1 } };
    const auto m = d2::transform(q1, mirror);
    // A mirror swaps the turning direction. Were the type kept, the arc from (1, 0) to (0, -1)
    // would cover three quarters instead of one.
    EXPECT_EQ(m.type, Type::arcCw);
    expectNear(m.to, { 0, -1 });
    const auto r = d2::rotate(pi / 2, Segment({ 1, 0 }, { 2, 0 }));
    expectNear(r.from, { 0, 1 }, 1e-15);
    expectNear(r.to, { 0, 2 }, 1e-15);
}

TEST(SegmentIntersection, IntersectsAndPoints)
{
    struct Case {
        Segment a, b;
        double tol;
        // Expected results of intersects for the flags (false, false), (true, false) and (true,
        // true). Segments that merely share an end point intersect only in the first form, whereas
        // intersections takes no flags and still reports that point.
        bool noFlags, withEa, bothFlags;
        int count;
        Point2d first, second;
    };
    // Direction 10 degrees off the x axis: two lines leaving one point at this small angle must
    // give that point alone, not an overlap.
    const double s10 = std::sin(10 * pi / 180), c10 = std::cos(10 * pi / 180);
    const Case cases[] = {
        { Segment({ 0, 0 }, { 2, 0 }), Segment({ 1, -1 }, { 1, 1 }), 1e-3, true, true, true, 1, { 1, 0 }, {} },
        { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 1, 1 }), 1e-3, true, false, false, 1, { 1, 0 }, {} },
        { Segment({ 0, 0 }, { 2, 0 }), Segment({ 1, 0 }, { 3, 0 }), 1e-3, true, true, true, 2, { 1, 0 }, { 2, 0 } },
        { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 2, 0 }), 1e-3, true, false, false, 1, { 1, 0 }, {} },
        { Segment({ 0, 0 }, { 1, 0 }), Segment({ 0, 0 }, { c10, s10 }), 1e-3, true, false, false, 1, { 0, 0 }, {} },
        { Segment({ 0, 0 }, { 1, 0 }), Segment({ 0, 2 }, { 1, 2 }), 1e-3, false, false, false, 0, {}, {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d2::intersects(c.a, c.b, false, false, c.tol), c.noFlags);
        EXPECT_EQ(d2::intersects(c.a, c.b, true, false, c.tol), c.withEa);
        EXPECT_EQ(d2::intersects(c.a, c.b, true, true, c.tol), c.bothFlags);
        const auto points = d2::intersections(c.a, c.b, c.tol);
        // Stops the test on a wrong count, since the points are dereferenced below.
        ASSERT_EQ(static_cast<int>(points.count()), c.count);
        if (c.count > 0) {
            expectNear(*points.first, c.first);
        }
        if (c.count > 1) {
            expectNear(*points.second, c.second);
        }
    }
}

TEST(SegmentIntersection, ArcCases)
{
    // Tangent line: one point.
    const auto tangent = d2::intersections(ccwHalf, Segment({ -2, 1 }, { 2, 1 }), 1e-4);
    ASSERT_EQ(tangent.count(), 1u);
    // Looser than the default because a tangent point is ill-conditioned: a height error e moves
    // it by about sqrt(2e) along the line, so 1e-16 already becomes about 1.4e-8.
    expectNear(*tangent.first, { 0, 1 }, 1e-6);
    // A secant through the half circle.
    const auto secant = d2::intersections(Segment({ -2, 0.5 }, { 2, 0.5 }), ccwHalf, 1e-4);
    ASSERT_EQ(secant.count(), 2u);
    expectNear(*secant.first, { -std::sqrt(0.75), 0.5 });
    expectNear(*secant.second, { std::sqrt(0.75), 0.5 });
    EXPECT_TRUE(d2::intersects(Segment({ -2, 0.5 }, { 2, 0.5 }), ccwHalf, false, false, 1e-4));
    // This line cuts the full circle, but only in the lower half that the arc leaves out.
    EXPECT_FALSE(d2::intersects(Segment({ -2, -0.5 }, { 2, -0.5 }), ccwHalf, false, false, 1e-4));

    // Same circle, partial overlap: the ends of the overlap.
    const Segment a({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCcw);
    const Segment b({ 0, 1 }, { 0, -1 }, { 0, 0 }, Type::arcCcw);
    const auto overlap = d2::intersections(a, b, 1e-4);
    ASSERT_EQ(overlap.count(), 2u);
    // a covers 0 to 180 degrees and b 90 to 270, so they share 90 to 180. The end of a is expected
    // before the start of b, which is not the order along a.
    expectNear(*overlap.first, { -1, 0 });
    expectNear(*overlap.second, { 0, 1 });
    // Inner arc of the same circle: its two ends.
    const Segment inner(
        { std::sqrt(0.5), std::sqrt(0.5) }, { -std::sqrt(0.5), std::sqrt(0.5) }, { 0, 0 }, Type::arcCcw);
    const auto in = d2::intersections(a, inner, 1e-4);
    ASSERT_EQ(in.count(), 2u);
    expectNear(*in.first, inner.from);
    expectNear(*in.second, inner.to);
    // Circles touching from outside at a shared end point: once.
    const Segment left({ 0, 0 }, { -2, 0 }, { -1, 0 }, Type::arcCcw);
    const Segment right({ 0, 0 }, { 2, 0 }, { 1, 0 }, Type::arcCw);
    const auto touch = d2::intersections(left, right, 1e-4);
    ASSERT_EQ(touch.count(), 1u);
    expectNear(*touch.first, { 0, 0 });
}

TEST(SegmentIntersection, DistancesAndExtremes)
{
    EXPECT_TRUE(d2::isNearlyParallel(Segment({ 0, 0 }, { 1, 0 }), Segment({ 0, 0 }, { -1, 0.2 })));
    EXPECT_FALSE(d2::isNearlyParallel(Segment({ 0, 0 }, { 1, 0 }), Segment({ 0, 0 }, { 1, 0.5 })));
    // A segment of zero length has no direction and counts as parallel.
    EXPECT_TRUE(d2::isNearlyParallel(Segment({ 0, 0 }, { 1, 0 }), Segment({ 3, 3 }, { 3, 3 })));

    // Crossing lines: the smallest end-point distance, not 0.
    EXPECT_DOUBLE_EQ(d2::distance(Segment({ 0, 0 }, { 2, 0 }), Segment({ 1, -1 }, { 1, 1 }), 1e-4), 1.0);
    // They cross here too; 0.5 is the distance from the arc's ends (1, 0) and (-1, 0) to the line.
    EXPECT_NEAR(d2::distance(Segment({ -2, 0.5 }, { 2, 0.5 }), ccwHalf, 1e-4), 0.5, 1e-12);
    // Here the nearest point is the arc's top (0, 1), not an end point.
    EXPECT_NEAR(d2::distance(Segment({ -2, 2 }, { 2, 2 }), ccwHalf, 1e-4), 1.0, 1e-12);
    const Segment far({ 4, 0 }, { 2, 0 }, { 3, 0 }, Type::arcCcw);
    EXPECT_NEAR(d2::distance(ccwHalf, far, 1e-4), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(d2::squaredDistance({ 0, 0 }, ccwHalf, 1e-4), 1.0);
    EXPECT_DOUBLE_EQ(d2::squaredDistance({ 0, 3 }, ccwHalf, 1e-4), 4.0);
    // The circle's nearest point (0, -1) is not on the arc, so an end point counts: 1 * 1 + 3 * 3
    // = 10.
    EXPECT_DOUBLE_EQ(d2::squaredDistance({ 0, -3 }, ccwHalf, 1e-4), 10.0);

    const auto [lo, hi] = d2::extremePoints(ccwHalf, { 0, 1 });
    // Both ends are equally low along (0, 1); the start is the one expected. The highest point
    // lies inside the arc.
    EXPECT_EQ(lo, Point2d(1, 0));
    expectNear(hi, { 0, 1 });
}

} // namespace
