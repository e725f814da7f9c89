// Cutting and travel times: single legs, chains with corners and arcs, and the
// worked figures of the motion model.
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segment.h>

#include <gtest/gtest.h>
#include <nkcam/cuttingtime.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using nkcam::AxisLimits;
using nkgeo::Point2d;
using nkgeo::d2::Segment;

constexpr AxisLimits equalLimits { 100, 100, 1000, 1000 };

std::vector<Segment> square(double side)
{
    return { Segment(Point2d { 0.0, 0.0 }, Point2d { side, 0.0 }),
        Segment(Point2d { side, 0.0 }, Point2d { side, side }), Segment(Point2d { side, side }, Point2d { 0.0, side }),
        Segment(Point2d { 0.0, side }, Point2d { 0.0, 0.0 }) };
}

TEST(TraversalTime, WorkedLegs)
{
    struct Case {
        double d, vin, vout, a, v, expected;
    };
    const Case cases[] = {
        // 0.1 s accelerating, 0.9 s cruising, 0.1 s braking.
        { 100, 0, 0, 1000, 100, 1.1 },
        // The peak stays at sqrt(4000), below the limit.
        { 4, 0, 0, 1000, 100, 2 * std::sqrt(4000.0) / 1000 },
        // Entering too fast to brake: one deceleration over the distance, whatever the entry speed.
        { 1, 100, 0, 1000, 100, std::sqrt(2000.0) / 1000 },
        { 1, 90, 10, 1000, 100, (std::sqrt(100 + 2000.0) - 10) / 1000 },
        // The exit speed cannot be reached: one acceleration over the distance.
        { 1, 0, 100, 1000, 100, std::sqrt(2000.0) / 1000 },
        // Rest to rest, L >= v²/a: L/v + v/a.
        { 1000, 0, 0, 5000, 1000, 1.2 },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(nkcam::traversalTime(c.d, c.vin, c.vout, c.a, c.v), c.expected, 1e-12) << c.d << " " << c.vin;
    }
}

TEST(SegmentLimits, LinesAddAxisSharesArcsTakeTheSmallerAxis)
{
    const AxisLimits limits { 100, 200, 1000, 3000 };
    const auto [a, v] = nkcam::segmentLimits(Segment(Point2d { 0.0, 0.0 }, Point2d { 3.0, 4.0 }), limits);
    EXPECT_DOUBLE_EQ(a, 1000 * 0.6 + 3000 * 0.8);
    EXPECT_DOUBLE_EQ(v, 100 * 0.6 + 200 * 0.8);
    const Segment arc(Point2d { 10.0, 0.0 }, Point2d { -10.0, 0.0 }, Point2d { 0.0, 0.0 }, Segment::Type::arcCcw);
    const auto [arcA, arcV] = nkcam::segmentLimits(arc, limits);
    EXPECT_DOUBLE_EQ(arcA, 1000);
    EXPECT_DOUBLE_EQ(arcV, 0.28 * std::sqrt(10.0 * 1000));
}

TEST(SegmentChainTime, WorkedChains)
{
    EXPECT_EQ(nkcam::computeSegmentsTime({}, 100, 1000, equalLimits), 0.0);

    // Two collinear halves run like one line.
    const std::vector<Segment> halves { Segment(Point2d { 0.0, 0.0 }, Point2d { 50.0, 0.0 }),
        Segment(Point2d { 50.0, 0.0 }, Point2d { 100.0, 0.0 }) };
    EXPECT_NEAR(nkcam::computeSegmentsTime(halves, 100, 1000, equalLimits), 1.1, 1e-12);

    // Three inner corners at 0.28·sqrt(1000) mm/s; unlimited axes do not slow corners.
    EXPECT_NEAR(nkcam::computeSegmentsTime(square(100), 100, 1000, equalLimits), 4.349226, 1e-6);
    constexpr double big = std::numeric_limits<double>::max();
    EXPECT_NEAR(nkcam::computeSegmentsTime(square(100), 100, 1000, AxisLimits { big, big, big, big }), 4.1, 1e-12);

    // A full circle of radius 10 as one arc runs at 28 mm/s.
    const nkgeo::d2::Polygon circle(
        { Segment(Point2d { 10.0, 0.0 }, Point2d { 10.0, 0.0 }, Point2d { 0.0, 0.0 }, Segment::Type::arcCcw) });
    ASSERT_EQ(circle.segments.size(), 1u);
    EXPECT_NEAR(nkcam::computeContourTime(circle, 100, 1000, equalLimits), 2.271995, 1e-6);
    const double length = 2 * std::numbers::pi * 10;
    EXPECT_NEAR(nkcam::computeContourTime(circle, 100, 1000, equalLimits), 2 * 0.028 + (length - 0.784) / 28, 1e-9);
}

TEST(SegmentChainTime, CornersAndReversalsAsTheCosineTestDecides)
{
    // With axis accelerations of 5000 every corner is passed at 0.28·sqrt(5000).
    const double c = 0.28 * std::sqrt(5000.0);
    const AxisLimits limits { 1000, 1000, 5000, 5000 };
    const std::vector<Segment> corner { Segment(Point2d { 0.0, 0.0 }, Point2d { 500.0, 0.0 }),
        Segment(Point2d { 500.0, 0.0 }, Point2d { 500.0, 500.0 }) };
    const double expected = 2 * nkcam::traversalTime(500, 0, c, 5000, 1000);
    EXPECT_NEAR(nkcam::computeSegmentsTime(corner, 1000, 5000, limits), expected, 1e-12);

    // A reversal passes the squared cosine test as smooth: the joint is not slowed to the corner speed.
    const std::vector<Segment> reversal { Segment(Point2d { 0.0, 0.0 }, Point2d { 500.0, 0.0 }),
        Segment(Point2d { 500.0, 0.0 }, Point2d { 0.0, 0.0 }) };
    EXPECT_LT(nkcam::computeSegmentsTime(reversal, 1000, 5000, limits), expected);
}

} // namespace
