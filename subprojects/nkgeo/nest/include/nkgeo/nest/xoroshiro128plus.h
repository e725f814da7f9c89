#pragma once
// The generator behind every random decision of the nesting search and of the
// random cut: the program's xoroshiro128+ seeded through SplitMix64, by
// default from the nesting's own seed.

#include <nkcore/xoroshiro128plus.h>

#include <cstdint>

namespace nkalgorithm {

inline constexpr std::uint64_t nestingSeed = 122179;

class Xoroshiro128Plus : public nkcore::Xoroshiro128Plus {
public:
    Xoroshiro128Plus()
        : Xoroshiro128Plus(nestingSeed)
    {
    }
    explicit Xoroshiro128Plus(std::uint64_t value)
        : nkcore::Xoroshiro128Plus(seeded(value))
    {
    }

    void seed(std::uint64_t value) { static_cast<nkcore::Xoroshiro128Plus&>(*this) = seeded(value); }
    // next() % n, no rejection of the biased top range; n must be positive.
    std::uint64_t index(std::uint64_t n) { return next() % n; }
};

} // namespace nkalgorithm
