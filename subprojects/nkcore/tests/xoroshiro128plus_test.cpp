// The program's one xoroshiro128+: the numbers each of its former copies drew
// (the nesting search's, seeded through SplitMix64; the tour's and the face
// distances', from a state given as it is), so that layouts, tours and
// distance matrices stay as they were.
#include <nkcore/xoroshiro128plus.h>

#include <gtest/gtest.h>

#include <array>
#include <concepts>
#include <cstdint>

using nkcore::Xoroshiro128Plus;

// Meeting this concept lets the generator drive the standard distributions and std::shuffle.
static_assert(std::uniform_random_bit_generator<Xoroshiro128Plus>);
// Also proves that seeding works in a constant expression; the value is s0 of the first row in the
// seeded test.
static_assert(Xoroshiro128Plus::seeded(122179).s0 == 0xf85ceb1b949c9140ULL);

namespace {

using Draws = std::array<std::uint64_t, 5>;

// Takes the generator by value, so the draws advance a copy and the caller's object may be const.
Draws firstDraws(Xoroshiro128Plus g)
{
    Draws draws {};
    for (std::uint64_t& d : draws) {
        d = g();
    }
    return draws;
}

} // namespace

TEST(Xoroshiro128Plus, SeededAsTheNestingSearchWasDrawsItsNumbers)
{
    struct Case {
        std::uint64_t seed;
        // The state right after seeding, before the first draw.
        std::uint64_t s0;
        std::uint64_t s1;
        Draws draws;
    };
    // Seed 0 must still give a non-zero state, because xoroshiro can never leave the all-zero one.
    // The last row is the largest 64-bit seed.
    const Case cases[] = {
        { 122179, 0xf85ceb1b949c9140ULL, 0xda8da974ea24d843ULL,
            { 0xd2ea94907ec16983ULL, 0xbdbb43e70e46ee42ULL, 0xd728a79a495bb14bULL, 0xef0f8b537ba99d62ULL,
                0x5c85d3edde725fc8ULL } },
        { 0, 0xe220a8397b1dcdafULL, 0x6e789e6aa1b965f4ULL,
            { 0x509946a41cd733a3ULL, 0x00885667b1934bfaULL, 0x1061f9ad258fd5d5ULL, 0x3f8be44897a4317cULL,
                0x60da683bea50e6abULL } },
        { 7, 0x63cbe1e459320dd7ULL, 0x044c3cd7f43c661cULL,
            { 0x68181ebc4d6e73f3ULL, 0x4c6190373e4e0607ULL, 0xb1ca9caebf79bd59ULL, 0x2b0e63bdebfdc8ccULL,
                0xd00ffd468538a0b9ULL } },
        { ~std::uint64_t { 0 }, 0xe4d971771b652c20ULL, 0xe99ff867dbf682c9ULL,
            { 0xce7969def75baee9ULL, 0xc8abc41d650ced8bULL, 0x541f6981167c1121ULL, 0xcc0142fdc5e99aa3ULL,
                0xb30b525b83fce7d5ULL } },
    };
    for (const Case& c : cases) {
        const Xoroshiro128Plus g = Xoroshiro128Plus::seeded(c.seed);
        // Checking the state apart from the draws shows whether a failure lies in the seeding or
        // in the stepping.
        EXPECT_EQ(g.s0, c.s0) << c.seed;
        EXPECT_EQ(g.s1, c.s1) << c.seed;
        EXPECT_EQ(firstDraws(g), c.draws) << c.seed;
    }
}

TEST(Xoroshiro128Plus, FromAGivenStateAsTheTourAndTheFaceDistancesWereDrawsTheirNumbers)
{
    struct Case {
        std::uint64_t s0;
        std::uint64_t s1;
        Draws draws;
    };
    // A draw returns s0 + s1 modulo 2^64 from the state before it advances: 1 and 2 give 3 first,
    // and the last row's complementary halves give all ones. The first row is the state that seed
    // 122179 produces, so its draws equal those of the seeded test; there the sum overflows and
    // the carry is dropped.
    const Case cases[] = {
        // The tour's and the face distances' state.
        { 0xf85ceb1b949c9140ULL, 0xda8da974ea24d843ULL,
            { 0xd2ea94907ec16983ULL, 0xbdbb43e70e46ee42ULL, 0xd728a79a495bb14bULL, 0xef0f8b537ba99d62ULL,
                0x5c85d3edde725fc8ULL } },
        { 1, 2,
            { 0x0000000000000003ULL, 0x008000300000c003ULL, 0x0118406038000363ULL, 0xa080fe5030c4c366ULL,
                0x3ae0e84f181c8404ULL } },
        { 0x0123456789abcdefULL, 0xfedcba9876543210ULL,
            { 0xffffffffffffffffULL, 0xf78091a2b3c4ea18ULL, 0xa2c55b7be0125d67ULL, 0x7c6d01f000fa97b9ULL,
                0x92de53f80ea0d16dULL } },
    };
    for (const Case& c : cases) {
        // Each row builds a fresh generator, so no row depends on the draws of another.
        EXPECT_EQ(firstDraws(Xoroshiro128Plus(c.s0, c.s1)), c.draws) << std::hex << c.s0;
    }
}
