#pragma once
// The generator behind every random decision of the nesting search:
// xoroshiro128+ (the 55/14/36 constants) seeded through SplitMix64. Draws are
// taken in a fixed way (remainders, thresholds) and never through <random>
// distributions, whose results differ between standard libraries.

#include <cstdint>
#include <vector>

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

class BernoulliChance {
public:
    static constexpr std::uint64_t crossoverThreshold = 0xefffffffffffffe2ULL;
    static constexpr std::uint64_t mutationThreshold = 0x1ffffffffffffffeULL;

    BernoulliChance(std::uint64_t threshold, Xoroshiro128Plus generator)
        : threshold(threshold)
        , generator(generator)
    {
    }
    // One draw; success below the threshold.
    bool draw() { return generator.next() < threshold; }

    std::uint64_t threshold;
    Xoroshiro128Plus generator;
};

namespace genetic {

// n genes, four per draw as little-endian 16-bit words, plus one draw that is
// always taken for the remaining n % 4 genes.
void randomGenes(Xoroshiro128Plus& generator, std::vector<std::uint16_t>& genes, std::size_t n);
// The genes rotated left by `s`, which lies below their count.
std::vector<std::uint16_t> rotateGenes(std::vector<std::uint16_t> genes, std::size_t s);

} // namespace genetic
} // namespace nkalgorithm
