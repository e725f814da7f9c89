#include "genetic.h"

#include <gtest/gtest.h>

using nknest::detail::Breeder;
using nknest::detail::Genes;
using nknest::detail::Individual;

TEST(Breeding, SpliceTakesTheSecondVectorFromItsStartAndRotationTurnsLeft)
{
    // With n = 5 the splice point is next() % 5; find a generator state that gives cut 2.
    nkalgorithm::Xoroshiro128Plus g;
    nkalgorithm::Xoroshiro128Plus probe = g;
    while (probe.next() % 5 != 2) {
        g.next();
        probe = g;
    }
    Genes a { 10, 11, 12, 13, 14 };
    Genes b { 20, 21, 22, 23, 24 };
    Breeder::spliceGenes(g, a, b);
    EXPECT_EQ(a, (Genes { 10, 11, 20, 21, 22 }));
    EXPECT_EQ(b, (Genes { 12, 13, 14, 23, 24 }));

    // One gene: cut 0 exchanges the single genes.
    Genes c { 1 };
    Genes d { 2 };
    Breeder::spliceGenes(g, c, d);
    EXPECT_EQ(c, Genes { 2 });
    EXPECT_EQ(d, Genes { 1 });
}

TEST(Breeding, RankSelectionOwnsValuesByPlaceAndSkipsTheExcludedIndex)
{
    // Population 3: place 0 owns r 0..2, place 1 owns 3..4, place 2 owns 5.
    for (int draws = 0; draws < 40; ++draws) {
        Breeder breeder(3, 0);
        for (int i = 0; i < draws; ++i) {
            breeder.selection().next();
        }
        nkalgorithm::Xoroshiro128Plus copy = breeder.selection();
        const std::uint64_t r = copy.next() % 6;
        const std::size_t expected = r < 3 ? 0 : r < 5 ? 1 : 2;
        EXPECT_EQ(breeder.selectIndex(3, std::nullopt), expected) << r;

        // Excluding index 0 leaves places (1, 2): r % 3 < 2 gives 1.
        nkalgorithm::Xoroshiro128Plus again = breeder.selection();
        const std::uint64_t s = again.next() % 3;
        EXPECT_EQ(breeder.selectIndex(3, 0), s < 2 ? 1u : 2u) << s;
    }
}

TEST(Breeding, EliteAndBestSurviveAndTheLoopEndsWithFewDistinctChromosomes)
{
    auto individual = [](std::uint16_t gene, double value) {
        Individual i;
        i.genes = { { gene }, { 0 }, { 0 } };
        i.fitness = nknest::detail::Evaluation {};
        i.fitness->value = value;
        return i;
    };
    std::vector<Individual> population { individual(1, 3.0), individual(2, 1.0), individual(3, 2.0) };
    // A population of one-gene chromosomes reaches few distinct ones: the
    // attempt bound ends breeding, and the size still holds.
    Breeder breeder(8, 1);
    const Individual best = population[1];
    const auto next = breeder.nextGeneration(population, best);
    ASSERT_EQ(next.size(), 8u);
    EXPECT_EQ(next.front().genes, best.genes);
    ASSERT_TRUE(next.front().fitness);
    EXPECT_EQ(next.front().fitness->value, 1.0);
    EXPECT_EQ(population.front().genes, best.genes);
}

TEST(InitialPopulation, HelperPatterns)
{
    EXPECT_EQ(nknest::detail::alternatingRuns(0, 2, 2, 7), (Genes { 0, 0, 2, 2, 0, 0, 2 }));
    EXPECT_EQ(nknest::detail::swapGeneValues({ 2, 0, 0, 2 }, 0, 2), (Genes { 0, 2, 2, 0 }));
}
