/*
 * Tests where the placement search puts parts: buildProblem turns parts and settings into a
 * Problem, evaluate lays the instances according to a chromosome, and the tests look at the
 * resulting sequence of positions. An instance list holds one part index per copy, and the genes
 * need one entry per instance. Concept 0 yields a problem made of axis-parallel staircases; two
 * tests clear its staircases flag in a copy and demand the same positions from the general sets.
 * The corner rule is also tested alone on hand-made pieces, and one test runs a whole nest call.
 */
#include "esicup.h"
#include "freecorner.h"
#include "genetic.h"
#include "layoutchecker.h"
#include "problem.h"
#include "search.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>
#include <nknest/nestexception.h>

#include <cmath>

namespace {

using nkgeo::Point2d;

// The single angle 0 gives the part one variant, so the test below can read variants[0] without
// asking which rotation was chosen.
nknest::api::InputIop square(double side, int count)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { side, 0 }, { side, side }, { 0, side } }, 1.0);
    return nknest::preparePart(iop, count, count, { 0 }, 0);
}

// A large room on the left and a small one on the right, joined by a corridor
// too narrow for the squares below.
const std::vector<Point2d> twoRooms { { 0, 0 }, { 100, 0 }, { 100, 45 }, { 200, 45 }, { 200, 0 }, { 236, 0 },
    { 236, 60 }, { 200, 60 }, { 200, 55 }, { 100, 55 }, { 100, 100 }, { 0, 100 } };

} // namespace

TEST(PositionSearch, TheSmallestFreePieceIsFilledBeforeOpenSpace)
{
    nknest::api::GlobalSettings settings(nkgeo::d2::polygonFromPoints(twoRooms, 1.0));
    settings.nestingDistance = 1.0;
    const std::vector<std::uint32_t> instances { 0, 0, 0 };
    for (const std::int32_t angleConcept : { 0, 1 }) {
        nknest::detail::Problem problem;
        // FAIL reports the exception's text and also leaves the test, so the empty problem is not
        // indexed below.
        try {
            problem = nknest::detail::buildProblem({ square(30, 3) }, settings, 1, angleConcept);
        } catch (const NKexception& e) {
            FAIL() << e.what();
        }
        ASSERT_EQ(problem.parts[0].variants.size(), 1u);
        // The two rooms are two inner-fit regions; the corridor holds none.
        EXPECT_EQ(problem.innerFitSets.entries[0].size(), 2u) << angleConcept;
        // Rule 0 prefers the leftmost corner and rule 1 the lowest. Both must lead to the same
        // rooms here, because the size of the free piece decides before either rule does.
        for (const unsigned rule : { 0u, 1u }) {
            const nknest::ga::Chromosome genes { { 1, 2, 3 }, { 0, 0, 0 },
                { static_cast<std::uint16_t>(rule), static_cast<std::uint16_t>(rule),
                    static_cast<std::uint16_t>(rule) } };
            const auto result = nknest::detail::evaluate(problem, instances, genes, nullptr);
            ASSERT_EQ(result.sequence.size(), 3u);
            // Gives the left edge of instance i in sheet units: the position is a translation in
            // scaled units, so the variant's own box offset is added before dividing by the scale.
            // The check inside is an EXPECT because ASSERT returns without a value, which a lambda
            // returning a number does not allow.
            const auto x = [&](std::size_t i) {
                const auto& item = result.sequence[i];
                EXPECT_TRUE(item.placed()) << angleConcept << " " << rule << " " << i;
                return (item.position.x + problem.parts[0].variants[0].box.minX) / problem.scale;
            };
            // The small room first, though the large one has the corner further
            // left and just as low; once it is full, the large room.
            EXPECT_GT(x(0), 199.0) << angleConcept << " " << rule;
            // The small room is 36 by 60. A second square above the first would need 30 + 1 + 30 =
            // 61, so the other two have to go to the large room, which ends at x = 100.
            EXPECT_LT(x(1), 100.0) << angleConcept << " " << rule;
            EXPECT_LT(x(2), 100.0) << angleConcept << " " << rule;
            EXPECT_EQ(result.placedCount, 3u);
        }
    }
}

TEST(PositionSearch, ConceptZeroPlacesWithinAStaircaseInsideASlantedBoundary)
{
    // A trapezoid: its slanted side leaves the staircase search a ring inside it.
    const auto trapezoid = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 160, 0 }, { 110, 80 }, { 0, 80 } }, 1.0);
    nknest::api::GlobalSettings settings(trapezoid);
    settings.nestingDistance = 1.0;
    const auto problem = nknest::detail::buildProblem({ square(20, 6) }, settings, 1, 0);
    // The slanted side from (160, 0) to (110, 80) must have been replaced by steps, and the
    // regions of allowed positions below must have horizontal and vertical edges too.
    EXPECT_TRUE(nknest::detail::isAxisParallel(problem.boundaryRing));
    EXPECT_GT(nkgeo::d2::orientation(problem.boundaryRing), 0);
    ASSERT_EQ(problem.parts[0].variants.size(), 1u);
    for (const auto& region : problem.innerFitSets.entries[0]) {
        EXPECT_TRUE(nknest::detail::isAxisParallel(region));
    }

    // An L, so that the genetic search lays the sheet.
    nkgeo::d2::InnerOuterPolygon l;
    l.outerPolygon
        = nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 30, 0 }, { 30, 10 }, { 10, 10 }, { 10, 25 }, { 0, 25 } }, 1.0);
    std::vector<nknest::api::InputIop> parts { nknest::preparePart(l, 10, 10, { 0, M_PI / 2, M_PI }, 0) };
    // A small population and four generations suffice, as the sheet is roomy: ten Ls of area 450
    // take 4500 of the trapezoid's 10800.
    settings.populationSize = 8;
    settings.eliteCount = 2;
    settings.generationLimit = 4;
    settings.stagnationLimit = 0;
    settings.timeLimit = 0;
    settings.angleConcepts = { 0 };
    const auto result = nknest::nest(parts, settings, 1);
    ASSERT_FALSE(result.nestings.empty());
    const auto checked = nknest::testing::checkLayout(parts, settings, result, true);
    EXPECT_EQ(checked.errors, "");
    std::size_t placed = 0;
    // A nesting stands for as many equal sheets as its multiplicity says, so its parts count that
    // many times towards the ten copies.
    for (const auto& nesting : result.nestings) {
        placed += nesting.nestedParts.size() * static_cast<std::size_t>(nesting.multiplicity);
    }
    EXPECT_EQ(placed, 10u);
}

TEST(PositionSearch, StaircaseSetsFindTheSamePositionsAsGeneralSets)
{
    // The angle 0.7 turns the edges of the L and the frame off the axes, so even these need steps
    // in their staircase form.
    auto part = [](std::vector<Point2d> outer, std::vector<std::vector<Point2d>> holes = {}) {
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon = nkgeo::d2::polygonFromPoints(outer, 1.0);
        for (auto& h : holes) {
            iop.innerPolygons.push_back(nkgeo::d2::polygonFromPoints(h, 1.0));
        }
        return nknest::preparePart(iop, 1, 1, { 0, M_PI / 2, 0.7 }, 0);
    };
    const std::vector<nknest::api::InputIop> parts {
        part({ { 0, 0 }, { 40, 0 }, { 40, 10 }, { 10, 10 }, { 10, 30 }, { 0, 30 } }),
        part({ { 0, 0 }, { 30, 0 }, { 0, 20 } }),
        part({ { 0, 0 }, { 50, 0 }, { 50, 50 }, { 0, 50 } }, { { { 8, 8 }, { 8, 42 }, { 42, 42 }, { 42, 8 } } })
    };
    const std::vector<Point2d> lSheet { { 0, 0 }, { 200, 0 }, { 200, 60 }, { 80, 60 }, { 80, 120 }, { 0, 120 } };
    const std::vector<std::uint32_t> instances { 0, 0, 0, 1, 1, 1, 1, 1, 2, 2 };
    for (const auto& sheet : { twoRooms, lSheet }) {
        nknest::api::GlobalSettings settings(nkgeo::d2::polygonFromPoints(sheet, 1.0));
        settings.nestingDistance = 1.0;
        // Keeps the frame's 34 by 34 opening, in which the 30 by 20 triangle has room, so the sets
        // have to deal with holes as well.
        settings.keepHoles = true;
        const auto staircase = nknest::detail::buildProblem(parts, settings, 1, 0);
        ASSERT_TRUE(staircase.staircases);
        // The copy differs in this one flag, so a difference in the results can only come from the
        // way the sets are computed, not from other shapes.
        auto general = staircase;
        general.staircases = false;
        nkalgorithm::Xoroshiro128Plus g;
        for (int round = 0; round < 6; ++round) {
            nknest::ga::Chromosome genes;
            nkalgorithm::genetic::randomGenes(g, genes.order, instances.size());
            nkalgorithm::genetic::randomGenes(g, genes.rotations, instances.size());
            nkalgorithm::genetic::randomGenes(g, genes.strategies, instances.size());
            const auto a = nknest::detail::evaluate(staircase, instances, genes, nullptr);
            const auto b = nknest::detail::evaluate(general, instances, genes, nullptr);
            // Two nearly empty layouts would agree without showing much.
            EXPECT_GT(a.placedCount, 2u);
            EXPECT_EQ(a.placedCount, b.placedCount) << round;
            EXPECT_EQ(a.value, b.value) << round;
            // Has to stop the test on a mismatch, since the loop indexes both sequences by the
            // length of the first.
            ASSERT_EQ(a.sequence.size(), b.sequence.size());
            for (std::size_t i = 0; i < a.sequence.size(); ++i) {
                EXPECT_EQ(a.sequence[i].position, b.sequence[i].position) << round << " " << i;
            }
        }
    }
}

// The staircase regions on a whole strip instance, where the free
// translations of a variant are narrowed by dozens of placed instances: the
// positions of every placed instance are those the general sets find.
TEST(PositionSearch, StaircaseRegionsPlaceAStripInstanceAsGeneralSets)
{
    auto instance = nknest::testing::loadEsicup("shirts");
    if (!instance) {
        // An absent fixture fails the test instead of skipping it, and the return built into
        // GTEST_FAIL keeps the empty instance from being dereferenced.
        GTEST_FAIL() << kelo::testing::fixtureAbsent("nesting/shirts.json");
    }
    const auto staircase = nknest::detail::buildProblem(instance->parts, instance->settings, 1, 0);
    ASSERT_TRUE(staircase.staircases);
    auto general = staircase;
    general.staircases = false;
    std::vector<std::uint32_t> instances;
    // Lists a part's index once per copy: maximum counts of 2 and 3 would give 0, 0, 1, 1, 1.
    for (std::size_t p = 0; p < instance->parts.size(); ++p) {
        instances.insert(
            instances.end(), static_cast<std::size_t>(instance->parts[p].maxCount), static_cast<std::uint32_t>(p));
    }
    nkalgorithm::Xoroshiro128Plus g;
    for (int round = 0; round < 4; ++round) {
        nknest::ga::Chromosome genes;
        nkalgorithm::genetic::randomGenes(g, genes.order, instances.size());
        nkalgorithm::genetic::randomGenes(g, genes.rotations, instances.size());
        nkalgorithm::genetic::randomGenes(g, genes.strategies, instances.size());
        const auto a = nknest::detail::evaluate(staircase, instances, genes, nullptr);
        const auto b = nknest::detail::evaluate(general, instances, genes, nullptr);
        // With more than half of the instances placed, the later ones had to be fitted among many
        // earlier ones, which is where the two kinds of sets could diverge.
        EXPECT_GT(a.placedCount, instances.size() / 2);
        EXPECT_EQ(a.placedCount, b.placedCount) << round;
        EXPECT_EQ(a.value, b.value) << round;
        ASSERT_EQ(a.sequence.size(), b.sequence.size());
        for (std::size_t i = 0; i < a.sequence.size(); ++i) {
            EXPECT_EQ(a.sequence[i].position, b.sequence[i].position) << round << " " << i;
        }
    }
}

// Area decides first and the rule only afterwards. The first case has 2500 against 100, the second
// 400 against 900 - 576 = 324. In the third, two pieces of area 100 tie and the one of 8100 is
// out, although its corner (0, 0) would win under both rules.
TEST(PositionSearch, CornerRulesAmongTheSmallestFreePieces)
{
    using nkgeo::d2::BoostPolygon;
    using nkgeo::d2::IntPoint;
    using nkgeo::d2::IntRing;
    auto box = [](int x0, int y0, int x1, int y1) {
        return IntRing { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
    };
    // Holes are made with box too, so they wind the same way as the outer ring; their area has to
    // be subtracted all the same.
    auto piece = [](IntRing outer, std::vector<IntRing> holes = {}) {
        BoostPolygon<int> p;
        p.outer = std::move(outer);
        p.holes = std::move(holes);
        return p;
    };
    struct Case {
        const char* what;
        std::vector<BoostPolygon<int>> pieces;
        std::optional<IntPoint> leftmost;
        std::optional<IntPoint> lowest;
    };
    const Case cases[] = {
        { "the smaller piece wins though the larger lies further left and lower",
            { piece(box(0, 0, 50, 50)), piece(box(100, 10, 110, 20)) }, IntPoint { 100, 10 }, IntPoint { 100, 10 } },
        { "a hole counts as missing area",
            { piece(box(0, 0, 20, 20)), piece(box(100, 0, 130, 30), { box(103, 3, 127, 27) }) }, IntPoint { 100, 0 },
            IntPoint { 100, 0 } },
        { "equal smallest pieces compete by the rule",
            { piece(box(0, 30, 10, 40)), piece(box(20, 0, 30, 10)), piece(box(0, 0, 90, 90)) }, IntPoint { 0, 30 },
            IntPoint { 20, 0 } },
        { "hole vertices are no candidates", { piece(box(10, 10, 40, 40), { box(11, 11, 39, 39) }) },
            IntPoint { 10, 10 }, IntPoint { 10, 10 } },
        { "no piece", {}, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        // Ties on the ruling coordinate are settled by the other one: box(0, 30, 10, 40) has two
        // vertices at x = 0, and rule 0 takes the lower, (0, 30).
        EXPECT_EQ(nknest::detail::cornerOfSmallestPieces(c.pieces, 0), c.leftmost) << c.what;
        EXPECT_EQ(nknest::detail::cornerOfSmallestPieces(c.pieces, 1), c.lowest) << c.what;
        // Rule 2 yields no corner even when there are pieces to choose from.
        EXPECT_EQ(nknest::detail::cornerOfSmallestPieces(c.pieces, 2), std::nullopt) << c.what;
        // The staircase form of the same pieces gives the same corners.
        std::vector<nkgeo::d2::RectilinearPolygonWithHoles> stairs;
        // The holes must be carried over as well, or the ring in the second case would count as
        // 900 and lose to the piece of 400.
        for (const auto& p : c.pieces) {
            nkgeo::d2::RectilinearPolygonWithHoles r;
            r.outer = nkgeo::d2::RectilinearPolygon(p.outer);
            for (const auto& h : p.holes) {
                r.holes.emplace_back(h);
            }
            stairs.push_back(std::move(r));
        }
        EXPECT_EQ(nknest::detail::cornerOfSmallestPieces(stairs, 0), c.leftmost) << c.what;
        EXPECT_EQ(nknest::detail::cornerOfSmallestPieces(stairs, 1), c.lowest) << c.what;
    }
}
