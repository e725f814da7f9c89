/*
 * Checks the angle helpers: folding a list into sorted, distinct angles of one full turn, listing
 * an angle's quarter-turn relatives, and turning integer polygons by quarter turns. Folded angles
 * are compared within rounding error where pi is involved, while turned grid polygons must match
 * exactly.
 */
#include <gtest/gtest.h>
#include <nknest/rotations.h>

#include <cmath>

using nknest::normalizedAngles;

TEST(NormalizedAngles, FoldsModuloAFullTurnSortsAndDropsNearDuplicates)
{
    struct Case {
        std::vector<double> in;
        std::vector<double> out;
    };
    const double pi = M_PI;
    // Each angle is measured against the last one kept, not its neighbour: 3.005 falls to 3.0,
    // 3.012 is 0.012 away from 3.0 and stays, and 3.018 falls to 3.012.
    const Case cases[] = {
        { {}, {} },
        { { 3.0, 3.005, 3.012, 3.018 }, { 3.0, 3.012 } },
        // -90 degrees is the orientation of 270 degrees, not of +90.
        { { -pi / 2 }, { 3 * pi / 2 } },
        { { 2 * pi + 0.5, pi, 0.0 }, { 0.0, 0.5, pi } },
        { { -4 * pi }, { 0.0 } },
    };
    for (const auto& c : cases) {
        const auto got = normalizedAngles(c.in);
        ASSERT_EQ(got.size(), c.out.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.out[i], 1e-12);
            EXPECT_GE(got[i], 0.0);
            EXPECT_LT(got[i], nknest::twoPi);
        }
    }
}

TEST(QuarterTurnRelatives, GiveTheQuarterTurnClassInAFullTurn)
{
    const auto zero = nknest::quarterTurnRelatives(0.0);
    ASSERT_EQ(zero.size(), 4u);
    EXPECT_DOUBLE_EQ(zero[3], 3 * nknest::halfPi);
    const auto five = nknest::quarterTurnRelatives(5.0);
    ASSERT_EQ(five.size(), 4u);
    // The relatives come in ascending order. 5.0 is the last of them, as another quarter turn
    // would pass 2 pi; three quarter turns back gives about 0.288.
    EXPECT_DOUBLE_EQ(five[0], 5.0 - 3 * nknest::halfPi);
    EXPECT_DOUBLE_EQ(five[3], 5.0);

    const auto r = nknest::rotationAboutOrigin(M_PI / 2);
    const auto p = nkgeo::apply(r, nkgeo::Point2d { 1.0, 0.0 });
    // Positive angles turn counter-clockwise. The tolerance is needed because the cosine of M_PI /
    // 2 is not exactly zero in doubles.
    EXPECT_NEAR(p.x(), 0.0, 1e-15);
    EXPECT_NEAR(p.y(), 1.0, 1e-15);
}

TEST(QuarterTurns, DifferencesAndExactRotationOnTheGrid)
{
    // First angle minus second, folded into a full turn: pi/2 - pi = -pi/2 becomes 3 pi/2, so
    // swapping the arguments changes the result.
    EXPECT_DOUBLE_EQ(nknest::quarterTurnDifference(M_PI / 2, M_PI), 3 * M_PI / 2);
    EXPECT_DOUBLE_EQ(nknest::quarterTurnDifference(M_PI, M_PI / 2), M_PI / 2);

    nkgeo::d2::BoostPolygon<int> box;
    box.outer = nkgeo::d2::IntRing { { 0, 0 }, { 10, 0 }, { 10, 5 }, { 0, 5 } };
    // A quarter turn maps (x, y) to (-y, x), so (10, 5) goes to (-5, 10).
    const nkgeo::d2::IntRing turned { { 0, 0 }, { 0, 10 }, { -5, 10 }, { -5, 0 } };
    EXPECT_EQ(nknest::rotatedByQuarterTurns(box, M_PI / 2).outer, turned);
    // An angle slightly off a quarter turn gives the same integer corners, with no drift from the
    // 0.004.
    EXPECT_EQ(nknest::rotatedByQuarterTurns(box, M_PI / 2 + 0.004).outer, turned);
    EXPECT_EQ(nknest::rotatedByQuarterTurns(box, 0.0).outer, box.outer);
    EXPECT_EQ(nknest::rotatedByQuarterTurns(nkgeo::d2::BoostPolygon<int> {}, 1.0), nkgeo::d2::BoostPolygon<int> {});

    // The compact form turns the same way and stays rectilinear.
    nkgeo::d2::RectilinearPolygonWithHoles compact;
    compact.outer = nkgeo::d2::RectilinearPolygon(box.outer);
    const auto half = nknest::rotatedByQuarterTurns(compact, M_PI);
    EXPECT_EQ(nkgeo::d2::area(half), nkgeo::d2::area(compact));
    const auto hb = nkgeo::d2::boundingBox(half);
    // Half a turn about the origin moves the box of 10 by 5 to x from -10 to 0 and y from -5 to 0.
    EXPECT_EQ(hb.minX, -10);
    EXPECT_EQ(hb.minY, -5);
}

TEST(NormalizedAngles, MergeWithinTheToleranceWithoutWrapAround)
{
    const auto got = normalizedAngles({ 0, 2 * M_PI, -M_PI / 2, M_PI / 2 + 0.004, 6.28 });
    // 2pi folds to 0; -pi/2 is 3pi/2 (not pi/2); 6.28 stays apart from 0.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_DOUBLE_EQ(got[0], 0.0);
    // The kept angle retains its own value and is not snapped to the quarter turn.
    EXPECT_DOUBLE_EQ(got[1], M_PI / 2 + 0.004);
    EXPECT_NEAR(got[2], 3 * M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(got[3], 6.28);
    EXPECT_NEAR(normalizedAngles({ 7.0 })[0], 0.7168146928204138, 1e-15);
}
