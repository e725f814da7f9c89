#include "search.h"

#include "genetic.h"
#include "searchworkers.h"

#include <nknest/random.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace nknest::detail {

using ga::Chromosome;
using nkalgorithm::Xoroshiro128Plus;

namespace {
// About 64 MiB of remembered sequence items per run.
constexpr std::size_t maxEvaluatedItems = std::size_t { 1 } << 22;
} // namespace

SearchResult search(const std::vector<const Problem*>& problems, const std::vector<std::uint32_t>& instances,
    const SearchSettings& settings, const ga::Termination& termination, std::vector<SearchResult>& evaluated,
    SearchStatistics* statistics)
{
    SearchStatistics counted;
    if (statistics != nullptr) {
        *statistics = counted;
    }
    const std::size_t n = instances.size();
    const std::size_t runs = problems.size();
    SearchResult best;
    if (n == 0 || runs == 0) {
        return best;
    }
    const std::size_t size = static_cast<std::size_t>(std::clamp(settings.populationSize, 1, 65536));
    const std::size_t elite = static_cast<std::size_t>(std::clamp(settings.eliteCount, 0, static_cast<int>(size)));
    // The population a later run starts from: the last improving one of the run before.
    std::vector<Individual> holder = initialPopulation(*problems.front(), instances, size);

    for (std::size_t run = 0; run < runs; ++run) {
        const Problem& problem = *problems[run];
        ga::Termination rule(termination);
        GeneticAlgorithm breeder(size, elite);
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
        best = SearchResult {};

        const ga::Termination* shared = &rule;
        // Written between generations only, while no worker evaluates.
        evaluated.clear();
        EvaluatedOrder evaluatedOrder;
        std::size_t evaluatedItems = 0;
        const std::vector<SearchResult>* known = &evaluated;
        const EvaluatedOrder* knownOrder = &evaluatedOrder;
        const Weights& weights = settings.weights;
        // Each thread evaluates into its own result; the population is only
        // written at the indices the thread took.
        SearchWorkers workers(settings.threads,
            [&problem, &instances, shared, known, knownOrder, &weights](
                const Chromosome& genes, EvaluationScratch& scratch) {
                return evaluate(problem, instances, genes, shared, known, weights, scratch, knownOrder);
            });
        std::optional<Individual> bestIndividual;
        // A limit that strikes before any layout is complete would leave the
        // sheet with none at all: the run's first individual is always placed
        // to its end, and the limit cuts only the others short. Placing is
        // deterministic, so a search that has the time gets the same value.
        if (!population.front().fitness) {
            population.front().fitness
                = evaluate(problem, instances, population.front().genes, nullptr, known, weights);
            ++counted.evaluations;
        }

        for (std::int32_t generation = 0;; ++generation) {
            if (rule(generation, best.value, best.placedCount, n)) {
                break;
            }
            const std::optional<Individual> before = bestIndividual;
            std::vector<bool> valued(population.size());
            for (std::size_t i = 0; i < population.size(); ++i) {
                valued[i] = population[i].fitness.has_value();
            }
            workers.evaluate(population);
            for (std::size_t i = 0; i < population.size(); ++i) {
                // An evaluation cut short leaves an empty sequence.
                if (!valued[i] && !population[i].fitness->sequence.empty()) {
                    ++counted.evaluations;
                }
            }
            ++counted.generations;
            std::size_t top = 0;
            for (std::size_t i = 1; i < population.size(); ++i) {
                if (population[i].fitness->value < population[top].fitness->value) {
                    top = i;
                }
            }
            bestIndividual = population[top];
            const bool improved = !before || !before->fitness || before->fitness->value > bestIndividual->fitness->value
                || !(before->genes == bestIndividual->genes);
            // Breeding sorts the population: an improving one is kept as it
            // was evaluated, and only then copied, since most generations
            // improve nothing.
            std::vector<Individual> previous;
            if (improved) {
                previous = population;
            }
            population = breeder.nextGeneration(population, *bestIndividual);
            if (improved) {
                holder = std::move(previous);
                best = *bestIndividual->fitness;
                // Kept for resuming later evaluations, within a memory bound
                // that depends on the sizes alone, so results do not.
                const std::size_t first = evaluated.size();
                for (const auto& individual : holder) {
                    if (evaluatedItems + n > maxEvaluatedItems) {
                        break;
                    }
                    evaluated.push_back(*individual.fitness);
                    evaluatedItems += n;
                }
                addToEvaluatedOrder(evaluated, first, evaluatedOrder);
            }
        }
    }
    if (statistics != nullptr) {
        *statistics = counted;
    }
    return best;
}

} // namespace nknest::detail
