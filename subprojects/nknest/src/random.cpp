/*
 * Fills a vector with random 16-bit genes, four from each 64-bit draw, lowest bits first, and
 * rotates gene vectors.
 */
#include <nknest/random.h>

#include <algorithm>
#include <cstddef>

namespace nkalgorithm {

namespace genetic {

void randomGenes(Xoroshiro128Plus& generator, std::vector<std::uint16_t>& genes, std::size_t n)
{
    genes.resize(n);
    const std::size_t full = n / 4;
    for (std::size_t k = 0; k < full; ++k) {
        const std::uint64_t r = generator.next();
        for (std::size_t w = 0; w < 4; ++w) {
            genes[4 * k + w] = static_cast<std::uint16_t>(r >> (16 * w));
        }
    }
    // Drawn even when n is a multiple of 4, so the generator always advances n / 4 + 1 times: 8
    // genes take three draws.
    const std::uint64_t r = generator.next();
    for (std::size_t w = 0; w < n % 4; ++w) {
        genes[4 * full + w] = static_cast<std::uint16_t>(r >> (16 * w));
    }
}

std::vector<std::uint16_t> rotateGenes(std::vector<std::uint16_t> genes, std::size_t s)
{
    std::rotate(genes.begin(), genes.begin() + static_cast<std::ptrdiff_t>(s), genes.end());
    return genes;
}

} // namespace genetic
} // namespace nkalgorithm
