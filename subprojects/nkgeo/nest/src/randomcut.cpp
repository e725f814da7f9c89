#include <nkgeo/nest/randomcut.h>

#include <utility>

namespace nkalgorithm {

namespace {

std::uint64_t splitMix(std::uint64_t& state)
{
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

} // namespace

void Xoroshiro128Plus::seed(std::uint64_t value)
{
    s0 = splitMix(value);
    s1 = splitMix(value);
}

std::uint64_t Xoroshiro128Plus::next()
{
    const std::uint64_t result = s0 + s1;
    const std::uint64_t t = s0 ^ s1;
    s0 = rotl(s0, 55) ^ t ^ (t << 14);
    s1 = rotl(t, 36);
    return result;
}

void cutRandomSegment(Xoroshiro128Plus& random, std::vector<std::int32_t>& sequence, std::vector<std::int32_t>& buffer)
{
    const std::size_t n = sequence.size();
    if (n == 0) {
        return;
    }
    const std::size_t r1 = static_cast<std::size_t>(random.next() % n);
    const std::size_t r2 = static_cast<std::size_t>(random.next() % n);
    const auto begin = sequence.begin();
    if (r1 <= r2 + 1) {
        buffer.insert(
            buffer.end(), begin + static_cast<std::ptrdiff_t>(r1), begin + static_cast<std::ptrdiff_t>(r2 + 1));
        sequence.erase(begin + static_cast<std::ptrdiff_t>(r1), begin + static_cast<std::ptrdiff_t>(r2 + 1));
    } else {
        buffer.insert(buffer.end(), begin + static_cast<std::ptrdiff_t>(r1), sequence.end());
        buffer.insert(buffer.end(), begin, begin + static_cast<std::ptrdiff_t>(r2 + 1));
        sequence.erase(begin + static_cast<std::ptrdiff_t>(r1), sequence.end());
        sequence.erase(sequence.begin(), sequence.begin() + static_cast<std::ptrdiff_t>(r2 + 1));
    }
    // Fisher-Yates over the whole buffer, positions drawn as next() modulo the range.
    for (std::size_t i = buffer.size(); i-- > 1;) {
        const std::size_t j = static_cast<std::size_t>(random.next() % (i + 1));
        std::swap(buffer[i], buffer[j]);
    }
}

} // namespace nkalgorithm
