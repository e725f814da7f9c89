#include <gtest/gtest.h>
#include <nknest/termination.h>

using nknest::ga::Termination;

TEST(Termination, CriteriaOnTheirOwn)
{
    // Every limit off: never stops by itself, whatever the generation.
    Termination off(0, 0, 0, false);
    EXPECT_FALSE(off(0, 5.0, 0, 3));
    EXPECT_FALSE(off(1000000, 5.0, 3, 3));
    EXPECT_FALSE(off.expired());

    Termination generations(1, 0, 0, false);
    EXPECT_FALSE(generations(0, 5.0, 0, 3));
    EXPECT_TRUE(generations(1, 5.0, 0, 3));

    Termination complete(0, 0, 0, true);
    EXPECT_FALSE(complete(0, 5.0, 2, 3));
    EXPECT_TRUE(complete(1, 5.0, 3, 3));
}

TEST(Termination, StagnationCountsFromTheLastStrictImprovement)
{
    Termination t(0, 10, 0, false);
    EXPECT_FALSE(t(0, 1e300, 0, 1));
    for (int g = 1; g < 11; ++g) {
        EXPECT_FALSE(t(g, 5.0, 0, 1)) << g;
    }
    EXPECT_TRUE(t(11, 5.0, 0, 1));

    // An equal value does not reset the count, a smaller one does.
    Termination u(0, 2, 0, false);
    EXPECT_FALSE(u(0, 5.0, 0, 1));
    EXPECT_FALSE(u(1, 5.0, 0, 1));
    EXPECT_FALSE(u(2, 4.0, 0, 1));
    EXPECT_FALSE(u(3, 4.0, 0, 1));
    EXPECT_TRUE(u(4, 4.0, 0, 1));

    // A copy keeps the limits but not the record.
    Termination copy(u);
    EXPECT_FALSE(copy(0, 4.0, 0, 1));
}
