// Contours carried across a bend between two radii, and linearly between widths.
#include <kelo/testing/logcapture.h>
#include <nkcad/bendgraph/contourmapping.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Segment;
constexpr double pi = std::numbers::pi;

// Four line segments starting at (x0, y0). With x0 < x1 and y0 < y1 they run counter-clockwise,
// and each one starts where the previous one ends, so the path closes.
nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    return nkgeo::d2::Polygon(nkgeo::d2::Path { Segment(Point2d { x0, y0 }, Point2d { x1, y0 }),
        Segment(Point2d { x1, y0 }, Point2d { x1, y1 }), Segment(Point2d { x1, y1 }, Point2d { x0, y1 }),
        Segment(Point2d { x0, y1 }, Point2d { x0, y0 }) });
}

// Two counter-clockwise half arcs, split at the leftmost and rightmost points. Those two points
// are therefore segment ends, which the bounding box and segment count checks below rely on.
nkgeo::d2::Polygon circle(double cx, double cy, double r)
{
    return nkgeo::d2::Polygon(nkgeo::d2::Path {
        Segment(Point2d { cx + r, cy }, Point2d { cx - r, cy }, Point2d { cx, cy }, Segment::Type::arcCcw),
        Segment(Point2d { cx - r, cy }, Point2d { cx + r, cy }, Point2d { cx, cy }, Segment::Type::arcCcw) });
}

TEST(ContourMapping, AxisParallelSidesStayLines)
{
    const auto input = rectangle(0.5, 0, 2.5, 4);
    // Both directions are run because the expected positions come from a different function for
    // each: mapBendPositionOutward towards the larger radius, mapBendPosition towards the smaller.
    for (const auto& [from, to] : { std::pair { 2.0, 3.0 }, std::pair { 3.0, 2.0 } }) {
        SCOPED_TRACE(from);
        const auto out = nkcad::mapPolygonAcrossBend(input, from, to, pi / 2, 0.05);
        ASSERT_TRUE(out);
        // Sides of length 2 and 4 are far longer than the 0.05 passed in, yet each must come out
        // as one line and not as a chain of chords.
        ASSERT_EQ(out->segments.size(), 4u);
        const double x0 = from < to ? nkcad::mapBendPositionOutward(0.5, from, to, pi / 2)
                                    : nkcad::mapBendPosition(0.5, from, to, pi / 2);
        const double x1 = from < to ? nkcad::mapBendPositionOutward(2.5, from, to, pi / 2)
                                    : nkcad::mapBendPosition(2.5, from, to, pi / 2);
        const auto box = out->boundingBox();
        EXPECT_NEAR(box.lower[0], x0, 1e-9);
        EXPECT_NEAR(box.upper[0], x1, 1e-9);
        // Only x is carried across the bend; y keeps its range of 0 to 4.
        EXPECT_NEAR(box.lower[1], 0.0, 1e-9);
        EXPECT_NEAR(box.upper[1], 4.0, 1e-9);
        for (const auto& s : out->segments) {
            EXPECT_TRUE(s.isLine());
        }
    }
}

TEST(ContourMapping, CurvesBecomeChordsOfTheMinimumLength)
{
    const double m = 0.3;
    // Equal widths give a scale of 1, so the circle stays in place and only its division into
    // chords is tested.
    const auto out = nkcad::mapPolygonLinear(circle(2, 2, 1), 5.0, 5.0, m);
    ASSERT_TRUE(out);
    EXPECT_GT(out->segments.size(), 8u);
    for (const auto& s : out->segments) {
        EXPECT_TRUE(s.isLine());
        // Every chord ends on the circle.
        EXPECT_NEAR(std::hypot(s.to[0] - 2, s.to[1] - 2), 1.0, 1e-9);
    }
    // Chords cut the circle's area short: n equal ones enclose n/2 * sin(2 pi / n). Twelve give
    // 3.0, which is within 0.15 of pi, while eleven give about 2.97 and fail, so this asks for
    // more than the count above.
    EXPECT_NEAR(out->area(), pi, 0.15);
    // Scaled to twice the width: an ellipse of half-axes 2 and 1.
    const auto wide = nkcad::mapPolygon(circle(2, 2, 1), nkcad::LinearMapping { 5.0, 10.0 }, m);
    ASSERT_TRUE(wide);
    // The circle spans x from 1 to 3, and the factor 10 / 5 = 2 takes that to 2 to 6.
    EXPECT_NEAR(wide->boundingBox().lower[0], 2.0, 1e-6);
    EXPECT_NEAR(wide->boundingBox().upper[0], 6.0, 1e-6);
}

TEST(ContourMapping, AContourOfAZeroSpanIsNotScaled)
{
    // Scaling from a span of 0 would put every point at an infinite or NaN x:
    // the contour is kept as it is, with one warning for the whole contour.
    const auto input = rectangle(0.5, 0, 2.5, 4);
    // The ratios to / from are infinite, NaN and, for the last pair, 1e600, which overflows a
    // double although its span is not zero.
    for (const auto& [from, to] : { std::pair { 0.0, 5.0 }, std::pair { 0.0, 0.0 }, std::pair { 1e-300, 1e300 } }) {
        SCOPED_TRACE(from);
        // Created anew for each pair, so the count below covers one mapping only.
        kelo::testing::LogCapture log;
        const auto out = nkcad::mapPolygonLinear(input, from, to, 0.05);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->segments.size(), 4u);
        const auto box = out->boundingBox();
        EXPECT_NEAR(box.lower[0], 0.5, 1e-12);
        EXPECT_NEAR(box.upper[0], 2.5, 1e-12);
        EXPECT_NEAR(box.upper[1], 4.0, 1e-12);
        EXPECT_EQ(log.messages(spdlog::level::warn).size(), 1u);
    }
    // A circle too: every chord of the kept contour ends on it.
    const auto kept = nkcad::mapPolygon(circle(2, 2, 1), nkcad::LinearMapping { 0.0, 10.0 }, 0.3);
    ASSERT_TRUE(kept);
    for (const auto& s : kept->segments) {
        EXPECT_NEAR(std::hypot(s.to[0] - 2, s.to[1] - 2), 1.0, 1e-9);
    }
}

TEST(ContourMapping, SmallContoursCollapse)
{
    // Every side below m: nothing is left.
    EXPECT_FALSE(nkcad::mapPolygonLinear(circle(2, 2, 0.1), 1.0, 1.0, 1.0));
    // A polygon without segments gives no result either.
    EXPECT_FALSE(nkcad::mapPolygonLinear(nkgeo::d2::Polygon(), 1.0, 1.0, 0.1));
    // Equal radii copy the polygon whatever m.
    const auto copy = nkcad::mapPolygonAcrossBend(circle(2, 2, 0.1), 2.0, 2.0, pi / 2, 10.0);
    ASSERT_TRUE(copy);
    // Still the two half arcs: the copy is not divided into chords.
    EXPECT_EQ(copy->segments.size(), 2u);

    nkgeo::d2::InnerOuterPolygon region;
    region.outerPolygon = rectangle(0.5, 0, 2.5, 4);
    region.innerPolygons = { circle(1.5, 1, 0.05), rectangle(1, 2, 2, 3) };
    const auto mapped = nkcad::mapInnerOuterPolygonAcrossBend(region, 2.0, 3.0, pi / 2, 0.2);
    // A hole that collapses stays in the list as an empty polygon, so the indices still match
    // those of the input holes.
    ASSERT_EQ(mapped.innerPolygons.size(), 2u);
    EXPECT_TRUE(mapped.innerPolygons[0].segments.empty());
    EXPECT_EQ(mapped.innerPolygons[1].segments.size(), 4u);
    EXPECT_EQ(mapped.outerPolygon.segments.size(), 4u);
    region.outerPolygon = circle(1, 1, 0.05);
    const auto collapsed = nkcad::mapInnerOuterPolygonAcrossBend(region, 2.0, 3.0, pi / 2, 0.2);
    EXPECT_TRUE(collapsed.outerPolygon.segments.empty());
    // Without an outer contour the holes go too, even the rectangle that survived above.
    EXPECT_TRUE(collapsed.innerPolygons.empty());
}

} // namespace
