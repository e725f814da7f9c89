/*
 * Checks the index arithmetic of the tables that hold one entry per fitting variant or per
 * unordered pair of variants, and the no-fit polygons that buildProblem stores in such a pair
 * table. Variants are numbered through all inputs in order, by an offset per input plus the
 * variant's place within it. Since a pair is stored once, the test also compares the answers for
 * both orders of a pair.
 */
#include "problem.h"

#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>
#include <nknest/varianttables.h>

#include <utility>

TEST(VariantTables, FlatAndPairIndicesFollowTheInputsInOrder)
{
    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    // Inputs with 2, 0 and 3 fitting variants.
    nknest::VariantTable<int> single({ 2, 0, 3 });
    // Each offset is the sum of the counts before it: 0, 0 + 2, 2 + 0. An input without variants
    // shares its offset with the next one, and variant 1 of input 2 lies at 2 + 1 = 3.
    EXPECT_EQ(single.offsets, (std::vector<std::uint64_t> { 0, 2, 2 }));
    EXPECT_EQ(single.entries.size(), 5u);
    EXPECT_EQ(single.flatIndex({ 2, 1 }), 3u);
    single[{ 2, 2 }] = 7;
    EXPECT_EQ(single.entries[4], 7);

    nknest::VariantPairTable<Pair> pairs({ 3 });
    ASSERT_EQ(pairs.entries.size(), 6u);
    // Three variants give 3 * 4 / 2 = 6 pairs with i <= j. Pair (i, j) lies at j * (j + 1) / 2 +
    // i, so (1, 2) is entry 3 + 1 = 4.
    for (std::uint64_t j = 0; j < 3; ++j) {
        for (std::uint64_t i = 0; i <= j; ++i) {
            pairs.pair(i, j) = { i, j };
        }
    }
    EXPECT_EQ(pairs.entries, (std::vector<Pair> { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } }));

    // No fitting variant at all: no entries, one offset 0 per input.
    const nknest::VariantPairTable<int> none({ 0, 0 });
    EXPECT_EQ(none.offsets, (std::vector<std::uint64_t> { 0, 0 }));
    EXPECT_TRUE(none.entries.empty());
    EXPECT_TRUE(nknest::VariantTable<int>({ 0, 0 }).entries.empty());
}

TEST(VariantTables, TheOtherOrderOfAPairIsItsReflection)
{
    // An L shape in two rotations and a triangle: three variants, six pairs.
    auto part = [](std::vector<nkgeo::Point2d> outer, std::vector<double> rotations) {
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints(outer, 1.0);
        return nknest::preparePart(iop, 1, 1, std::move(rotations), 0);
    };
    const std::vector<nknest::api::InputIop> parts {
        part({ { 0, 0 }, { 40, 0 }, { 40, 10 }, { 10, 10 }, { 10, 30 }, { 0, 30 } }, { 0, M_PI / 2 }),
        part({ { 0, 0 }, { 30, 0 }, { 0, 20 } }, { 0 }),
    };
    const nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 150, 0 }, { 150, 80 }, { 0, 80 } }, 1.0));
    for (const std::int32_t angleConcept : { 0, 1 }) {
        const auto problem = nknest::detail::buildProblem(parts, settings, 1, angleConcept);
        ASSERT_EQ(problem.variantCount(), 3u);
        // The two rotations of the first part take the flat indices 0 and 1, so the triangle
        // starts at 2.
        EXPECT_EQ(problem.flatIndex(1, 0), 2u);
        EXPECT_EQ(problem.noFitPolygons.entries.size(), 6u);
        for (std::uint64_t a = 0; a < 3; ++a) {
            // A variant against itself is used as stored, never reflected.
            bool reflected = true;
            // Comparing addresses shows that the stored entry itself comes back. The flag starts
            // as true so that the call has to clear it.
            EXPECT_EQ(&problem.noFitOf(a, a, reflected), &problem.noFitPolygons.pair(a, a));
            EXPECT_FALSE(reflected);
            for (std::uint64_t b = a + 1; b < 3; ++b) {
                const auto forward = problem.noFitOf(a, b);
                const auto backward = problem.noFitOf(b, a);
                ASSERT_EQ(forward.size(), backward.size());
                // Empty lists would let the loops below pass without comparing a point.
                ASSERT_FALSE(forward.empty());
                for (std::size_t k = 0; k < forward.size(); ++k) {
                    ASSERT_EQ(forward[k].outer.size(), backward[k].outer.size());
                    for (std::size_t p = 0; p < forward[k].outer.size(); ++p) {
                        // Swapping the two parts negates their relative position, so every point
                        // changes its sign. Negation is exact in floating point, hence no
                        // tolerance.
                        EXPECT_EQ(forward[k].outer[p].x, -backward[k].outer[p].x);
                        EXPECT_EQ(forward[k].outer[p].y, -backward[k].outer[p].y);
                    }
                }
            }
        }
    }
}
