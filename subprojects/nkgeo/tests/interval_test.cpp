/*
 * Checks the arithmetic of index intervals on a ring, where an interval may run past the highest
 * index and go on from 0. Equal start and end mean the whole ring, not an empty interval;
 * emptiness is expressed by an empty IntervalVector. Predicates and unite work on pairs, and
 * merging, complement and subtraction work on lists, which are compared through their printed
 * text.
 */
#include <nkgeo/d1/interval.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace nkgeo::d1;

IndexInterval iv(std::uint32_t s, std::uint32_t e)
{
    return { IntervalIndex(s), IntervalIndex(e) };
}

std::string text(const IntervalVector& v)
{
    std::ostringstream os;
    os << v;
    return os.str();
}

TEST(Intervals, Predicates)
{
    EXPECT_TRUE(contains(IntervalIndex(7), iv(3, 3)));
    // From 8 the interval wraps through 9 and 0 to 2, so 9 is inside and 5 is not.
    EXPECT_TRUE(contains(IntervalIndex(9), iv(8, 2)));
    EXPECT_FALSE(contains(IntervalIndex(5), iv(8, 2)));
    struct Case {
        IndexInterval a, b;
        bool disjoint, sub;
    };
    // Sharing just a boundary index, as [0, 2] and [2, 4] do, still counts as disjoint. The sub
    // flag asks whether a lies within b, so a whole ring is not part of [1, 3], but [1, 3] is part
    // of it.
    const Case cases[] = {
        { iv(0, 2), iv(2, 4), true, false },
        { iv(0, 2), iv(1, 4), false, false },
        { iv(1, 1), iv(2, 3), false, false },
        { iv(5, 1), iv(6, 0), false, false },
        { iv(0, 1), iv(8, 2), false, true },
        { iv(1, 9), iv(8, 2), false, false },
        { iv(4, 4), iv(1, 3), false, false },
        { iv(1, 3), iv(4, 4), false, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(disjoint(c.a, c.b), c.disjoint) << c.a << c.b;
        EXPECT_EQ(isSubInterval(c.a, c.b), c.sub) << c.a << c.b;
    }
    // The ring size is needed for wrapped intervals: 2 - 5 + 10 = 7.
    EXPECT_EQ(length(iv(5, 2), 10), 7u);
    EXPECT_EQ(length(iv(3, 3), 10), 10u);
    EXPECT_EQ(length(iv(9, 0), 10), 1u);
}

TEST(Intervals, Unite)
{
    struct Case {
        IndexInterval a, b, result;
    };
    // The order of arguments decides where a resulting whole ring starts: [0, 3] with [3, 0] gives
    // [0, 0], swapped it gives [3, 3].
    const Case cases[] = {
        { iv(0, 3), iv(3, 0), iv(0, 0) },
        { iv(3, 0), iv(0, 3), iv(3, 3) },
        { iv(5, 1), iv(1, 2), iv(5, 2) },
        { iv(1, 4), iv(2, 3), iv(1, 4) },
        { iv(1, 2), iv(3, 3), iv(3, 3) },
        { iv(0, 1), iv(1, 1), iv(0, 0) },
    };
    for (const auto& c : cases) {
        IndexInterval a = c.a;
        EXPECT_EQ(unite(a, c.b), c.result) << c.a << c.b;
    }
}

TEST(Intervals, MergeComplementSubtract)
{
    struct Merge {
        IntervalVector in;
        std::string out;
    };
    // Intervals may be bridged by one that comes later: [2, 4] joins [1, 2] and [4, 5] into [1,
    // 5].
    const Merge merges[] = {
        { { iv(0, 2), iv(3, 5) }, "([0, 2], [3, 5])" },
        { { iv(1, 2), iv(4, 5), iv(2, 4) }, "([1, 5])" },
        { { iv(1, 2), iv(0, 0) }, "([0, 0])" },
        { { iv(0, 3), iv(3, 0) }, "([0, 0])" },
        { { iv(5, 6), iv(1, 2), iv(2, 5) }, "([1, 6])" },
        { {}, "()" },
    };
    for (auto m : merges) {
        mergeIntervals(m.in);
        EXPECT_EQ(text(m.in), m.out);
    }
    IntervalVector none;
    EXPECT_EQ(text(complement(none)), "([0, 0])");
    IntervalVector v { iv(6, 8), iv(1, 3) };
    EXPECT_EQ(text(complement(v)), "([8, 1], [3, 6])");
    // The call to complement has also sorted its argument, which callers see afterwards.
    EXPECT_EQ(text(v), "([1, 3], [6, 8])");

    struct Sub {
        IndexInterval a;
        IntervalVector holes;
        std::string out;
    };
    // A hole inside a wrapped interval leaves two parts, and one cut from the whole ring leaves
    // its complement: [4, 4] without [7, 2] is [2, 7].
    const Sub subs[] = {
        { iv(0, 9), { iv(2, 4), iv(6, 7) }, "([0, 2], [4, 6], [7, 9])" },
        { iv(0, 9), { iv(0, 2) }, "([2, 9])" },
        { iv(2, 5), { iv(1, 6) }, "()" },
        { iv(8, 3), { iv(9, 1) }, "([8, 9], [1, 3])" },
        { iv(4, 4), { iv(7, 2) }, "([2, 7])" },
        { iv(0, 0), { iv(5, 6) }, "([6, 5])" },
        { iv(3, 4), {}, "([3, 4])" },
    };
    for (const auto& s : subs) {
        EXPECT_EQ(text(subtract(s.a, s.holes)), s.out) << s.a;
    }
    EXPECT_EQ(text(subtract(IntervalVector { iv(0, 4), iv(6, 9) }, { iv(1, 2) })), "([0, 1], [2, 4], [6, 9])");
    EXPECT_TRUE(isCovered(iv(1, 2), { iv(5, 6), iv(0, 3) }));
    EXPECT_FALSE(isCovered(iv(1, 4), { iv(5, 6), iv(0, 3) }));
    EXPECT_TRUE(allDisjoint({ iv(0, 2), iv(2, 4) }));
    EXPECT_FALSE(allDisjoint({ iv(0, 2), iv(2, 4), iv(3, 3) }));
}

} // namespace
