// The exact pieces of the packer: the relation search, the fixed one-bin
// patterns and the search over bins.
#include "binpacker.h"

#include <gtest/gtest.h>
#include <nkpack/binpackingerror.h>
#include <nkpack/packbins.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using kelo::cam::nest3::BinPacker;
using kelo::cam::nest3::PackingBox;
using kelo::cam::nest3::PackItem;
using Position = std::array<int, 3>;

// Numbers run from 1 in list order, so sizes[0] becomes box 1. Only the number, the sides and the
// volume are set; every other member keeps its default.
std::vector<PackingBox> boxesOf(const std::vector<std::array<int, 3>>& sizes)
{
    std::vector<PackingBox> list;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        PackingBox box { static_cast<int>(i) + 1, sizes[i][0], sizes[i][1], sizes[i][2] };
        // The first factor is widened before the multiplication, so the whole product is computed
        // in 64 bits.
        box.volume = std::int64_t { box.w } * box.h * box.d;
        list.push_back(box);
    }
    return list;
}

// Positions come out in list order. Comparing them with an expected vector therefore also requires
// that the packer left the order of the list alone.
std::vector<Position> positionsOf(const std::vector<PackingBox>& list)
{
    std::vector<Position> result;
    for (const PackingBox& box : list) {
        result.push_back({ box.x, box.y, box.z });
    }
    return result;
}

// Plain box arithmetic: inside the bin and pairwise apart.
bool packedInOneBin(const std::vector<PackingBox>& list, int W, int H, int D)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const PackingBox& a = list[i];
        if (a.x < 0 || a.y < 0 || a.z < 0 || a.x + a.w > W || a.y + a.h > H || a.z + a.d > D) {
            return false;
        }
        // Starting j below i visits each unordered pair once and never compares a box with itself.
        for (std::size_t j = 0; j < i; ++j) {
            const PackingBox& b = list[j];
            // One separating axis is enough. The comparison is <=, so touching faces count as
            // apart: a box at x = 0 with width 5 and one at x = 5 pass because 0 + 5 <= 5.
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y
                || a.z + a.d <= b.z || b.z + b.d <= a.z;
            if (!apart) {
                return false;
            }
        }
    }
    return true;
}

TEST(RelationSearch, FindsOrRefutesOneBin)
{
    struct Case {
        std::vector<std::array<int, 3>> sizes;
        bool found;
        std::vector<Position> positions; // checked when given
    };
    // All cases use a bin of 10 x 10 x 10. In the pinwheel cases every box spans the full depth,
    // so the 10 x 10 face decides: four slabs of area 24 and the 2 x 2 rod add up to exactly 100,
    // while the 3 x 2 rod makes 102 and cannot fit.
    const Case cases[] = {
        // Box 1 left of box 2 is impossible once box 0 is left of both: the pair
        // (1, 2) takes "under".
        { { { 5, 5, 10 }, { 5, 5, 10 }, { 5, 5, 10 }, { 5, 5, 10 } }, true,
            { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 5, 0 }, { 0, 5, 0 } } },
        { { { 6, 6, 6 }, { 6, 6, 6 }, { 6, 6, 6 }, { 6, 6, 6 } }, false, {} },
        // Eight cubes filling the bin exactly.
        { std::vector<std::array<int, 3>>(8, { 5, 5, 5 }), true, {} },
        // Four slabs and a rod: a pinwheel around the centre is needed.
        { { { 6, 4, 10 }, { 4, 6, 10 }, { 6, 4, 10 }, { 4, 6, 10 }, { 2, 2, 10 } }, true, {} },
        { { { 6, 4, 10 }, { 4, 6, 10 }, { 6, 4, 10 }, { 4, 6, 10 }, { 3, 2, 10 } }, false, {} },
        // Lists of any length are searched.
        { std::vector<std::array<int, 3>>(17, { 1, 1, 1 }), true, {} },
        { std::vector<std::array<int, 3>>(18, { 5, 2, 5 }), true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sizes.size()) + " boxes, first " + std::to_string(c.sizes[0][0]));
        BinPacker packer(10, 10, 10, 0);
        std::vector<PackingBox> list = boxesOf(c.sizes);
        EXPECT_EQ(packer.packByRelations(list), c.found);
        // A false result counts as a refutation only if the search was not cut short, so the flag
        // is checked for both outcomes.
        EXPECT_FALSE(packer.stopped);
        if (c.found) {
            EXPECT_TRUE(packedInOneBin(list, 10, 10, 10));
        }
        // Most lists have several valid packings. Where no positions are given, only the geometry
        // is checked, so a change in search order does not break those cases.
        if (!c.positions.empty()) {
            EXPECT_EQ(positionsOf(list), c.positions);
        }
        EXPECT_TRUE(packer.undoStack.empty()) << "every node undoes its changes";
    }
}

TEST(RelationSearch, FourEqualCubesTooLargeAreRefutedAtTheFirstNode)
{
    BinPacker packer(10, 10, 10, 0);
    std::vector<PackingBox> list = boxesOf(std::vector<std::array<int, 3>>(4, { 6, 6, 6 }));
    EXPECT_FALSE(packer.packByRelations(list));
    // Two cubes of side 6 cannot stand side by side on any axis, since 6 + 6 > 10. The pair (0, 1)
    // is left without a relation at the root, and the search must not branch any further.
    EXPECT_EQ(packer.searchCalls, 1);
}

TEST(RelationSearch, CallLimitEndsTheSearchWithoutAPacking)
{
    const std::vector<std::array<int, 3>> sizes(8, { 5, 5, 5 });
    BinPacker unlimited(10, 10, 10, 0);
    std::vector<PackingBox> list = boxesOf(sizes);
    // This shows that a packing exists, so the failure below can only come from the call limit.
    ASSERT_TRUE(unlimited.packByRelations(list));

    // A packing is a path through all 28 pairs below the root, so 28 calls
    // cannot reach one.
    BinPacker limited(10, 10, 10, 0);
    list = boxesOf(sizes);
    // Eight boxes make 8 * 7 / 2 = 28 pairs. With one call for the root and one for each pair, the
    // shortest successful search takes 29 calls.
    limited.searchCallLimit = 28;
    EXPECT_FALSE(limited.packByRelations(list));
    // The two flags tell the reasons apart: reaching the call limit sets finished, while stopped
    // stays false.
    EXPECT_TRUE(limited.finished);
    EXPECT_FALSE(limited.stopped);
}

TEST(RelationSearch, PlacementFollowsTheRelationsAndStopsAtTheWall)
{
    BinPacker packer(10, 10, 10, 0);
    std::vector<PackingBox> list = boxesOf({ { 6, 2, 2 }, { 6, 2, 2 }, { 2, 2, 2 } });
    packer.prepareRelations(3);
    // A leftover coordinate must be overwritten, because placement computes positions from the
    // relations alone.
    list[0].x = 3;
    EXPECT_TRUE(packer.placeByRelations(list));
    // With no relation set between the boxes, all of them land at the origin. Placement does not
    // look for overlaps; it is the relations that keep boxes apart.
    EXPECT_EQ(positionsOf(list), (std::vector<Position> { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } }));

    // The relation is read from the first index to the second. Box 0 under box 2 puts box 2 at y =
    // 0 + 2. Box 1 at the back of box 2 puts box 1 at z = 0 + 2, so here the box with the lower
    // index is the one that moves.
    packer.relationAt(0, 2) = BinPacker::under;
    packer.relationAt(1, 2) = BinPacker::back;
    EXPECT_TRUE(packer.placeByRelations(list));
    EXPECT_EQ(positionsOf(list), (std::vector<Position> { { 0, 0, 0 }, { 0, 0, 2 }, { 0, 2, 0 } }));

    // Box 1 would now start at x = 6 and end at 12, beyond the wall at 10.
    packer.relationAt(0, 1) = BinPacker::left;
    EXPECT_FALSE(packer.placeByRelations(list)) << "6 + 6 > 10";
}

// An outside answer for small bins: every box at every integer position of an
// occupancy grid, by backtracking.
bool fitsByCells(std::vector<std::array<int, 3>> sizes, int W, int H, int D)
{
    // A list with more volume than the bin is refused before the backtracking, which would
    // otherwise have to exhaust every position to reach the same answer.
    std::int64_t volume = 0;
    for (const auto& s : sizes) {
        volume += std::int64_t { s[0] } * s[1] * s[2];
    }
    if (volume > std::int64_t { W } * H * D) {
        return false;
    }
    // Large boxes go first because they have the fewest positions, so dead ends show up early. The
    // order cannot change the answer, and sorting touches only this function's own copy of the
    // sizes.
    std::sort(sizes.begin(), sizes.end(),
        [](const auto& a, const auto& b) { return a[0] * a[1] * a[2] > b[0] * b[1] * b[2]; });
    std::vector<char> used(static_cast<std::size_t>(W * H * D), 0);
    // Cells are stored with z running fastest. In a 4 x 4 x 4 bin the cell (1, 2, 3) has index (1
    // * 4 + 2) * 4 + 3 = 27.
    const auto cell = [&](int x, int y, int z) -> char& { return used[static_cast<std::size_t>((x * H + y) * D + z)]; };
    const auto fill = [&](const std::array<int, 3>& s, int x, int y, int z, char value) {
        for (int i = x; i < x + s[0]; ++i) {
            for (int j = y; j < y + s[1]; ++j) {
                for (int k = z; k < z + s[2]; ++k) {
                    cell(i, j, k) = value;
                }
            }
        }
    };
    // There is no range check here: the loops in place offer only positions at which the box ends
    // inside the bin.
    const auto isFree = [&](const std::array<int, 3>& s, int x, int y, int z) {
        for (int i = x; i < x + s[0]; ++i) {
            for (int j = y; j < y + s[1]; ++j) {
                for (int k = z; k < z + s[2]; ++k) {
                    if (cell(i, j, k) != 0) {
                        return false;
                    }
                }
            }
        }
        return true;
    };
    // Places box k and, by recursion, all boxes after it. It is a std::function because the lambda
    // has to call itself by name.
    const std::function<bool(std::size_t)> place = [&](std::size_t k) {
        if (k == sizes.size()) {
            return true;
        }
        const auto& s = sizes[k];
        // Integer positions are enough. With integer sides, any packing can be pushed towards the
        // origin until each coordinate is 0 or a sum of sides.
        for (int x = 0; x + s[0] <= W; ++x) {
            for (int y = 0; y + s[1] <= H; ++y) {
                for (int z = 0; z + s[2] <= D; ++z) {
                    if (isFree(s, x, y, z)) {
                        fill(s, x, y, z, 1);
                        if (place(k + 1)) {
                            return true;
                        }
                        // Clearing the cells restores the earlier state exactly, because isFree
                        // found all of them empty before they were filled.
                        fill(s, x, y, z, 0);
                    }
                }
            }
        }
        // Reached only after every position of box k has failed for the current placement of the
        // boxes before it, so the caller has to move one of those.
        return false;
    };
    return place(0);
}

// Without a call or time limit the search is exact: it agrees with the grid on
// random small bins, both ways.
TEST(RelationSearch, AgreesWithAPlacementOnTheGrid)
{
    // The fixed seed makes a failing round reproducible with the same standard library.
    std::mt19937 random(35104);
    int fitting = 0;
    int refuted = 0;
    for (int round = 0; round < 400; ++round) {
        const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const int W = between(2, 4);
        const int H = between(2, 4);
        const int D = between(2, 4);
        const int m = between(4, 7);
        // Every other round the boxes are at most half the bin, so that about
        // as many lists fit as do not.
        const int share = round % 2 == 0 ? 1 : 2;
        std::vector<std::array<int, 3>> sizes;
        for (int i = 0; i < m; ++i) {
            // Braced initialisers are evaluated from left to right, so the three draws come in a
            // defined order. For W = 3 and share 2 the width limit is 3 / 2 = 1.
            sizes.push_back({ between(1, std::max(1, W / share)), between(1, std::max(1, H / share)),
                between(1, std::max(1, D / share)) });
        }
        const bool expected = fitsByCells(sizes, W, H, D);
        SCOPED_TRACE("round " + std::to_string(round));
        BinPacker packer(W, H, D, 0);
        std::vector<PackingBox> list = boxesOf(sizes);
        // The test ends at the first disagreement, and the trace above names the round.
        ASSERT_EQ(packer.packByRelations(list), expected);
        if (expected) {
            EXPECT_TRUE(packedInOneBin(list, W, H, D));
            ++fitting;
        } else {
            ++refuted;
        }
        EXPECT_TRUE(packer.undoStack.empty());
    }
    // Both outcomes have to occur often. Otherwise a search that gave the same answer every time
    // could pass nearly unnoticed.
    EXPECT_GT(fitting, 40);
    EXPECT_GT(refuted, 40);
}

// The clock is read by one call in a thousand: with the limit long past, the
// search goes on until the work count comes round, and the call that reads the
// clock is the last one counted.
TEST(RelationSearch, TheClockIsReadWhenTheWorkCountComesRound)
{
    const std::vector<std::array<int, 3>> sizes(8, { 5, 5, 5 });
    BinPacker unlimited(10, 10, 10, 0);
    std::vector<PackingBox> list = boxesOf(sizes);
    ASSERT_TRUE(unlimited.packByRelations(list));
    const std::int32_t callsToPack = unlimited.searchCalls;
    // Starting from a work count of 0, a successful search must end well before the count reaches
    // 1000. The second case below depends on this.
    ASSERT_LT(callsToPack, 990);

    struct Case {
        std::int64_t timeLimit;
        std::int32_t workCount;
        bool found;
        std::int32_t calls;
    };
    // A start at 999 comes round on the first call. A start at 995 counts 996, 997, 998, 999 and
    // then 0, so the fifth call reads the clock and ends the search.
    const Case cases[] = {
        { 0, 999, true, callsToPack }, // no limit: reading the clock changes nothing
        { 1, 0, true, callsToPack }, // found before the count comes round
        { 1, 999, false, 1 },
        { 1, 995, false, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("work count " + std::to_string(c.workCount) + ", limit " + std::to_string(c.timeLimit));
        BinPacker packer(10, 10, 10, 0);
        // Started at the clock's origin: a limit of 1 ms has long struck.
        packer.startTime = 0;
        packer.timeLimit = c.timeLimit;
        packer.workCount = c.workCount;
        // Rebuilt for each case, so that no positions from the previous search are carried over.
        list = boxesOf(sizes);
        EXPECT_EQ(packer.packByRelations(list), c.found);
        EXPECT_EQ(packer.stopped, !c.found);
        EXPECT_EQ(packer.searchCalls, c.calls);
        // The count goes up once per call and wraps at 1000. For the start at 995 with 5 calls it
        // ends at 0.
        EXPECT_EQ(packer.workCount, (c.workCount + c.calls) % 1000);
        EXPECT_TRUE(packer.undoStack.empty());
    }

    // On a long list one call already costs more than the time limit allows
    // between two readings: the first call's domain reduction reads the clock.
    BinPacker packer(10, 10, 10, 0);
    packer.startTime = 0;
    packer.timeLimit = 1;
    // Cubes of side 2 have 5 * 5 * 5 = 125 places in this bin, so 60 of them would fit. The
    // failure comes from the time limit, not from the sizes.
    list = boxesOf(std::vector<std::array<int, 3>>(60, { 2, 2, 2 }));
    EXPECT_FALSE(packer.packByRelations(list));
    EXPECT_TRUE(packer.stopped);
    EXPECT_EQ(packer.searchCalls, 1);
    EXPECT_TRUE(packer.undoStack.empty());
}

// A stopped search is not resumed: a later search on the same packer ends at
// its first call, without a packing.
TEST(RelationSearch, AStoppedPackerSearchesNoMore)
{
    BinPacker packer(10, 10, 10, 0);
    packer.stopped = true;
    // These four boxes fill the bin exactly and are packed in another test, so only the flag set
    // beforehand can make this search fail.
    std::vector<PackingBox> list = boxesOf(std::vector<std::array<int, 3>>(4, { 5, 5, 10 }));
    EXPECT_FALSE(packer.packByRelations(list));
    // The flag is tested before the call is counted.
    EXPECT_EQ(packer.searchCalls, 0);
}

TEST(RelationSearch, AFullUndoStackEndsTheSearchAndThePacking)
{
    // Four cubes too large: the first node clears the three codes left to the
    // pair (0, 1), and the third change fills a stack of three.
    BinPacker packer(10, 10, 10, 0);
    packer.undoLimit = 3;
    std::vector<PackingBox> list = boxesOf(std::vector<std::array<int, 3>>(4, { 6, 6, 6 }));
    try {
        packer.packByRelations(list);
        ADD_FAILURE() << "no exception";
    } catch (const kelo::cam::nest3::BinPackingErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "stack filled");
    }
    // One more entry is enough for the same three changes, and the search then ends with an
    // ordinary refutation. The packer is usable again after the exception.
    packer.undoLimit = 4;
    list = boxesOf(std::vector<std::array<int, 3>>(4, { 6, 6, 6 }));
    EXPECT_FALSE(packer.packByRelations(list));

    // The search over bins lets it through (packBins turns it into no bins).
    BinPacker search(10, 10, 10, 0);
    // Four of these boxes fill one bin, 4 * 250 = 1000, so five need two. With a lower bound of 1
    // and a best of 3 there is still something to improve, and the search has to test whether
    // boxes share a bin.
    search.boxes = boxesOf(std::vector<std::array<int, 3>>(5, { 5, 5, 10 }));
    search.prepareBoxes();
    search.prepareSearch();
    search.globalLowerBound = 1;
    search.bestBins = 3;
    search.undoLimit = 1;
    EXPECT_THROW(search.searchBins(0, 0, 1, 1), kelo::cam::nest3::BinPackingErrorException);
}

TEST(OneBinPatterns, TwoAndThreeBoxes)
{
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> sizes;
        bool fits;
        std::vector<Position> positions;
    };
    // Positions are exact because each row pins one pattern. The last of the three stacked slabs
    // goes against the far wall, 10 - 3 = 7, not directly onto the second, which ends at 6. In the
    // third L pattern the first two boxes are apart in y (4 <= 4), the first and third in x (4 <=
    // 4), and the last two in z (5 <= 5).
    const Case cases[] = {
        { "side by side along x", { { 6, 10, 10 }, { 4, 10, 10 } }, true, { { 0, 0, 0 }, { 6, 0, 0 } } },
        { "along y when x is too narrow", { { 6, 6, 10 }, { 6, 4, 10 } }, true, { { 0, 0, 0 }, { 0, 6, 0 } } },
        { "two that do not fit", { { 6, 6, 6 }, { 6, 6, 6 } }, false, { { 0, 0, 0 }, { 0, 0, 0 } } },
        { "three slabs stacked in depth", { { 10, 10, 3 }, { 10, 10, 3 }, { 10, 10, 3 } }, true,
            { { 0, 0, 0 }, { 0, 0, 3 }, { 0, 0, 7 } } },
        { "B alone across x", { { 6, 6, 10 }, { 4, 10, 10 }, { 6, 4, 10 } }, true,
            { { 0, 4, 0 }, { 6, 0, 0 }, { 0, 0, 0 } } },
        { "the third L pattern", { { 4, 4, 7 }, { 8, 5, 4 }, { 3, 8, 5 } }, true,
            { { 0, 0, 0 }, { 0, 4, 5 }, { 4, 0, 0 } } },
        { "three that do not fit", { { 6, 6, 6 }, { 6, 6, 6 }, { 6, 6, 6 } }, false,
            { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinPacker packer(10, 10, 10, 0);
        std::vector<PackingBox> list = boxesOf(c.sizes);
        const bool fits = list.size() == 2 ? packer.fitTwoBoxes(list) : packer.fitThreeBoxes(list);
        EXPECT_EQ(fits, c.fits);
        // Compared for failures too: a list that does not fit must keep its positions at the
        // origin.
        EXPECT_EQ(positionsOf(list), c.positions);
        if (fits) {
            EXPECT_TRUE(packedInOneBin(list, 10, 10, 10));
        }
    }
}

// The box at position i joins bin 1 that holds the boxes before it.
struct Decision {
    std::vector<std::array<int, 3>> sizes;
    bool stopped;
    bool fits;
};

TEST(OneBinDecision, BoundAndStopComeBeforeTheSearch)
{
    // In the bound case the volume, 4 * 144 = 576, would fit. But 6 + 6 > 10 in x and z leaves
    // only y to separate the boxes, and four heights of 4 make 16. The stopped case repeats a list
    // that fits, so its refusal comes from the flag alone.
    const Decision cases[] = {
        { { { 7, 7, 7 } }, false, true },
        { { { 6, 4, 6 }, { 6, 4, 6 }, { 6, 4, 6 }, { 6, 4, 6 } }, false, false }, // bound 2
        { { { 5, 5, 10 }, { 5, 5, 10 }, { 5, 5, 10 }, { 5, 5, 10 } }, false, true },
        { { { 5, 5, 10 }, { 5, 5, 10 }, { 5, 5, 10 }, { 5, 5, 10 } }, true, false },
        { std::vector<std::array<int, 3>>(17, { 2, 2, 2 }), false, true },
    };
    for (const Decision& c : cases) {
        BinPacker packer(10, 10, 10, 0);
        packer.boxes = boxesOf(c.sizes);
        packer.prepareSearch();
        packer.stopped = c.stopped;
        const std::size_t last = packer.boxes.size() - 1;
        // The last box stays without a bin; it is the candidate whose joining is being decided.
        for (std::size_t k = 0; k < last; ++k) {
            packer.boxes[k].bin = 1;
        }
        // Positions from an earlier decision must not leak into a failed one.
        packer.boxes[0].x = 1;
        // Taken after the stray coordinate is set, so a failed decision has to keep that value as
        // well.
        const std::vector<PackingBox> before = packer.boxes;
        EXPECT_EQ(packer.oneBinDecision(last, 1), c.fits);
        if (c.fits) {
            EXPECT_TRUE(packedInOneBin(packer.boxes, 10, 10, 10));
            for (const PackingBox& box : packer.boxes) {
                EXPECT_EQ(box.mark, 1);
            }
            EXPECT_EQ(packer.boxes[last].bin, 0) << "the caller assigns the bin";
        } else {
            EXPECT_EQ(positionsOf(packer.boxes), positionsOf(before));
        }
    }
}

TEST(CheckPlacement, OverlapsOfOneBinAreFaultsTouchingFacesAreNot)
{
    BinPacker packer(10, 10, 10, 0);
    std::vector<PackingBox> list = boxesOf({ { 4, 5, 6 }, { 2, 2, 2 } });
    for (PackingBox& box : list) {
        box.bin = 1;
        box.mark = 1;
    }
    // The first box is 4 wide, so the second one begins exactly where it ends.
    list[1].x = 4;
    EXPECT_NO_THROW(packer.checkPlacement(list));
    list[1].bin = 2;
    // The boxes now overlap in space, which is allowed because they are in different bins.
    list[1].x = 0;
    EXPECT_NO_THROW(packer.checkPlacement(list)) << "boxes of different bins";
    list[1].bin = 1;
    // Numbers that differ from the list positions show that the message reports the box numbers
    // and not the indices.
    list[0].number = 3;
    list[1].number = 7;
    // The second box now starts at 3, one unit inside the first, which ends at 4.
    list[1].x = 3;
    try {
        packer.checkPlacement(list);
        ADD_FAILURE() << "overlap not found";
    } catch (const kelo::cam::nest3::BinPackingErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "overlap Box 3,7: [4,5,6] [2,2,2]");
    }
    list[1].number = 3;
    // The boxes only touch again, so the duplicated number is the one thing left to object to.
    list[1].x = 4;
    EXPECT_THROW(packer.checkPlacement(list), kelo::cam::nest3::BinPackingErrorException) << "duplicated number";
}

// Two boxes that each fill the bin: the bound says 1, the search proves 2.
TEST(SearchBins, ClosingProvesTheHeuristicOptimal)
{
    BinPacker packer(10, 10, 10, 0);
    packer.boxes = boxesOf({ { 10, 10, 10 }, { 10, 10, 10 } });
    packer.prepareBoxes();
    packer.globalLowerBound = packer.lowerBound(packer.boxes);
    ASSERT_EQ(packer.globalLowerBound, 1);
    // One more than the number of boxes, so that any packing the heuristic finds counts as an
    // improvement.
    packer.bestBins = 3;
    packer.layerHeuristic();
    ASSERT_EQ(packer.bestBins, 2);
    packer.prepareBoxes();
    packer.prepareSearch();
    packer.searchBins(0, 0, packer.globalLowerBound, 1);
    // The best stays at 2 with stopped false: the search ran to its end without finding a packing
    // in one bin.
    EXPECT_EQ(packer.bestBins, 2);
    EXPECT_FALSE(packer.stopped);
}

// Gives the number of bins the layer heuristic reaches on its own, as the figure to compare
// packBins with.
std::size_t heuristicBins(int W, int H, int D, const std::vector<PackItem>& items, std::int32_t capacity)
{
    BinPacker packer(W, H, D, capacity);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto s = items[i].size();
        packer.boxes.push_back(PackingBox { static_cast<std::int32_t>(i) + 1, s[0], s[1], s[2], items[i].weight });
    }
    packer.prepareBoxes();
    packer.bestBins = static_cast<std::int32_t>(items.size()) + 1;
    // No packing of a box can reach a bound of 0, so the bound cannot end the heuristic early.
    packer.globalLowerBound = 0;
    // Layers are built once for each of the three axes. The boxes, the best packing and the bin
    // have to turn together, or sides would be compared with the wrong walls. The best count is
    // carried from run to run and not reset.
    for (int run = 0; run < 3; ++run) {
        packer.layerHeuristic();
        packer.turn(packer.boxes);
        packer.turn(packer.best);
        packer.turnBin();
    }
    return static_cast<std::size_t>(packer.bestBins);
}

nkgeo::Box<int, 3> binOf(int w, int h, int d)
{
    nkgeo::Box<int, 3> bin;
    bin.lower.entries = { 0, 0, 0 };
    bin.upper.entries = { w, h, d };
    return bin;
}

// Boxes whose layers waste room: the layer heuristic needs a bin more than the
// search over bins finds.
TEST(PackBins, ExactSearchNeedsFewerBinsThanTheLayers)
{
    struct Case {
        std::vector<std::array<int, 3>> sizes;
        std::size_t layerBins;
        std::size_t bins;
    };
    // Volume alone does not explain these counts. The second list has a volume of 879, less than
    // the 1000 of one bin, and still needs two. The third has 1092, so two bins are the least
    // possible.
    const Case cases[] = {
        { { { 6, 3, 8 }, { 8, 2, 8 }, { 3, 4, 3 }, { 5, 2, 5 }, { 8, 6, 2 } }, 2, 1 },
        { { { 8, 6, 3 }, { 4, 5, 8 }, { 8, 3, 2 }, { 7, 6, 3 }, { 8, 7, 3 }, { 3, 5, 7 }, { 8, 8, 2 } }, 3, 2 },
        { { { 5, 7, 8 }, { 4, 3, 6 }, { 2, 3, 2 }, { 5, 5, 4 }, { 4, 6, 3 }, { 4, 8, 5 }, { 5, 7, 4 }, { 4, 8, 8 } }, 3,
            2 },
    };
    for (const Case& c : cases) {
        std::vector<PackItem> items;
        for (const auto& s : c.sizes) {
            // An item is given by its two corners. With the lower one at the origin, the upper
            // corner equals the sides.
            items.push_back(PackItem { 0, 0, 0, s[0], s[1], s[2], 0 });
        }
        SCOPED_TRACE(std::to_string(items.size()) + " boxes");
        EXPECT_EQ(heuristicBins(10, 10, 10, items, 0), c.layerBins);
        const auto bins = kelo::cam::nest3::packBins(binOf(10, 10, 10), items, 0, 0);
        ASSERT_EQ(bins.size(), c.bins);
        std::vector<PackingBox> placed;
        for (const auto& bin : bins) {
            std::vector<PackingBox> inBin;
            for (const auto& p : bin) {
                // The index counts from 0 in the order of the items passed in, whatever order the
                // packer worked in. The sides are taken from the input, so a box placed in another
                // orientation would show up as an overlap or as leaving the bin.
                const auto& s = c.sizes[static_cast<std::size_t>(p.index)];
                inBin.push_back(PackingBox { p.index + 1, s[0], s[1], s[2], 0, p.x, p.y, p.z });
            }
            EXPECT_TRUE(packedInOneBin(inBin, 10, 10, 10));
            placed.insert(placed.end(), inBin.begin(), inBin.end());
        }
        // No item may be left out of the bins.
        EXPECT_EQ(placed.size(), items.size());
    }
}

// On random sets the search never ends below the bound nor above the layers.
TEST(PackBins, SearchStaysBetweenTheBoundAndTheLayers)
{
    std::mt19937 random(35);
    for (int round = 0; round < 60; ++round) {
        const int n = std::uniform_int_distribution<int>(2, 14)(random);
        // Every third round has a weight limit; a capacity of 0 means there is none.
        const std::int32_t capacity = round % 3 == 0 ? 20 : 0;
        std::vector<PackItem> items;
        std::vector<std::array<int, 3>> sizes;
        for (int i = 0; i < n; ++i) {
            const auto side = [&] { return std::uniform_int_distribution<int>(1, 9)(random); };
            // Each item can be packed alone: the sides are at most 9 in a bin of 10, and the
            // weights lie between 0 and 10, below the capacity of 20. Item 3, for example, weighs
            // 21 % 11 = 10.
            items.push_back(PackItem { 0, 0, 0, side(), side(), side(), (i * 7) % 11 });
            sizes.push_back({ items.back().upperX, items.back().upperY, items.back().upperZ });
        }
        SCOPED_TRACE("round " + std::to_string(round));
        // This bound ignores weights. It still holds in the rounds with a capacity, since a weight
        // limit can only raise the number of bins needed.
        BinPacker bound(10, 10, 10, 0);
        bound.boxes = boxesOf(sizes);
        const std::size_t lower = static_cast<std::size_t>(bound.lowerBound(bound.boxes));
        const auto bins = kelo::cam::nest3::packBins(binOf(10, 10, 10), items, capacity, 0);
        EXPECT_GE(bins.size(), lower);
        // The heuristic gets the same capacity, because otherwise its count would be no upper
        // limit for the weighted rounds.
        EXPECT_LE(bins.size(), heuristicBins(10, 10, 10, items, capacity));
        std::size_t count = 0;
        for (const auto& bin : bins) {
            std::vector<PackingBox> inBin;
            std::int64_t weight = 0;
            for (const auto& p : bin) {
                const auto& s = sizes[static_cast<std::size_t>(p.index)];
                inBin.push_back(PackingBox { p.index + 1, s[0], s[1], s[2], 0, p.x, p.y, p.z });
                weight += items[static_cast<std::size_t>(p.index)].weight;
            }
            EXPECT_TRUE(packedInOneBin(inBin, 10, 10, 10));
            if (capacity > 0) {
                EXPECT_LE(weight, capacity);
            }
            count += inBin.size();
        }
        EXPECT_EQ(count, items.size());
    }
}

} // namespace
