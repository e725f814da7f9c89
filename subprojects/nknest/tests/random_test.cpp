#include <gtest/gtest.h>
#include <nknest/random.h>

using nkalgorithm::BernoulliChance;
using nkalgorithm::Xoroshiro128Plus;

TEST(Xoroshiro128Plus, SeedAndFirstOutputsArePinned)
{
    // SplitMix64 from 122179 and the 55/14/36 generator; a changed constant
    // changes every layout the search produces.
    Xoroshiro128Plus g;
    EXPECT_EQ(g.s0, 0xf85ceb1b949c9140ULL);
    EXPECT_EQ(g.s1, 0xda8da974ea24d843ULL);
    EXPECT_EQ(g.next(), 0xd2ea94907ec16983ULL);
    EXPECT_EQ(g.next(), 0xbdbb43e70e46ee42ULL);
    EXPECT_EQ(g.next(), 0xd728a79a495bb14bULL);
    EXPECT_EQ(g.next(), 0xef0f8b537ba99d62ULL);

    Xoroshiro128Plus a(nkalgorithm::nestingSeed);
    Xoroshiro128Plus b(nkalgorithm::nestingSeed);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.next(), b.next());
    }
}

TEST(RandomGenes, DrawsFourGenesPerValueAndAlwaysOneMore)
{
    struct Case {
        std::size_t n;
        std::size_t draws;
    };
    for (const Case c : { Case { 0, 1 }, Case { 3, 1 }, Case { 4, 2 }, Case { 5, 2 }, Case { 8, 3 } }) {
        Xoroshiro128Plus g;
        Xoroshiro128Plus reference;
        std::vector<std::uint16_t> genes(17, 9);
        nkalgorithm::genetic::randomGenes(g, genes, c.n);
        ASSERT_EQ(genes.size(), c.n);
        std::vector<std::uint64_t> values;
        for (std::size_t d = 0; d < c.draws; ++d) {
            values.push_back(reference.next());
        }
        EXPECT_EQ(g.next(), reference.next()) << "n = " << c.n << " consumed another number of draws";
        for (std::size_t k = 0; k < c.n; ++k) {
            EXPECT_EQ(genes[k], static_cast<std::uint16_t>(values[k / 4] >> (16 * (k % 4)))) << c.n << " " << k;
        }
    }
}

TEST(BernoulliChance, SucceedsStrictlyBelowTheThreshold)
{
    Xoroshiro128Plus g;
    const std::uint64_t first = Xoroshiro128Plus().next();
    EXPECT_FALSE(BernoulliChance(first, g).draw());
    EXPECT_TRUE(BernoulliChance(first + 1, g).draw());
    EXPECT_EQ(BernoulliChance::crossoverThreshold, 0xefffffffffffffe2ULL);
    EXPECT_EQ(BernoulliChance::mutationThreshold, 0x1ffffffffffffffeULL);
}
