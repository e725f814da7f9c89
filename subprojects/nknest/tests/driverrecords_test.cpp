/*
 * Checks the records that the step-wise nestors work on: what a copy shares, how layouts given in
 * advance are counted, what blocks of pre-nested copies carry into a step, and how sheets convert
 * to the result's layouts. The helpers build square parts, a sheet, and placement lists that name
 * parts without arranging them. In the stepping tests the order of calls matters, because each
 * step changes the placed counts that bound the next one.
 */
#include "clusterstepnestor.h"
#include "precomputednestor.h"
#include "stepnestor.h"

#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>
#include <nknest/nestexception.h>
#include <nknest/preprocessing.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// A minimum of 0 demands no copy, so the maximum alone limits a part unless a test sets the
// minimum itself.
nknest::api::InputIop square(double side, std::int32_t maxCount, std::int32_t index)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { side, 0 }, { side, side }, { 0, side } }, 1.0);
    return nknest::preparePart(iop, 0, maxCount, { 0.0, M_PI / 2 }, index);
}

nknest::api::GlobalSettings sheet()
{
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }, 1.0));
    settings.nestingDistance = 1.0;
    return settings;
}

// All placements keep the default position and therefore lie on top of each other, which is enough
// where copies are counted and no geometry is compared.
std::vector<nknest::api::NestedPart> onSheet(std::initializer_list<std::uint32_t> partIndices)
{
    std::vector<nknest::api::NestedPart> placements;
    for (auto p : partIndices) {
        placements.push_back({ p, {} });
    }
    return placements;
}

} // namespace

TEST(PreparedInput, ACopyOutlivesItsSourceAndSharesThePreprocessedRecords)
{
    // The optional lets the source be destroyed in the middle of the test while the copy lives on.
    std::optional<nknest::nesting::PreparedInput> source
        = nknest::nesting::buildNestingProblem({ square(10, 3, 0), square(7, 2, 1) }, sheet());
    // The next line reads the first variant, so an empty list has to stop the test here.
    ASSERT_FALSE(source->parts[0].preprocessed.variants.empty());
    const auto record = source->parts[0].preprocessed.variants[0].get();
    const nknest::nesting::PreparedInput copy = *source;
    // After this the record has two owners, the copy and the local handle. A copy that had cloned
    // the record would leave the local handle as its single owner.
    source.reset();
    // The copy's handle and this one keep the record.
    EXPECT_EQ(record.use_count(), 2);
    EXPECT_EQ(copy.parts[0].preprocessed.variants[0].get(), record);
    EXPECT_EQ(copy.parts.size(), 2u);
    EXPECT_EQ(copy.weights, nknest::detail::defaultWeights);
    ASSERT_TRUE(copy.preStepResult.has(0));
    EXPECT_EQ(copy.preStepResult.of(0).parts.size(), 2u);
    // The copy still runs.
    nknest::nesting::StepNestor nestor(copy);
    // A step uses the parts as well as the pre-step result, so it would show data that went away
    // with the source.
    EXPECT_EQ(nestor.step(1), 1);
}

TEST(PrecomputedNestor, LaysEachLayoutWhileItsCountTheSheetsAndTheMaximaAllow)
{
    // A at most 6, B at most 4: the first layout (A A B, up to 5 sheets) is
    // stopped by A after 3, the second (B, up to 3) by B after 1, the third
    // has nothing left to lay.
    nknest::nesting::PrecomputedNestor nestor({ square(10, 6, 0), square(7, 4, 1) }, sheet(),
        { { onSheet({ 0, 0, 1 }), 5 }, { {}, 9 }, { onSheet({ 1 }), 3 }, { onSheet({ 0 }), 2 } });
    // A allows 6 / 2 = 3 sheets, B allows 4 / 1 = 4 and the layout 5, so the smallest bound, 3,
    // wins.
    EXPECT_EQ(nestor.step(100), 3);
    // The empty layout is passed over without a step of its own. The next one would take 3 sheets,
    // but B has 3 of its 4 copies placed and allows one.
    EXPECT_EQ(nestor.step(100), 1);
    EXPECT_EQ(nestor.step(100), 0);
    // Neither the empty layout nor the one stopped by A's maximum leaves an entry behind.
    ASSERT_EQ(nestor.nestings.size(), 2u);
    EXPECT_EQ(nestor.nestings[0].multiplicity, 3);
    EXPECT_EQ(nestor.nestings[0].nestedParts.size(), 3u);
    EXPECT_EQ(nestor.nestings[1].multiplicity, 1);
    EXPECT_EQ(nestor.placed, (std::vector<std::int32_t> { 6, 4 }));
    EXPECT_EQ(nestor.maxReached, (std::vector<std::uint8_t> { 1, 1 }));

    // The sheets left bound a step too.
    nknest::nesting::PrecomputedNestor bounded({ square(10, 100, 0) }, sheet(), { { onSheet({ 0 }), 50 } });
    EXPECT_EQ(bounded.step(2), 2);
    // A layout gets a single step: the second call does not return to it, although 48 of its 50
    // sheets and 98 copies are still open.
    EXPECT_EQ(bounded.step(2), 0);

    const nknest::nesting::PrecomputedNestor copy = nestor;
    EXPECT_EQ(copy.nestings.size(), 2u);
    // The position in the list of layouts is part of the state, so a copy carries on where its
    // source stands.
    EXPECT_EQ(copy.nextLayout, nestor.nextLayout);
}

TEST(PrecomputedNestor, RefusesLayoutsOfUnknownPartsAndNegativeCounts)
{
    using nknest::nesting::PrecomputedNestor;
    // With one part, index 0 is the only valid one. The constructor itself refuses the layout,
    // before any step could look the part up.
    EXPECT_THROW(
        PrecomputedNestor({ square(10, 1, 0) }, sheet(), { { onSheet({ 1 }), 1 } }), nknest::NestingInputError);
    EXPECT_THROW(
        PrecomputedNestor({ square(10, 1, 0) }, sheet(), { { onSheet({ 0 }), -1 } }), nknest::NestingInputError);
}

TEST(ClusterStepNestor, PartsAndBlocksCarryTheirRecordsIntoTheSteps)
{
    // Many small squares: copies are pre-nested as blocks in a sixteenth of the sheet.
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 400, 0 }, { 400, 200 }, { 0, 200 } }, 1.0));
    settings.nestingDistance = 1.0;
    settings.populationSize = 6;
    settings.eliteCount = 2;
    settings.generationLimit = 2;
    settings.stagnationLimit = 1;
    settings.timeLimit = 0;
    auto part = square(4, 200, 0);
    // The helper leaves the minimum at 0; raising it to the maximum makes all 200 copies a fixed
    // demand.
    part.minCount = 200;
    nknest::nesting::PreparedInput prepared;
    prepared.parts = { part };
    prepared.settings = settings;
    nknest::nesting::ClusterStepNestor nestor(std::move(prepared));
    // The checks below read the first cluster, so the test must not go on without one.
    ASSERT_FALSE(nestor.clusters.empty());
    ASSERT_EQ(nestor.input.parts[0].preprocessed.variants.size(), 2u);
    // Taken before the step, to compare identity afterwards: equal contents alone would not show
    // that the step left the record in place.
    const auto partRecord = nestor.input.parts[0].preprocessed.variants[0].get();
    ASSERT_EQ(nestor.step(1), 1);
    ASSERT_EQ(nestor.clusters[0].preprocessed.variants.size(), 1u);
    // The block enters the step as a shape of its own, so its prepared polygon has to match the
    // outline around its copies.
    EXPECT_TRUE(nkgeo::d2::isAlmostEqual(nestor.clusters[0].preprocessed.iop, nestor.clusters[0].outline, 1e-9));
    // The step's reduced problem took the parts' records as they were.
    ASSERT_EQ(nestor.input.parts[0].preprocessed.variants.size(), 2u);
    EXPECT_EQ(nestor.input.parts[0].preprocessed.variants[0].get(), partRecord);
    EXPECT_TRUE(nestor.clusters[0].preprocessed.variants[0]->hasShape(0));

    const nknest::nesting::Cluster copy = nestor.clusters[0];
    EXPECT_EQ(copy.placements.size(), nestor.clusters[0].placements.size());
    EXPECT_EQ(copy.inputIndex, nestor.clusters[0].inputIndex);
    EXPECT_TRUE(nkgeo::d2::isAlmostEqual(copy.outline, nestor.clusters[0].outline, 1e-9));
}

TEST(SheetNestings, CountsSheetsAndConversionToTheResultsLayouts)
{
    nknest::api::NestedPart turned { 1, {} };
    // An origin unlike the default lets the conversion check below notice a placement whose
    // position was lost.
    turned.placement.origin = nkgeo::Vector2d { 12.5, -3.0 };
    // The three entries cover a repeated layout, one part at two positions, and an empty sheet
    // that still counts as used.
    const std::vector<nknest::SheetNesting> sheets {
        { onSheet({ 0, 1, 1, 2 }), 3 },
        { { turned, { 1, {} } }, 1 },
        { {}, 2 },
    };
    struct Case {
        std::uint32_t part;
        std::int64_t entries; // each layout once, whatever its multiplicity
    };
    // Part 1 occurs twice in each of the first two layouts, which makes 4. Multiplying by the
    // sheets would give 2 * 3 + 2 = 8. The last two indices name no placed part and give 0.
    for (const Case& c : { Case { 0, 1 }, Case { 1, 4 }, Case { 2, 1 }, Case { 3, 0 }, Case { 0xffffffffu, 0 } }) {
        EXPECT_EQ(nknest::countEntryPlacements(c.part, sheets), c.entries) << c.part;
        EXPECT_EQ(nknest::countPlacements(c.part, nknest::toApiNestings(sheets)), c.entries) << c.part;
    }
    EXPECT_EQ(nknest::countPartPlacements(1, sheets.front()), 2);
    // The sum of the multiplicities, 3 + 1 + 2, with the empty layout's two sheets included.
    EXPECT_EQ(nknest::totalSheets(sheets), 6);
    EXPECT_EQ(nknest::totalSheets({}), 0);
    EXPECT_TRUE(nknest::toApiNestings({}).empty());

    const auto nestings = nknest::toApiNestings(sheets);
    ASSERT_EQ(nestings.size(), sheets.size());
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        EXPECT_EQ(nestings[k].boundaryIndex, 0);
        EXPECT_EQ(nestings[k].multiplicity, sheets[k].multiplicity);
        // The sizes must agree before the loop below reads both lists with one index. That loop
        // also requires the placements to keep their order.
        ASSERT_EQ(nestings[k].nestedParts.size(), sheets[k].placements.size());
        for (std::size_t i = 0; i < sheets[k].placements.size(); ++i) {
            EXPECT_EQ(nestings[k].nestedParts[i].partIndex, sheets[k].placements[i].partIndex);
            EXPECT_EQ(nestings[k].nestedParts[i].placement.origin[0], sheets[k].placements[i].placement.origin[0]);
            EXPECT_EQ(nestings[k].nestedParts[i].placement.origin[1], sheets[k].placements[i].placement.origin[1]);
        }
    }
}
