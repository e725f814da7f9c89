/*
 * Checks the unbending map, which unrolls cylinders about an axis into flat sheets. In frame
 * coordinates (u, v, w) along mid direction, binormal and axis, a point goes to (r, R * theta, w),
 * where r is its distance from the axis, theta its angle from the mid direction and R the neutral
 * distance. The map breaks down on the axis and jumps at the seam, the half plane where theta is
 * pi or -pi, so many cases sit just beside these two. Evaluation, inversion, legality, image boxes
 * and stored records are checked against closed-form values, finite differences or round trips.
 * Each test builds its own volumes and shares no state with the others.
 */
#include <nkgeo/volume/unbendvolume.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace {

using nkgeo::Point3d;
using nkgeo::Vector3d;
using namespace nkgeo::volume;

constexpr double pi = std::numbers::pi;

// Compares each component with an absolute tolerance, so callers choose tol to suit the size of
// their numbers. A failed EXPECT lets the remaining components run, and the message tells which
// one was off.
void expectNear(const Vector3d& a, const Vector3d& b, double tol, const char* what)
{
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(a[c], b[c], tol) << what << " component " << c;
    }
}

// The frame sits R above the space origin with its mid direction pointing down, so the neutral
// cylinder touches the plane z = 0 along the y axis, and that line stays where it is. The
// binormal, axis x mid, is -x: a positive theta moves towards negative x.
IwUnbendVolume roadVolume(double R)
{
    return IwUnbendVolume(Point3d(0.0, 0.0, R), Vector3d { 0.0, 1.0, 0.0 }, Vector3d { 0.0, 0.0, -1.0 }, R, 0.01);
}

// Runs broken and sound frames through the constructor. The binormal is expected to be axis x mid
// in each row, so a change to the repair rules must keep that handedness.
TEST(UnbendVolume, FrameIsRepairedIntoARightHandedOrthonormalOne)
{
    struct Case {
        Vector3d axis, mid;
        Vector3d expectedAxis, expectedMid, expectedBinormal;
    };
    const double off = std::cos(pi / 2.0 - 1e-7); // within 0.0001 degree of orthogonal
    // The rows cover a sound frame, a slanted mid direction, parallel directions, a zero axis and
    // a zero mid direction. A slanted mid direction loses its part along the axis: (1, 0, 1)
    // against z becomes (1, 0, 0). When both are parallel the mid direction stays and the axis is
    // replaced, here by (-1, 0, 0). A zero axis discards the given mid direction too, while a zero
    // mid direction leaves the axis alone.
    const Case cases[] = {
        { { 0, 1, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, { 0, 0, -1 }, { -1, 0, 0 } },
        { { 0, 0, 1 }, { 1, 0, 1 }, { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 0, 0, 2 }, { 0, 0, 1 }, { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
        { { 0, 0, 0 }, { 5, 5, 5 }, { 0, 0, 1 }, { 0, 1, 0 }, { -1, 0, 0 } },
        { { 0, 0, 1 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 }, { -1, 0, 0 } },
    };
    for (const Case& c : cases) {
        const IwUnbendVolume v(Point3d(0, 0, 0), c.axis, c.mid, 5.0, 0.01);
        expectNear(v.axis(), c.expectedAxis, 1e-15, "axis");
        expectNear(v.midDir(), c.expectedMid, 1e-15, "mid direction");
        expectNear(v.binormal(), c.expectedBinormal, 1e-15, "binormal");
        EXPECT_TRUE(v.AssertValid(nullptr));
    }
    // Nearly orthogonal is left exactly as given, not re-orthogonalised.
    const Vector3d nearly { std::sqrt(1.0 - off * off), 0.0, off };
    // The vector has unit length and leans only about 1e-7 towards the axis. The comparison below
    // is exact, so even a harmless renormalising in the constructor would make it fail.
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, nearly, 5.0, 0.01);
    EXPECT_EQ(v.midDir(), nearly);
}

// Covers the constructor's replacement values, then copying, comparison and the type queries.
TEST(UnbendVolume, ToleranceAndNeutralDistanceAreClamped)
{
    // A tolerance of 0 is raised to 1e-5, which keeps a small excluded zone around the axis.
    const IwUnbendVolume a(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, 5.0, 0.0);
    EXPECT_EQ(a.singularityTol(), 1e-5);
    // A neutral distance of 1e-6, below the tolerance of 0.01, is replaced by 1.0 rather than
    // raised to the tolerance.
    const IwUnbendVolume b(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, 1e-6, 0.01);
    EXPECT_EQ(b.neutralDist(), 1.0);
    std::unique_ptr<IwUnbendVolume> copy;
    EXPECT_EQ(a.MakeCopy(copy), IW_SUCCESS);
    // Equality holds for a separately owned copy and fails for b, which differs from a in both
    // neutral distance and tolerance.
    EXPECT_TRUE(copy->IsEqual(a));
    EXPECT_FALSE(copy->IsEqual(b));
    EXPECT_EQ(IwUnbendVolume::GetTypeId(), 22010);
    EXPECT_STREQ(IwUnbendVolume::GetTypeName(), "IwUnbendVolume_TYPE");
    EXPECT_TRUE(IwUnbendVolume::IsKindOf(22001));
    EXPECT_FALSE(IwUnbendVolume::IsKindOf(22008));
}

TEST(UnbendVolume, MapKeepsTheNeutralLineAndStraightensArcs)
{
    const double R = 5.0;
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01);
    DerivativeArray d;
    struct Case {
        Point3d q;
        Vector3d f;
    };
    // The last two rows are the same point but for the sign of its zero v. As with atan2, +0.0
    // gives pi and -0.0 gives -pi, so the images lie 2 * pi * R, about 31.4, apart. Code that
    // drops the sign of zero picks the wrong side of the seam.
    const Case cases[] = {
        { { R, 0.0, 3.0 }, { R, 0.0, 3.0 } },
        { { 0.0, R, 0.0 }, { R, R * pi / 2.0, 0.0 } },
        { { -R, +0.0, 0.0 }, { R, pi * R, 0.0 } },
        { { -R, -0.0, 0.0 }, { R, -pi * R, 0.0 } },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(v.EvaluateUnoriented(c.q, 0, d), IW_SUCCESS);
        expectNear(d[0], c.f, 1e-12, "F");
    }
    // The frame of the unfolding: the arc of 0.3 on the neutral cylinder becomes 1.5 along x.
    const IwUnbendVolume road = roadVolume(5.0);
    // Relative to the frame origin the point has mid component 5 cos 0.3 and binormal component -5
    // sin 0.3, so theta is -0.3 and R * theta is -1.5. Taken back along the binormal -x this gives
    // x = +1.5, and the radius of 5 gives z = 0.
    ASSERT_EQ(road.EvaluateComposed(Point3d(5.0 * std::sin(0.3), 2.0, 5.0 - 5.0 * std::cos(0.3)), 0, d), IW_SUCCESS);
    expectNear(d[0], Vector3d { 1.5, 2.0, 0.0 }, 1e-12, "road point");
    // Here theta is 0 and r equals R, so the map must return the point itself.
    road.EvaluateComposed(Point3d(0.0, 2.0, 0.0), 0, d);
    expectNear(d[0], Vector3d { 0.0, 2.0, 0.0 }, 1e-12, "fixed point");
}

// At (R, 0, 0) the first derivatives form the identity: the map neither stretches nor turns on the
// neutral line. Only bending shows, in the second derivatives.
TEST(UnbendVolume, DerivativeTableAtTheNeutralPointAndOrderLimits)
{
    const double R = 4.0;
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01);
    DerivativeArray d;
    ASSERT_EQ(v.EvaluateUnoriented(Point3d(R, 0, 0), 2, d), IW_SUCCESS);
    // The table has (n + 1)^3 entries, 3 * 3 * 3 = 27 for order 2, with the mapped point at index
    // 0.
    ASSERT_EQ(d.size(), 27u);
    expectNear(d[derivativeIndex(2, 1, 0, 0)], { 1, 0, 0 }, 1e-15, "du");
    expectNear(d[derivativeIndex(2, 0, 1, 0)], { 0, 1, 0 }, 1e-15, "dv");
    expectNear(d[derivativeIndex(2, 0, 0, 1)], { 0, 0, 1 }, 1e-15, "dw");
    expectNear(d[derivativeIndex(2, 2, 0, 0)], { 0, 0, 0 }, 1e-15, "duu");
    // The second component is R * atan2(v, u). Its mixed derivative is R * (v^2 - u^2) / r^4,
    // which at (4, 0) is -1/4.
    expectNear(d[derivativeIndex(2, 1, 1, 0)], { 0, -1.0 / R, 0 }, 1e-15, "duv");
    // The first component is sqrt(u^2 + v^2). Its second v derivative is u^2 / r^3, which at (4,
    // 0) is 1/4.
    expectNear(d[derivativeIndex(2, 0, 2, 0)], { 1.0 / R, 0, 0 }, 1e-15, "dvv");
    ASSERT_EQ(v.EvaluateUnoriented(Point3d(R, 1, 0), 1, d), IW_SUCCESS);
    // The cubic table also has slots whose total order exceeds the requested one. This one belongs
    // to a mixed second derivative and is expected to hold zero, not a leftover from the order 2
    // call that used the same array.
    EXPECT_EQ(d[6], Vector3d {}); // (n+1)^2 + (n+1): beyond order 1
    // Filled with sevens and given a size no table has, so a refused call that resized the array
    // would show. Order 6 is refused by the two plain evaluations, while the composed one already
    // refuses order 4.
    DerivativeArray untouched(3, Vector3d { 7, 7, 7 });
    EXPECT_EQ(v.EvaluateUnoriented(Point3d(R, 1, 0), 6, untouched), IW_ARG_OUT_OF_RANGE);
    EXPECT_EQ(v.EvaluateInSpace(Point3d(R, 1, 0), 6, untouched), IW_ARG_OUT_OF_RANGE);
    EXPECT_EQ(untouched.size(), 3u);
    EXPECT_EQ(v.EvaluateComposed(Point3d(R, 1, 0), 4, untouched), IW_ARG_OUT_OF_RANGE);
    ASSERT_EQ(v.EvaluateUnoriented(Point3d(R, 1, 0), 5, d), IW_SUCCESS);
    EXPECT_EQ(d[derivativeIndex(5, 4, 0, 0)], Vector3d {});
}

// Every derivative of order 1 to 3, of the map in space and of the deformation
// of space, against central differences of the order below, on a grid of points
// around a tilted, shifted frame.
TEST(UnbendVolume, DerivativesAgreeWithFiniteDifferences)
{
    // The two directions are neither unit length nor orthogonal (their dot product is 0.03), so
    // this frame also passes through the constructor's repair.
    const IwUnbendVolume v(Point3d(1.0, -2.0, 0.5), Vector3d { 0.3, 1.0, -0.2 }, Vector3d { 0.1, 0.2, 1.0 }, 3.7, 0.01);
    // A central difference errs by about h^2 = 1e-10 from truncation and, for values near 1, about
    // 1e-11 from rounding. Both stay well below the 1e-6 allowed; a much smaller h would let
    // rounding take over.
    const double h = 1e-5;
    using Eval = int (IwUnbendVolume::*)(const Point3d&, int, DerivativeArray&) const;
    // Both methods share one signature, so a member pointer runs the same grid through each.
    for (const Eval eval : { &IwUnbendVolume::EvaluateInSpace, &IwUnbendVolume::EvaluateComposed }) {
        // The grid has to stay clear of the axis and the seam. A step across the seam would add a
        // jump of 2 * pi * 3.7, about 23, to the difference and, divided by 2h, swamp the
        // derivative.
        for (double a : { -2.5, -0.7, 0.4, 1.9, 3.3 }) {
            for (double b : { -3.0, -0.9, 0.6, 2.2 }) {
                for (double c : { -1.0, 0.0, 2.0 }) {
                    const Point3d p(a, b, c);
                    DerivativeArray d;
                    ASSERT_EQ((v.*eval)(p, 3, d), IW_SUCCESS);
                    for (int i = 0; i <= 3; ++i) {
                        for (int j = 0; i + j <= 3; ++j) {
                            for (int k = 0; i + j + k <= 3; ++k) {
                                // The value itself has no entry of lower order to difference.
                                if (i + j + k == 0) {
                                    continue;
                                }
                                // Differentiate the entry one order lower along one direction.
                                int lower[3] = { i, j, k };
                                // Takes the first direction with a nonzero count: for (1, 2, 0)
                                // the entry (0, 2, 0) is differenced along x. Mixed derivatives
                                // don't depend on the order of differentiation, so one direction
                                // per entry is enough.
                                const int dir = i > 0 ? 0 : (j > 0 ? 1 : 2);
                                --lower[dir];
                                Point3d plus = p, minus = p;
                                plus[static_cast<std::size_t>(dir)] += h;
                                minus[static_cast<std::size_t>(dir)] -= h;
                                DerivativeArray dp, dm;
                                (v.*eval)(plus, 3, dp);
                                (v.*eval)(minus, 3, dm);
                                // The first argument is 3 although the entry is of lower order,
                                // because dp and dm were evaluated as tables of order 3 and the
                                // index depends on the table size.
                                const std::size_t at = derivativeIndex(3, lower[0], lower[1], lower[2]);
                                const Vector3d fd = (dp[at] - dm[at]) / (2.0 * h);
                                const Vector3d exact = d[derivativeIndex(3, i, j, k)];
                                for (std::size_t n = 0; n < 3; ++n) {
                                    // The allowance grows with the derivative, so large values are
                                    // judged relatively and those near zero absolutely.
                                    EXPECT_NEAR(exact[n], fd[n], 1e-6 * (1.0 + std::abs(exact[n])))
                                        << "at (" << a << ", " << b << ", " << c << ") order " << i << j << k;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// The image of a cubic curve and its derivatives against central differences
// of the image points along the curve.
TEST(UnbendVolume, CurveDerivativesAgreeWithFiniteDifferences)
{
    const IwUnbendVolume v(Point3d(1.0, -2.0, 0.5), Vector3d { 0.3, 1.0, -0.2 }, Vector3d { 0.1, 0.2, 1.0 }, 3.7, 0.01);
    const Vector3d a { 1.0, -0.5, 0.3 }, b { -0.4, 0.8, 0.2 }, e { 0.3, 0.1, -0.6 };
    const Point3d p0(3.0, 1.0, -1.0);
    // Returns the curve position for n = 0 and its derivative of order n for 1 to 3. The third
    // derivative is the constant 6e.
    const auto curve = [&](double t, int n) -> Vector3d {
        switch (n) {
        case 0:
            return p0.toVector() + t * a + (t * t) * b + (t * t * t) * e;
        case 1:
            return a + (2.0 * t) * b + (3.0 * t * t) * e;
        case 2:
            return 2.0 * b + (6.0 * t) * e;
        default:
            return 6.0 * e;
        }
    };
    // Passes the curve's derivatives on and returns the image point. The array out holds the
    // image's derivatives from the first one on, so out[0] is the first derivative and not the
    // point.
    const auto image = [&](double t, int order, Vector3d* out) {
        const Vector3d d[3] = { curve(t, 1), curve(t, 2), curve(t, 3) };
        Point3d p;
        EXPECT_EQ(v.EvaluateAlongCurve(Point3d::fromVector(curve(t, 0)), d, order, p, out), IW_SUCCESS);
        return p;
    };
    const double h = 1e-5;
    for (double t : { -1.5, -0.3, 0.4, 1.2 }) {
        Vector3d exact[3], plus[3], minus[3];
        image(t, 3, exact);
        const Point3d pp = image(t + h, 3, plus), pm = image(t - h, 3, minus);
        // Each order is differenced from the one below it: the first from the image points, the
        // second from plus[0] and minus[0], the third from plus[1] and minus[1]. Entry n thus
        // matches exact[n], the derivative of order n + 1.
        const Vector3d fd[3]
            = { (pp - pm) / (2.0 * h), (plus[0] - minus[0]) / (2.0 * h), (plus[1] - minus[1]) / (2.0 * h) };
        for (int n = 0; n < 3; ++n) {
            for (std::size_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(exact[n][c], fd[n][c], 1e-6 * (1.0 + std::abs(exact[n][c])))
                    << "t " << t << " order " << n + 1;
            }
        }
    }
}

// Maps points forward and expects exactly one preimage, the starting point. The radii begin at
// 0.05, above the tolerance of 0.01, and the angles stop at 3.1, short of the seam at pi.
TEST(UnbendVolume, FindParametersInvertsTheMap)
{
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, 2.5, 0.01);
    DerivativeArray d;
    std::vector<Point3d> solutions;
    bool found = false;
    for (double r : { 0.05, 0.9, 2.5, 7.0, 40.0 }) {
        for (double theta : { -3.1, -1.7, -0.2, 0.0, 0.8, 2.3, 3.1 }) {
            for (double w : { -5.0, 0.0, 3.0 }) {
                const Point3d q(r * std::cos(theta), r * std::sin(theta), w);
                ASSERT_EQ(v.EvaluateUnoriented(q, 0, d), IW_SUCCESS);
                ASSERT_EQ(v.FindParameters(Point3d::fromVector(d[0]), found, solutions), IW_SUCCESS);
                ASSERT_TRUE(found);
                ASSERT_EQ(solutions.size(), 1u);
                for (std::size_t c = 0; c < 3; ++c) {
                    // The allowance scales with the radius, since rounding of the angle moves the
                    // point in proportion to r: at r = 40 it is 4e-11.
                    EXPECT_NEAR(solutions[0][c], q[c], 1e-12 * std::max(1.0, r));
                }
            }
        }
    }
    // The flat y of 2.5 * pi / 2 divided by R = 2.5 is a quarter turn, so the point (2.5, 0)
    // swings round to (0, 2.5) and w passes through.
    ASSERT_EQ(v.FindParameters(Point3d(2.5, pi * 2.5 / 2.0, 3.0), found, solutions), IW_SUCCESS);
    EXPECT_NEAR(solutions[0].x(), 0.0, 1e-15);
    EXPECT_NEAR(solutions[0].y(), 2.5, 1e-15);
    EXPECT_EQ(solutions[0].z(), 3.0);
}

// Flat points outside the image have no preimage: the answer is "none", not a
// point that maps elsewhere.
TEST(UnbendVolume, FindParametersRefusesPointsOutsideTheImage)
{
    const double R = 2.0;
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01);
    std::vector<Point3d> solutions;
    // Starts as true so that the first refusal has to clear it.
    bool found = true;
    // The points fail in turn by a negative radius, an angle of 3.5 above pi, an angle of -3.2
    // below -pi, and a radius just under the tolerance of 0.01.
    for (const Point3d& f : { Point3d(-1.0, 0.5, 0.0), Point3d(1.0, 3.5 * R, 0.0), Point3d(1.0, -3.2 * R, 0.0),
             Point3d(0.0099, 0.0, 0.0) }) {
        EXPECT_EQ(v.FindParameters(f, found, solutions), 0);
        EXPECT_FALSE(found);
        EXPECT_TRUE(solutions.empty());
    }
    const IwExtent3d box { Point3d(0, -1, -1), Point3d(3, 1, 1) };
    // The box limits the flat point, not the preimage. Here theta is 0.75 and the preimage, about
    // (0.73, 0.68, 0), lies inside the box, yet the flat y of 1.5 exceeds 1 and the call returns
    // 0. The next call shows that an overshoot of 1e-13 is still accepted.
    EXPECT_EQ(v.FindParameters(Point3d(1.0, 1.5, 0.0), found, solutions, &box), 0);
    EXPECT_EQ(v.FindParameters(Point3d(1.0, 1.0 + 1e-13, 0.0), found, solutions, &box), IW_SUCCESS);
    Point3d solution;
    EXPECT_EQ(v.FindParametersFromSeed(Point3d(2.0, 0.0, 1.0), Point3d(), found, solution), IW_SUCCESS);
    EXPECT_EQ(solution, Point3d(2.0, 0.0, 1.0));
}

TEST(UnbendVolume, SingularityAndLegalityTests)
{
    const double R = 5.0;
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01);
    // The third flag starts as true, so the check below proves that the call writes it.
    bool axis = false, seam = false, third = true;
    // The distance from the axis is sqrt(2) * 0.005, about 0.0071, which is under the tolerance of
    // 0.01.
    EXPECT_TRUE(v.IsNearSingularity(Point3d(0.005, 0.005, 0), axis, seam, third, nullptr));
    EXPECT_TRUE(axis);
    EXPECT_FALSE(third);
    EXPECT_TRUE(v.IsNearSingularity(Point3d(-5, 0.005, 0), axis, seam, third, nullptr));
    EXPECT_FALSE(axis);
    EXPECT_TRUE(seam);
    EXPECT_TRUE(v.IsLegalParameter(Point3d(-5, 0.02, 0)));
    EXPECT_TRUE(v.IsLegalParameter(Point3d(0.02, 0, 0)));
    // The point lies 0.02 from the seam. The tolerance passed in replaces the stored one, so 0.001
    // calls it clear and 0.05 calls it near.
    EXPECT_FALSE(v.IsNearSingularityTol(Point3d(-5, 0.02, 0), axis, seam, third, 0.001));
    EXPECT_TRUE(v.IsNearSingularityTol(Point3d(-5, 0.02, 0), axis, seam, third, 0.05));

    // The limits themselves are legal: a radius equal to the tolerance and a y of exactly pi * R
    // both pass.
    EXPECT_TRUE(v.IsLegalImagePoint(Point3d(0.01, 0, 0)));
    EXPECT_TRUE(v.IsLegalImagePoint(Point3d(1, pi * R, 0)));
    EXPECT_FALSE(v.IsLegalImagePoint(Point3d(0.0099, 0, 0)));
    EXPECT_FALSE(v.IsLegalImagePoint(Point3d(1, 3.2 * R, 0)));

    // This segment meets v = 0 at u = -1, on the seam; the next one meets it at u = 1, in the mid
    // plane, where the map is smooth.
    EXPECT_FALSE(v.IsLegalSegment(Point3d(-1, 1, 0), Point3d(-1, -1, 0)));
    EXPECT_TRUE(v.IsLegalSegment(Point3d(1, 1, 0), Point3d(1, -1, 0)));
    EXPECT_FALSE(v.IsLegalSegment(Point3d(1, 0.001, 0), Point3d(2, 0.001, 0)));
    // A segment of no length is judged as a point: legal at (1, 0.5) and refused at 0.001 from the
    // axis.
    EXPECT_TRUE(v.IsLegalSegment(Point3d(1, 0.5, 0), Point3d(1, 0.5, 0)));
    EXPECT_FALSE(v.IsLegalSegment(Point3d(0.001, 0, 0), Point3d(0.001, 0, 0)));
    EXPECT_TRUE(v.IsLegalSegment(Point3d(1, 1, 0), Point3d(1, 1, 5)));

    std::vector<double> breaks;
    std::vector<int> codes;
    const IwExtent1d interval { 0.0, 10.0 };
    EXPECT_EQ(v.GetParameterBreaks(0, breaks, &codes, &interval), IW_SUCCESS);
    EXPECT_TRUE(breaks.empty());
    // With no interval given, the breaks are the two ends of the unbounded range, -1234567 and
    // 1234567, each with its own code.
    EXPECT_EQ(v.GetParameterBreaks(2, breaks, &codes, nullptr), IW_SUCCESS);
    EXPECT_EQ(breaks, (std::vector<double> { -1234567.0, 1234567.0 }));
    EXPECT_EQ(codes, (std::vector<int> { 4, 4 }));
    EXPECT_EQ(v.GetParameterBreaks(6, breaks, &codes, nullptr), 0);
    EXPECT_EQ(v.GetLegalParameterDomain().min.x(), 0.01);
}

TEST(UnbendVolume, IsoCurvesAndLineSplits)
{
    const double R = 3.0;
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01);
    const IwExtent3d box { Point3d(-1, -1, -1), Point3d(1, 1, 1) };
    // Kind 3 fixes u = 2 and v = 0 and runs along w, so its range comes from the box's z extent.
    // Kind 4 below fixes u and w and runs along v.
    const auto w = v.MakeIsoCurve(3, 2.0, 0.0, &box);
    EXPECT_EQ(w.range.min, -1.0);
    EXPECT_EQ(v.IsoCurvePoint(w, -1.0), Point3d(2.0, 0.0, -1.0));
    EXPECT_EQ(v.IsoCurvePoint(w, 1.0), Point3d(2.0, 0.0, 1.0));
    const auto along = v.MakeIsoCurve(4, R, 1.5);
    EXPECT_EQ(along.range.max, 1234567.0);
    EXPECT_EQ(v.IsoCurvePoint(along, 0.0), Point3d(R, 0.0, 1.5));

    std::vector<IwExtent1d> parts;
    // A unit direction is not split.
    EXPECT_EQ(v.SplitLineInterval(Point3d(-5, -1, 0), Vector3d { 0, 1, 0 }, { 0.0, 2.0 }, parts), IW_SUCCESS);
    ASSERT_EQ(parts.size(), 1u);
    // Across the seam at x = -5: split where it crosses, in the scaled parameter.
    EXPECT_EQ(v.SplitLineInterval(Point3d(-5, -1, 0), Vector3d { 0, 2, 0 }, { 0.0, 1.0 }, parts), IW_SUCCESS);
    // The direction has length 2, so the interval 0 to 1 becomes 0 to 2 in the unit-length
    // parameter. Starting at v = -1, the line reaches the seam at 1.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(parts[0].max, 1.0, 1e-12);
    EXPECT_NEAR(parts[1].max, 2.0, 1e-12);
    // Along the axis: refused.
    EXPECT_EQ(v.SplitLineInterval(Point3d(0, 0, 0), Vector3d { 0, 0, 2 }, { 0.0, 1.0 }, parts), IW_ERR);
}

// Kinds 3, 4 and 5 hold u, v and w fixed. The two free parameters follow cyclically: (v, w), (w,
// u) and (u, v). Swapping a pair would exchange the ranges checked here.
TEST(UnbendVolume, IsoSurfacesAreTheImagesOfCoordinatePlanes)
{
    const double R = 3.0;
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01);
    const IwExtent3d box { Point3d(-1, -2, -3), Point3d(1, 2, 3) };
    IwUnbendVolume::IsoPlane plane;
    ASSERT_EQ(v.MakeIsoSurface(3, 2.0, plane, &box), IW_SUCCESS);
    EXPECT_EQ(plane.firstRange.min, -2.0);
    EXPECT_EQ(plane.secondRange.max, 3.0);
    EXPECT_EQ(v.IsoSurfacePoint(plane, 0.0, 0.5), Point3d(2.0, 0.0, 0.5));
    // u = 2 at v = 1: radius sqrt(5), angle atan(1/2).
    expectNear(v.IsoSurfacePoint(plane, 1.0, 0.0).toVector(), Vector3d { std::sqrt(5.0), R * std::atan(0.5), 0.0 },
        1e-15, "u = 2");
    ASSERT_EQ(v.MakeIsoSurface(4, 1.0, plane, &box), IW_SUCCESS);
    EXPECT_EQ(plane.firstRange.min, -3.0);
    EXPECT_EQ(plane.secondRange.min, -1.0);
    // The parameters are w = 0.5 and u = 1, so with v = 1 the radius is sqrt(2) and the angle pi /
    // 4.
    expectNear(
        v.IsoSurfacePoint(plane, 0.5, 1.0).toVector(), Vector3d { std::sqrt(2.0), R * pi / 4.0, 0.5 }, 1e-15, "v = 1");
    ASSERT_EQ(v.MakeIsoSurface(5, -1.0, plane), IW_SUCCESS);
    EXPECT_EQ(plane.firstRange.max, 1234567.0);
    expectNear(v.IsoSurfacePoint(plane, 0.0, 2.0).toVector(), Vector3d { 2.0, R * pi / 2.0, -1.0 }, 1e-15, "w = -1");
    EXPECT_EQ(v.MakeIsoSurface(6, 0.0, plane), IW_ERR);
}

TEST(UnbendVolume, ImageBoxBoundsTheDeformedEdges)
{
    const double R = 5.0;
    const double a = R * std::atan(0.25);
    // u in [4, 6], v in [-1, 1]: the radius is smallest inside the edge u = 4
    // (at v = 0) and largest at the far corners; the angle is widest at u = 4.
    const IwExtent3d box { Point3d(4, -1, 0), Point3d(6, 1, 2) };
    struct Case {
        IwUnbendVolume volume;
        Point3d min, max;
    };
    // Both volumes bend the same box, so their oriented ranges agree and only the space box
    // differs. In the road frame z is R - r, which turns the largest radius, sqrt(37), into the
    // lowest z, about -1.08.
    const Case cases[] = {
        { IwUnbendVolume(Point3d(1, 2, 3), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01),
            Point3d(1 + 4.0, 2 - a, 3 + 0.0), Point3d(1 + std::sqrt(37.0), 2 + a, 3 + 2.0) },
        // The road frame: space = (-R theta, w, R - r).
        { IwUnbendVolume(Point3d(0, 0, R), Vector3d { 0, 1, 0 }, Vector3d { 0, 0, -1 }, R, 0.01),
            Point3d(-a, 0.0, R - std::sqrt(37.0)), Point3d(a, 2.0, R - 4.0) },
    };
    for (const Case& c : cases) {
        IwExtent3d image;
        IwPseudoBox oriented;
        ASSERT_EQ(c.volume.GetImageBox(box, &image, &oriented), IW_SUCCESS);
        expectNear(image.min.toVector(), c.min.toVector(), 1e-9, "image box min");
        expectNear(image.max.toVector(), c.max.toVector(), 1e-9, "image box max");
        EXPECT_NEAR(oriented.ranges[0].min, 4.0, 1e-9);
        EXPECT_NEAR(oriented.ranges[0].max, std::sqrt(37.0), 1e-9);
        EXPECT_NEAR(oriented.ranges[1].max, a, 1e-9);
        EXPECT_EQ(oriented.axes[2], c.volume.axis());
    }
    // Across the seam the angle takes both ends of its range.
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01);
    IwExtent3d image;
    // No corner has an angle beyond pi - atan(1/3), about 2.82, so sampling corners alone would
    // miss the ends at pi and -pi. The smallest radius, 1, also lies inside an edge, at (-1, 0).
    v.GetImageBox({ Point3d(-3, -1, 0), Point3d(-1, 1, 1) }, &image);
    EXPECT_NEAR(image.min.y(), -pi * R, 1e-12);
    EXPECT_NEAR(image.max.y(), pi * R, 1e-12);
    EXPECT_NEAR(image.min.x(), 1.0, 1e-9);
    EXPECT_NEAR(image.max.x(), std::sqrt(10.0), 1e-9);
    // No box: unbounded.
    IwPseudoBox oriented;
    // A default-constructed extent counts as no box, and both results then take the bounds of plus
    // and minus 1234567.
    v.GetImageBox(IwExtent3d {}, &image, &oriented);
    EXPECT_EQ(image.min, Point3d(-1234567.0, -1234567.0, -1234567.0));
    EXPECT_EQ(image.max, Point3d(1234567.0, 1234567.0, 1234567.0));
    EXPECT_EQ(oriented.ranges[1].min, -1234567.0);
    EXPECT_EQ(oriented.axes[0], v.midDir());
}

TEST(UnbendVolume, CurvesAndSurfacesMustKeepOffTheSeam)
{
    const IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, 3.0, 0.01);
    // The returned function keeps copies of a and b, as the parameters are gone by the time it is
    // called.
    const auto line = [](Point3d a, Point3d b) { return [a, b](double s) { return a + s * (b - a); }; };
    const auto circle = [](double cu, double cv, double r) {
        return [=](double s) { return Point3d(cu + r * std::cos(s), cv + r * std::sin(s), 0.0); };
    };
    struct CurveCase {
        const char* what;
        FrameCurve curve;
        IwExtent1d interval;
        bool legal;
    };
    // Ending on the seam is allowed, but crossing it, lying in it or touching it midway is not.
    // The circle about (-3, 2) with radius 2 touches at (-3, 0) without v changing sign, so a test
    // for sign changes alone would miss it. Its mirror about (3, 2) touches only the mid plane and
    // is legal.
    const CurveCase curves[] = {
        { "across the seam", line(Point3d(-5, -1, 0), Point3d(-5, 1, 0)), { 0, 1 }, false },
        { "across the mid plane", line(Point3d(5, -1, 0), Point3d(5, 1, 0)), { 0, 1 }, true },
        { "past the axis within the tolerance", line(Point3d(0.005, -1, 2), Point3d(0.005, 1, 2)), { 0, 1 }, false },
        { "ending on the seam", line(Point3d(-5, -1, 0), Point3d(-5, 0, 0)), { 0, 1 }, true },
        { "lying in the seam", line(Point3d(-1, 0, 0), Point3d(-5, 0, 3)), { 0, 1 }, false },
        { "lying in the mid plane", line(Point3d(2, 0, 0), Point3d(6, 0, 3)), { 0, 1 }, true },
        { "from the mid plane into the seam", line(Point3d(2, 0, 0), Point3d(-2, 0, 0)), { 0, 1 }, false },
        { "unbounded beside the axis", line(Point3d(1, 1, 0), Point3d(1, 1, 1)), { -1234567, 1234567 }, true },
        { "full circle about the axis", circle(0, 0, 2), { 0, 2 * pi }, false },
        { "arc short of the seam", circle(0, 0, 2), { -3, 3 }, true },
        { "circle touching the seam", circle(-3, 2, 2), { 0, 2 * pi }, false },
        { "circle touching the mid plane", circle(3, 2, 2), { 0, 2 * pi }, true },
    };
    for (const auto& c : curves) {
        EXPECT_EQ(v.IsLegalCurve(c.curve, c.interval), c.legal) << c.what;
    }

    const auto plane
        = [](Point3d p, Vector3d a, Vector3d b) { return [=](double s, double t) { return p + s * a + t * b; }; };
    struct SurfaceCase {
        const char* what;
        FrameSurface surface;
        IwExtent1d first, second;
        bool legal;
    };
    const Vector3d U { 1, 0, 0 }, V { 0, 1, 0 }, W { 0, 0, 1 };
    // With directions W, U the second interval is the range of u, so { 1, 4 } stays in front of
    // the axis and { -1, 4 } passes over it. The patch starting at u = 0.009 fails because it
    // comes within 0.01 of the axis at v = 0. A cylinder from -3 to 3 radians stops short of pi on
    // both sides.
    const SurfaceCase surfaces[] = {
        { "u = 3", plane(Point3d(3, 0, 0), V, W), { -2, 2 }, { -2, 2 }, true },
        { "u = -3", plane(Point3d(-3, 0, 0), V, W), { -2, 2 }, { -2, 2 }, false },
        { "v = 1", plane(Point3d(0, 1, 0), W, U), { -2, 2 }, { -2, 2 }, true },
        { "v = 0 beyond the axis", plane(Point3d(0, 0, 0), W, U), { -2, 2 }, { 1, 4 }, true },
        { "v = 0 over the axis", plane(Point3d(0, 0, 0), W, U), { -2, 2 }, { -1, 4 }, false },
        { "w = 0 in front", plane(Point3d(0, 0, 0), U, V), { 1, 4 }, { -1, 1 }, true },
        { "w = 0 behind", plane(Point3d(0, 0, 0), U, V), { -4, -1 }, { -1, 1 }, false },
        { "w = 0 reaching just over", plane(Point3d(0, 0, 0), U, V), { 0.009, 4 }, { -1, 1 }, false },
        { "cylinder short of the seam", [](double a, double w) { return Point3d(2 * std::cos(a), 2 * std::sin(a), w); },
            { -3, 3 }, { 0, 1 }, true },
        { "cylinder all round", [](double a, double w) { return Point3d(2 * std::cos(a), 2 * std::sin(a), w); },
            { 0, 2 * pi }, { 0, 1 }, false },
    };
    for (const auto& c : surfaces) {
        EXPECT_EQ(v.IsLegalSurface(c.surface, c.first, c.second), c.legal) << c.what;
    }
}

TEST(UnbendVolume, ChecksHealAndStoredRecord)
{
    std::unique_ptr<IwUnbendVolume> v;
    IwUnbendVolume::CreateUnbendVolume(Point3d(1, 2, 3), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, 2.5, 0.5, v);
    std::ostringstream out;
    v->WriteMembers(out);
    const std::string text = out.str();
    // Finding the text at position 0, with the search limited to that position, is a prefix test.
    // It pins the opening lines of the record to the letter and leaves the frame lines after them
    // to the round trip below.
    EXPECT_EQ(text.rfind("2.5UnbendVolume Unbend NeutralDistance \n"
                         "0.5UnbendVolume SingularityTol: min legal distance from singularity at U = 0\n"
                         "0 : 1 = with NextMap, 0 = without \n1 : 1 = with OrientMap, 0 = without \n",
                  0),
        0u);
    std::istringstream in(text);
    std::unique_ptr<IwUnbendVolume> back;
    ASSERT_EQ(IwUnbendVolume::ReadMembers(in, back), IW_SUCCESS);
    EXPECT_TRUE(back->IsEqual(*v));
    // The second number can't be read, so reading reports an error.
    std::istringstream broken("2.5 x\n");
    EXPECT_EQ(IwUnbendVolume::ReadMembers(broken, back), IW_ERR);

    // A stored left-handed frame with a tolerance above the neutral distance.
    std::istringstream stored("1.0 R\n2.0 t\n0 n\n1 o\n22008\n1 0 0\n0 -1 0\n0 0 1\n0 0 0\n");
    // Reading takes the values as stored, without the repair and clamping seen in the constructor
    // tests. It therefore succeeds here, and AssertValid is what reports the frame, whose rows
    // have determinant -1, and the neutral distance of 1.0 below the tolerance of 2.0.
    ASSERT_EQ(IwUnbendVolume::ReadMembers(stored, back), IW_SUCCESS);
    std::vector<IwAssertRecord> records;
    EXPECT_FALSE(back->AssertValid(&records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].checkIndex, 4);
    EXPECT_EQ(records[0].message, "Unbend Axis/StartDir/Binormal must be right handed");
    EXPECT_EQ(records[1].checkIndex, 5);
    EXPECT_EQ(records[1].shortName, "Positive-Distance");
    EXPECT_EQ(records[1].value, 1.0);
    // Healing returns 0, and it overwrites the message and status of the record passed in, so the
    // original text has to be read before this call.
    EXPECT_EQ(IwUnbendVolume::AssertHeal(records[0]), 0);
    EXPECT_EQ(records[0].status, 2);
    EXPECT_EQ(records[0].message, "IwUnbendVolume::AssertHeal fix not yet supported");

    // A mid direction not orthogonal to the axis, set as given.
    v->SetUnbendParameters(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 1 }, 2.0, 0.0);
    // Emptied so that front() below can only be a record of this call. The setter kept (1, 0, 1)
    // as the mid direction, which the constructor would have turned into (1, 0, 0).
    records.clear();
    EXPECT_FALSE(v->AssertValid(&records));
    EXPECT_EQ(records.front().checkIndex, 1);
}

} // namespace
