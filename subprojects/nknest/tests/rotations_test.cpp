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
    EXPECT_DOUBLE_EQ(five[0], 5.0 - 3 * nknest::halfPi);
    EXPECT_DOUBLE_EQ(five[3], 5.0);

    const auto r = nknest::rotationAboutOrigin(M_PI / 2);
    const auto p = nkgeo::apply(r, nkgeo::Point2d { 1.0, 0.0 });
    EXPECT_NEAR(p.x(), 0.0, 1e-15);
    EXPECT_NEAR(p.y(), 1.0, 1e-15);
}
