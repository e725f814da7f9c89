/*
 * Builds B-spline curves through makeBsplineCurve and checks what comes back from the calls that
 * read them. Sound input goes on to curvePoints, whose points are compared with the poles or with
 * each other, and to curveValue for a single parameter. Inconsistent input has to come back as a
 * null curve, and reading an empty Curve has to give no points and no value. The tests share no
 * state, so their order does not matter.
 */
#include <nkgeo/kit/bspline.h>

#include <gtest/gtest.h>

#include <cmath>

using nkgeo::Point3d;
using namespace nkgeo::kit;

namespace {

TEST(KitBspline, CubicFromItsFirstToItsLastPole)
{
    const std::vector<Point3d> poles { { 0, 0, 0 }, { 1, 2, 0 }, { 3, 2, 0 }, { 4, 0, 0 } };
    // Four poles of degree 3 need 4 + 3 + 1 = 8 knots. The fourfold knots at both ends make the
    // curve start on the first pole and end on the last.
    const auto curve = makeBsplineCurve(3, poles, { 0, 0, 0, 0, 1, 1, 1, 1 });
    ASSERT_FALSE(curve.isNull());
    EXPECT_EQ(curveParameterRange(curve), (std::pair<double, double> { 0.0, 1.0 }));
    const auto points = curvePoints(curve, 0.1, 8.0, 100000);
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points.front(), poles.front());
    EXPECT_NEAR(points.back().x(), 4.0, 1e-12);
    EXPECT_NEAR(points.back().y(), 0.0, 1e-12);
    // At 0.5 the poles weigh 1/8, 3/8, 3/8 and 1/8, so x = (0 + 3 + 9 + 4) / 8 = 2 and y = (6 + 6)
    // / 8 = 1.5.
    const auto middle = curveValue(curve, 0.5);
    ASSERT_TRUE(middle);
    EXPECT_NEAR(middle->x(), 2.0, 1e-12);
    EXPECT_NEAR(middle->y(), 1.5, 1e-12);
}

TEST(KitBspline, InconsistentDataMakesNoCurve)
{
    const std::vector<Point3d> poles { { 0, 0, 0 }, { 1, 2, 0 }, { 3, 2, 0 }, { 4, 0, 0 } };
    struct Case {
        int degree;
        std::vector<double> knots;
        std::vector<double> weights;
        bool periodic;
    };
    // Most rows keep the knot count right so that another rule has to reject them: degree 0 has 4
    // + 0 + 1 = 5 knots, degree 40 has 45. The last row has the 5 knots of a period, but its
    // length is zero.
    const Case cases[] = {
        { 3, { 0, 0, 0, 0, 1, 1, 1 }, {}, false }, // one knot short
        { 3, { 0, 0, 0, 0, 1, 1, 1, 1, 1 }, {}, false }, // one knot too many
        { 3, { 0, 0, 0, 1, 0, 1, 1, 1 }, {}, false }, // descending
        { 3, { 0, 0, 0, 0, 0, 1, 1, 1 }, {}, false }, // multiplicity above degree + 1
        { 3, { 0, 0, 0, 0, NAN, 1, 1, 1 }, {}, false }, // not finite
        { 0, { 0, 0, 0, 0, 1 }, {}, false }, // degree 0
        { 40, std::vector<double>(45, 0.0), {}, false }, // degree beyond the kit
        { 3, { 0, 0, 0, 0, 1, 1, 1, 1 }, { 1, 1 }, false }, // weights for some poles only
        { 3, { 0, 0, 0, 0, 1, 1, 1, 1 }, { 1, -1, 1, 1 }, false },
        { 3, { 0, 1, 2, 3 }, {}, true }, // a period needs poles + 1 knots
        { 3, { 0, 0, 0, 0, 0 }, {}, true },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(makeBsplineCurve(c.degree, poles, c.knots, c.weights, c.periodic).isNull()) << c.degree;
    }
    EXPECT_TRUE(makeBsplineCurve(3, {}, { 0, 1 }).isNull());
    EXPECT_TRUE(curvePoints(Curve {}, 0.1, 8.0, 100).empty());
    EXPECT_FALSE(curveValue(Curve {}, 0.0));
}

TEST(KitBspline, PeriodicAndRationalCurvesClose)
{
    const std::vector<Point3d> poles { { 0, 0, 0 }, { 1250, 1560, 0 }, { 3130, 610, 0 }, { 2250, 1250, 0 } };
    const auto curve = makeBsplineCurve(3, poles, { 0, 1, 2, 3, 4 }, { 3, 1, 1, 1 }, true);
    ASSERT_FALSE(curve.isNull());
    const auto points = curvePoints(curve, 0.1, 8.0, 100000);
    ASSERT_GT(points.size(), 10u);
    EXPECT_NEAR(points.front().x(), points.back().x(), 1e-6);
    EXPECT_NEAR(points.front().y(), points.back().y(), 1e-6);
}

// A curve kilometres long asks for millions of 0.1 chords; the bound keeps it to the limit.
TEST(KitBspline, PointCountIsBounded)
{
    std::vector<Point3d> poles;
    for (int i = 0; i < 200; ++i) {
        poles.emplace_back(i * 1e6, (i % 2) * 1e6, 0.0);
    }
    // Degree 2 over 200 poles needs 203 knots: these two zeros, the 199 values 0 to 198, and two
    // more of 198. Both ends are then threefold, which puts the curve's ends on the outer poles.
    std::vector<double> knots { 0, 0 };
    for (int i = 0; i <= 198; ++i) {
        knots.push_back(i);
    }
    knots.push_back(198);
    knots.push_back(198);
    const auto curve = makeBsplineCurve(2, poles, knots);
    ASSERT_FALSE(curve.isNull());
    const auto points = curvePoints(curve, 0.1, 8.0, 5000);
    EXPECT_LE(points.size(), 5000u);
    // Guards the other side of the bound: limiting the count must not collapse the curve to a
    // handful of points.
    EXPECT_GT(points.size(), 100u);
    EXPECT_EQ(points.front(), poles.front());
    EXPECT_NEAR(points.back().x(), poles.back().x(), 1e-3);
}

} // namespace
