#pragma once
// The chance draws and gene vectors of the nesting search, on the generator it
// shares with the random cut.

#include <nkgeo/nest/xoroshiro128plus.h>

#include <cstdint>
#include <vector>

namespace nkalgorithm {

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
