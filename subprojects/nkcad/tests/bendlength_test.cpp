// Bend deductions and the mappings between the developments of one bend for
// two radii: the worked examples, the inverse pair in both angle regimes and
// the zone re-shaping.
#include <kelo/testing/logcapture.h>
#include <nkcad/bendgraph/bendlength.h>
#include <nkgeo/d2/createarea.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double pi = std::numbers::pi;

nkgeo::d2::Area zone(double x0, double x1)
{
    return nkgeo::d2::createArea(nkgeo::Box2d { { x0, 0 }, { x1, 5 } });
}

void expectSpan(const nkgeo::d2::Area& area, double x0, double x1)
{
    const auto box = area.tightBoundingBox();
    EXPECT_NEAR(box.lower[0], x0, 1e-6);
    EXPECT_NEAR(box.upper[0], x1, 1e-6);
    EXPECT_NEAR(box.lower[1], 0.0, 1e-6);
    EXPECT_NEAR(box.upper[1], 5.0, 1e-6);
}

TEST(BendLength, RoundDeductionIsContinuousAtTheRightAngle)
{
    const double below = nkcad::roundDeduction(std::nextafter(pi / 2, 0.0), 3.0, -1.0);
    const double at = nkcad::roundDeduction(pi / 2, 3.0, -1.0);
    EXPECT_NEAR(below, at, 1e-12);
    EXPECT_DOUBLE_EQ(at, 2 * 3.0 - 1.0 - pi / 2 * 3.0);
    // Obtuse bends keep the setback capped at r.
    EXPECT_DOUBLE_EQ(nkcad::roundDeduction(2.0, 3.0, 0.0), 6.0 - 6.0);
    // A table row built for K = 0.5 gives the neutral-fibre width whatever the angle.
    for (const double a : { 0.4, pi / 2, 2.2, pi }) {
        const double t = 2.0;
        const double r = 4.0;
        const double sharp = a * (2.0 + 0.5 * t) - 2 * r * (a < pi / 2 ? std::tan(a / 2) : 1.0);
        EXPECT_NEAR(a * r + nkcad::roundDeduction(a, r, sharp), a * (2.0 + 0.5 * t), 1e-12) << a;
    }
}

TEST(BendLength, OutwardMappingInvertsTheInwardOne)
{
    const double angles[] = { 0.3, pi / 2, 2.5, pi };
    const double radii[][2] = { { 5, 3 }, { 3, 2 }, { 10, 1 }, { 2, 2 }, { 4, 0 }, { 3.5, 3.4999 } };
    for (const double a : angles) {
        for (const auto& pair : radii) {
            const double wide = pair[0];
            const double tight = pair[1];
            const double e = a < pi ? (wide - tight) * std::tan(a / 2) : wide - tight;
            EXPECT_NEAR(nkcad::mapBendPosition(0.0, wide, tight, a), -e, 1e-12);
            EXPECT_NEAR(nkcad::mapBendPosition(a * wide, wide, tight, a), tight * a + e, 1e-12);
            double previous = nkcad::mapBendPosition(0.0, wide, tight, a);
            constexpr int steps = 997;
            for (int i = 0; i <= steps; ++i) {
                const double s = a * wide * i / steps;
                const double mapped = nkcad::mapBendPosition(s, wide, tight, a);
                ASSERT_TRUE(std::isfinite(mapped));
                // Monotone and without jumps.
                EXPECT_GE(mapped, previous - 1e-12);
                EXPECT_LE(mapped - previous, 4 * a * wide / steps * (1 + wide));
                previous = mapped;
                const double back = nkcad::mapBendPositionOutward(mapped, tight, wide, a);
                EXPECT_NEAR(back, s, 1e-12) << "angle " << a << " radii " << wide << "/" << tight << " s " << s;
            }
        }
    }
}

TEST(BendLength, PositionMappingsClampAndKeepEqualRadii)
{
    EXPECT_DOUBLE_EQ(nkcad::mapBendPosition(1.25, 3.0, 3.0, pi / 2), 1.25);
    EXPECT_DOUBLE_EQ(nkcad::mapBendPosition(-4.0, 3.0, 3.0, pi / 2), 0.0);
    EXPECT_NEAR(nkcad::mapBendPosition(100.0, 3.0, 3.0, pi / 2), 1.5 * pi, 1e-12);
    // The fully folded bend takes the sine branch: e = R - r, not a tangent.
    EXPECT_NEAR(nkcad::mapBendPosition(0.0, 5.0, 2.0, pi), -3.0, 1e-12);
    EXPECT_NEAR(nkcad::mapBendPosition(5.0 * pi, 5.0, 2.0, pi), 2.0 * pi + 3.0, 1e-12);
    // Outward: clamped to the tight profile with its flange parts, result on the wide arc.
    EXPECT_NEAR(nkcad::mapBendPositionOutward(-50.0, 2.0, 3.0, pi / 2), 0.0, 1e-12);
    EXPECT_NEAR(nkcad::mapBendPositionOutward(50.0, 2.0, 3.0, pi / 2), 1.5 * pi, 1e-12);
    EXPECT_NEAR(nkcad::mapBendPositionOutward(-50.0, 2.0, 3.0, pi), 0.0, 1e-12);
    EXPECT_NEAR(nkcad::mapBendPositionOutward(50.0, 2.0, 3.0, pi), 3.0 * pi, 1e-12);
    // A sharp target: the first half of the arc lands on the first flange.
    EXPECT_LE(nkcad::mapBendPosition(0.49 * pi / 2 * 3.0, 3.0, 0.0, pi / 2), 0.0);
    EXPECT_GE(nkcad::mapBendPosition(0.51 * pi / 2 * 3.0, 3.0, 0.0, pi / 2), 0.0);
}

TEST(BendLength, StretchedZonesMeetTheMappedEnds)
{
    // Wider: [-1, pi + 1] of the old development lands on [0, 3 pi / 2].
    const double scale = 3 * pi / (4 + 2 * pi);
    expectSpan(nkcad::stretchBendZone(zone(0, pi), 2.0, 3.0, pi / 2), scale, (1 + pi) * scale);
    expectSpan(nkcad::stretchBendZone(zone(-1, pi + 1), 2.0, 3.0, pi / 2), 0.0, 1.5 * pi);
    // Tighter: the zone overlaps both flanges by e = 1.
    expectSpan(nkcad::stretchBendZone(zone(0, 1.5 * pi), 3.0, 2.0, pi / 2), -1.0, pi + 1);
    // The fully folded bend uses e = R - r on both sides.
    expectSpan(nkcad::stretchBendZone(zone(0, 3 * pi), 3.0, 2.0, pi), -1.0, 2 * pi + 1);
    expectSpan(nkcad::stretchBendZone(zone(0, 2 * pi), 2.0, 3.0, pi), 3 * pi / (2 + 2 * pi),
        (2 * pi + 1) * 3 * pi / (2 + 2 * pi));
    // Equal radii and equal widths leave the zone alone.
    expectSpan(nkcad::stretchBendZone(zone(0, pi), 2.0, 2.0, pi / 2), 0.0, pi);
    expectSpan(nkcad::scaleBendZone(zone(0, pi), pi, pi), 0.0, pi);
    expectSpan(nkcad::scaleBendZone(zone(0, pi), pi, pi + 0.5), 0.0, pi + 0.5);
}

TEST(BendLength, ZeroSpansAreNotScaled)
{
    // Neither a NaN nor an infinite factor reaches the geometry kit.
    expectSpan(nkcad::stretchBendZone(zone(0, 2), 3.0, 2.0, 0.0), 0.0, 2.0);
    expectSpan(nkcad::stretchBendZone(zone(0, 2), 0.0, 2.0, 0.0), 0.0, 2.0);
    expectSpan(nkcad::scaleBendZone(zone(0, 2), 0.0, 2.0), 0.0, 2.0);
    EXPECT_DOUBLE_EQ(nkcad::scaleLength(3.0, 6.0, 4.0), 2.0);
    EXPECT_DOUBLE_EQ(nkcad::scaleLength(3.0, -6.0, 4.0), -2.0);

    // Lengths as widths: a span of 0, or one whose factor overflows, keeps the
    // value and says so; every other span is scaled without a word.
    struct Case {
        double value;
        double from;
        double to;
        double expected;
        bool warned;
    };
    for (const Case c :
        { Case { 3.0, 0.0, 4.0, 3.0, true }, Case { 3.0, 0.0, 0.0, 3.0, true }, Case { -1.5, -0.0, 2.0, -1.5, true },
            Case { 3.0, 1e-300, 1e300, 3.0, true }, Case { 0.0, 0.0, 4.0, 0.0, true },
            Case { 3.0, 6.0, 0.0, 0.0, false }, Case { 3.0, 1e-3, 2e-3, 6.0, false } }) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.from) + " " + std::to_string(c.to));
        kelo::testing::LogCapture log;
        const double scaled = nkcad::scaleLength(c.value, c.from, c.to);
        EXPECT_TRUE(std::isfinite(scaled));
        EXPECT_DOUBLE_EQ(scaled, c.expected);
        EXPECT_EQ(log.messages(spdlog::level::warn).size(), c.warned ? 1u : 0u);
    }
}

} // namespace
