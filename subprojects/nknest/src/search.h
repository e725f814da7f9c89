#pragma once
// The genetic search over one sheet: which instance goes first, in which of
// its fitting rotations and under which corner rule; each chromosome is scored
// by placing the instances one after another at a corner of the free region.

#include "evaluationscratch.h"
#include "problem.h"

#include <nknest/termination.h>

#include <array>
#include <compare>
#include <cstdint>
#include <limits>
#include <vector>

namespace nknest::ga {

struct Chromosome {
    std::vector<std::uint16_t> order;
    std::vector<std::uint16_t> rotations;
    std::vector<std::uint16_t> strategies;
    friend bool operator==(const Chromosome&, const Chromosome&) = default;
    friend auto operator<=>(const Chromosome&, const Chromosome&) = default;
};

} // namespace nknest::ga

namespace nknest::detail {

inline constexpr double worstFitness = std::numeric_limits<double>::max();
inline constexpr std::int32_t notPlaced = std::numeric_limits<std::int32_t>::max();

inline constexpr std::uint32_t noVariant = 4294967295u;

// One item of a decoded chromosome, in placement order, with its outcome.
struct PlacementRecord {
    std::uint32_t part = 0;
    std::uint32_t variant = noVariant;
    std::uint32_t strategy = 0;
    nkgeo::d2::IntPoint position { notPlaced, notPlaced };
    bool placed() const { return position.x != notPlaced || position.y != notPlaced; }
    bool sameItem(const PlacementRecord& o) const
    {
        return part == o.part && variant == o.variant && strategy == o.strategy;
    }
};

struct SearchResult {
    double value = worstFitness;
    std::vector<PlacementRecord> sequence;
    std::uint64_t placedCount = 0;
};

// The fitness weights of free area, width, height and variant excess, as
// every nesting passes them.
using Weights = std::array<double, 4>;
inline constexpr Weights defaultWeights { 65.0, 17.0, 1.0, 15.0 };

// `instances[k]` is the part of instance k. The evaluation gives up (worst
// value) as soon as `termination` has expired. It resumes from the evaluation
// in `evaluated` whose sequence shares the longest prefix (the first of equals):
// placing is deterministic, so this only saves the position searches.
SearchResult evaluate(const Problem& problem, const std::vector<std::uint32_t>& instances, const ga::Chromosome& genes,
    const ga::Termination* termination, const std::vector<SearchResult>* evaluated = nullptr,
    const Weights& weights = defaultWeights);
// The indices of an `evaluated` list in the order of their sequences' items
// (part, variant, corner rule), item by item, a sequence before those it
// begins; equal sequences by index.
using EvaluatedOrder = std::vector<std::uint32_t>;
// Adds the indices of `evaluated` from `first` on to `order`, which holds
// those before `first`.
void addToEvaluatedOrder(const std::vector<SearchResult>& evaluated, std::size_t first, EvaluatedOrder& order);

// The same, in the buffers of `scratch`: the result does not depend on what
// the scratch held before. With the order of every index of `evaluated`,
// the sequence to resume from is found by a binary search instead of a pass
// over all of them, with the same result.
SearchResult evaluate(const Problem& problem, const std::vector<std::uint32_t>& instances, const ga::Chromosome& genes,
    const ga::Termination* termination, const std::vector<SearchResult>* evaluated, const Weights& weights,
    EvaluationScratch& scratch, const EvaluatedOrder* evaluatedOrder = nullptr);

struct SearchSettings {
    std::int32_t populationSize = 150;
    std::int32_t eliteCount = 10;
    unsigned threads = 1;
    Weights weights = defaultWeights;
};

// What one call of search() did, for measuring it.
struct SearchStatistics {
    // Evaluations that placed their chromosome to its end; those cut short by
    // the time limit and fitness values kept from a generation before do not count.
    std::uint64_t evaluations = 0;
    std::uint64_t generations = 0;
};

// The best layout of the last of the searches, one per problem (one per angle
// concept, each from the population the one before left), each with a fresh
// copy of `termination`. The problems differ in their shapes only. `instances`
// lists the parts' instances in blocks, part by part. `evaluated` ends with
// what the last search evaluated in its improving generations.
SearchResult search(const std::vector<const Problem*>& problems, const std::vector<std::uint32_t>& instances,
    const SearchSettings& settings, const ga::Termination& termination, std::vector<SearchResult>& evaluated,
    SearchStatistics* statistics = nullptr);

} // namespace nknest::detail
