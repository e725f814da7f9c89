// Polygonization within a tolerance and the enclosing circle of a contour.
#include <nkgeo/nest/polygonize.h>
#include <nkgeo/nest/ringrepair.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

// Runs counter-clockwise from the corner (x0, y0) for a positive side a. Each segment starts where
// the one before it ends, and the last one returns to p0, so the path is closed.
Path squarePath(double x0, double y0, double a)
{
    const Point2d p0(x0, y0), p1(x0 + a, y0), p2(x0 + a, y0 + a), p3(x0, y0 + a);
    return { Segment(p0, p1), Segment(p1, p2), Segment(p2, p3), Segment(p3, p0) };
}

// One arc makes the whole circle: its start and end are the same point (r, 0), and this stands for
// a full turn, not an empty arc.
Path circlePath(double r)
{
    return { Segment(Point2d(r, 0.0), Point2d(r, 0.0), Point2d(0.0, 0.0), Segment::Type::arcCcw) };
}

} // namespace

TEST(Polygonize, FullCircleOnBothSides)
{
    const PolygonizedRing outside = polygonize(circlePath(1), 0.01, false);
    // The expected count follows from the tolerance: a step misses the circle by about 1 - cos(pi
    // / n), which is 0.0093 for 23 steps but 0.0102 for 22. The outer ring has 23 corners where
    // tangents meet, plus the start point of the arc.
    ASSERT_EQ(outside.points.size(), 24u);
    // Starts at 1 because point 0 is the arc's own start, on the circle itself; the others lie
    // outside it at 1 / cos(pi / 23).
    for (std::size_t i = 1; i < outside.points.size(); ++i) {
        EXPECT_NEAR(std::hypot(outside.points[i].x(), outside.points[i].y()), 1 / std::cos(M_PI / 23), 1e-9);
    }
    EXPECT_TRUE(outside.origins[5].fromArc);
    const PolygonizedRing inside = polygonize(circlePath(1), 0.01, true);
    ASSERT_EQ(inside.points.size(), 23u);
    for (const Point2d& p : inside.points) {
        EXPECT_NEAR(std::hypot(p.x(), p.y()), 1, 1e-12);
    }
    // A quarter arc of radius 10 takes 18 steps on either side.
    const Path quarter { Segment(Point2d(0.0, 0.0), Point2d(10.0, 0.0)),
        Segment(Point2d(10.0, 0.0), Point2d(0.0, 10.0), Point2d(0.0, 0.0), Segment::Type::arcCcw),
        Segment(Point2d(0.0, 10.0), Point2d(0.0, 0.0)) };
    // Three points are the segment starts. Cutting the arc into 18 chords adds the 17 points
    // between them, while going round it outside adds one tangent corner for each of the 18 steps.
    EXPECT_EQ(polygonize(quarter, 0.01, true).points.size(), 3u + 17u);
    EXPECT_EQ(polygonize(quarter, 0.01, false).points.size(), 3u + 18u);
}

TEST(Polygonize, LinesMergedAndBadInput)
{
    Path withMiddle = squarePath(0, 0, 4);
    // Splits the right side at (4, 2). The insertion moves the old right side to index 2, where
    // the next line replaces it with the upper half.
    withMiddle.insert(withMiddle.begin() + 1, Segment(Point2d(4.0, 0.0), Point2d(4.0, 2.0)));
    withMiddle[2] = Segment(Point2d(4.0, 2.0), Point2d(4.0, 4.0));
    const PolygonizedRing ring = polygonize(withMiddle, 0.1, false);
    EXPECT_EQ(ring.points.size(), 4u);
    for (std::size_t i = 0; i < ring.origins.size(); ++i) {
        // The path has five segments, yet the expected indices have no gap: they count the lines
        // after the two halves have been merged.
        EXPECT_EQ(ring.origins[i].segmentIndex, i);
        EXPECT_FALSE(ring.origins[i].fromArc);
    }
    EXPECT_TRUE(polygonize(Path {}, 0.1, false).points.empty());
    // A tolerance of zero, a NaN tolerance and NaN coordinates each give an empty ring.
    EXPECT_TRUE(polygonize(squarePath(0, 0, 4), 0.0, false).points.empty());
    EXPECT_TRUE(polygonize(squarePath(0, 0, 4), std::nan(""), false).points.empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(polygonize(squarePath(nan, 0, 4), 0.1, false).points.empty());
    // A tiny arc radius below the tolerance: chords in thirds.
    const Path small { Segment(Point2d(0.0, 0.0), Point2d(0.01, 0.0)),
        Segment(Point2d(0.01, 0.0), Point2d(-0.01, 0.0), Point2d(0.0, 0.0), Segment::Type::arcCcw) };
    // Two segment starts and two points between the three chords of the half circle.
    EXPECT_EQ(polygonize(small, 0.1, true).points.size(), 4u);
}

TEST(Polygonize, InnerOuterHolesComeOutClockwise)
{
    InnerOuterPolygon p;
    p.outerPolygon = Polygon(squarePath(0, 0, 10));
    p.innerPolygons.push_back(Polygon(circlePath(2)));
    const PolygonizedInnerOuter rings = polygonize(p, 0.1, false);
    ASSERT_EQ(rings.holes.size(), 1u);
    // Shoelace sum without the factor one half; only its sign matters here, and below zero means
    // clockwise. The hole's path went in counter-clockwise.
    double a = 0;
    const auto& h = rings.holes[0].points;
    for (std::size_t i = 0; i < h.size(); ++i) {
        a += h[i].x() * h[(i + 1) % h.size()].y() - h[i].y() * h[(i + 1) % h.size()].x();
    }
    EXPECT_LT(a, 0);
    // With inside false the hole ring lies inside its hole: chords.
    for (const Point2d& q : h) {
        EXPECT_LE(std::hypot(q.x(), q.y()), 2 + 1e-9);
    }
    EXPECT_EQ(rings.holes[0].origins.size(), h.size());
}

TEST(EnclosingCircle, OfContours)
{
    const Polygon square(squarePath(0, 0, 2));
    const Polygon circle = enclosingCirclePolygon(square);
    ASSERT_EQ(circle.segments.size(), 1u);
    const Segment& s = circle.segments[0];
    EXPECT_EQ(s.type, Segment::Type::arcCcw);
    EXPECT_EQ(s.from, s.to);
    EXPECT_NEAR(s.radius, std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(s.center.x(), 1, 1e-4);
    // The full-turn arc starts and ends at the rightmost point of the circle.
    EXPECT_NEAR(s.from.x(), s.center.x() + s.radius, 1e-12);
    const Polygon clockwise(reversed(squarePath(0, 0, 2)));
    // The direction of the contour must not change the circle.
    EXPECT_NEAR(enclosingCirclePolygon(clockwise).segments[0].radius, s.radius, 1e-4);
    const double r = enclosingCirclePolygon(Polygon(circlePath(5))).segments[0].radius;
    // The circle may come out slightly too large but, apart from rounding, not smaller than the
    // contour it has to enclose.
    EXPECT_GE(r, 5 - 1e-9);
    EXPECT_LE(r, 5.01);
    // No contour: no circle, rather than one of radius 1 about the origin.
    EXPECT_TRUE(enclosingCirclePolygon(Polygon()).segments.empty());
}
