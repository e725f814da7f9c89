#pragma once
// The xoroshiro128+ generator (seeded by SplitMix64) and the random cut of a
// cyclic stretch out of an order of items. Everything is drawn from the
// explicitly seeded generator, so results repeat on every platform.

#include <cstdint>
#include <vector>

namespace nkalgorithm {

class Xoroshiro128Plus {
public:
    void seed(std::uint64_t value);
    std::uint64_t next();

    std::uint64_t s0 = 0;
    std::uint64_t s1 = 0;
};

// Removes the cyclic stretch from position next() % n to position next() % n
// (both included) out of `sequence`, appends it to `buffer` and shuffles the
// whole buffer with the same generator. An empty sequence is left alone.
void cutRandomSegment(Xoroshiro128Plus& random, std::vector<std::int32_t>& sequence, std::vector<std::int32_t>& buffer);

} // namespace nkalgorithm
