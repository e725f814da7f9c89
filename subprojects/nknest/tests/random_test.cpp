/*
 * Pins the random numbers behind the search and how its helpers consume them. Most tests keep a
 * second generator in the same state as the one under test, replay the draws by hand and compare,
 * so both the values and the number of draws are fixed. A helper that drew once more or once less
 * would shift everything drawn after it.
 */
#include <nkgeo/nest/randomcut.h>

#include <gtest/gtest.h>
#include <nknest/random.h>

#include <algorithm>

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
    // The count is n / 4 + 1 in whole numbers, so n = 4 takes a second draw whose bits go unused,
    // and n = 0 still takes one.
    for (const Case c : { Case { 0, 1 }, Case { 3, 1 }, Case { 4, 2 }, Case { 5, 2 }, Case { 8, 3 } }) {
        Xoroshiro128Plus g;
        Xoroshiro128Plus reference;
        // Starts longer than any n and filled with nines, so a missing resize or a stale gene
        // would show.
        std::vector<std::uint16_t> genes(17, 9);
        nkalgorithm::genetic::randomGenes(g, genes, c.n);
        ASSERT_EQ(genes.size(), c.n);
        std::vector<std::uint64_t> values;
        for (std::size_t d = 0; d < c.draws; ++d) {
            values.push_back(reference.next());
        }
        EXPECT_EQ(g.next(), reference.next()) << "n = " << c.n << " consumed another number of draws";
        for (std::size_t k = 0; k < c.n; ++k) {
            // Genes are cut from a value lowest bits first: gene 5 is bits 16 to 31 of the second
            // value.
            EXPECT_EQ(genes[k], static_cast<std::uint16_t>(values[k / 4] >> (16 * (k % 4)))) << c.n << " " << k;
        }
    }
}

TEST(BernoulliChance, SucceedsStrictlyBelowTheThreshold)
{
    Xoroshiro128Plus g;
    // Taken from a separate generator, so g still has this very value ahead of it and the next
    // line tests equality.
    const std::uint64_t first = Xoroshiro128Plus().next();
    EXPECT_FALSE(BernoulliChance(first, g).draw());
    EXPECT_TRUE(BernoulliChance(first + 1, g).draw());
    // Against a uniform 64-bit draw, the chance is the threshold over 2^64: about 15/16 for
    // crossover and 1/8 for mutation.
    EXPECT_EQ(BernoulliChance::crossoverThreshold, 0xefffffffffffffe2ULL);
    EXPECT_EQ(BernoulliChance::mutationThreshold, 0x1ffffffffffffffeULL);
}

TEST(RandomCut, CutsTheStretchThatTheSearchGeneratorsNextTwoDrawsName)
{
    // The random cut and the search draw from one generator: a generator of the
    // search, however seeded, cuts the cyclic stretch its next two draws name.
    for (const std::uint64_t seed : { std::uint64_t { 0 }, std::uint64_t { 7 }, nkalgorithm::nestingSeed }) {
        for (const std::size_t n : { 1, 2, 5, 9 }) {
            Xoroshiro128Plus g(seed);
            Xoroshiro128Plus reference = g;
            const std::size_t r1 = reference.index(n);
            const std::size_t r2 = reference.index(n);
            std::vector<std::int32_t> sequence(n);
            for (std::size_t k = 0; k < n; ++k) {
                sequence[k] = static_cast<std::int32_t>(k);
            }
            std::vector<std::int32_t> kept;
            std::vector<std::int32_t> moved;
            for (std::size_t k = 0; k < n; ++k) {
                // With n = 5, r1 = 3 and r2 = 0 the stretch wraps and takes 3, 4 and 0. r1 = r2 +
                // 1 means an empty stretch, not the whole cycle, hence the + 1 in the condition.
                const bool inStretch = r1 <= r2 + 1 ? (k >= r1 && k <= r2) : (k >= r1 || k <= r2);
                (inStretch ? moved : kept).push_back(static_cast<std::int32_t>(k));
            }
            std::vector<std::int32_t> buffer;
            nkalgorithm::cutRandomSegment(g, sequence, buffer);
            EXPECT_EQ(sequence, kept) << "seed " << seed << ", n " << n;
            // Only the set of cut elements is compared, whereas the kept ones must also stay in
            // order.
            std::sort(buffer.begin(), buffer.end());
            EXPECT_EQ(buffer, moved) << "seed " << seed << ", n " << n;
        }
    }
}
