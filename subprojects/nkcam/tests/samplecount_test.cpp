// Lengths along a contour as sample steps.
#include "approachsheet.h"

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/samplecount.h>
#include <nkcam/nkcamexception.h>

#include <limits>

namespace {

using namespace nkcam::testing;
using nkgeo::Point2d;
using nkgeo::d1::IntervalIndex;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

TEST(SampleCounts, LengthsWidthsAndChords)
{
    const Polygon square = rectangle(0, 0, 10, 10);
    const auto samples = static_cast<std::uint32_t>(square.boundarySamples().points.size());
    struct Case {
        double length;
        std::uint32_t count;
    };
    for (const Case& c : { Case { 0.0, 1 }, Case { 0.3, 4 }, Case { 2.0, 21 }, Case { 1000.0, samples },
             Case { 1e300, samples }, Case { -1.0, samples } }) {
        EXPECT_EQ(sampleCountForLength(c.length, square), c.count) << c.length;
    }
    // On a line a width of 2.45 with v = 0 covers 2.
    const IntervalIndex onLine = square.closestPointIndex(Point2d(5, 0));
    EXPECT_EQ(chordSampleCount(square, onLine, 2.45, 0.0), 21u);

    // On an arc of radius 5 the chord becomes its arc; a chord longer than the
    // diameter gives the largest count instead of a number from nothing.
    const Polygon circle(Path { Segment(Point2d(5, 0), Point2d(5, 0), Point2d(0, 0), Segment::Type::arcCcw) });
    const auto circleSamples = static_cast<std::uint32_t>(circle.boundarySamples().points.size());
    const double chord = 6.0;
    const double arc = 2 * 5 * std::asin(chord / 10);
    EXPECT_EQ(chordSampleCount(circle, IntervalIndex { 0 }, chord + 0.45, 0.0), sampleCountForLength(arc, circle));
    EXPECT_EQ(chordSampleCount(circle, IntervalIndex { 0 }, 10.0 + 0.45, 0.0),
        sampleCountForLength(5 * 3.141592653589793, circle));
    EXPECT_EQ(chordSampleCount(circle, IntervalIndex { 0 }, 10.5 + 0.45, 0.0), circleSamples);
    EXPECT_EQ(chordSampleCount(circle, IntervalIndex { 0 }, 1e9, 0.0), circleSamples);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(sampleCountForLength(nan, square), nkcam::Exception);
    EXPECT_THROW(sampleCountForLength(std::numeric_limits<double>::infinity(), square), nkcam::Exception);
    EXPECT_THROW(chordSampleCount(circle, IntervalIndex { 0 }, nan, 0.0), nkcam::Exception);
    EXPECT_THROW(chordSampleCount(circle, IntervalIndex { 0 }, 1.0, nan), nkcam::Exception);
    EXPECT_THROW(chordSampleCount(circle, IntervalIndex { circleSamples }, 1.0, 0.0), nkcam::Exception);
}

TEST(SampleCounts, TechnologyDistances)
{
    const Polygon square = rectangle(0, 0, 10, 10);
    // 2 mm under nitrogen on a machine that is not of class 2: the step is 0.8.
    LaserTechnology t = technologyFor(2.0, 500, 500, 1, GasType::N2, "L20");
    t.cutTechnologies[0].approach[1].radius = 0.0;
    t.cutTechnologies[0].approach[2].radius = 1.5;
    // Without a lead-in arc: the step less half the width; never below 0.
    EXPECT_EQ(technologySampleCount(t, square, 1, "T1", 0.4), sampleCountForLength(0.6, square));
    EXPECT_EQ(technologySampleCount(t, square, 1, "T1", 3.0), 1u);
    // With one of 1.5: past the arc of radius 1.5 + w / 2.
    const double r = 1.5 + 0.2;
    EXPECT_EQ(technologySampleCount(t, square, 2, "T1", 0.4),
        sampleCountForLength(std::sqrt((0.8 + r) * (0.8 + r) - r * r), square));
    EXPECT_THROW(technologySampleCount(t, square, 3, "T1", 0.4), nkcam::Exception);
    EXPECT_THROW(technologySampleCount(t, square, 1, "T1", std::numeric_limits<double>::quiet_NaN()), nkcam::Exception);
}

} // namespace
