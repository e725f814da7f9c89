/*
 * Builds the first population of the genetic search and keeps it free of repeats where it can.
 * Instances are grouped into blocks by part, gene patterns are laid out over those blocks or over
 * the whole sequence, and the patterns are combined into seed chromosomes as long as the requested
 * size has room. Duplicates are then removed and the gaps filled with random individuals. The
 * sequence of seeds and of random draws determines the result, so reordering either changes the
 * population.
 */
#include "genetic.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace nknest::detail {

namespace {

// The instances of one part form a contiguous block; a pattern restarts with each block.
struct Block {
    std::uint32_t part = 0;
    std::size_t first = 0;
    std::size_t count = 0;
};

// Groups neighbours only: instances 4,4,4,7,7 give part 4 at 0 with count 3 and part 7 at 3 with
// count 2. A part that came back after another one would open a second block.
std::vector<Block> blocksOf(const std::vector<std::uint32_t>& instances)
{
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        if (blocks.empty() || blocks.back().part != instances[i]) {
            blocks.push_back({ instances[i], i, 0 });
        }
        ++blocks.back().count;
    }
    return blocks;
}

// Calls gene with the position inside the block, not the global index, which is what makes a
// pattern restart. The blocks must lie within the n genes.
template <class F> Genes perBlock(const std::vector<Block>& blocks, std::size_t n, F gene)
{
    Genes genes(n);
    for (const auto& b : blocks) {
        for (std::size_t j = 0; j < b.count; ++j) {
            genes[b.first + j] = static_cast<std::uint16_t>(gene(b, j));
        }
    }
    return genes;
}

// Counts up within a block and then stays at the count times x, rounded down. For a block of 8, x
// = 0.3 gives 0,1,2,2,2,2,2,2, while x = 1.0 never reaches the cap and gives 0 to 7.
Genes rampedIndices(const std::vector<Block>& blocks, std::size_t n, double x)
{
    return perBlock(blocks, n, [x](const Block& b, std::size_t j) {
        const auto q = static_cast<std::size_t>(static_cast<double>(b.count) * x);
        return std::min(j, q);
    });
}

} // namespace

// A run of 2 over 5 genes gives a,a,b,b,a. The run must not be zero, as it is a divisor.
Genes alternatingRuns(std::uint16_t a, std::uint16_t b, std::size_t run, std::size_t n)
{
    Genes genes(n);
    for (std::size_t i = 0; i < n; ++i) {
        genes[i] = (i / run) % 2 == 0 ? a : b;
    }
    return genes;
}

// Every value other than a becomes a, so this is a true swap only for vectors holding nothing but
// a and b.
Genes swapGeneValues(Genes genes, std::uint16_t a, std::uint16_t b)
{
    for (auto& g : genes) {
        g = g == a ? b : a;
    }
    return genes;
}

namespace {

Genes areaKeys(const Problem& problem, const std::vector<Block>& blocks, std::size_t n)
{
    std::vector<std::int64_t> areas;
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
    for (const auto& b : blocks) {
        const auto& variants = problem.parts[b.part].variants;
        // The first variant stands for the part, and a part without variants counts as area 0.
        // Areas 900 and 600 give keys 0 and 300, shared by all instances of the block.
        const std::int64_t a = variants.empty() ? 0 : nkgeo::d2::area(variants.front().shape);
        areas.push_back(a);
        largest = std::max(largest, a);
    }
    Genes genes(n);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        // The low 16 bits of the difference, unscaled: for large areas these are not an area order.
        const auto key = static_cast<std::uint16_t>(static_cast<std::uint64_t>(largest - areas[k]) & 0xffffu);
        std::fill_n(genes.begin() + static_cast<std::ptrdiff_t>(blocks[k].first), blocks[k].count, key);
    }
    return genes;
}

} // namespace

void appendIfNew(std::vector<Individual>& population, Chromosome genes)
{
    for (const auto& existing : population) {
        if (existing.genes == genes) {
            return;
        }
    }
    population.push_back({ std::move(genes), std::nullopt });
}

void removeDuplicates(std::vector<Individual>& population)
{
    // Sorting brings equal chromosomes together, which std::unique needs. It also discards the
    // order in which individuals were added, and which of several equal ones survives is not
    // defined.
    std::sort(population.begin(), population.end(),
        [](const Individual& a, const Individual& b) { return a.genes < b.genes; });
    population.erase(std::unique(population.begin(), population.end(),
                         [](const Individual& a, const Individual& b) { return a.genes == b.genes; }),
        population.end());
}

std::vector<Individual> initialPopulation(
    const Problem& problem, const std::vector<std::uint32_t>& instances, std::size_t size)
{
    const std::size_t n = instances.size();
    const auto blocks = blocksOf(instances);
    const Genes zeros(n, 0);
    const Genes ones(n, 1);
    Genes iota(n);
    for (std::size_t i = 0; i < n; ++i) {
        iota[i] = static_cast<std::uint16_t>(i);
    }
    std::vector<Individual> population;
    // Measures the actual size, so a seed that appendIfNew turned away as a duplicate leaves its
    // place to a later one.
    auto room = [&](std::size_t k) { return population.size() + k <= size; };

    if (room(1)) {
        appendIfNew(population, { iota, rampedIndices(blocks, n, 1.0), zeros });
    }
    Genes keys;
    if (room(1)) {
        keys = areaKeys(problem, blocks, n);
        appendIfNew(population, { keys, rampedIndices(blocks, n, 0.3), zeros });
        if (room(1)) {
            appendIfNew(population, { keys, ones, zeros });
        }
        if (room(1)) {
            appendIfNew(population,
                { keys,
                    perBlock(blocks, n,
                        [](const Block& b, std::size_t j) {
                            // Zero for the first 30 percent of the block, rounded down, and one
                            // after that: a block of 8 gives 0,0,1,1,1,1,1,1.
                            return j < static_cast<std::size_t>(static_cast<double>(b.count) * 0.3) ? 0 : 1;
                        }),
                    zeros });
        }
    }
    // Blocks of 3 and 2 instances give 2,0,2 and then 2,0, since each block starts again at j = 0.
    const Genes alt20 = perBlock(blocks, n, [](const Block&, std::size_t j) { return j % 2 == 0 ? 2 : 0; });
    const Genes alt13 = perBlock(blocks, n, [](const Block&, std::size_t j) { return j % 2 == 0 ? 1 : 3; });
    const Genes p2002
        = perBlock(blocks, n, [](const Block&, std::size_t j) { return (j % 4 == 0 || j % 4 == 3) ? 2 : 0; });
    // The three seeds enter as a group or not at all; smaller groups below may still fit when this
    // one does not.
    if (room(3)) {
        appendIfNew(population, { keys, alt20, zeros });
        appendIfNew(population, { keys, alt20, ones });
        appendIfNew(population, { keys, swapGeneValues(alt20, 0, 2), zeros });
    }
    if (room(2)) {
        appendIfNew(population, { keys, alt13, zeros });
        appendIfNew(population, { keys, swapGeneValues(alt13, 1, 3), zeros });
        if (room(2)) {
            appendIfNew(population, { keys, p2002, zeros });
            appendIfNew(population, { keys, swapGeneValues(p2002, 0, 2), zeros });
        }
    }
    if (room(1)) {
        appendIfNew(population, { iota, zeros, zeros });
    }
    if (room(1) && size >= 10) {
        // Unlike the block patterns, these runs span all instances. The run length grows from 2
        // until the population is full, the length exceeds n, or i + 1 passes a fifth of the size:
        // a size of 50 allows lengths up to 10, a size of 10 just 2.
        for (std::size_t i = 2;; ++i) {
            if (!room(1) || n < i) {
                break;
            }
            appendIfNew(population, { iota, alternatingRuns(0, 2, i, n), zeros });
            if (!room(1)) {
                break;
            }
            appendIfNew(population, { iota, alternatingRuns(2, 0, i, n), ones });
            if (!room(1)) {
                break;
            }
            appendIfNew(population, { iota, alternatingRuns(1, 3, i, n), zeros });
            if (!room(1)) {
                break;
            }
            appendIfNew(population, { iota, alternatingRuns(3, 1, i, n), ones });
            if (i + 1 > size / 5) {
                break;
            }
        }
    }
    removeDuplicates(population);
    if (population.size() != size) {
        Xoroshiro128Plus generator;
        for (int filling = 0; filling < 5; ++filling) {
            while (population.size() < size) {
                Chromosome c;
                // This order is overwritten by the area keys below, but drawing it advances the
                // generator, so the rotations and strategies that follow depend on it.
                nkalgorithm::genetic::randomGenes(generator, c.order, n);
                nkalgorithm::genetic::randomGenes(generator, c.rotations, n);
                nkalgorithm::genetic::randomGenes(generator, c.strategies, n);
                if (keys.empty()) {
                    keys = areaKeys(problem, blocks, n);
                }
                c.order = keys;
                population.push_back({ std::move(c), std::nullopt });
            }
            // The fifth filling is kept as it is, so the population reaches its full size even
            // when too few distinct chromosomes exist, at the price of possible duplicates.
            if (filling == 4) {
                break;
            }
            removeDuplicates(population);
            if (population.size() == size) {
                break;
            }
        }
    }
    return population;
}

} // namespace nknest::detail
