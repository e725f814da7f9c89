// packBins against a checker of its own: plain box arithmetic on the result,
// which knows nothing of layers or strips.
#include "binpacker.h"

#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <nkpack/packbins.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelo::cam::nest3::BinPacker;
using kelo::cam::nest3::packBins;
using kelo::cam::nest3::PackingBox;
using kelo::cam::nest3::PackItem;
using kelo::cam::nest3::PlacedBox;
using Bins = std::vector<std::vector<PlacedBox>>;

nkgeo::Box<int, 3> binOf(int w, int h, int d)
{
    nkgeo::Box<int, 3> bin;
    bin.lower.entries = { 0, 0, 0 };
    bin.upper.entries = { w, h, d };
    return bin;
}

// The lower corner is 0, as in binOf, which lets the tests below take upperX, upperY and upperZ as
// the sides when they sum volumes.
PackItem item(int w, int h, int d, int weight = 0)
{
    return PackItem { 0, 0, 0, w, h, d, weight };
}

// Every item in exactly one bin, inside it, no two overlapping, and the
// weights of a bin at most the capacity when the limit is on.
void expectValid(
    const nkgeo::Box<int, 3>& bin, const std::vector<PackItem>& items, std::int32_t capacity, const Bins& bins)
{
    const std::int64_t size[3] = { std::int64_t { bin.upper.entries[0] } - bin.lower.entries[0],
        std::int64_t { bin.upper.entries[1] } - bin.lower.entries[1],
        std::int64_t { bin.upper.entries[2] } - bin.lower.entries[2] };
    std::vector<int> seen(items.size(), 0);
    for (std::size_t b = 0; b < bins.size(); ++b) {
        // A failed ASSERT leaves only this function, not the test that called it, so the caller
        // goes on with its next instance.
        ASSERT_FALSE(bins[b].empty()) << "bin " << b << " is empty";
        std::int64_t weight = 0;
        for (std::size_t i = 0; i < bins[b].size(); ++i) {
            const PlacedBox& p = bins[b][i];
            // Both ends are asserted, not just expected, because the index is used as a subscript
            // right below.
            ASSERT_GE(p.index, 0);
            ASSERT_LT(static_cast<std::size_t>(p.index), items.size());
            ++seen[static_cast<std::size_t>(p.index)];
            if (i > 0) {
                // Strictly rising, so an item listed twice in one bin fails here as well.
                EXPECT_LT(bins[b][i - 1].index, p.index) << "a bin lists its boxes in input order";
            }
            // The rotation has to be the identity: boxes are not turned, and the extents below are
            // therefore the item's own, axis by axis.
            EXPECT_EQ((std::vector<int> { p.r1, p.r2, p.r3, p.r4, p.r5, p.r6, p.r7, p.r8, p.r9 }),
                (std::vector<int> { 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
            const PackItem& it = items[static_cast<std::size_t>(p.index)];
            const std::int64_t lo[3] = { p.x, p.y, p.z };
            const std::int64_t ext[3] = { std::int64_t { it.upperX } - it.lowerX,
                std::int64_t { it.upperY } - it.lowerY, std::int64_t { it.upperZ } - it.lowerZ };
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(lo[a], 0) << "item " << p.index << " axis " << a;
                EXPECT_LE(lo[a] + ext[a], size[a]) << "item " << p.index << " axis " << a;
            }
            weight += it.weight;
            for (std::size_t j = 0; j < i; ++j) {
                const PlacedBox& q = bins[b][j];
                const PackItem& jt = items[static_cast<std::size_t>(q.index)];
                const std::int64_t qlo[3] = { q.x, q.y, q.z };
                const std::int64_t qext[3] = { std::int64_t { jt.upperX } - jt.lowerX,
                    std::int64_t { jt.upperY } - jt.lowerY, std::int64_t { jt.upperZ } - jt.lowerZ };
                // Two boxes are disjoint when one axis separates them. Faces may touch: 0 to 5 and
                // 5 to 10 count as apart, since 5 <= 5. With j < i each pair is compared once.
                bool apart = false;
                for (int a = 0; a < 3; ++a) {
                    apart = apart || lo[a] + ext[a] <= qlo[a] || qlo[a] + qext[a] <= lo[a];
                }
                EXPECT_TRUE(apart) << "items " << p.index << " and " << q.index << " overlap in bin " << b;
            }
        }
        if (capacity > 0) {
            EXPECT_LE(weight, capacity) << "bin " << b;
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(seen[i], 1) << "item " << i;
    }
}

// Sets up the packer by hand and asks for its bound without a search. Weights are left at 0 and
// the limit off, so the bound follows from the sizes alone; it holds for weighted instances too,
// since a weight limit can only add bins.
std::int32_t lowerBoundOf(const nkgeo::Box<int, 3>& bin, const std::vector<PackItem>& items)
{
    BinPacker packer(bin.upper.entries[0] - bin.lower.entries[0], bin.upper.entries[1] - bin.lower.entries[1],
        bin.upper.entries[2] - bin.lower.entries[2], 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto s = items[i].size();
        packer.boxes.push_back(PackingBox { static_cast<std::int32_t>(i) + 1, s[0], s[1], s[2], 0 });
    }
    packer.prepareBoxes();
    return packer.lowerBound(packer.boxes);
}

// The search may stop at its time limit, so no exact bin count is expected, only what holds for
// each result: valid placements and no fewer bins than the bounds.
TEST(PackBins, RandomSetsArePackedValidlyAndNeverBelowTheBounds)
{
    struct Case {
        int W, H, D;
        int maxSide; // largest box side as a share of the bin side, in percent
        int count;
        std::int32_t capacity;
    };
    const Case cases[] = {
        { 100, 80, 60, 50, 40, 0 },
        { 100, 80, 60, 90, 25, 0 },
        { 1200, 1000, 2000, 40, 120, 0 },
        { 30, 30, 30, 60, 60, 50 },
        { 1300, 1300, 1300, 70, 80, 400 },
    };
    std::mt19937 random(20261219);
    for (const Case& c : cases) {
        for (int round = 0; round < 8; ++round) {
            std::vector<PackItem> items;
            std::int64_t volume = 0;
            for (int i = 0; i < c.count; ++i) {
                const auto side = [&](int s) {
                    // A bin side of 1200 at 40 percent gives lengths from 1 to 480. The max keeps
                    // the range valid when the share rounds down to 0.
                    return std::uniform_int_distribution<int>(1, std::max(1, s * c.maxSide / 100))(random);
                };
                // At most the capacity, because a heavier item would have the whole instance
                // refused. Without a limit the 7 has no effect.
                const int weight = c.capacity > 0 ? std::uniform_int_distribution<int>(0, c.capacity)(random) : 7;
                items.push_back(item(side(c.W), side(c.H), side(c.D), weight));
                volume += std::int64_t { items.back().upperX } * items.back().upperY * items.back().upperZ;
            }
            SCOPED_TRACE("bin " + std::to_string(c.W) + "x" + std::to_string(c.H) + "x" + std::to_string(c.D)
                + " round " + std::to_string(round));
            const auto bin = binOf(c.W, c.H, c.D);
            const Bins bins = packBins(bin, items, c.capacity, 1000);
            ASSERT_FALSE(bins.empty());
            expectValid(bin, items, c.capacity, bins);
            const std::int64_t binVolume = std::int64_t { c.W } * c.H * c.D;
            // Volume divided by bin volume, rounded up: 480,001 in a bin of 100 x 80 x 60 needs
            // (480,001 + 479,999) / 480,000 = 2 bins.
            EXPECT_GE(static_cast<std::int64_t>(bins.size()), (volume + binVolume - 1) / binVolume);
            EXPECT_GE(static_cast<std::int32_t>(bins.size()), lowerBoundOf(bin, items));
        }
    }
}

// Boxes of one size that are not turned fit a bin at most as often as a regular grid holds them,
// so the best count is known without a search.
TEST(PackBins, EqualBoxesNeedTheClosedFormCount)
{
    struct Case {
        int W, H, D, w, h, d, count;
    };
    const Case cases[] = {
        { 10, 10, 10, 5, 5, 5, 8 },
        { 10, 10, 10, 5, 5, 5, 9 },
        { 10, 10, 10, 10, 10, 4, 3 },
        { 1200, 1000, 2000, 300, 400, 500, 100 },
        { 1300, 1300, 1300, 650, 650, 650, 8 },
        { 1300, 1300, 1300, 1300, 1300, 1300, 3 },
        { 100, 70, 40, 33, 20, 13, 500 },
        { 50, 50, 50, 7, 11, 13, 1000 },
    };
    for (const Case& c : cases) {
        const std::vector<PackItem> items(static_cast<std::size_t>(c.count), item(c.w, c.h, c.d));
        const auto bin = binOf(c.W, c.H, c.D);
        const Bins bins = packBins(bin, items, 0, 1000);
        // Only whole boxes count on each axis, so the divisions round down. For 33 x 20 x 13 in
        // 100 x 70 x 40 that is 3 * 3 * 3 = 27, and 500 boxes take (500 + 26) / 27 = 19 bins,
        // where the volume alone would ask for 16.
        const int perBin = (c.W / c.w) * (c.H / c.h) * (c.D / c.d);
        SCOPED_TRACE(std::to_string(c.count) + " boxes " + std::to_string(c.w) + "x" + std::to_string(c.h) + "x"
            + std::to_string(c.d));
        EXPECT_EQ(static_cast<int>(bins.size()), (c.count + perBin - 1) / perBin);
        expectValid(bin, items, 0, bins);
    }
}

// Cubes of side 2 in a bin of side 10 would all fit together, so only the weights can ask for a
// second bin. A sum may reach the capacity exactly: four weights of 5 at capacity 10 take two
// bins.
TEST(PackBins, WeightLimitDecidesTheBinsWhenSizesWouldFit)
{
    struct Case {
        std::vector<int> weights;
        std::int32_t capacity;
        std::size_t bins;
    };
    const Case cases[] = {
        { { 60, 60 }, 100, 2 },
        { { 60, 60 }, 0, 1 },
        { { 60, 60 }, -5, 1 },
        { { 6, 6, 6 }, 10, 3 },
        { { 5, 5, 5, 5 }, 10, 2 },
        { { 100, 0, 0 }, 100, 1 },
        // A negative weight is a weight like any other: it leaves room for more.
        { { -1 }, 100, 1 },
        { { -1 }, 0, 1 },
        { { 8, 7, -5 }, 10, 1 },
    };
    for (const Case& c : cases) {
        std::vector<PackItem> items;
        for (const int w : c.weights) {
            items.push_back(item(2, 2, 2, w));
        }
        const auto bin = binOf(10, 10, 10);
        const Bins bins = packBins(bin, items, c.capacity, 0);
        SCOPED_TRACE("capacity " + std::to_string(c.capacity));
        EXPECT_EQ(bins.size(), c.bins);
        expectValid(bin, items, c.capacity, bins);
    }
}

TEST(PackBins, PositionsAreMeasuredFromTheBinCornerAndIndicesFollowTheInput)
{
    nkgeo::Box<int, 3> bin;
    bin.lower.entries = { 10, 10, 10 };
    bin.upper.entries = { 20, 20, 20 };
    // The item's own corner at 5 plays no part, only its side of 10 does. It fills the bin, and
    // its position is 0 and not the bin corner's 10.
    const Bins one = packBins(bin, { PackItem { 5, 5, 5, 15, 15, 15, 0 } }, 0, 0);
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(one[0][0], (PlacedBox { 0, 0, 0, 0 }));

    // Small, large, small: the packer sorts by volume inside, the result does not.
    const std::vector<PackItem> items { item(1, 1, 1), item(10, 10, 6), item(2, 2, 2), item(10, 10, 5) };
    // Depths 6 and 5 add up to 11 over the full width and height, so the two slabs need a bin
    // each; the small boxes fit in beside them.
    const Bins bins = packBins(binOf(10, 10, 10), items, 0, 0);
    ASSERT_EQ(bins.size(), 2U);
    expectValid(binOf(10, 10, 10), items, 0, bins);
}

// A refused instance shows as an empty result, and each cause is expected to log exactly one
// warning.
TEST(PackBins, RefusedInstancesGiveNoBinsAndAWarning)
{
    struct Case {
        const char* what;
        nkgeo::Box<int, 3> bin;
        std::vector<PackItem> items;
        std::int32_t capacity;
        std::string warning;
    };
    nkgeo::Box<int, 3> inverted = binOf(10, 10, 10);
    inverted.upper.entries[1] = -1;
    // An inverted item has size 0 on each axis, as the PackItem test shows, so the width is what
    // gets reported. The 2000 x 10 x 10 item has far less volume than its bin and fails by one
    // side alone. A side of 2,000,000,000 fits an int, but its cube is beyond 64 bits.
    const Case cases[] = {
        { "inverted bin", inverted, { item(1, 1, 1) }, 0, "inverted" },
        { "item of height 0", binOf(10, 10, 10), { item(1, 0, 1) }, 0, "Height of bin too small." },
        { "inverted item", binOf(10, 10, 10), { PackItem { 5, 0, 0, 4, 1, 1, 0 } }, 0, "Width of bin too small." },
        { "too deep item", binOf(10, 10, 10), { item(1, 1, 11) }, 0, "Depth of bin too small." },
        { "2000 mm side in a 1300 mm bin", binOf(1300, 1300, 1300), { item(2000, 10, 10) }, 0,
            "Width of bin too small." },
        { "heavier than the capacity", binOf(10, 10, 10), { item(1, 1, 1, 101) }, 100, "exceeds the capacity" },
        { "too many items", binOf(100, 100, 100), std::vector<PackItem>(10000, item(1, 1, 1)), 0, "too big instance" },
        { "bin beyond 64-bit volume sums", binOf(2000000000, 2000000000, 2000000000), { item(1, 1, 1) }, 0,
            "bin too big" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kelo::testing::LogCapture log;
        EXPECT_TRUE(packBins(c.bin, c.items, c.capacity, 0).empty());
        const auto warnings = log.messages(spdlog::level::warn);
        ASSERT_EQ(warnings.size(), 1U);
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
    EXPECT_TRUE(packBins(binOf(10, 10, 10), {}, 0, 0).empty());
    // The weight check reads the capacity only when the limit is on.
    EXPECT_EQ(packBins(binOf(10, 10, 10), { item(1, 1, 1, 101) }, 0, 0).size(), 1U);
    // One item below the refused 10000: the unit cubes take 9999 of 1,000,000, so one bin is
    // enough.
    EXPECT_EQ(packBins(binOf(100, 100, 100), std::vector<PackItem>(9999, item(1, 1, 1)), 0, 0).size(), 1U);
}

// A limit that strikes in the bounds, the first layer run or the search: every
// box is still placed, validly.
TEST(PackBins, AStruckTimeLimitStillPlacesEveryBox)
{
    struct Case {
        int count;
        std::int64_t timeLimit;
        std::int32_t capacity;
    };
    // How far a run gets in 1 ms depends on the machine, so the checks below hold wherever it
    // stops. In the case with capacity 300, the 400 weights add up to 2385, which takes at least 8
    // bins.
    const Case cases[] = { { 9999, 1, 0 }, { 9999, 20, 0 }, { 400, 1, 300 }, { 400, 5, 0 }, { 60, 1, 0 } };
    std::mt19937 random(9999);
    const auto bin = binOf(1200, 800, 1600);
    for (const Case& c : cases) {
        std::vector<PackItem> items;
        std::int64_t volume = 0;
        for (int i = 0; i < c.count; ++i) {
            const auto side = [&] { return std::uniform_int_distribution<int>(20, 400)(random); };
            // Weights run from 0 to 12 and sides stop at 400, half the bin's shortest, so no item
            // is refused for its size or weight.
            items.push_back(item(side(), side(), side(), i % 13));
            volume += std::int64_t { items.back().upperX } * items.back().upperY * items.back().upperZ;
        }
        SCOPED_TRACE(std::to_string(c.count) + " boxes, " + std::to_string(c.timeLimit) + " ms");
        const Bins bins = packBins(bin, items, c.capacity, c.timeLimit);
        ASSERT_FALSE(bins.empty());
        expectValid(bin, items, c.capacity, bins);
        const std::int64_t binVolume = std::int64_t { 1200 } * 800 * 1600;
        EXPECT_GE(static_cast<std::int64_t>(bins.size()), (volume + binVolume - 1) / binVolume);
    }
}

// Once one axis is inverted the whole size is 0, and two such boxes are equal whatever their
// corners, provided the weights match. For other boxes the corners count: the unit cubes at 0 and
// at 1 differ.
TEST(PackItem, SizeAndEqualityTreatEveryInvertedBoxAlike)
{
    EXPECT_EQ((PackItem { 1, 2, 3, 4, 6, 8, 0 }.size()), (std::array<std::int32_t, 3> { 3, 4, 5 }));
    EXPECT_EQ((PackItem { 1, 2, 3, 0, 6, 8, 0 }.size()), (std::array<std::int32_t, 3> { 0, 0, 0 }));
    EXPECT_EQ((PackItem { 1, 2, 3, 0, 6, 8, 5 }), (PackItem { 0, 9, 0, 0, 0, 0, 5 }));
    EXPECT_FALSE((PackItem { 1, 2, 3, 0, 6, 8, 5 }) == (PackItem { 1, 2, 3, 0, 6, 8, 6 }));
    EXPECT_FALSE((PackItem { 0, 0, 0, 1, 1, 1, 0 }) == (PackItem { 1, 1, 1, 2, 2, 2, 0 }));
}

// Calls share nothing: the same instance packed on several threads at once
// gives the same bins every time. Without a time limit the search runs until it
// has proved its best solution, so the instances are small enough to be proved.
TEST(PackBins, ConcurrentCallsAgree)
{
    std::mt19937 random(4);
    const auto bin = binOf(120, 100, 80);
    for (int round = 0; round < 6; ++round) {
        std::vector<PackItem> items;
        for (int i = 0; i < 12; ++i) {
            const auto side = [&] { return std::uniform_int_distribution<int>(5, 60)(random); };
            // Twelve boxes of weight 3 make 36, below the capacity of 40: the limit is on but
            // never forces a second bin.
            items.push_back(item(side(), side(), side(), 3));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        // A run on its own comes first, so that the threads are compared with it and not just with
        // each other.
        const Bins expected = packBins(bin, items, 40, 0);
        expectValid(bin, items, 40, expected);
        // Sized before the threads start, as each of them writes through a reference to its own
        // element; growing the vector would move the elements.
        std::vector<Bins> results(4);
        std::vector<std::thread> threads;
        for (Bins& result : results) {
            threads.emplace_back([&] { result = packBins(bin, items, 40, 0); });
        }
        // The results may be read only after the joins, and a std::thread destroyed while joinable
        // ends the program.
        for (std::thread& t : threads) {
            t.join();
        }
        for (const Bins& result : results) {
            EXPECT_EQ(result, expected);
        }
    }
}

} // namespace
