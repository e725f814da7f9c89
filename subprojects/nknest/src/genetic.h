#pragma once
// The genetic operators of the nesting search: the first population from
// heuristic seeds, and breeding with elites, linear rank selection, a splice
// of one gene vector and a rotation of one. The order of random draws is fixed:
// layouts depend on it.

#include "search.h"

#include <nknest/random.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace nknest::detail {

using Genes = std::vector<std::uint16_t>;
using ga::Chromosome;
using nkalgorithm::BernoulliChance;
using nkalgorithm::Xoroshiro128Plus;

struct Individual {
    ga::Chromosome genes;
    std::optional<SearchResult> fitness;
};

// Fitness order: with a fitness before without, then the smaller value.
inline bool fitnessOrder(const Individual& a, const Individual& b)
{
    if (a.fitness && !b.fitness) {
        return true;
    }
    return a.fitness && b.fitness && a.fitness->value < b.fitness->value;
}

// Appends the chromosome, unevaluated, unless an individual of the population
// already has it.
void appendIfNew(std::vector<Individual>& population, Chromosome genes);
// Sorts the population by chromosome and keeps one individual of each.
void removeDuplicates(std::vector<Individual>& population);

std::vector<Individual> initialPopulation(
    const Problem& problem, const std::vector<std::uint32_t>& instances, std::size_t size);
Genes alternatingRuns(std::uint16_t a, std::uint16_t b, std::size_t run, std::size_t n);
Genes swapGeneValues(Genes genes, std::uint16_t a, std::uint16_t b);

class GeneticAlgorithm {
public:
    GeneticAlgorithm(std::size_t size, std::size_t elite)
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
        std::sort(population.begin(), population.end(), fitnessOrder);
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

public:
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
            const std::size_t s = r % genes.size();
            genes = nkalgorithm::genetic::rotateGenes(std::move(genes), s);
        }
        individual.fitness.reset();
    }

private:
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

} // namespace nknest::detail
