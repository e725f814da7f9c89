#include "search.h"

#include <nkcore/nkstd/pooled/pool.h>

#include <nknest/random.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace nknest::detail {

namespace {

using ga::Chromosome;
using nkalgorithm::BernoulliChance;
using nkalgorithm::Xoroshiro128Plus;
using Genes = std::vector<std::uint16_t>;

struct Individual {
    Chromosome genes;
    std::optional<Evaluation> fitness;
};

// The instances of one part form a contiguous block; a pattern restarts with each block.
struct Block {
    std::uint32_t part = 0;
    std::size_t first = 0;
    std::size_t count = 0;
};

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

Genes rampedIndices(const std::vector<Block>& blocks, std::size_t n, double x)
{
    return perBlock(blocks, n, [x](const Block& b, std::size_t j) {
        const auto q = static_cast<std::size_t>(static_cast<double>(b.count) * x);
        return std::min(j, q);
    });
}

Genes alternatingRuns(std::uint16_t a, std::uint16_t b, std::size_t run, std::size_t n)
{
    Genes genes(n);
    for (std::size_t i = 0; i < n; ++i) {
        genes[i] = (i / run) % 2 == 0 ? a : b;
    }
    return genes;
}

Genes swapGeneValues(Genes genes, std::uint16_t a, std::uint16_t b)
{
    for (auto& g : genes) {
        g = g == a ? b : a;
    }
    return genes;
}

Genes areaKeys(const Problem& problem, const std::vector<Block>& blocks, std::size_t n)
{
    std::vector<std::int64_t> areas;
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
    for (const auto& b : blocks) {
        const auto& variants = problem.parts[b.part].variants;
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

void offer(std::vector<Individual>& population, Chromosome genes)
{
    for (const auto& existing : population) {
        if (existing.genes == genes) {
            return;
        }
    }
    population.push_back({ std::move(genes), std::nullopt });
}

void sortAndDedupe(std::vector<Individual>& population)
{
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
    auto room = [&](std::size_t k) { return population.size() + k <= size; };

    if (room(1)) {
        offer(population, { iota, rampedIndices(blocks, n, 1.0), zeros });
    }
    Genes keys;
    if (room(1)) {
        keys = areaKeys(problem, blocks, n);
        offer(population, { keys, rampedIndices(blocks, n, 0.3), zeros });
        if (room(1)) {
            offer(population, { keys, ones, zeros });
        }
        if (room(1)) {
            offer(population,
                { keys,
                    perBlock(blocks, n,
                        [](const Block& b, std::size_t j) {
                            return j < static_cast<std::size_t>(static_cast<double>(b.count) * 0.3) ? 0 : 1;
                        }),
                    zeros });
        }
    }
    const Genes alt20 = perBlock(blocks, n, [](const Block&, std::size_t j) { return j % 2 == 0 ? 2 : 0; });
    const Genes alt13 = perBlock(blocks, n, [](const Block&, std::size_t j) { return j % 2 == 0 ? 1 : 3; });
    const Genes p2002
        = perBlock(blocks, n, [](const Block&, std::size_t j) { return (j % 4 == 0 || j % 4 == 3) ? 2 : 0; });
    if (room(3)) {
        offer(population, { keys, alt20, zeros });
        offer(population, { keys, alt20, ones });
        offer(population, { keys, swapGeneValues(alt20, 0, 2), zeros });
    }
    if (room(2)) {
        offer(population, { keys, alt13, zeros });
        offer(population, { keys, swapGeneValues(alt13, 1, 3), zeros });
        if (room(2)) {
            offer(population, { keys, p2002, zeros });
            offer(population, { keys, swapGeneValues(p2002, 0, 2), zeros });
        }
    }
    if (room(1)) {
        offer(population, { iota, zeros, zeros });
    }
    if (room(1) && size >= 10) {
        for (std::size_t i = 2;; ++i) {
            if (!room(1) || n < i) {
                break;
            }
            offer(population, { iota, alternatingRuns(0, 2, i, n), zeros });
            if (!room(1)) {
                break;
            }
            offer(population, { iota, alternatingRuns(2, 0, i, n), ones });
            if (!room(1)) {
                break;
            }
            offer(population, { iota, alternatingRuns(1, 3, i, n), zeros });
            if (!room(1)) {
                break;
            }
            offer(population, { iota, alternatingRuns(3, 1, i, n), ones });
            if (i + 1 > size / 5) {
                break;
            }
        }
    }
    sortAndDedupe(population);
    if (population.size() != size) {
        Xoroshiro128Plus generator;
        for (int filling = 0; filling < 5; ++filling) {
            while (population.size() < size) {
                Chromosome c;
                nkalgorithm::genetic::randomGenes(generator, c.order, n);
                nkalgorithm::genetic::randomGenes(generator, c.rotations, n);
                nkalgorithm::genetic::randomGenes(generator, c.strategies, n);
                if (keys.empty()) {
                    keys = areaKeys(problem, blocks, n);
                }
                c.order = keys;
                population.push_back({ std::move(c), std::nullopt });
            }
            if (filling == 4) {
                break;
            }
            sortAndDedupe(population);
            if (population.size() == size) {
                break;
            }
        }
    }
    return population;
}

class Breeder {
public:
    Breeder(std::size_t size, std::size_t elite)
        : m_size(size)
        , m_elite(elite)
        , m_crossover(BernoulliChance::crossoverThreshold, Xoroshiro128Plus())
        , m_mutation(BernoulliChance::mutationThreshold, Xoroshiro128Plus())
    {
    }

    Xoroshiro128Plus& selection() { return m_selection; }

    std::vector<Individual> nextGeneration(std::vector<Individual>& population, const Individual& best)
    {
        // Unstable as the search always was: equal values keep libstdc++'s order.
        std::sort(population.begin(), population.end(), [](const Individual& a, const Individual& b) {
            if (a.fitness && !b.fitness) {
                return true;
            }
            return a.fitness && b.fitness && a.fitness->value < b.fitness->value;
        });
        for (std::size_t i = 0; i < population.size(); ++i) {
            if (population[i].genes == best.genes) {
                std::rotate(population.begin(), population.begin() + static_cast<std::ptrdiff_t>(i),
                    population.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                break;
            }
        }
        std::vector<Individual> next(
            population.begin(), population.begin() + static_cast<std::ptrdiff_t>(std::min(m_elite, population.size())));
        // Breeding only rearranges genes, so a population of few distinct
        // chromosomes may never offer enough new ones: the attempts are bounded
        // and the rest is filled with copies of the best.
        const std::size_t attempts = 64 * m_size + 64;
        for (std::size_t attempt = 0; next.size() < m_size && attempt < attempts; ++attempt) {
            const std::size_t first = selectIndex(population.size(), std::nullopt);
            const std::size_t second = selectIndex(population.size(), first);
            auto [child1, child2] = crossover(population[first], population[second]);
            mutate(child1);
            mutate(child2);
            offerChild(next, std::move(child1));
            if (next.size() < m_size) {
                offerChild(next, std::move(child2));
            }
        }
        while (next.size() < m_size) {
            next.push_back(population.front());
        }
        return next;
    }

private:
    std::size_t selectIndex(std::size_t count, std::optional<std::size_t> excluded)
    {
        const std::uint64_t m = excluded && count > 1 ? count - 1 : count;
        const std::uint64_t total = m * (m + 1) / 2;
        std::uint64_t r = m_selection.next() % total;
        std::size_t place = 0;
        for (std::uint64_t owned = m; r >= owned; --owned) {
            r -= owned;
            ++place;
        }
        if (excluded && count > 1 && place >= *excluded) {
            ++place;
        }
        return place;
    }

    static void spliceGenes(Xoroshiro128Plus& generator, Genes& a, Genes& b)
    {
        const std::size_t n = a.size();
        const std::size_t cut = n == 0 ? 0 : static_cast<std::size_t>(generator.next() % n);
        for (std::size_t i = 0; i + cut < n; ++i) {
            std::swap(a[cut + i], b[i]);
        }
    }

    static Genes& vectorOf(Chromosome& c, std::uint64_t k)
    {
        return k == 0 ? c.order : k == 1 ? c.rotations : c.strategies;
    }

    std::pair<Individual, Individual> crossover(const Individual& a, const Individual& b)
    {
        if (!m_crossover.draw()) {
            return { a, b };
        }
        const std::uint64_t k = m_crossover.generator.next() % 3;
        Individual c1 { a.genes, std::nullopt };
        Individual c2 { b.genes, std::nullopt };
        spliceGenes(m_crossover.generator, vectorOf(c1.genes, k), vectorOf(c2.genes, k));
        return { std::move(c1), std::move(c2) };
    }

    void mutate(Individual& individual)
    {
        if (!m_mutation.draw()) {
            return;
        }
        const std::uint64_t k = m_mutation.generator.next() % 3;
        Genes& genes = vectorOf(individual.genes, k);
        const std::uint64_t r = m_mutation.generator.next();
        if (!genes.empty()) {
            std::rotate(genes.begin(), genes.begin() + static_cast<std::ptrdiff_t>(r % genes.size()), genes.end());
        }
        individual.fitness.reset();
    }

    static void offerChild(std::vector<Individual>& next, Individual child)
    {
        for (auto& existing : next) {
            if (existing.genes == child.genes) {
                if (!existing.fitness && child.fitness) {
                    existing.fitness = std::move(child.fitness);
                }
                return;
            }
        }
        next.push_back(std::move(child));
    }

    std::size_t m_size;
    std::size_t m_elite;
    BernoulliChance m_crossover;
    BernoulliChance m_mutation;
    Xoroshiro128Plus m_selection;
};

} // namespace

Evaluation search(const Problem& problem, const std::vector<std::uint32_t>& instances, const SearchSettings& settings,
    const ga::Termination& termination, std::size_t runs)
{
    const std::size_t n = instances.size();
    Evaluation best;
    if (n == 0 || runs == 0) {
        return best;
    }
    const std::size_t size = static_cast<std::size_t>(std::clamp(settings.populationSize, 1, 65536));
    const std::size_t elite = static_cast<std::size_t>(std::clamp(settings.eliteCount, 0, static_cast<int>(size)));
    // The population a later run starts from: the last improving one of the run before.
    std::vector<Individual> holder = initialPopulation(problem, instances, size);

    for (std::size_t run = 0; run < runs; ++run) {
        ga::Termination rule(termination);
        Breeder breeder(size, elite);
        // Random individuals are drawn and dropped, as they always were, so
        // that the selection stream stays where layouts expect it.
        for (std::size_t i = 0; i < size; ++i) {
            Chromosome discarded;
            nkalgorithm::genetic::randomGenes(breeder.selection(), discarded.order, n);
            nkalgorithm::genetic::randomGenes(breeder.selection(), discarded.rotations, n);
            nkalgorithm::genetic::randomGenes(breeder.selection(), discarded.strategies, n);
        }
        std::vector<Individual> population = holder;
        for (auto& individual : population) {
            individual.fitness.reset();
        }
        best = Evaluation {};

        const ga::Termination* shared = &rule;
        auto job = [&problem, &instances, shared](const Individual& individual) {
            return individual.fitness ? *individual.fitness : evaluate(problem, instances, individual.genes, shared);
        };
        // The pool starts its workers even when the calling thread evaluates.
        nkstd::pooled::Pool<Individual, Evaluation, decltype(job)> pool(settings.threads, job);
        std::optional<Individual> bestIndividual;

        for (std::int32_t generation = 0;; ++generation) {
            if (rule(generation, best.value, best.placedCount, n)) {
                break;
            }
            const std::optional<Individual> before = bestIndividual;
            if (settings.threads == 1) {
                for (auto& individual : population) {
                    if (!individual.fitness) {
                        individual.fitness = evaluate(problem, instances, individual.genes, shared);
                    }
                }
            } else {
                auto results = pool.run(population);
                for (std::size_t i = 0; i < population.size(); ++i) {
                    population[i].fitness = std::move(results[i]);
                }
            }
            std::size_t top = 0;
            for (std::size_t i = 1; i < population.size(); ++i) {
                if (population[i].fitness->value < population[top].fitness->value) {
                    top = i;
                }
            }
            bestIndividual = population[top];
            const std::vector<Individual> previous = population;
            population = breeder.nextGeneration(population, *bestIndividual);
            const bool improved = !before || !before->fitness || before->fitness->value > bestIndividual->fitness->value
                || !(before->genes == bestIndividual->genes);
            if (improved) {
                holder = previous;
                best = *bestIndividual->fitness;
            }
        }
    }
    return best;
}

} // namespace nknest::detail
