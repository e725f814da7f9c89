// The swept rectilinear region against Boost.Polygon's rectilinear set (behind
// RectilinearPolygonSet): the same region, area and connected pieces for
// unions and differences of rings of every kind.
#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/rectilinearregion.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace nkgeo::d2;

namespace {

// The numbers are alternating x and y coordinates, so two opposite corners are enough for a
// rectangle. The corners may come in any order or share a coordinate, which gives a ring of zero
// width or height.
RectilinearPolygon box(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    return RectilinearPolygon({ x0, y0, x1, y1 });
}

// Only reverses the ring, so the result is clockwise just when the input ran counter-clockwise.
RectilinearPolygon clockwise(RectilinearPolygon ring)
{
    reverse(ring);
    return ring;
}

RectilinearPolygonWithHoles withHoles(RectilinearPolygon outer, std::vector<RectilinearPolygon> holes)
{
    RectilinearPolygonWithHoles p;
    p.outer = std::move(outer);
    p.holes = std::move(holes);
    return p;
}

// What one operand is made of: plain rings, rings entered as holes, polygons with holes.
struct Operand {
    std::vector<RectilinearPolygon> rings;
    std::vector<RectilinearPolygon> holes;
    std::vector<RectilinearPolygonWithHoles> polygons;

    // A template so that one operand fills both Boost's set and the swept region through the same
    // calls in the same order. Nothing is cleared first: a second call adds to what the set
    // already holds.
    template <class Set> void into(Set& set) const
    {
        for (const auto& r : rings) {
            set.insert(r);
        }
        for (const auto& h : holes) {
            set.insert(h, true);
        }
        for (const auto& p : polygons) {
            set.insert(p);
        }
    }
};

// A piece as the nesting's corner rule sees it: twice its area and the two corners.
using PieceKey = std::tuple<std::int64_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

std::vector<PieceKey> piecesOf(const RectilinearPolygonSet& set)
{
    std::vector<PieceKey> keys;
    for (const auto& p : set.polygonsWithHoles()) {
        // Works with doubled areas, as area returns them, and with absolute values, so that the
        // direction of a ring does not matter. A 5 by 5 square with a 3 by 3 hole gives 50 - 18 =
        // 32.
        std::int64_t a = std::abs(area(p.outer));
        for (const auto& h : p.holes) {
            a -= std::abs(area(h));
        }
        const std::vector<IntPoint> points = toPoints(p.outer);
        // Leftmost point, the lowest of them on a tie; the next search swaps the two roles. Both
        // need the tie rule, since a rectilinear ring has whole edges at its extremes.
        const IntPoint left = *std::min_element(points.begin(), points.end(),
            [](const IntPoint& u, const IntPoint& v) { return u.x < v.x || (u.x == v.x && u.y < v.y); });
        const IntPoint low = *std::min_element(points.begin(), points.end(),
            [](const IntPoint& u, const IntPoint& v) { return u.y < v.y || (u.y == v.y && u.x < v.x); });
        keys.emplace_back(a, left.x, left.y, low.x, low.y);
    }
    // Sorted because the two implementations may list their pieces in a different order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<PieceKey> piecesOf(RectilinearRegion& region)
{
    std::vector<PieceKey> keys;
    for (const auto& p : region.pieces()) {
        // A piece of the region carries its plain area, so it is doubled to match the keys made
        // from Boost's set.
        keys.emplace_back(2 * p.area, p.leftmostLowest.x, p.leftmostLowest.y, p.lowestLeftmost.x, p.lowestLeftmost.y);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The region equals Boost's set: the boxes it is made of cover the set and nothing beside it.
void expectSameRegion(RectilinearRegion& region, const RectilinearPolygonSet& expected, const std::string& what)
{
    EXPECT_EQ(region.area2(), expected.area()) << what;
    EXPECT_EQ(region.empty(), expected.empty()) << what;
    RectilinearPolygonSet fromBoxes;
    for (const IntBox& b : region.boxes()) {
        // A box without width or height would add nothing to the union below and go unnoticed
        // there, so it is ruled out here.
        EXPECT_LT(b.minX, b.maxX) << what;
        EXPECT_LT(b.minY, b.maxY) << what;
        fromBoxes.insert(box(b.minX, b.minY, b.maxX, b.maxY));
    }
    // Equality is shown by subtracting in both directions, each time on a copy, because subtract
    // changes the set it is called on.
    RectilinearPolygonSet extra = fromBoxes;
    extra.subtract(expected);
    EXPECT_TRUE(extra.empty()) << what << ": covers more than Boost's set";
    RectilinearPolygonSet missing = expected;
    missing.subtract(fromBoxes);
    EXPECT_TRUE(missing.empty()) << what << ": covers less than Boost's set";
    // Compared apart from the covered area: parts touching only at a corner could be joined or
    // split differently while covering the same points.
    EXPECT_EQ(piecesOf(region), piecesOf(expected)) << what;
}

// Takes the regions from its caller so that the same checks run with separate and with shared
// working storage. Both regions must be empty on entry, since the operands are added to whatever
// they hold.
void expectAsBoost(
    const Operand& a, const Operand& b, const std::string& what, RectilinearRegion& regionA, RectilinearRegion& regionB)
{
    RectilinearPolygonSet boostA;
    a.into(boostA);
    a.into(regionA);
    // The operand alone, then less the other, then read again after its pieces were asked for.
    expectSameRegion(regionA, boostA, what + " (first operand)");
    RectilinearPolygonSet boostB;
    b.into(boostB);
    b.into(regionB);
    boostA.subtract(boostB);
    // Comes after regionA has been read in full by expectSameRegion, so this also checks that a
    // difference can follow such a reading.
    regionA.subtract(regionB);
    expectSameRegion(regionA, boostA, what + " (difference)");
    // Rings added to a region already swept count on top of it, as in Boost's set.
    RectilinearPolygonSet boostC = boostA;
    // Both sides receive the same rings on top of the difference: what was just taken away comes
    // back through b, and the rest of a is covered again.
    b.into(boostC);
    a.into(boostC);
    b.into(regionA);
    a.into(regionA);
    expectSameRegion(regionA, boostC, what + " (added after the difference)");
}

// Both regions with storage of their own, and both working in one workspace.
void expectAsBoost(const Operand& a, const Operand& b, const std::string& what)
{
    {
        RectilinearRegion regionA;
        RectilinearRegion regionB;
        expectAsBoost(a, b, what, regionA, regionB);
    }
    // Declared before the regions that work in it, so it is destroyed after them.
    RectilinearRegion::Workspace workspace;
    RectilinearRegion regionA(workspace);
    RectilinearRegion regionB(workspace);
    expectAsBoost(a, b, what + " in one workspace", regionA, regionB);
}

// The name ends up in the failure messages. An empty operand b leaves the difference equal to a.
struct Case {
    const char* name;
    Operand a;
    Operand b;
};

} // namespace

TEST(RectilinearRegion, HandCasesOfEveryKindAsBoost)
{
    // 2^29, so that the box from -big to big is 2^30 wide, which still fits 32 bits, and its
    // doubled area is 2^61, which needs 64.
    const std::int32_t big = 1 << 29;
    const Case cases[] = {
        { "disjoint", { { box(0, 0, 2, 2), box(5, 5, 7, 9) } }, { { box(10, 10, 12, 12) } } },
        { "nested", { { box(0, 0, 10, 10), box(2, 2, 4, 4) } }, { { box(3, 3, 6, 6) } } },
        { "touching along an edge", { { box(0, 0, 2, 2), box(2, 0, 4, 2), box(0, 2, 1, 5) } },
            { { box(1, -1, 3, 1) } } },
        { "touching at corners", { { box(0, 0, 1, 1), box(1, 1, 2, 2), box(2, 0, 3, 1) } }, {} },
        { "corners made by the difference", { { box(0, 0, 3, 3) } },
            { { box(0, 1, 1, 2), box(1, 2, 2, 3), box(2, 1, 3, 2), box(1, 0, 2, 1) } } },
        { "hole", { {}, {}, { withHoles(box(0, 0, 5, 5), { clockwise(box(1, 1, 4, 4)) }) } }, { { box(2, 2, 3, 3) } } },
        { "hole touching the outer ring at a corner", { { box(0, 0, 4, 4) } },
            { { box(0, 0, 1, 1), box(1, 1, 2, 2) } } },
        { "holes touching each other at a corner", { { box(0, 0, 4, 4) } }, { { box(1, 1, 2, 2), box(2, 2, 3, 3) } } },
        { "island in a hole", { { box(2, 2, 3, 3) }, {}, { withHoles(box(0, 0, 5, 5), { box(1, 1, 4, 4) }) } }, {} },
        { "hole entered on its own", { { box(0, 0, 4, 4) }, { box(1, 1, 2, 2) } }, {} },
        { "hole of a vanished outer ring",
            { { box(0, 0, 4, 4) }, {}, { withHoles(RectilinearPolygon({ 0, 0, 4, 0 }), { box(1, 1, 2, 2) }) } }, {} },
        { "zero width", { { box(0, 0, 0, 5), box(0, 0, 4, 4), RectilinearPolygon({ 0, 0, 3, 0, 3, 2 }) } },
            { { box(1, 1, 1, 3), box(2, 0, 3, 0) } } },
        { "ring running back along itself", { { RectilinearPolygon({ 0, 0, 4, 4, 6, 4, 4, 6 }) } }, {} },
        { "clockwise", { { clockwise(box(0, 0, 3, 3)) } }, { { clockwise(box(1, 1, 2, 2)) } } },
        { "figure eight", { { RectilinearPolygon({ 0, 0, 2, 4, 4, 2 }), RectilinearPolygon({ 10, 0, 13, 4, 14, 3 }) } },
            {} },
        { "covered twice", { { box(0, 0, 3, 3), box(1, 1, 2, 2) } }, { { box(1, 1, 2, 2) } } },
        { "large coordinates", { { box(-big, -big, big, big), box(big, -big, big + 7, 0) } },
            { { box(-big + 1, -3, big - 1, 3), box(0, -big, 1, big) } } },
        { "empty", {}, { { box(0, 0, 1, 1) } } },
    };
    for (const Case& c : cases) {
        expectAsBoost(c.a, c.b, c.name);
    }
}

// Random operands on small grids, so that shared edges, shared corners,
// nesting and zero widths come up often; rings of random compact
// coordinates cross and overlap themselves; large coordinates are the same
// grids scaled up and shifted.
TEST(RectilinearRegion, RandomSetsAsBoost)
{
    // The fixed seed gives the same rounds in every run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(81);
    const auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 4000; ++round) {
        const int grid = draw(2, 9);
        // Every fifth round uses large coordinates: grid values 0 to 9 times 2^26, less 2^29, run
        // from -2^29 up to 2^26. The other rounds keep the small grid and shift it by at most 3.
        const std::int64_t scale = round % 5 == 4 ? (std::int64_t { 1 } << 26) : 1;
        const std::int64_t shift = round % 5 == 4 ? -(std::int64_t { 1 } << 29) : draw(-3, 3);
        const auto coordinate = [&]() { return static_cast<std::int32_t>(draw(0, grid) * scale + shift); };
        const auto rectangle = [&]() {
            RectilinearPolygon r = box(coordinate(), coordinate(), coordinate(), coordinate());
            return draw(0, 1) == 0 ? r : clockwise(r);
        };
        const auto tangle = [&]() {
            // Always an even count, 4 to 10, as x and y alternate.
            std::vector<std::int32_t> c(static_cast<std::size_t>(2 * draw(2, 5)));
            for (auto& v : c) {
                v = coordinate();
            }
            return RectilinearPolygon(std::move(c));
        };
        const auto operand = [&]() {
            Operand o;
            for (int k = draw(0, 4); k > 0; --k) {
                o.rings.push_back(draw(0, 3) == 0 ? tangle() : rectangle());
            }
            // About one operand in four gets a ring entered as a hole, with nothing to make sure
            // that it lies on a covered area.
            for (int k = draw(0, 3) == 0 ? 1 : 0; k > 0; --k) {
                o.holes.push_back(rectangle());
            }
            for (int k = draw(0, 2); k > 0; --k) {
                std::vector<RectilinearPolygon> holes;
                for (int h = draw(0, 2); h > 0; --h) {
                    holes.push_back(draw(0, 4) == 0 ? tangle() : rectangle());
                }
                // The holes are drawn independently of the outer ring, so they may stick out of
                // it, overlap each other or miss it altogether.
                o.polygons.push_back(withHoles(draw(0, 4) == 0 ? tangle() : rectangle(), std::move(holes)));
            }
            return o;
        };
        const Operand a = operand();
        const Operand b = operand();
        expectAsBoost(a, b, "round " + std::to_string(round));
        // Stops at the first round that fails, as later ones would only bury its messages.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

TEST(RectilinearRegion, AClearedRegionIsANewOne)
{
    RectilinearRegion region;
    region.insert(box(0, 0, 4, 4));
    RectilinearRegion cut;
    cut.insert(box(1, 1, 2, 2));
    region.subtract(cut);
    // Asking for the pieces makes the region work out its result before clear, so the checks below
    // would notice anything left over from it.
    ASSERT_EQ(region.pieces().size(), 1u);
    region.clear();
    EXPECT_TRUE(region.empty());
    EXPECT_TRUE(region.pieces().empty());
    region.insert(box(5, 5, 6, 7));
    ASSERT_EQ(region.pieces().size(), 1u);
    // Plain area of the 1 by 2 box, not doubled. The old 4 by 4 ring must not show up as a second
    // piece.
    EXPECT_EQ(region.pieces().front().area, 2);
    EXPECT_EQ(region.pieces().front().leftmostLowest, (IntPoint { 5, 5 }));
}
