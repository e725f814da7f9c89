#pragma once
// xoroshiro128+ with the rotation and shift constants 55, 14 and 36: the
// generator behind the seeded random decisions of the program's searches (the
// nesting search, the tours, the face distances), as a standard random bit
// generator over the full 64-bit range. (The enclosing circle of a contour
// shuffles its points with a minimal-standard generator of its own, seeded
// afresh on every call.) One state gives one sequence on
// every platform; draws are taken from it in a fixed way (remainders,
// thresholds) and never through <random> distributions, whose results differ
// between standard libraries.

#include <cstdint>

namespace nkcore {

class Xoroshiro128Plus {
public:
    using result_type = std::uint64_t;

    constexpr Xoroshiro128Plus(std::uint64_t state0, std::uint64_t state1)
        : s0(state0)
        , s1(state1)
    {
    }

    // The state the first two numbers of a SplitMix64 sequence from `seed` give.
    static constexpr Xoroshiro128Plus seeded(std::uint64_t seed)
    {
        const std::uint64_t first = splitMix64(seed);
        const std::uint64_t second = splitMix64(seed);
        return { first, second };
    }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type { 0 }; }

    constexpr result_type next()
    {
        const std::uint64_t result = s0 + s1;
        const std::uint64_t t = s0 ^ s1;
        s0 = rotl(s0, 55) ^ t ^ (t << 14);
        s1 = rotl(t, 36);
        return result;
    }
    constexpr result_type operator()() { return next(); }

    std::uint64_t s0;
    std::uint64_t s1;

private:
    static constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    static constexpr std::uint64_t splitMix64(std::uint64_t& state)
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

} // namespace nkcore
