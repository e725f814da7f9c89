/*
 * Lines and arcs are built from end points, a centre and a turning direction, then checked for the
 * values derived from them: centre, radius, length, sweep, box, samples and tangents. Most tests
 * run a table of cases on the unit circle, where the results can be worked out by hand. The last
 * test changes those derived values directly, to find how much difference still counts as
 * rounding.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d2/segment.h>
#include <nkgeo/d2/segmentrounding.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using nkgeo::Box2d;
using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Segment;
using Type = Segment::Type;
constexpr double pi = std::numbers::pi;

// The tolerance holds for each coordinate by itself, not for the distance between the points.
void expectNear(const Point2d& a, const Point2d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
}

TEST(Segment, DefaultAndLine)
{
    const Segment d;
    // An undefined segment has -1 for radius and length. A line gets a real length but keeps
    // radius -1 and the centre at the origin.
    EXPECT_EQ(d.type, Type::undefined);
    EXPECT_EQ(d.radius, -1);
    EXPECT_EQ(d.length, -1);
    EXPECT_EQ(d.center, Point2d(0, 0));

    const Segment line(Point2d(0, 0), Point2d(2, 0));
    EXPECT_EQ(line.type, Type::line);
    EXPECT_EQ(line.length, 2);
    EXPECT_EQ(line.radius, -1);
    EXPECT_EQ(line.center, Point2d(0, 0));
}

TEST(Segment, ArcConstructorRepairsTheCentre)
{
    struct Case {
        Point2d from, to, given;
        Type type;
        Point2d center;
        double radius;
        // 0 means that sweep and length are not checked for the case.
        double sweep;
    };
    // The distance from (0, 0.3) to either end: the square root of 1 + 0.09.
    const double m = std::sqrt(1.09);
    // With coinciding ends the type alone gives the sign of the full turn. Ends 5e-5 apart still
    // count as coinciding, so the last case sweeps 2 pi and not 5e-5.
    const Case cases[] = {
        // Chord shorter than 2m: the candidate nearer the given centre.
        { { 1, 0 }, { -1, 0 }, { 0, 0.3 }, Type::arcCcw, { 0, 0.3 }, m, 0 },
        { { 1, 0 }, { -1, 0 }, { 0, -0.3 }, Type::arcCcw, { 0, -0.3 }, m, 0 },
        // Half circles.
        { { 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCcw, { 0, 0 }, 1, pi },
        { { 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCw, { 0, 0 }, 1, -pi },
        // Full circles keep the given centre.
        { { 1, 0 }, { 1, 0 }, { 0, 0 }, Type::arcCcw, { 0, 0 }, 1, 2 * pi },
        { { 1, 0 }, { 1, 0 }, { 0, 0 }, Type::arcCw, { 0, 0 }, 1, -2 * pi },
        { { 1, 0 }, { 1, 0.00005 }, { 0, 0 }, Type::arcCcw, { 0, 0 }, 1, 2 * pi },
    };
    for (const auto& c : cases) {
        const Segment arc(c.from, c.to, c.given, c.type);
        expectNear(arc.center, c.center);
        EXPECT_NEAR(arc.radius, c.radius, 1e-12);
        // The end point stays exactly as given, even where it lies slightly off the circle; that
        // is why the check of equal distances below allows 1e-4.
        EXPECT_EQ(arc.to, c.to);
        if (c.sweep != 0) {
            EXPECT_NEAR(arc.sweepAngle(), c.sweep, 1e-12);
            EXPECT_NEAR(arc.length, std::abs(c.sweep) * c.radius, 1e-12);
        }
        EXPECT_NEAR(nkgeo::distance(arc.from, arc.center), nkgeo::distance(arc.to, arc.center), 1e-4);
    }
    // A given centre nearer to `to` gives the mean of both distances as radius.
    const Segment skew(Point2d(2, 0), Point2d(0, 2), Point2d(0.1, 0.5), Type::arcCcw);
    // The distances are about 1.965 and 1.503, so the radius is about 1.734.
    const double mean
        = (nkgeo::distance(Point2d(2, 0), Point2d(0.1, 0.5)) + nkgeo::distance(Point2d(0, 2), Point2d(0.1, 0.5))) / 2;
    EXPECT_DOUBLE_EQ(skew.radius, mean);
}

TEST(Segment, BoundingBoxes)
{
    struct Case {
        Segment s;
        Box2d box;
    };
    // A box reaches past the ends wherever the arc crosses an axis direction of its circle. From
    // (1, 0) to (0, 1) counterclockwise it crosses none, while clockwise it passes the bottom and
    // the left, and the box is that of the full circle.
    const Case cases[] = {
        { Segment({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCcw), { { -1, 0 }, { 1, 1 } } },
        { Segment({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCw), { { -1, -1 }, { 1, 0 } } },
        { Segment({ 1, 0 }, { 1, 0 }, { 0, 0 }, Type::arcCcw), { { -1, -1 }, { 1, 1 } } },
        { Segment({ 1, 0 }, { 0, 1 }, { 0, 0 }, Type::arcCcw), { { 0, 0 }, { 1, 1 } } },
        { Segment({ 1, 0 }, { 0, 1 }, { 0, 0 }, Type::arcCw), { { -1, -1 }, { 1, 1 } } },
        { Segment({ 0, 1 }, { 1, 0 }, { 0, 0 }, Type::arcCw), { { 0, 0 }, { 1, 1 } } },
        { Segment({ 2, 3 }, { -1, 5 }), { { -1, 3 }, { 2, 5 } } },
    };
    for (const auto& c : cases) {
        const auto b = c.s.boundingBox();
        expectNear(b.lower, c.box.lower);
        expectNear(b.upper, c.box.upper);
    }
}

TEST(Segment, SamplingCounts)
{
    const Segment quarterLine({ 0, 0 }, { 0.25, 0 });
    // The count of 4 includes both ends, so points are 0.25 / 3 apart. discretize leaves out the
    // end point and returns 3, so chained segments do not repeat their joints.
    EXPECT_EQ(quarterLine.discretizeCount(), 4u);
    const auto d = quarterLine.discretize();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0], Point2d(0, 0));
    EXPECT_NEAR(d[1].x(), 0.25 / 3, 1e-15);
    EXPECT_NEAR(d[2].x(), 0.5 / 3, 1e-15);

    // A half circle of radius 0.04 is small enough to be reduced to its start point.
    const Segment tiny({ 0.04, 0 }, { -0.04, 0 }, { 0, 0 }, Type::arcCcw);
    EXPECT_EQ(tiny.discretize(), std::vector<Point2d> { Point2d(0.04, 0) });

    const Segment half({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCcw);
    // trunc(0.5 * pi / asin(0.05)) + 2
    EXPECT_EQ(half.discretizeCount(), static_cast<std::size_t>(std::trunc(0.5 * pi / std::asin(0.05))) + 2);
    // Unlike discretize, samplePoints includes the end point; the middle one shows which way the
    // arc turns.
    const auto s = half.samplePoints(3);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], Point2d(1, 0));
    expectNear(s[1], Point2d(0, 1));
    EXPECT_EQ(s[2], Point2d(-1, 0));
    const auto cw = Segment({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCw).samplePoints(3);
    expectNear(cw[1], Point2d(0, -1));
}

TEST(Segment, SamplingOfBadCoordinatesStaysBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN cannot give a usable count and falls back to the two ends, while huge or infinite
    // lengths stop at the maximum.
    EXPECT_EQ(Segment({ nan, 0 }, { 1, 0 }).discretizeCount(), 2u);
    EXPECT_EQ(Segment({ 0, 0 }, { nan, nan }, { 0, 0 }, Type::arcCcw).discretizeCount(), 2u);
    EXPECT_EQ(Segment({ 0, 0 }, { 1e300, 0 }).discretizeCount(), nkgeo::d2::maxSampleCount);
    EXPECT_EQ(
        Segment({ 0, 0 }, { std::numeric_limits<double>::infinity(), 0 }).discretizeCount(), nkgeo::d2::maxSampleCount);
    // A count asked for outright is refused above the maximum, not cut down to it.
    EXPECT_THROW(Segment({ 0, 0 }, { 1, 0 }).samplePoints(nkgeo::d2::maxSampleCount + 1), NKexception);
}

TEST(Segment, CircleIntersections)
{
    const auto [a, b] = nkgeo::d2::circleIntersections({ 0, 0 }, 1, { 1, 0 }, 1);
    // The order matters to the caller: here the point to the left of the way from the first centre
    // to the second comes first.
    expectNear(a, Point2d(0.5, std::sqrt(0.75)));
    expectNear(b, Point2d(0.5, -std::sqrt(0.75)));
    // Circles that do not meet: the point on the centre line twice.
    const auto [c, d] = nkgeo::d2::circleIntersections({ 0, 0 }, 1, { 5, 0 }, 1);
    EXPECT_EQ(c, d);
    // With equal radii that point is halfway between the centres.
    EXPECT_DOUBLE_EQ(c.x(), 2.5);
}

TEST(Segment, DirectionsAndRayHelpers)
{
    EXPECT_EQ(Segment({ 0, 0 }, { 0, 2 }).startDirection(), Vector2d(0, 1));
    // The start direction is the radius turned a quarter in the arc's direction: (0, -1) turned
    // left is (1, 0). The clockwise arc below turns (1, 0) right into (0, -1).
    const Segment quarter({ 0, -1 }, { 1, 0 }, { 0, 0 }, Type::arcCcw);
    expectNear(Point2d::fromVector(quarter.startDirection()), Point2d(1, 0));
    const Segment cwQuarter({ 1, 0 }, { 0, -1 }, { 0, 0 }, Type::arcCw);
    expectNear(Point2d::fromVector(cwQuarter.startDirection()), Point2d(0, -1));
    // A segment of no length has no direction, and the result is not finite instead of an error,
    // so callers have to test for it.
    EXPECT_FALSE(std::isfinite(Segment({ 1, 1 }, { 1, 1 }).startDirection().x()));

    struct Case {
        Segment arc;
        bool leavesUp;
        bool arrivesFromAbove;
    };
    // Where the tangent is level, the side of the centre decides: an arc starting at the bottom
    // rises because its centre is above, one starting at the top falls. A level line does neither.
    const Case cases[] = {
        { quarter, true, false }, // start at the bottom, end on the right
        { Segment({ 1, 0 }, { 0, 1 }, { 0, 0 }, Type::arcCcw), true, false }, // leaves upward on the right side
        { Segment({ 0, 1 }, { -1, 0 }, { 0, 0 }, Type::arcCcw), false, true }, // top: centre below
        { Segment({ -1, 0 }, { 0, 1 }, { 0, 0 }, Type::arcCw), true, false },
        { Segment({ 0, 0 }, { 1, 0 }), false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nkgeo::d2::leavesStartUpward(c.arc, 1e-4), c.leavesUp);
        EXPECT_EQ(nkgeo::d2::arrivesAtEndFromAbove(c.arc, 1e-4), c.arrivesFromAbove);
    }
}

// Rounding is what building an arc again changes; anything more is a
// different segment.
TEST(Segment, EqualButForRoundingAllowsOnlyTheLastBits)
{
    // Near 1e4 neighbouring doubles are about 1.8e-12 apart, so the 4e-12 shift of the centre
    // below is only about two steps.
    const Segment arc({ 1e4 + 3, 0 }, { 1e4, 3 }, { 1e4, 0 }, Type::arcCcw);
    // Changes the fields directly, since building the arc again would derive them afresh and lose
    // the change.
    const auto nudged = [&](double dx, double dr, double dl) {
        Segment s = arc;
        s.center = Point2d { s.center.x() + dx, s.center.y() };
        s.radius += dr;
        s.length += dl;
        return s;
    };
    struct Case {
        const char* name;
        Segment other;
        bool equal;
    };
    Segment otherKind = arc;
    otherKind.type = Type::arcCw;
    Segment otherEnd = arc;
    // Smaller than the shift accepted for the centre, yet refused: ends are given and not derived,
    // so rounding does not excuse a change in them.
    otherEnd.to = Point2d { 1e4, 3 + 1e-12 };
    const Case cases[] = {
        { "itself", arc, true },
        { "centre, radius and length a few ulps off", nudged(4e-12, -2e-15, 5e-15), true },
        { "centre 1e-4 off", nudged(1e-4, 0, 0), false },
        { "radius 1e-4 off", nudged(0, 1e-4, 0), false },
        { "length 1e-4 off", nudged(0, 0, 1e-4), false },
        { "radius not a number", nudged(0, NAN, 0), false },
        { "the other turning direction", otherKind, false },
        { "an end moved", otherEnd, false },
        { "a line between the same ends", Segment(arc.from, arc.to), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nkgeo::d2::equalButForRounding(arc, c.other), c.equal);
        // The comparison must not depend on which segment comes first, also when one holds a NaN.
        EXPECT_EQ(nkgeo::d2::equalButForRounding(c.other, arc), c.equal);
    }
}

} // namespace
