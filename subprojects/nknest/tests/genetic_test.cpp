#include "genetic.h"
#include "problem.h"

#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using nknest::detail::Genes;
using nknest::detail::GeneticAlgorithm;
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
    GeneticAlgorithm::spliceGenes(g, a, b);
    EXPECT_EQ(a, (Genes { 10, 11, 20, 21, 22 }));
    EXPECT_EQ(b, (Genes { 12, 13, 14, 23, 24 }));

    // One gene: cut 0 exchanges the single genes.
    Genes c { 1 };
    Genes d { 2 };
    GeneticAlgorithm::spliceGenes(g, c, d);
    EXPECT_EQ(c, Genes { 2 });
    EXPECT_EQ(d, Genes { 1 });
}

TEST(Breeding, RankSelectionOwnsValuesByPlaceAndSkipsTheExcludedIndex)
{
    // Population 3: place 0 owns r 0..2, place 1 owns 3..4, place 2 owns 5.
    for (int draws = 0; draws < 40; ++draws) {
        GeneticAlgorithm breeder(3, 0);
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
        i.fitness = nknest::detail::SearchResult {};
        i.fitness->value = value;
        return i;
    };
    std::vector<Individual> population { individual(1, 3.0), individual(2, 1.0), individual(3, 2.0) };
    // A population of one-gene chromosomes reaches few distinct ones: the
    // attempt bound ends breeding, and the size still holds.
    GeneticAlgorithm breeder(8, 1);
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

namespace {

// Four L-shapes and five triangles on a sheet that holds them, the nine
// instances in the order the evaluation tests decode.
auto resumingProblem()
{
    auto part = [](std::vector<nkgeo::Point2d> outer, int count) {
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints(outer, 1.0);
        return nknest::preparePart(iop, count, count, { 0, M_PI / 2, M_PI }, 0);
    };
    std::vector<nknest::api::InputIop> parts {
        part({ { 0, 0 }, { 40, 0 }, { 40, 10 }, { 10, 10 }, { 10, 30 }, { 0, 30 } }, 4),
        part({ { 0, 0 }, { 30, 0 }, { 0, 20 } }, 5)
    };
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 120, 0 }, { 120, 70 }, { 0, 70 } }, 1.0));
    settings.nestingDistance = 1;
    return nknest::detail::buildProblem(parts, settings, 1);
}

const std::vector<std::uint32_t> resumingInstances { 0, 0, 0, 0, 1, 1, 1, 1, 1 };

} // namespace

TEST(Evaluation, ResumingFromAnEarlierSequenceGivesTheFreshResult)
{
    const auto problem = resumingProblem();
    const std::vector<std::uint32_t>& instances = resumingInstances;
    nkalgorithm::Xoroshiro128Plus g;
    for (int round = 0; round < 5; ++round) {
        nknest::ga::Chromosome a;
        nkalgorithm::genetic::randomGenes(g, a.order, instances.size());
        nkalgorithm::genetic::randomGenes(g, a.rotations, instances.size());
        nkalgorithm::genetic::randomGenes(g, a.strategies, instances.size());
        const auto first = nknest::detail::evaluate(problem, instances, a, nullptr);
        // Another chromosome that decodes to the same leading items and differs later.
        nknest::ga::Chromosome b = a;
        const auto last = std::max_element(b.order.begin(), b.order.end()) - b.order.begin();
        b.rotations[static_cast<std::size_t>(last)] += 1;
        const std::vector<nknest::detail::SearchResult> known { first };
        const auto fresh = nknest::detail::evaluate(problem, instances, b, nullptr);
        const auto resumed = nknest::detail::evaluate(problem, instances, b, nullptr, &known);
        EXPECT_EQ(fresh.value, resumed.value);
        EXPECT_EQ(fresh.placedCount, resumed.placedCount);
        ASSERT_EQ(fresh.sequence.size(), resumed.sequence.size());
        for (std::size_t i = 0; i < fresh.sequence.size(); ++i) {
            EXPECT_TRUE(fresh.sequence[i].sameItem(resumed.sequence[i]));
            EXPECT_EQ(fresh.sequence[i].position, resumed.sequence[i].position) << round << " " << i;
        }
        // The same decoded sequence is a copy without any search.
        EXPECT_EQ(nknest::detail::evaluate(problem, instances, a, nullptr, &known).value, first.value);
    }
}

TEST(Evaluation, ResumingThroughTheOrderOfEvaluatedSequencesGivesTheFreshResult)
{
    const auto problem = resumingProblem();
    const std::vector<std::uint32_t>& instances = resumingInstances;
    // Genes from few values, so that many sequences share leading items.
    nkalgorithm::Xoroshiro128Plus g;
    auto draw = [&g, &instances] {
        nknest::ga::Chromosome c;
        for (auto* genes : { &c.order, &c.rotations, &c.strategies }) {
            for (std::size_t i = 0; i < instances.size(); ++i) {
                genes->push_back(static_cast<std::uint16_t>(g.next() % 3));
            }
        }
        return c;
    };
    std::vector<nknest::ga::Chromosome> chromosomes;
    for (int i = 0; i < 60; ++i) {
        chromosomes.push_back(draw());
    }
    // Kept in batches, as the search keeps the populations that improved,
    // some sequences more than once, and one evaluation cut short.
    std::vector<nknest::detail::SearchResult> known;
    nknest::detail::EvaluatedOrder order;
    for (std::size_t batch = 0; batch < 3; ++batch) {
        const std::size_t first = known.size();
        for (std::size_t i = batch * 10; i < batch * 10 + 15; ++i) {
            known.push_back(nknest::detail::evaluate(problem, instances, chromosomes[i], nullptr));
        }
        known.push_back({});
        nknest::detail::addToEvaluatedOrder(known, first, order);
    }
    ASSERT_EQ(order.size(), known.size());
    nknest::detail::EvaluationScratch scratch;
    std::size_t copies = 0;
    for (const auto& c : chromosomes) {
        const auto fresh = nknest::detail::evaluate(problem, instances, c, nullptr);
        const auto resumed = nknest::detail::evaluate(
            problem, instances, c, nullptr, &known, nknest::detail::defaultWeights, scratch, &order);
        EXPECT_EQ(fresh.value, resumed.value);
        EXPECT_EQ(fresh.placedCount, resumed.placedCount);
        ASSERT_EQ(fresh.sequence.size(), resumed.sequence.size());
        for (std::size_t i = 0; i < fresh.sequence.size(); ++i) {
            EXPECT_TRUE(fresh.sequence[i].sameItem(resumed.sequence[i]));
            EXPECT_EQ(fresh.sequence[i].position, resumed.sequence[i].position) << i;
        }
        copies += std::count_if(known.begin(), known.end(), [&](const auto& k) {
            return !k.sequence.empty()
                && std::equal(k.sequence.begin(), k.sequence.end(), fresh.sequence.begin(), fresh.sequence.end(),
                    [](const auto& a, const auto& b) { return a.sameItem(b); });
        }) > 0;
    }
    // Both kinds were drawn: sequences kept whole and sequences only begun.
    EXPECT_GT(copies, 0u);
    EXPECT_LT(copies, chromosomes.size());
}

TEST(Evaluation, NothingPlacedIsWorstAndRatiosStartAtTheBoundaryCorner)
{
    auto part = [](std::vector<nkgeo::Point2d> outer) {
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints(outer, 1.0);
        return nknest::preparePart(iop, 2, 2, { 0 }, 0);
    };
    auto sheet = [](double x, double y) {
        return nknest::api::GlobalSettings(
            nkgeo::d2::polygonFromPoints({ { x, y }, { x + 100, y }, { x + 100, y + 50 }, { x, y + 50 } }, 1.0));
    };
    const std::vector<std::uint32_t> instances { 0, 0 };
    const nknest::ga::Chromosome genes { { 0, 1 }, { 0, 0 }, { 0, 0 } };

    // A part larger than the sheet has no variant: nothing is placed.
    const auto none
        = nknest::detail::buildProblem({ part({ { 0, 0 }, { 200, 0 }, { 200, 10 }, { 0, 10 } }) }, sheet(0, 0), 1);
    const auto empty = nknest::detail::evaluate(none, instances, genes, nullptr);
    EXPECT_EQ(empty.value, nknest::detail::worstFitness);
    EXPECT_EQ(empty.placedCount, 0u);

    // The same layout on a sheet far from the origin scores the same, up to the
    // grid rounding of the sheet's corners (ratios taken against the largest
    // coordinate alone would be near 1 over there).
    const auto square = part({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    const auto atOrigin
        = nknest::detail::evaluate(nknest::detail::buildProblem({ square }, sheet(0, 0), 1), instances, genes, nullptr);
    const auto away = nknest::detail::evaluate(
        nknest::detail::buildProblem({ square }, sheet(-5000, 3000), 1), instances, genes, nullptr);
    EXPECT_EQ(atOrigin.placedCount, 2u);
    EXPECT_EQ(away.placedCount, 2u);
    EXPECT_NEAR(atOrigin.value, away.value, 1e-3);
    EXPECT_LT(atOrigin.value, 65.0);
}

// The boundary takes the parts' masses up to its limit: an instance heavier
// than what is left is not placed, and neither is any later instance of its
// part in that rotation, while a lighter part still is. Evaluations resumed
// from an earlier one spend the same budget.
TEST(Evaluation, PlacedMassesStayWithinTheBoundarysLimit)
{
    auto part = [](double side, int count, double mass) {
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { side, 0 }, { side, side }, { 0, side } }, 1.0);
        auto p = nknest::preparePart(iop, count, count, { 0 }, 0);
        p.mass = mass;
        return p;
    };
    const double unlimited = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double maxWeight;
        double heavy;
        int heavyCount;
        double light;
        int lightCount;
        std::size_t heavyPlaced;
        std::size_t lightPlaced;
    };
    const Case cases[] = {
        { "two 10 kg parts, 15 kg limit", 15, 10, 2, 0, 0, 1, 0 },
        { "masses that add up to the limit", 20, 10, 2, 0, 0, 2, 0 },
        { "a lighter part after the refusal", 15, 10, 3, 4, 1, 1, 1 },
        { "a lighter part heavier than what is left", 15, 10, 3, 6, 1, 1, 0 },
        { "no limit", unlimited, 10, 3, 4, 1, 3, 1 },
        { "no masses, no limit set", 0, 0, 3, 0, 1, 3, 1 },
        { "a part heavier than the boundary takes", 15, 20, 2, 4, 2, 0, 2 },
    };
    for (const std::int32_t angleConcept : { 0, 1 }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", concept " + std::to_string(angleConcept));
            nknest::api::GlobalSettings settings(
                nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }, 1.0));
            settings.maxWeight = c.maxWeight;
            const auto problem = nknest::detail::buildProblem(
                { part(10, c.heavyCount, c.heavy), part(5, c.lightCount, c.light) }, settings, 1, angleConcept);
            EXPECT_EQ(problem.parts[0].variants.empty(), !(c.maxWeight >= c.heavy));
            // The heavy instances first, the light ones after them.
            std::vector<std::uint32_t> instances;
            nknest::ga::Chromosome genes;
            for (int k = 0; k < c.heavyCount + c.lightCount; ++k) {
                instances.push_back(k < c.heavyCount ? 0 : 1);
                genes.order.push_back(static_cast<std::uint16_t>(k < c.heavyCount ? k + 1 : 1000 + k));
                genes.rotations.push_back(0);
                genes.strategies.push_back(0);
            }
            const auto check = [&](const nknest::detail::SearchResult& result) {
                std::size_t placed[2] = { 0, 0 };
                double mass = 0;
                bool heavyRefused = false;
                ASSERT_EQ(result.sequence.size(), instances.size());
                for (const auto& item : result.sequence) {
                    if (item.placed()) {
                        // Nothing of a part is placed once one of its instances was refused.
                        EXPECT_FALSE(item.part == 0 && heavyRefused);
                        ++placed[item.part];
                        mass += item.part == 0 ? c.heavy : c.light;
                    } else {
                        heavyRefused = heavyRefused || item.part == 0;
                    }
                }
                EXPECT_EQ(placed[0], c.heavyPlaced);
                EXPECT_EQ(placed[1], c.lightPlaced);
                EXPECT_EQ(result.placedCount, c.heavyPlaced + c.lightPlaced);
                EXPECT_LE(mass, c.maxWeight);
            };
            const auto fresh = nknest::detail::evaluate(problem, instances, genes, nullptr);
            check(fresh);
            // Resumed after all but the last item of an earlier evaluation.
            nknest::ga::Chromosome other = genes;
            other.strategies.back() = 1;
            const std::vector<nknest::detail::SearchResult> known { nknest::detail::evaluate(
                problem, instances, other, nullptr) };
            check(nknest::detail::evaluate(problem, instances, genes, nullptr, &known));
        }
    }
}

// The variant excess counts every used rotation of a part whose integer area
// exceeds the part's smallest used one, weighted by all placed instances of
// the part: rotations of equal area count once each, and parts placed in one
// rotation add nothing.
TEST(Evaluation, VariantExcessCountsEveryUsedRotationLargerThanTheSmallest)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, 1.0);
    const auto part = nknest::preparePart(iop, 4, 4, { 0, M_PI / 2, M_PI }, 0);
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }, 1.0));
    // Only the excess weighs.
    const nknest::detail::Weights excessOnly { 0.0, 0.0, 0.0, 1.0 };
    struct Case {
        const char* name;
        std::vector<std::int64_t> areas;
        std::vector<std::uint16_t> rotations;
        // Summed area differences, each weighted by the instances placed.
        double excess;
    };
    const Case cases[] = {
        { "one rotation", { 1000, 1200, 1200 }, { 1, 1, 1 }, 0.0 },
        { "a larger rotation", { 1000, 1200, 1300 }, { 0, 0, 1 }, 3.0 * 200 },
        { "two larger rotations of one area", { 1000, 1200, 1200 }, { 0, 1, 2 }, 3.0 * (200 + 200) },
        { "two larger rotations", { 1000, 1200, 1300 }, { 0, 1, 2, 2 }, 4.0 * (200 + 300) },
        { "only the larger ones", { 1000, 1200, 1200 }, { 1, 2 }, 0.0 },
        { "the smallest used is the reference", { 1300, 1000, 1200 }, { 0, 2, 2 }, 3.0 * 100 },
    };
    for (const std::int32_t angleConcept : { 0, 1 }) {
        auto problem = nknest::detail::buildProblem({ part }, settings, 1, angleConcept);
        ASSERT_EQ(problem.parts[0].variants.size(), 3u);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", concept " + std::to_string(angleConcept));
            for (std::size_t v = 0; v < 3; ++v) {
                problem.parts[0].variants[v].area2 = c.areas[v];
            }
            const std::vector<std::uint32_t> instances(c.rotations.size(), 0);
            nknest::ga::Chromosome genes;
            for (std::size_t k = 0; k < c.rotations.size(); ++k) {
                genes.order.push_back(static_cast<std::uint16_t>(k + 1));
                genes.rotations.push_back(c.rotations[k]);
                genes.strategies.push_back(0);
            }
            const auto result = nknest::detail::evaluate(problem, instances, genes, nullptr, nullptr, excessOnly);
            ASSERT_EQ(result.placedCount, c.rotations.size());
            EXPECT_DOUBLE_EQ(result.value, c.excess / static_cast<double>(problem.boundaryArea2));
        }
    }
}

namespace nknest::ga {

// A chromosome as its three gene vectors, for the failure messages.
void PrintTo(const Chromosome& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.order) << "/" << ::testing::PrintToString(c.rotations) << "/"
        << ::testing::PrintToString(c.strategies);
}

} // namespace nknest::ga

namespace {

using nknest::ga::Chromosome;

Individual individual(Chromosome genes, std::optional<double> value = std::nullopt)
{
    Individual i { std::move(genes), std::nullopt };
    if (value) {
        i.fitness = nknest::detail::SearchResult { *value, {}, 0 };
    }
    return i;
}

std::vector<Chromosome> chromosomes(const std::vector<Individual>& population)
{
    std::vector<Chromosome> out;
    for (const auto& i : population) {
        out.push_back(i.genes);
    }
    return out;
}

} // namespace

// A chromosome joins the population only when no individual has it yet; all
// three gene vectors count, the fitness does not.
TEST(Population, AppendIfNewAddsOnlyAChromosomeNotYetPresent)
{
    const Chromosome a { { 1, 2 }, { 0, 0 }, { 0, 0 } };
    struct Case {
        const char* what;
        std::vector<Individual> population;
        Chromosome candidate;
        bool appended;
    };
    const Case cases[] = {
        { "empty", {}, a, true },
        { "present, evaluated", { individual({ { 5 }, { 0 }, { 0 } }, 7.0), individual(a, 3.0) }, a, false },
        { "present, unevaluated", { individual(a) }, a, false },
        { "only the third vector differs", { individual(a, 1.0) }, { { 1, 2 }, { 0, 0 }, { 0, 1 } }, true },
        { "only the second vector differs", { individual(a) }, { { 1, 2 }, { 1, 0 }, { 0, 0 } }, true },
        { "a longer order", { individual(a) }, { { 1, 2, 0 }, { 0, 0, 0 }, { 0, 0, 0 } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Individual> population = c.population;
        nknest::detail::appendIfNew(population, c.candidate);
        std::vector<Chromosome> expected = chromosomes(c.population);
        if (c.appended) {
            expected.push_back(c.candidate);
        }
        ASSERT_EQ(chromosomes(population), expected);
        // Nothing present is touched; what is appended is still to be evaluated.
        for (std::size_t i = 0; i < c.population.size(); ++i) {
            EXPECT_EQ(population[i].fitness.has_value(), c.population[i].fitness.has_value());
            if (population[i].fitness) {
                EXPECT_EQ(population[i].fitness->value, c.population[i].fitness->value);
            }
        }
        if (c.appended) {
            EXPECT_FALSE(population.back().fitness.has_value());
        }
    }
}

// Duplicates go and the rest is in chromosome order: vector by vector, gene by
// gene as unsigned numbers, a prefix before its longer form.
TEST(Population, RemoveDuplicatesKeepsEachChromosomeOnceInChromosomeOrder)
{
    const Chromosome a { { 1 }, { 0 }, { 0 } };
    const Chromosome b { { 2 }, { 0 }, { 0 } };
    const Chromosome c { { 3 }, { 0 }, { 0 } };
    struct Case {
        const char* what;
        std::vector<Chromosome> population;
        std::vector<Chromosome> expected;
    };
    const Case cases[] = {
        { "empty", {}, {} },
        { "B, A, B, C, A", { b, a, b, c, a }, { a, b, c } },
        { "all equal", { c, c, c }, { c } },
        { "a prefix first", { { { 1, 2, 0 }, { 0 }, { 0 } }, { { 1, 2 }, { 0 }, { 0 } } },
            { { { 1, 2 }, { 0 }, { 0 } }, { { 1, 2, 0 }, { 0 }, { 0 } } } },
        { "genes unsigned", { { { 65535 }, { 0 }, { 0 } }, { { 1 }, { 0 }, { 0 } } },
            { { { 1 }, { 0 }, { 0 } }, { { 65535 }, { 0 }, { 0 } } } },
        { "the third vector decides last",
            { { { 1 }, { 0 }, { 9 } }, { { 1 }, { 0 }, { 2 } }, { { 1 }, { 0 }, { 9 } } },
            { { { 1 }, { 0 }, { 2 } }, { { 1 }, { 0 }, { 9 } } } },
        { "the first vector decides first", { { { 2 }, { 0 }, { 0 } }, { { 1 }, { 5 }, { 5 } } },
            { { { 1 }, { 5 }, { 5 } }, { { 2 }, { 0 }, { 0 } } } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<Individual> population;
        for (std::size_t i = 0; i < k.population.size(); ++i) {
            // Half of them evaluated: the fitness plays no part.
            population.push_back(
                individual(k.population[i], i % 2 == 0 ? std::optional<double>(double(i)) : std::nullopt));
        }
        nknest::detail::removeDuplicates(population);
        EXPECT_EQ(chromosomes(population), k.expected);
    }
}

// Evaluated individuals come first, best value first, even the one whose
// value says it has no layout; unevaluated ones last, as equals.
TEST(Population, FitnessOrderPutsEvaluatedIndividualsFirstBestFirst)
{
    const double none = nknest::detail::worstFitness;
    std::vector<Individual> population;
    const std::optional<double> values[] = { std::nullopt, 3.0, 1.0, std::nullopt, none, 2.0 };
    for (std::size_t i = 0; i < std::size(values); ++i) {
        population.push_back(individual({ { static_cast<std::uint16_t>(i) }, { 0 }, { 0 } }, values[i]));
    }
    std::sort(population.begin(), population.end(), nknest::detail::fitnessOrder);
    std::vector<std::optional<double>> sorted;
    for (const auto& i : population) {
        sorted.push_back(i.fitness ? std::optional<double>(i.fitness->value) : std::nullopt);
    }
    EXPECT_EQ(sorted, (std::vector<std::optional<double>> { 1.0, 2.0, 3.0, none, std::nullopt, std::nullopt }));
    // A strict order: nothing comes before itself or an equal, and an
    // unevaluated individual before nothing.
    const Individual unevaluated = individual({ { 0 }, { 0 }, { 0 } });
    const Individual worst = individual({ { 1 }, { 0 }, { 0 } }, none);
    const Individual good = individual({ { 2 }, { 0 }, { 0 } }, 1.0);
    EXPECT_FALSE(nknest::detail::fitnessOrder(unevaluated, unevaluated));
    EXPECT_FALSE(nknest::detail::fitnessOrder(unevaluated, worst));
    EXPECT_FALSE(nknest::detail::fitnessOrder(unevaluated, good));
    EXPECT_TRUE(nknest::detail::fitnessOrder(worst, unevaluated));
    EXPECT_FALSE(nknest::detail::fitnessOrder(worst, worst));
    EXPECT_TRUE(nknest::detail::fitnessOrder(good, worst));
    EXPECT_FALSE(nknest::detail::fitnessOrder(good, good));
}
