#include "search.h"

#include <nknest/random.h>

#include <nkcore/nkstd/pooled/pool.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

namespace nknest::detail {

namespace {

using ga::Chromosome;
using nkalgorithm::BernoulliChance;
using nkalgorithm::Xoroshiro128Plus;

struct Individual {
    Chromosome genes;
    std::optional<Evaluation> fitness;
};

Chromosome randomChromosome(Xoroshiro128Plus& generator, std::size_t n)
{
    Chromosome c;
    nkalgorithm::genetic::randomGenes(generator, c.order, n);
    nkalgorithm::genetic::randomGenes(generator, c.rotations, n);
    nkalgorithm::genetic::randomGenes(generator, c.strategies, n);
    return c;
}

void appendIfNew(std::vector<Individual>& population, Chromosome genes)
{
    for (const auto& existing : population) {
        if (existing.genes == genes) {
            return;
        }
    }
    population.push_back({ std::move(genes), std::nullopt });
}

std::vector<Individual> initialPopulation(
    const Problem& problem, const std::vector<std::uint32_t>& instances, std::size_t size)
{
    const std::size_t n = instances.size();
    // Largest parts first; equal areas in instance order.
    std::vector<std::uint32_t> byArea(n);
    std::iota(byArea.begin(), byArea.end(), 0u);
    std::stable_sort(byArea.begin(), byArea.end(), [&](std::uint32_t a, std::uint32_t b) {
        return problem.parts[instances[a]].area > problem.parts[instances[b]].area;
    });
    Chromosome largestFirst;
    largestFirst.order.resize(n);
    for (std::size_t rank = 0; rank < n; ++rank) {
        largestFirst.order[byArea[rank]] = static_cast<std::uint16_t>(std::min<std::size_t>(rank, 0xffff));
    }
    largestFirst.rotations.assign(n, 0);
    largestFirst.strategies.assign(n, 0);

    std::vector<Individual> population;
    population.reserve(size);
    for (std::uint16_t strategy = 0; strategy < 2 && population.size() < size; ++strategy) {
        for (std::uint16_t turn = 0; turn < 2 && population.size() < size; ++turn) {
            Chromosome c = largestFirst;
            c.strategies.assign(n, strategy);
            // Alternate rotations so that pairs of parts can interlock.
            for (std::size_t i = 0; i < n; ++i) {
                c.rotations[byArea[i]] = static_cast<std::uint16_t>(turn * (i % 2));
            }
            appendIfNew(population, std::move(c));
        }
    }
    Xoroshiro128Plus generator;
    // Random fill, with a bound in case few distinct chromosomes exist.
    for (std::size_t attempt = 0; population.size() < size && attempt < 4 * size; ++attempt) {
        appendIfNew(population, randomChromosome(generator, n));
    }
    return population;
}

// Linear rank selection over a population sorted best first.
std::size_t selectIndex(Xoroshiro128Plus& generator, std::size_t size)
{
    const std::uint64_t total = static_cast<std::uint64_t>(size) * (size + 1) / 2;
    std::uint64_t r = generator.index(total);
    for (std::size_t rank = 0; rank < size; ++rank) {
        const std::uint64_t weight = size - rank;
        if (r < weight) {
            return rank;
        }
        r -= weight;
    }
    return size - 1;
}

void splice(std::vector<std::uint16_t>& a, std::vector<std::uint16_t>& b, std::size_t cut)
{
    for (std::size_t i = cut; i < a.size(); ++i) {
        std::swap(a[i], b[i]);
    }
}

void mutate(Xoroshiro128Plus& generator, Chromosome& c)
{
    const std::size_t n = c.order.size();
    if (n == 0) {
        return;
    }
    const std::size_t i = generator.index(n);
    const std::size_t j = generator.index(n);
    std::swap(c.order[i], c.order[j]);
    const std::uint64_t r = generator.next();
    c.rotations[i] = static_cast<std::uint16_t>(c.rotations[i] + 1 + (r & 0xff));
    c.strategies[j] = static_cast<std::uint16_t>(c.strategies[j] ^ 1u);
}

bool better(const Evaluation& a, const Evaluation& b) { return a.value < b.value; }

} // namespace

Evaluation search(const Problem& problem, const std::vector<std::uint32_t>& instances,
    const SearchSettings& settings, ga::Termination& termination)
{
    const std::size_t n = instances.size();
    const std::size_t size = static_cast<std::size_t>(std::clamp(settings.populationSize, 2, 4096));
    const std::size_t elite = static_cast<std::size_t>(std::clamp(settings.eliteCount, 0, static_cast<int>(size) - 1));

    std::vector<Individual> population = initialPopulation(problem, instances, size);
    Xoroshiro128Plus selection;
    BernoulliChance crossover(BernoulliChance::crossoverThreshold, Xoroshiro128Plus());
    BernoulliChance mutation(BernoulliChance::mutationThreshold, Xoroshiro128Plus());

    const ga::Termination* shared = &termination;
    auto job = [&problem, &instances, shared](const Chromosome& genes) {
        return evaluate(problem, instances, genes, shared);
    };
    // With one thread the calling thread evaluates and no worker starts.
    std::optional<nkstd::pooled::Pool<Chromosome, Evaluation, decltype(job)>> pool;
    if (settings.threads != 1) {
        pool.emplace(settings.threads, job);
    }

    Evaluation best;
    for (std::int32_t generation = 0;; ++generation) {
        std::vector<std::size_t> pending;
        std::vector<Chromosome> inputs;
        for (std::size_t i = 0; i < population.size(); ++i) {
            if (!population[i].fitness) {
                pending.push_back(i);
                inputs.push_back(population[i].genes);
            }
        }
        std::vector<Evaluation> results;
        if (pool) {
            results = pool->run(inputs);
        } else {
            for (const auto& genes : inputs) {
                results.push_back(job(genes));
            }
        }
        for (std::size_t k = 0; k < pending.size(); ++k) {
            population[pending[k]].fitness = std::move(results[k]);
        }
        // A cut evaluation is not a result: it counts as the worst, and only
        // results that beat the best so far replace it.
        for (const auto& individual : population) {
            if (better(*individual.fitness, best)) {
                best = *individual.fitness;
            }
        }
        if (termination(generation, best.value, best.placedCount, n)) {
            break;
        }

        std::vector<std::size_t> rank(population.size());
        std::iota(rank.begin(), rank.end(), std::size_t { 0 });
        std::stable_sort(rank.begin(), rank.end(), [&](std::size_t a, std::size_t b) {
            return population[a].fitness->value < population[b].fitness->value;
        });
        std::vector<Individual> next;
        next.reserve(size);
        for (std::size_t e = 0; e < elite && e < rank.size(); ++e) {
            next.push_back(population[rank[e]]);
        }
        // Bounded: a population of few distinct chromosomes may never offer new ones.
        for (std::size_t attempt = 0; next.size() < size && attempt < 8 * size; ++attempt) {
            Chromosome a = population[rank[selectIndex(selection, rank.size())]].genes;
            Chromosome b = population[rank[selectIndex(selection, rank.size())]].genes;
            if (crossover.draw()) {
                const std::size_t cut = crossover.generator.index(n + 1);
                splice(a.order, b.order, cut);
                splice(a.rotations, b.rotations, cut);
                splice(a.strategies, b.strategies, cut);
            }
            for (Chromosome* child : { &a, &b }) {
                if (mutation.draw()) {
                    mutate(mutation.generator, *child);
                }
            }
            appendIfNew(next, std::move(a));
            if (next.size() < size) {
                appendIfNew(next, std::move(b));
            }
        }
        population = std::move(next);
    }
    return best;
}

} // namespace nknest::detail
