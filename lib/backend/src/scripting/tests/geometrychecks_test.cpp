// The checks between script geometry and native geometry, and the canonical form of chains.
#include "geometrychecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kelo::backend::canonicalized;
using kelo::backend::SegmentContent;
using kelo::backend::segmentFromContent;
using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

// Leaves kind, center and ccw at their defaults; arc() builds on this and sets all three.
SegmentContent line(double a, double b, double c, double d)
{
    SegmentContent s;
    s.from = Point2d(a, b);
    s.to = Point2d(c, d);
    return s;
}

// The same two ends and centre describe two arcs, and ccw picks between them.
SegmentContent arc(double a, double b, double c, double d, double cx, double cy, bool ccw)
{
    SegmentContent s = line(a, b, c, d);
    s.kind = SegmentContent::Kind::arc;
    s.center = Point2d(cx, cy);
    s.ccw = ccw;
    return s;
}

TEST(SegmentFromContent, LinesAndArcs)
{
    // A length of 1e-5 is refused and 2e-4 is kept, so the shortest accepted segment lies between
    // the two.
    EXPECT_FALSE(segmentFromContent(line(0, 0, 1e-5, 0)));
    ASSERT_TRUE(segmentFromContent(line(0, 0, 2e-4, 0)));
    EXPECT_DOUBLE_EQ(segmentFromContent(line(0, 0, 2e-4, 0))->length, 2e-4);

    // An arc whose ends coincide counts as the whole circle, not as an empty segment: radius 1
    // gives the length 2 pi.
    const auto full = segmentFromContent(arc(1, 0, 1, 0, 0, 0, true));
    ASSERT_TRUE(full);
    EXPECT_DOUBLE_EQ(full->radius, 1.0);
    EXPECT_DOUBLE_EQ(full->length, 2 * M_PI);

    // The given centre (0.5, 0) is 0.5 from one end and 1.5 from the other. The result has its
    // centre at the midpoint (0, 0) instead, with radius 1 and length pi.
    const auto half = segmentFromContent(arc(1, 0, -1, 0, 0.5, 0, true));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->center, Point2d(0, 0));
    EXPECT_DOUBLE_EQ(half->radius, 1.0);
    EXPECT_DOUBLE_EQ(half->length, M_PI);

    // From (1, 0) to (0, 1) around the origin is a quarter turn counterclockwise and three
    // quarters clockwise, so ccw alone changes the length from pi/2 to 3 pi/2.
    const auto quarter = segmentFromContent(arc(1, 0, 0, 1, 0, 0, true));
    ASSERT_TRUE(quarter);
    EXPECT_NEAR(quarter->length, M_PI / 2, 1e-12);
    const auto threeQuarters = segmentFromContent(arc(1, 0, 0, 1, 0, 0, false));
    EXPECT_NEAR(threeQuarters->length, 3 * M_PI / 2, 1e-12);
    // The point (1, 1) is also at distance 1 from both ends, so it is kept as the centre and not
    // moved to the origin.
    const auto otherCentre = segmentFromContent(arc(1, 0, 0, 1, 1, 1, true));
    EXPECT_NEAR(otherCentre->center.x(), 1.0, 1e-12);
    EXPECT_NEAR(otherCentre->center.y(), 1.0, 1e-12);

    // Each of these centres lies on one end of the arc: the distances to the ends are 0 and the
    // square root of 2, so no circle around it passes through both.
    EXPECT_FALSE(segmentFromContent(arc(1, 0, 0, 1, 1, 0, true)));
    EXPECT_FALSE(segmentFromContent(arc(1, 0, 0, 1, 0, 1, true)));
}

TEST(SegmentFromContent, NonFiniteCoordinatesAreRejected)
{
    // Ordered comparisons with NaN are false, so a length or radius limit written as a comparison
    // need not catch it; these cases pin the refusal down.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(segmentFromContent(line(0, 0, nan, 1)));
    EXPECT_FALSE(segmentFromContent(line(inf, 0, 1, 1)));
    EXPECT_FALSE(segmentFromContent(arc(1, 0, 0, 1, nan, 0, true)));
}

TEST(ValidLayerDescriptors, RangeOfTheDrawing)
{
    nkgeo::d2::Layered layered;
    // Two layers make 0 and 1 the valid indices; -1 and 2 lie just outside either end.
    layered.layers = { { "a", 0 }, { "b", 1 } };
    EXPECT_FALSE(kelo::backend::toLayerIndices({ -1 }, layered));
    EXPECT_FALSE(kelo::backend::toLayerIndices({ 2 }, layered));
    // An empty list is a valid request and gives an empty list, not a missing result.
    EXPECT_EQ(kelo::backend::toLayerIndices({}, layered), std::vector<std::uint32_t> {});
    // Order and repetitions of the request are kept.
    EXPECT_EQ(kelo::backend::toLayerIndices({ 1, 0, 1 }, layered), (std::vector<std::uint32_t> { 1, 0, 1 }));
}

TEST(SceneStyle, UnsetMembersTakeTheDefaults)
{
    const auto style = kelo::backend::sceneStyleToStyle({});
    EXPECT_EQ(style, nkgeo::d2::scene::Style {});
    EXPECT_EQ(style.fontFamily, "sans-serif");
    EXPECT_EQ(style.fontSize, 16.0);
    kelo::backend::SceneStyle z;
    z.zValue = 3.0;
    EXPECT_EQ(kelo::backend::sceneStyleToObjectData(z).zValue, 3.0);
    EXPECT_EQ(kelo::backend::sceneStyleToObjectData({}), nkgeo::d2::scene::ObjectData {});
}

// The checks also answer under the names their callers know them by.
TEST(GeometryChecks, CallableUnderTheirCallersNames)
{
    const auto content
        = kelo::backend::segmentContent(Segment(Point2d(1, 0), Point2d(0, 1), Point2d(0, 0), Segment::Type::arcCw));
    EXPECT_EQ(content.kind, SegmentContent::Kind::arc);
    EXPECT_FALSE(content.ccw);
    EXPECT_EQ(content.center, Point2d(0, 0));
    EXPECT_EQ(kelo::backend::segmentContent(Segment(Point2d(0, 0), Point2d(2, 0))).kind, SegmentContent::Kind::line);

    nkgeo::d2::Layered layered;
    layered.layers = { { "a", 0 } };
    EXPECT_EQ(kelo::backend::validLayerDescriptors({ 0, 0 }, layered), (std::vector<std::uint32_t> { 0, 0 }));
    EXPECT_FALSE(kelo::backend::validLayerDescriptors({ 1 }, layered));

    kelo::backend::SceneStyle style;
    style.strokeWidth = 2.5;
    style.zValue = 4.0;
    EXPECT_EQ(kelo::backend::styleFromSceneStyle(style).strokeWidth, 2.5);
    EXPECT_EQ(kelo::backend::styleFromSceneStyle({}), nkgeo::d2::scene::Style {});
    EXPECT_EQ(kelo::backend::objectDataFromSceneStyle(style).zValue, 4.0);
}

TEST(Canonicalized, ClosedChainsRotateOpenChainsRunForward)
{
    EXPECT_TRUE(canonicalized(Path {}).empty());
    // An open chain may be turned round: the one from (5, 0) to (0, 0) comes out as (0, 0) to (5,
    // 0).
    const Path open { Segment(Point2d(5, 0), Point2d(0, 0)) };
    EXPECT_EQ(canonicalized(open), (Path { Segment(Point2d(0, 0), Point2d(5, 0)) }));
    // Both ends have x = 0 here, so y decides which end comes first.
    const Path down { Segment(Point2d(0, 5), Point2d(0, 0)) };
    EXPECT_EQ(canonicalized(down).front().from, Point2d(0, 0));
    // Turning an arc round must also flip its sense. Counterclockwise from (1, 0) to (-1, 0)
    // passes (0, 1), and only the clockwise way back passes the same point.
    const Path arcOpen { Segment(Point2d(1, 0), Point2d(-1, 0), Point2d(0, 0), Segment::Type::arcCcw) };
    const Path reversedArc = canonicalized(arcOpen);
    EXPECT_EQ(reversedArc.front().from, Point2d(-1, 0));
    EXPECT_EQ(reversedArc.front().type, Segment::Type::arcCw);
    // The closed square starts at (5, 5). It is rotated, not reversed, to start at (0, 0), so the
    // segments come in the order 2, 3, 0, 1.
    const Path square { Segment(Point2d(5, 5), Point2d(0, 5)), Segment(Point2d(0, 5), Point2d(0, 0)),
        Segment(Point2d(0, 0), Point2d(5, 0)), Segment(Point2d(5, 0), Point2d(5, 5)) };
    const Path rotated = canonicalized(square);
    EXPECT_EQ(rotated.front(), square[2]);
    EXPECT_EQ(rotated.back(), square[1]);
    // A chain whose ends meet but that is open in between stays as it is.
    const Path loopback { Segment(Point2d(0, 0), Point2d(1, 0)), Segment(Point2d(2, 0), Point2d(0, 0)) };
    EXPECT_EQ(canonicalized(loopback), loopback);
}

} // namespace
