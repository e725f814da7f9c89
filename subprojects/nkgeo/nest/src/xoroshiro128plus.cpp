/*
 * Produces a repeatable sequence of 64-bit pseudo-random numbers: seed() spreads one value over
 * both state words through splitMix64, and next() returns their sum, then advances them.
 */
#include <nkgeo/nest/xoroshiro128plus.h>

namespace nkalgorithm {

namespace {

std::uint64_t splitMix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr std::uint64_t rotl(std::uint64_t x, int k)
{
    // k must be 1 to 63, because shifting by 64 is undefined.
    return (x << k) | (x >> (64 - k));
}

} // namespace

void Xoroshiro128Plus::seed(std::uint64_t value)
{
    std::uint64_t state = value;
    s0 = splitMix64(state);
    s1 = splitMix64(state);
}

std::uint64_t Xoroshiro128Plus::next()
{
    const std::uint64_t result = s0 + s1;
    const std::uint64_t t = s0 ^ s1;
    s0 = rotl(s0, 55) ^ t ^ (t << 14);
    s1 = rotl(t, 36);
    return result;
}

} // namespace nkalgorithm
