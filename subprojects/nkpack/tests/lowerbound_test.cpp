#include "binpacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

using kelo::cam::nest3::BinPacker;
using kelo::cam::nest3::PackingBox;
using kelo::cam::nest3::WorkList;

std::vector<PackingBox> boxesOf(const std::vector<std::array<int, 3>>& sizes)
{
    std::vector<PackingBox> list;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        PackingBox box { static_cast<int>(i) + 1, sizes[i][0], sizes[i][1], sizes[i][2] };
        box.volume = std::int64_t { box.w } * box.h * box.d;
        box.x = static_cast<int>(i);
        box.y = 2 * static_cast<int>(i);
        box.z = 3 * static_cast<int>(i);
        list.push_back(box);
    }
    return list;
}

TEST(LowerBound, BoundsOfSmallInstances)
{
    struct Case {
        std::array<int, 3> bin;
        std::vector<std::array<int, 3>> boxes;
        int stacking;
        int lower;
    };
    const Case cases[] = {
        { { 10, 10, 10 }, {}, 0, 0 },
        { { 10, 10, 10 }, { { 5, 9, 9 }, { 9, 9, 5 } }, 1, 1 },
        { { 10, 10, 10 }, { { 6, 4, 6 }, { 6, 4, 6 }, { 6, 4, 6 } }, 2, 2 },
        { { 10, 10, 10 }, { { 10, 10, 10 }, { 10, 10, 10 } }, 1, 1 },
        // Nine boxes of just over an eighth of the bin: only the volume shows it.
        { { 10, 10, 10 }, std::vector<std::array<int, 3>>(9, { 5, 5, 5 }), 1, 2 },
        // A pallet column whose volume leaves 32 bits.
        { { 1200, 1000, 2000 }, std::vector<std::array<int, 3>>(7, { 1200, 1000, 300 }), 1, 2 },
        { { 1300, 1300, 1300 }, std::vector<std::array<int, 3>>(9, { 650, 650, 650 }), 1, 2 },
    };
    for (const Case& c : cases) {
        BinPacker packer(c.bin[0], c.bin[1], c.bin[2], 0);
        std::vector<PackingBox> list = boxesOf(c.boxes);
        const std::vector<PackingBox> before = list;
        EXPECT_EQ(packer.stackingBound(list), c.stacking) << c.boxes.size() << " boxes";
        EXPECT_EQ(packer.lowerBound(list), c.lower) << c.boxes.size() << " boxes";
        ASSERT_EQ(list.size(), before.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ((std::array<int, 6> { list[i].w, list[i].h, list[i].d, list[i].x, list[i].y, list[i].z }),
                (std::array<int, 6> { before[i].w, before[i].h, before[i].d, before[i].x, before[i].y, before[i].z }));
        }
        EXPECT_EQ((std::array<int, 3> { packer.W, packer.H, packer.D }), c.bin);
    }
}

TEST(LowerBound, DistinctSizesAreSortedOnceAndLimited)
{
    const BinPacker packer(10, 10, 10, 0);
    const std::vector<PackingBox> list = boxesOf({ { 4, 1, 9 }, { 2, 3, 9 }, { 4, 5, 1 }, { 7, 5, 2 } });
    EXPECT_EQ(packer.distinctSizes(list, 5, 0), (std::vector<int> { 2, 4 }));
    EXPECT_EQ(packer.distinctSizes(list, 5, 1), (std::vector<int> { 1, 3, 5 }));
    EXPECT_EQ(packer.distinctSizes(list, 2, 2), (std::vector<int> { 1, 2 }));
}

// The bound of the whole instance, taken before the search, stops taking widths
// at a quarter of the time limit; the bounds inside the search only once the
// limit itself has struck. Nine boxes of just over an eighth of the bin need
// the widths for their bound of 2 (the stacking bound is 1).
TEST(LowerBound, OnlyTheStruckLimitCutsTheBoundsOfTheSearch)
{
    using namespace std::chrono;
    const std::int64_t now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    const std::int64_t hour = duration_cast<nanoseconds>(hours(1)).count();
    struct Case {
        const char* clock;
        std::int64_t startTime;
        std::int64_t timeLimit; // ms
        int globalBound;
        int searchBound;
    };
    // The limits are hours long, so that no run of the test gets near them.
    const Case cases[] = {
        { "no limit", now, 0, 2, 2 },
        { "before a quarter of the limit", now, 4 * 3'600'000, 2, 2 },
        { "past a quarter, before the limit", now - hour, 2 * 3'600'000, 1, 2 },
        { "past the limit", now - 4 * hour, 3'600'000, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        BinPacker packer(10, 10, 10, 0);
        packer.boxes = boxesOf(std::vector<std::array<int, 3>>(9, { 5, 5, 5 }));
        packer.startTime = c.startTime;
        packer.timeLimit = c.timeLimit;
        packer.boundDeadline = c.timeLimit > 0 ? c.startTime + c.timeLimit * 1'000'000 / 4 : 0;
        packer.computeGlobalLowerBound();
        EXPECT_EQ(packer.globalLowerBound, c.globalBound);
        EXPECT_EQ(packer.lowerBound(packer.boxes), c.searchBound);
        if (c.searchBound == 2) {
            // The one-bin test of the search turns the nine boxes down by the
            // bound alone, without a relation search.
            WorkList list;
            list.boxes = packer.boxes;
            EXPECT_FALSE(packer.oneBinHeuristic(list));
            EXPECT_EQ(packer.relaxations, 0);
        }
    }
}

// The bound over widths and depths by its plain definition, one pass over the
// boxes per pair, for one orientation.
int plainVolumeBound(const BinPacker& packer, const std::vector<PackingBox>& list, int b)
{
    const int W = packer.W;
    const int H = packer.H;
    const int D = packer.D;
    int g = b;
    for (const int p : packer.distinctSizes(list, W / 2, 0)) {
        for (const int q : packer.distinctSizes(list, D / 2, 2)) {
            std::int64_t hBig = 0;
            std::int64_t vSmall = 0;
            for (const PackingBox& box : list) {
                if (box.w > W - p && box.d > D - q) {
                    hBig += box.h;
                } else if (box.w >= p && box.d >= q) {
                    vSmall += box.volume;
                }
            }
            const double free = static_cast<double>(std::int64_t { H } * b - hBig) * W * D;
            const double v = std::ceil((static_cast<double>(vSmall) - free) / static_cast<double>(packer.binVolume));
            g = std::max(g, b + static_cast<int>(std::max(0.0, v)));
        }
    }
    return g;
}

TEST(LowerBound, AgreesWithThePlainDefinitionOnRandomSets)
{
    std::mt19937 random(35);
    for (int round = 0; round < 40; ++round) {
        const int W = std::uniform_int_distribution<int>(5, 60)(random);
        const int H = std::uniform_int_distribution<int>(5, 60)(random);
        const int D = std::uniform_int_distribution<int>(5, 60)(random);
        std::vector<std::array<int, 3>> sizes;
        const int count = std::uniform_int_distribution<int>(1, 50)(random);
        for (int i = 0; i < count; ++i) {
            sizes.push_back({ std::uniform_int_distribution<int>(1, W)(random),
                std::uniform_int_distribution<int>(1, H)(random), std::uniform_int_distribution<int>(1, D)(random) });
        }
        BinPacker packer(W, H, D, 0);
        std::vector<PackingBox> list = boxesOf(sizes);
        int expected = 0;
        for (int turn = 0; turn < 3; ++turn) {
            expected = std::max(expected, plainVolumeBound(packer, list, packer.stackingBound(list)));
            packer.turn(list);
            packer.turnBin();
        }
        EXPECT_EQ(packer.lowerBound(list), expected) << "round " << round;
    }
}

} // namespace
