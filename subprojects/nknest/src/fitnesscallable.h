#pragma once
// The job the search's threads run on each individual of a generation: an
// individual that kept its fitness from an earlier generation gets a copy of
// that fitness back and is not evaluated again; any other gets the fitness of
// its chromosome. Whatever else the job is called with (a thread's scratch)
// goes to the fitness function with the chromosome.

#include <utility>

namespace nkalgorithm::genetic::detail {

template <typename F> struct FitnessCallableObject {
    F fitness;

    template <typename I, typename... Context>
    auto operator()(const I& individual, Context&&... context) const
        -> decltype(fitness(individual.genes, std::forward<Context>(context)...))
    {
        if (individual.fitness) {
            return *individual.fitness;
        }
        return fitness(individual.genes, std::forward<Context>(context)...);
    }
};

template <typename F> FitnessCallableObject(F) -> FitnessCallableObject<F>;

} // namespace nkalgorithm::genetic::detail
