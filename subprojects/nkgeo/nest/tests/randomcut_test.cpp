// The seeded generator and the random cut of an order of items.
#include <nkgeo/nest/randomcut.h>

#include <gtest/gtest.h>

#include <algorithm>

using nkalgorithm::Xoroshiro128Plus;

namespace {

// A generator whose next two draws give the positions r1 and r2 for a sequence of n.
Xoroshiro128Plus findGenerator(std::size_t n, std::size_t r1, std::size_t r2)
{
    for (std::uint64_t seed = 0;; ++seed) {
        Xoroshiro128Plus g;
        g.seed(seed);
        Xoroshiro128Plus probe = g;
        if (probe.next() % n == r1 && probe.next() % n == r2) {
            return g;
        }
    }
}

} // namespace

TEST(RandomCut, GeneratorIsTheSeededXoroshiro)
{
    Xoroshiro128Plus a, b;
    a.seed(122179);
    b.seed(122179);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.next(), b.next());
    }
    // SplitMix64's first output from seed 0 is the published 0xe220a8397b1dcdaf.
    Xoroshiro128Plus zero;
    zero.seed(0);
    EXPECT_EQ(zero.s0, 0xe220a8397b1dcdafULL);
}

TEST(RandomCut, WrappingAndEmptyStretches)
{
    Xoroshiro128Plus g = findGenerator(5, 3, 0);
    std::vector<std::int32_t> seq { 10, 11, 12, 13, 14 }, buffer;
    nkalgorithm::cutRandomSegment(g, seq, buffer);
    EXPECT_EQ(seq, (std::vector<std::int32_t> { 11, 12 }));
    std::sort(buffer.begin(), buffer.end());
    EXPECT_EQ(buffer, (std::vector<std::int32_t> { 10, 13, 14 }));

    Xoroshiro128Plus h = findGenerator(5, 2, 1);
    std::vector<std::int32_t> all { 1, 2, 3, 4, 5 }, kept { 9, 8 };
    nkalgorithm::cutRandomSegment(h, all, kept);
    EXPECT_EQ(all.size(), 5u);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::int32_t> { 8, 9 }));

    std::vector<std::int32_t> none, out;
    nkalgorithm::cutRandomSegment(h, none, out);
    EXPECT_TRUE(out.empty());
}
