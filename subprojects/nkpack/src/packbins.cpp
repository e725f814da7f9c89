/*
 * Turns a bin and a list of items into placements per bin, with an empty result standing for
 * failure as well as for no items. packBins rejects what can be seen up front, then pack copies
 * the items into a BinPacker, computes a lower bound and runs the layer heuristic in up to three
 * orientations. The search over bins follows only if the best solution still uses more bins than
 * the bound, the list is short enough and time remains. Boxes are numbered from 1 in item order,
 * and that number leads each placement back to its item.
 */
#include "binpacker.h"

#include <nkpack/binpackingerror.h>
#include <nkpack/packbins.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace kelo::cam::nest3 {

// An inverted box gives three zeros, and a flat one gives 0 along its flat axis; pack refuses
// both, as it needs at least 1. Extents beyond int32 are capped: from -2,000,000,000 to
// 2,000,000,000 the result is 2,147,483,647, not a wrapped negative value.
std::array<std::int32_t, 3> PackItem::size() const
{
    if (upperX < lowerX || upperY < lowerY || upperZ < lowerZ) {
        return { 0, 0, 0 };
    }
    // Differences in 64 bits: lower and upper can be any int32.
    const auto extent = [](std::int32_t lower, std::int32_t upper) {
        const std::int64_t e = std::int64_t { upper } - lower;
        return static_cast<std::int32_t>(std::min<std::int64_t>(e, INT32_MAX));
    };
    return { extent(lowerX, upperX), extent(lowerY, upperY), extent(lowerZ, upperZ) };
}

// All inverted boxes count as the same empty box whatever their coordinates, but the weights must
// still match. A flat box, with upper equal to lower, is not empty here and is compared by
// coordinates.
bool operator==(const PackItem& a, const PackItem& b)
{
    const bool aEmpty = a.upperX < a.lowerX || a.upperY < a.lowerY || a.upperZ < a.lowerZ;
    const bool bEmpty = b.upperX < b.lowerX || b.upperY < b.lowerY || b.upperZ < b.lowerZ;
    const bool sameBox = (aEmpty && bEmpty)
        || (!aEmpty && !bEmpty && a.lowerX == b.lowerX && a.lowerY == b.lowerY && a.lowerZ == b.lowerZ
            && a.upperX == b.upperX && a.upperY == b.upperY && a.upperZ == b.upperZ);
    return sameBox && a.weight == b.weight;
}

namespace {

std::vector<std::vector<PlacedBox>> pack(
    const nkgeo::Box<int, 3>& bin, const std::vector<PackItem>& items, std::int32_t capacity, std::int64_t timeLimit)
{
    const std::int64_t startTime
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    std::int64_t boundDeadline = 0;
    if (timeLimit > 0) {
        // Milliseconds become nanoseconds; the cap comes before the multiplication so that a huge
        // limit cannot overflow. A limit of 1000 gives 1,000,000,000 ns, and the bound may use the
        // first 250,000,000 of them.
        const std::int64_t limit = std::min<std::int64_t>(timeLimit, INT64_MAX / 2'000'000) * 1'000'000;
        boundDeadline = startTime + std::max<std::int64_t>(1, limit / 4);
    }
    const std::int64_t W = std::int64_t { bin.upper.entries[0] } - bin.lower.entries[0];
    const std::int64_t H = std::int64_t { bin.upper.entries[1] } - bin.lower.entries[1];
    const std::int64_t D = std::int64_t { bin.upper.entries[2] } - bin.lower.entries[2];
    if (W > INT32_MAX || H > INT32_MAX || D > INT32_MAX) {
        throw BinPackingErrorException("bin too big");
    }
    if (items.size() + 1 > static_cast<std::size_t>(BinPacker::maxItems) + 1) {
        throw BinPackingErrorException("too big instance");
    }
    // Compared as doubles first: the product of three int32 can leave 64 bits.
    if (static_cast<double>(W) * static_cast<double>(H) * static_cast<double>(D)
        > static_cast<double>(BinPacker::maxBinVolume)) {
        throw BinPackingErrorException("bin too big");
    }
    BinPacker packer(
        static_cast<std::int32_t>(W), static_cast<std::int32_t>(H), static_cast<std::int32_t>(D), capacity);
    packer.startTime = startTime;
    packer.timeLimit = timeLimit;
    packer.boundDeadline = boundDeadline;
    packer.boxes.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::array<std::int32_t, 3> size = items[i].size();
        // One item that is flat, inverted or larger than the bin ends the whole call, since the
        // exception leaves no partial result.
        if (size[0] < 1 || size[0] > W) {
            throw BinPackingErrorException("Width of bin too small.");
        }
        if (size[1] < 1 || size[1] > H) {
            throw BinPackingErrorException("Height of bin too small.");
        }
        if (size[2] < 1 || size[2] > D) {
            throw BinPackingErrorException("Depth of bin too small.");
        }
        PackingBox box;
        box.number = static_cast<std::int32_t>(i) + 1;
        box.w = size[0];
        box.h = size[1];
        box.d = size[2];
        box.weight = items[i].weight;
        packer.boxes.push_back(box);
    }
    packer.prepareBoxes();
    // One more than the n bins that a box per bin would take, so it stands for "no solution yet"
    // and the first heuristic run is not skipped.
    packer.bestBins = static_cast<std::int32_t>(items.size()) + 1;
    packer.computeGlobalLowerBound();

    // Layers along the depth, then along the width, then along the height; the
    // third turn restores the first orientation.
    for (int run = 0; run < 3; ++run) {
        // The first run always completes, so there is a solution; the others
        // only improve it and are left out once the time limit has struck.
        if (packer.bestBins > packer.globalLowerBound && (run == 0 || !packer.timeUp())) {
            packer.layerHeuristic(run > 0);
        }
        // The boxes, the best solution and the bin turn together, even when the run was skipped;
        // otherwise their axes would no longer agree. A 3 x 5 x 7 bin becomes 5 x 7 x 3, then 7 x
        // 3 x 5, then 3 x 5 x 7 again.
        packer.turn(packer.boxes);
        packer.turn(packer.best);
        packer.turnBin();
    }
    // The exact search, from the heuristic's solution down towards the bound.
    packer.prepareBoxes();
    if (packer.bestBins > packer.globalLowerBound && items.size() <= static_cast<std::size_t>(BinPacker::searchBoxLimit)
        && !packer.timeUp()) {
        packer.prepareSearch();
        // Once for all n boxes (two bytes a pair); every relation search uses the
        // first rows and columns. Only the search needs them.
        packer.prepareRelations(items.size());
        packer.searchBins(0, 0, packer.globalLowerBound, 1);
    }
    // Has to precede the lookup by number below, which dereferences an entry for each item.
    if (packer.best.size() != items.size()) {
        throw BinPackingErrorException("not correct amount of Boxes");
    }

    std::vector<std::vector<PlacedBox>> result(static_cast<std::size_t>(packer.bestBins));
    std::vector<const PackingBox*> byNumber(items.size() + 1, nullptr);
    for (const PackingBox& box : packer.best) {
        byNumber[static_cast<std::size_t>(box.number)] = &box;
    }
    // Going through the items rather than through best puts the placements of each bin in
    // ascending item order. Bins count from 1, so a box in bin 2 lands in result[1].
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PackingBox& box = *byNumber[i + 1];
        PlacedBox placed;
        placed.index = static_cast<std::int32_t>(i);
        placed.x = box.x;
        placed.y = box.y;
        placed.z = box.z;
        result[static_cast<std::size_t>(box.bin - 1)].push_back(placed);
    }
    return result;
}

} // namespace

std::vector<std::vector<PlacedBox>> packBins(
    const nkgeo::Box<int, 3>& bin, const std::vector<PackItem>& boxes, std::int32_t capacity, std::int64_t timeLimit)
{
    // Only an inverted bin is refused here; a flat one passes and then fails on the first item's
    // size check.
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (bin.upper.entries[axis] < bin.lower.entries[axis]) {
            spdlog::warn("Bin packing failed: the bin is inverted.");
            return {};
        }
    }
    if (boxes.empty()) {
        return {};
    }
    // A capacity of 0 or less means no weight limit. Otherwise an item heavier than the capacity
    // fits in no bin, so the call ends before any packing work.
    if (capacity > 0) {
        for (const PackItem& item : boxes) {
            if (item.weight > capacity) {
                spdlog::warn(
                    "Bin packing failed: an item of weight {} exceeds the capacity {}.", item.weight, capacity);
                return {};
            }
        }
    }
    try {
        // Only the packer's own exception becomes an empty result; others, such as a failed
        // allocation, reach the caller.
        return pack(bin, boxes, capacity, timeLimit);
    } catch (const BinPackingErrorException& e) {
        spdlog::warn("Bin packing failed: {}", e.what());
        return {};
    }
}

} // namespace kelo::cam::nest3
