#pragma once
// The generator behind every random decision of the nesting search and of the
// random cut: xoroshiro128+ (the 55/14/36 constants) seeded through SplitMix64.
// Draws are taken in a fixed way (remainders, thresholds) and never through
// <random> distributions, whose results differ between standard libraries.

#include <cstdint>

namespace nkalgorithm {

inline constexpr std::uint64_t nestingSeed = 122179;

class Xoroshiro128Plus {
public:
    Xoroshiro128Plus() { seed(nestingSeed); }
    explicit Xoroshiro128Plus(std::uint64_t value) { seed(value); }

    void seed(std::uint64_t value);
    std::uint64_t next();
    // next() % n, no rejection of the biased top range; n must be positive.
    std::uint64_t index(std::uint64_t n) { return next() % n; }

    std::uint64_t s0 = 0;
    std::uint64_t s1 = 0;
};

} // namespace nkalgorithm
