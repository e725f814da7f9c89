/*
 * Checks that holes with a doubled area below the smallest doubled outer area of all variants are
 * removed. The integer form runs first: smallestOuterArea gives the threshold and removeSmallHoles
 * fills a result vector with it. The same input, converted by staircase, then goes through the
 * overload that returns its result, and both outcomes are compared variant by variant. A second
 * test covers a threshold of zero and input without variants.
 */
#include <gtest/gtest.h>
#include <nknest/fittingvariant.h>

#include <limits>

using nkgeo::d2::BoostPolygon;
using nkgeo::d2::IntRing;
using nkgeo::d2::RectilinearPolygon;
using nkgeo::d2::RectilinearPolygonWithHoles;
using namespace nknest::presteps;

namespace {

// A w x h rectangle at (x, y), clockwise when asked: holes come either way.
IntRing rectangle(int x, int y, int w, int h, bool clockwise = false)
{
    IntRing ring { { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h } };
    if (clockwise) {
        std::reverse(ring.begin(), ring.end());
    }
    return ring;
}

// The turn is not applied to the rings. It only marks the rotation's origin, so a test can tell
// whether the rotation stayed with its variant.
IntegerFittingVariant variant(IntRing outer, std::vector<IntRing> holes, double turn = 0.0)
{
    IntegerFittingVariant v;
    v.polygon.outer = std::move(outer);
    v.polygon.holes = std::move(holes);
    v.rotation.origin = nkgeo::Vector2d { turn, -turn };
    return v;
}

RectilinearFittingVariant staircase(const IntegerFittingVariant& v)
{
    RectilinearFittingVariant r;
    r.polygon.outer = RectilinearPolygon(v.polygon.outer);
    for (const auto& hole : v.polygon.holes) {
        // A ring of fewer than three points becomes an empty polygon instead of being skipped,
        // which keeps the hole counts and indices of both forms aligned.
        r.polygon.holes.push_back(hole.size() < 3 ? RectilinearPolygon() : RectilinearPolygon(hole));
    }
    r.rotation = v.rotation;
    return r;
}

} // namespace

TEST(FittingVariant, HolesSmallerThanEveryOuterAreaAreDropped)
{
    // Doubled outer areas 200 (the smallest, a 10 x 10 square) and 800. Holes
    // of exactly that area stay, one unit of doubled area less goes, whatever
    // the orientation and whichever variant the hole belongs to.
    const IntRing equal = rectangle(1, 1, 10, 10, true);
    const IntRing equalCcw = rectangle(30, 1, 10, 10);
    const IntRing smaller = rectangle(1, 20, 9, 11, true); // 198
    const IntRing tiny = rectangle(50, 50, 1, 1);
    const IntRing degenerate { { 3, 3 }, { 4, 4 } };
    const std::vector<std::vector<IntegerFittingVariant>> input {
        { variant(rectangle(0, 0, 10, 10), { tiny }, 0.5), variant(rectangle(0, 0, 100, 100), { tiny, equal }) },
        {},
        { variant(rectangle(0, 0, 20, 20), { equal, smaller, degenerate, equalCcw, tiny }, 1.5) },
    };
    // The 10 x 10 square of the first entry sets the limit for every entry, so holes inside the 20
    // x 20 outer ring are measured against 200 too, not against their own ring's 800.
    ASSERT_EQ(smallestOuterArea(input), 200);
    std::vector<std::vector<IntegerFittingVariant>> result;
    removeSmallHoles(input.begin(), input.end(), result, smallestOuterArea(input));
    // An entry without variants still takes its place in the result, so result and input share
    // their indices.
    ASSERT_EQ(result.size(), 3u);
    ASSERT_EQ(result[0].size(), 2u);
    EXPECT_TRUE(result[0][0].polygon.holes.empty());
    EXPECT_EQ(result[0][1].polygon.holes, (std::vector<IntRing> { equal }));
    EXPECT_TRUE(result[1].empty());
    ASSERT_EQ(result[2].size(), 1u);
    // Of the five holes, the two of 200 stay, in input order; the others have doubled areas of
    // 198, 0 and 2.
    EXPECT_EQ(result[2][0].polygon.holes, (std::vector<IntRing> { equal, equalCcw }));
    // Entry 1 is left out because it has no variant to index.
    for (std::size_t i : { 0u, 2u }) {
        EXPECT_EQ(result[i][0].polygon.outer, input[i][0].polygon.outer);
        EXPECT_EQ(result[i][0].rotation.origin, input[i][0].rotation.origin);
    }

    // The staircase form computes the same threshold itself.
    std::vector<std::vector<RectilinearFittingVariant>> stairs;
    for (const auto& in : input) {
        stairs.emplace_back();
        for (const auto& v : in) {
            stairs.back().push_back(staircase(v));
        }
    }
    const auto kept = removeSmallHoles(stairs);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_TRUE(kept[1].empty());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i].size(), result[i].size());
        // The two forms store different polygon types, so only the numbers of holes are compared
        // here; one surviving hole is compared by value after the loop.
        for (std::size_t v = 0; v < kept[i].size(); ++v) {
            EXPECT_EQ(kept[i][v].polygon.holes.size(), result[i][v].polygon.holes.size()) << i << " " << v;
            EXPECT_EQ(kept[i][v].polygon.outer, stairs[i][v].polygon.outer);
        }
    }
    EXPECT_EQ(kept[2][0].polygon.holes[1], RectilinearPolygon(equalCcw));
}

TEST(FittingVariant, AnOuterRingWithoutAreaKeepsEveryHole)
{
    // Three points on one line enclose nothing, which brings the threshold down to 0. No hole has
    // less area than that, so even the two-point hole, itself of area 0, must stay.
    const IntRing flat { { 0, 0 }, { 10, 0 }, { 20, 0 } };
    const IntRing degenerate { { 3, 3 }, { 4, 4 } };
    const std::vector<std::vector<IntegerFittingVariant>> input {
        { variant(flat, {}), variant(rectangle(0, 0, 10, 10), { degenerate, rectangle(1, 1, 1, 1) }) },
    };
    ASSERT_EQ(smallestOuterArea(input), 0);
    std::vector<std::vector<IntegerFittingVariant>> result;
    removeSmallHoles(input.begin(), input.end(), result, smallestOuterArea(input));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0][1].polygon.holes.size(), 2u);
    // Without any variant nothing bounds the holes.
    EXPECT_EQ(smallestOuterArea(std::vector<std::vector<IntegerFittingVariant>> { {} }),
        std::numeric_limits<std::int64_t>::max());
}
