// The job the search's threads run on an individual: a fitness the individual
// kept is handed back as it is, also the worst one; any other individual gets
// the fitness of its chromosome, computed with what the job was called with.
#include "fitnesscallable.h"
#include "genetic.h"

#include <gtest/gtest.h>

#include <vector>

using nkalgorithm::genetic::detail::FitnessCallableObject;
using nknest::detail::Individual;
using nknest::detail::SearchResult;

TEST(FitnessCallableObject, AKeptFitnessIsNeverEvaluatedAgain)
{
    std::vector<std::uint16_t> seen;
    int calls = 0;
    const FitnessCallableObject job { [&](const nknest::ga::Chromosome& genes, int context) {
        ++calls;
        seen = genes.order;
        return SearchResult { 10.0 * genes.order.front() + context, { nknest::detail::PlacementRecord {} }, 1 };
    } };

    Individual fresh;
    fresh.genes.order = { 4, 2 };
    const SearchResult computed = job(fresh, 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, fresh.genes.order);
    EXPECT_EQ(computed.value, 43.0);
    EXPECT_EQ(computed.sequence.size(), 1u);
    EXPECT_FALSE(fresh.fitness.has_value());

    // The worst value with no placement is what an evaluation cut short
    // gives: it still counts as evaluated.
    for (const SearchResult& kept :
        { SearchResult { 7.5, { nknest::detail::PlacementRecord {} }, 1 }, SearchResult {} }) {
        SCOPED_TRACE(kept.value);
        Individual valued;
        valued.genes.order = { 9 };
        valued.fitness = kept;
        calls = 0;
        const SearchResult answer = job(valued, 3);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(answer.value, kept.value);
        EXPECT_EQ(answer.sequence.size(), kept.sequence.size());
        EXPECT_EQ(answer.placedCount, kept.placedCount);
        // A copy: the individual keeps its own.
        ASSERT_TRUE(valued.fitness.has_value());
        EXPECT_EQ(valued.fitness->sequence.size(), kept.sequence.size());
    }
    EXPECT_EQ(SearchResult {}.value, 1.7976931348623157e308);
}
