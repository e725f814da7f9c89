/*
 * Checks how a nestor over several angle concepts filters them, turns part counts into instances
 * and searches those, and how the step state fills one sheet after another. Two helpers supply
 * square parts and a small sheet with a very short search. The nestor's cases run the pre-steps
 * first, hand their result to the constructor and set the population before a run. The step cases
 * go through buildNestingProblem, and where step is called repeatedly on one object each expected
 * count depends on the calls before it. The last case needs no search and fills the prepared input
 * by hand.
 */
#include "boundarynestor.h"
#include "conversion.h"
#include "stepnestor.h"

#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>

#include <cmath>
#include <stdexcept>

namespace {

// The count is both minimum and maximum, so a test that wants a range raises maxCount afterwards.
// The single angle 0 keeps the expected layouts easy to work out by hand.
nknest::api::InputIop square(double side, int count)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { side, 0 }, { side, side }, { 0, side } }, 1.0);
    return nknest::preparePart(iop, count, count, { 0.0 }, 0);
}

nknest::api::GlobalSettings sheet(std::vector<std::int32_t> concepts)
{
    nknest::api::GlobalSettings s(nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }, 1.0));
    s.angleConcepts = std::move(concepts);
    s.populationSize = 4;
    // One elite in a population of four, with two generations, keeps each search short.
    s.eliteCount = 1;
    s.generationLimit = 2;
    // A limit of 0 switches its criterion off in ga::Termination, so neither stagnation nor the
    // machine's speed can cut a search short and change the expected counts.
    s.stagnationLimit = 0;
    s.timeLimit = 0;
    s.threadCount = 1;
    return s;
}

} // namespace

TEST(BoundaryNestor, ConceptsWithoutAnythingToPlaceAreDroppedAtConstruction)
{
    // The square of side 400 cannot lie on the 100 by 50 sheet. Beside it the small square still
    // gives a concept something to place, while alone it leaves every concept empty.
    const std::vector<nknest::api::InputIop> fitting { square(10, 2), square(400, 1) };
    const std::vector<nknest::api::InputIop> tooLarge { square(400, 1) };
    struct Case {
        const char* name;
        std::vector<nknest::api::InputIop> parts;
        // Concepts the pre-steps are run for, passed through the settings.
        std::vector<std::int32_t> computed;
        // Concepts the nestor is given, which may repeat, change the order or go beyond the
        // computed ones.
        std::vector<std::int32_t> asked;
        std::vector<std::int32_t> kept;
    };
    const Case cases[] = {
        { "concept not computed", fitting, { 1 }, { 0 }, {} },
        { "only concept 1 computed", fitting, { 1 }, { 0, 1 }, { 1 } },
        { "both, in the order asked", fitting, { 0, 1 }, { 1, 0 }, { 1, 0 } },
        { "repeated concept", fitting, { 0 }, { 0, 0 }, { 0, 0 } },
        { "unknown values stay", fitting, { 0 }, { 2, 0, 7 }, { 2, 0, 7 } },
        { "no part fits", tooLarge, { 0, 1 }, { 0, 1 }, {} },
    };
    for (const auto& c : cases) {
        // The pre-steps see the computed list and not the asked one, which is what lets a case ask
        // for a concept that has no tables.
        const auto info = nknest::presteps::polygonInformationDispatch(c.parts, sheet(c.computed), 1);
        EXPECT_EQ(info.angleConcepts, c.computed) << c.name;
        const nknest::BoundaryNestor nestor(
            nknest::nesting::Input { c.parts }, c.asked, info, nknest::detail::defaultWeights, 1);
        EXPECT_EQ(nestor.angleConcepts, c.kept) << c.name;
        // Dropping concepts must leave the parts alone: even the case that keeps no concept still
        // holds its one part, so indices into the parts stay valid.
        EXPECT_EQ(nestor.parts.size(), c.parts.size()) << c.name;
        // Construction does not search, so the best result still has the worst fitness as its
        // starting value.
        EXPECT_EQ(nestor.best.value, nknest::detail::worstFitness) << c.name;
    }
}

TEST(BoundaryNestor, PartCountsBecomeInstancesOfTheirPairAndRunsSearchThem)
{
    const std::vector<nknest::api::InputIop> parts { square(10, 2), square(12, 3), square(8, 3) };
    const auto settings = sheet({ 0 });
    nknest::BoundaryNestor nestor(nknest::nesting::Input { parts }, { 0 },
        nknest::presteps::polygonInformationDispatch(parts, settings, 1), nknest::detail::defaultWeights, 1);
    nestor.setPopulation(4, 1);

    EXPECT_TRUE(nestor.setPartCounts({ { 0, 2 }, { 1, 0 }, { 2, 3 } }));
    // An instance is the position of its pair in the list. Pair 0 gives two entries, pair 1 has
    // count 0 and gives none but keeps its position, so the three copies of the last pair are
    // numbered 2.
    EXPECT_EQ(nestor.instances, (std::vector<std::int32_t> { 0, 0, 2, 2, 2 }));
    // A second call replaces the first; counts of 0 give no instance.
    EXPECT_FALSE(nestor.setPartCounts({ { 0, 0 }, { 2, 0 } }));
    EXPECT_TRUE(nestor.instances.empty());
    // Pairs with count 0 are still stored, although they lead to no instance.
    EXPECT_EQ(nestor.partCounts.size(), 2u);
    EXPECT_THROW(nestor.setPartCounts({ { 0, 1 }, { 1, -1 } }), std::length_error);
    EXPECT_EQ(nestor.partCounts.size(), 2u);

    const nknest::ga::Termination termination(2, 0, 0, false);
    // A run whose counts are all 0 has nothing to search and answers no.
    EXPECT_FALSE(nestor.run({ { 0, 0 } }, termination));
    ASSERT_TRUE(nestor.run({ { 1, 2 }, { 2, 3 } }, termination));
    // The run replaced the earlier counts with its own two pairs: part 1 is now pair 0 with two
    // instances, part 2 is pair 1 with three.
    EXPECT_EQ(nestor.instances, (std::vector<std::int32_t> { 0, 0, 1, 1, 1 }));
    // The sequence names inputs, not pairs: parts 1 and 2, none of part 0.
    std::vector<int> perInput(parts.size(), 0);
    for (const auto& item : nestor.best.sequence) {
        ++perInput[item.part];
    }
    EXPECT_EQ(perInput, (std::vector<int> { 0, 2, 3 }));
    EXPECT_EQ(nestor.best.placedCount, 5u);
    EXPECT_FALSE(nestor.evaluated.empty());
    nestor.resetBest();
    EXPECT_EQ(nestor.best.value, nknest::detail::worstFitness);
    EXPECT_TRUE(nestor.best.sequence.empty());

    // An unknown concept after a known one: the first search runs, the answer is no.
    nknest::BoundaryNestor unknown(nknest::nesting::Input { parts }, { 0, 2 },
        nknest::presteps::polygonInformationDispatch(parts, settings, 1), nknest::detail::defaultWeights, 1);
    unknown.setPopulationParameters(4, 1);
    EXPECT_EQ(unknown.populationSize, 4);
    EXPECT_EQ(unknown.eliteCount, 1);
    EXPECT_FALSE(unknown.run({ { 0, 1 } }, termination));
    // The copy placed under concept 0 stays in the best result although the run as a whole
    // answered no.
    EXPECT_EQ(unknown.best.placedCount, 1u);
}

TEST(StepNestor, RepeatsWhileTheMaximaAllowThenSearchesForTheRest)
{
    // One part, 1 to 10 copies, three to a sheet: a search, two repetitions
    // at once, then a search for the last copy, then nothing more.
    auto part = square(30, 1);
    // The minimum stays 1, so only the maximum of 10 decides how often a sheet may be repeated.
    part.maxCount = 10;
    auto settings = sheet({ 0 });
    settings.targetBoundary = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 31 }, { 0, 31 } }, 1.0);
    // The area is a field of its own and has to be set along with the new boundary: 100 * 31 =
    // 3100. Three squares of 30 take 90 of the width, and the height leaves no second row.
    settings.boundaryArea = 3100;
    nknest::nesting::StepNestor nestor(nknest::nesting::buildNestingProblem({ part }, settings));
    EXPECT_TRUE(nestor.unplaceableParts().empty());
    // A new layout counts as one sheet, however many sheets the caller still allows.
    EXPECT_EQ(nestor.step(100), 1);
    ASSERT_EQ(nestor.nestings.size(), 1u);
    EXPECT_EQ(nestor.nestings[0].nestedParts.size(), 3u);
    // Here the caller's single sheet is the bound, since 3 placed copies would allow two more
    // sheets of three.
    EXPECT_EQ(nestor.step(1), 1);
    // Now the maximum is the bound: 6 of 10 copies are placed, and the remaining 4 hold one more
    // sheet of three.
    EXPECT_EQ(nestor.step(100), 1);
    EXPECT_EQ(nestor.nestings[0].multiplicity, 3);
    // With 9 placed, another repetition would reach 12, so a new search runs for the one copy
    // left.
    EXPECT_EQ(nestor.step(100), 1);
    ASSERT_EQ(nestor.nestings.size(), 2u);
    EXPECT_EQ(nestor.nestings[1].nestedParts.size(), 1u);
    EXPECT_EQ(nestor.counter.placed, (std::vector<std::int32_t> { 10 }));
    EXPECT_EQ(nestor.step(100), 0);
    EXPECT_EQ(nestor.nestings.size(), 2u);
}

// A placed copy's origin is its grid position times the size of one grid
// unit (the reciprocal of the integer scale): every coordinate is a whole
// number of units, computed the one way the decoding computes it.
TEST(StepNestor, OriginsAreGridPositionsTimesTheUnit)
{
    auto part = square(9, 1);
    part.maxCount = 12;
    auto settings = sheet({ 0 });
    settings.targetBoundary = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 31 }, { 0, 31 } }, 1.0);
    settings.boundaryArea = 3100;
    const double unit = 1.0 / nknest::detail::integerScale(settings);
    nknest::nesting::StepNestor nestor(nknest::nesting::buildNestingProblem({ part }, settings));
    ASSERT_EQ(nestor.step(1), 1);
    ASSERT_EQ(nestor.nestings.size(), 1u);
    ASSERT_GE(nestor.nestings[0].nestedParts.size(), 6u);
    for (const auto& placed : nestor.nestings[0].nestedParts) {
        for (const double c : { placed.placement.origin[0], placed.placement.origin[1] }) {
            // The division may miss the whole number by a rounding error, so it is rounded before
            // multiplying back. The comparison is exact on purpose: an origin computed another
            // way, such as by dividing by the scale, could differ in its last bit.
            const double units = std::round(c / unit);
            EXPECT_EQ(c, units * unit) << units;
        }
    }
}

TEST(StepNestor, UnusedAreaFractionOfASheet)
{
    nknest::nesting::PreparedInput problem;
    problem.settings = sheet({ 1 }); // 100 by 50
    problem.parts = { square(10, 1), square(20, 1) };
    // A frame: 30 by 30 less a hole of 10 by 10.
    nknest::api::InputIop frame = square(30, 1);
    // The hole runs clockwise, against the counterclockwise outline.
    frame.iop.innerPolygons.push_back(
        nkgeo::d2::polygonFromPoints({ { 10, 10 }, { 10, 20 }, { 20, 20 }, { 20, 10 } }, 1.0));
    // The part was prepared as a full square before the hole was added, so its stored area is set
    // by hand: 900 - 100 = 800.
    frame.area = 800.0;
    problem.parts.push_back(frame);
    // A stored area that differs from its contour's tells the two roads apart.
    problem.parts[1].area = 500.0;

    const auto at = [](std::vector<std::uint32_t> parts) {
        nknest::SheetNesting entry;
        entry.multiplicity = 1;
        for (const auto p : parts) {
            entry.placements.push_back({ p, {} });
        }
        return entry;
    };
    const struct {
        const char* name;
        nknest::SheetNesting entry;
        // For two small squares and the middle one, the stored areas give (5000 - 200 - 500) /
        // 5000 = 0.86, the contours (5000 - 200 - 400) / 5000 = 0.88.
        double stored;
        double computed;
    } cases[] = {
        { "no placements", at({}), 1.0, 1.0 },
        { "one square", at({ 0 }), (5000.0 - 100) / 5000, (5000.0 - 100) / 5000 },
        { "two copies and another part", at({ 0, 0, 1 }), (5000.0 - 200 - 500) / 5000, (5000.0 - 200 - 400) / 5000 },
        { "a part with a hole", at({ 2 }), (5000.0 - 800) / 5000, (5000.0 - 800) / 5000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(nknest::unusedAreaFraction(problem, c.entry, true), c.stored, 1e-12);
        EXPECT_NEAR(nknest::unusedAreaFraction(problem, c.entry, false), c.computed, 1e-12);
    }
    // The problem has parts 0 to 2, so index 3 is the first one out of range.
    EXPECT_THROW(nknest::unusedAreaFraction(problem, at({ 3 }), true), std::out_of_range);
}
