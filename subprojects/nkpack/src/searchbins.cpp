// Branch and bound over the bins: each box in turn into an open bin or a new
// one; near the root, bins that are full enough are closed for good.
#include "binpacker.h"

#include <nkpack/binpackingerror.h>

#include <algorithm>
#include <optional>
#include <string>

namespace kelo::cam::nest3 {

namespace {

// What a node of the search puts aside before it closes its first bin. Closing takes boxes out of
// the middle of the list, so the whole state is copied and later put back.
struct Snapshot {
    std::vector<char> closed;
    std::vector<PackingBox> boxes;
    std::vector<PackingBox> closedBoxes;
    std::vector<std::int64_t> remainingWeight;
    std::int32_t closedCount = 0;
};

} // namespace

void BinPacker::prepareSearch()
{
    const std::size_t n = boxes.size();
    closedBoxes.clear();
    // Bins are numbered from 1, so slot 0 is never a bin. The size also preserves the box count, n
    // = size - 2, for the number check in searchBins after boxes has shrunk.
    closed.assign(n + 2, 0);
    remainingWeight.assign(n + 2, capacity);
    closedCount = 0;
    searchCalls = 0;
    searchCallLimit = 0;
    workCount = 0;
    stopped = false;
    found = false;
    finished = false;
}

bool BinPacker::oneBinHeuristic(WorkList& list)
{
    for (PackingBox& box : list.boxes) {
        box.x = box.y = box.z = 0;
    }
    switch (list.boxes.size()) {
    case 0:
        throw BinPackingErrorException("no Boxes in oneBinHeuristic");
    // The size of a lone box is not tested here: it must fit the bin, and it stays at the corner
    // set above.
    case 1:
        return true;
    case 2:
        return fitTwoBoxes(list.boxes);
    case 3:
        return fitThreeBoxes(list.boxes);
    default:
        break;
    }
    if (lowerBound(list.boxes) > 1 || stopped) {
        return false;
    }
    // branchOnRelations compares the count with the limit for equality, so it has to start from 0.
    // A search cut off there also gives false, which then proves nothing about the set.
    searchCalls = 0;
    searchCallLimit = closingCallLimit;
    const bool fits = packByRelations(list.boxes);
    searchCallLimit = 0;
    if (fits) {
        checkPlacement(list.boxes);
    }
    return fits;
}

// Boxes before start have a bin, those from start on have none. bins counts the closed bins too,
// and bound is a lower bound on the bins this branch ends with. Each return hands back the
// assignments and weights as they came.
void BinPacker::searchBins(std::size_t start, std::int32_t bins, std::int32_t bound, std::int32_t level)
{
    if (bestBins <= bins || bestBins == globalLowerBound) {
        return;
    }
    if (timeUp()) {
        stopped = true;
    }
    if (stopped) {
        return;
    }
    if (start == boxes.size()) {
        saveSolution(bins);
        return;
    }
    std::optional<Snapshot> snapshot;
    const auto restore = [&] {
        closed = std::move(snapshot->closed);
        boxes = std::move(snapshot->boxes);
        closedBoxes = std::move(snapshot->closedBoxes);
        remainingWeight = std::move(snapshot->remainingWeight);
        closedCount = snapshot->closedCount;
    };
    if (level <= closingLevels && bins >= 1) {
        for (std::int32_t l = 1; l <= bins && !stopped; ++l) {
            if (closed[static_cast<std::size_t>(l)] != 0) {
                continue;
            }
            WorkList list;
            std::int64_t volume = 0;
            for (std::size_t k = 0; k < start; ++k) {
                if (boxes[k].bin == l) {
                    list.boxes.push_back(boxes[k]);
                    list.origin.push_back(k);
                    volume += boxes[k].volume;
                }
            }
            const std::size_t count = list.boxes.size();
            if (start == 0 || count == 0) {
                throw BinPackingErrorException("bin with no Boxes");
            }
            if (volume < binVolume / 2) {
                continue;
            }
            // A local count: with 100 left, candidates of 60, 50 and 30 that pass the one-bin test
            // join as 60 and 30. The bin is closed with all that joined or stays open.
            std::int64_t weightLeft = remainingWeight[static_cast<std::size_t>(l)];
            for (std::size_t k = start; k < boxes.size() && !stopped; ++k) {
                const PackingBox& candidate = boxes[k];
                if (candidate.number < 1 || static_cast<std::size_t>(candidate.number) > closed.size() - 2) {
                    throw BinPackingErrorException("bad no");
                }
                if ((!weightLimited() || weightLeft >= candidate.weight) && oneBinDecision(k, l)) {
                    list.boxes.push_back(boxes[k]);
                    list.origin.push_back(k);
                    weightLeft -= boxes[k].weight;
                }
            }
            // The one-bin decisions above moved the assigned boxes; the closing
            // packs the whole set afresh.
            for (PackingBox& box : list.boxes) {
                box.bin = l;
            }
            if (!oneBinHeuristic(list)) {
                continue;
            }
            // Taken once per node, before the first write, so one restore undoes all the closings
            // of the loop.
            if (!snapshot) {
                snapshot = Snapshot { closed, boxes, closedBoxes, remainingWeight, closedCount };
            }
            closed[static_cast<std::size_t>(l)] = 1;
            ++closedCount;
            for (std::size_t k = 0; k < list.boxes.size(); ++k) {
                PackingBox& target = boxes[list.origin[k]];
                target.x = list.boxes[k].x;
                target.y = list.boxes[k].y;
                target.z = list.boxes[k].z;
                target.mark = 1;
                target.bin = l;
            }
            // The stable order keeps assigned boxes ahead of the rest. Of 10 boxes with start 4, a
            // bin with 2 assigned and 3 joined leaves 5, and start becomes 2: the joined ones lay
            // behind it.
            const auto moved = std::stable_partition(
                boxes.begin(), boxes.end(), [l](const PackingBox& box) { return box.bin != l; });
            closedBoxes.insert(closedBoxes.end(), moved, boxes.end());
            boxes.erase(moved, boxes.end());
            start -= count;
        }
        if (start == boxes.size()) {
            if (bestBins > bins) {
                saveSolution(bins);
            }
            if (snapshot) {
                restore();
            }
            return;
        }
        if (snapshot) {
            // Closed bins take nothing more, so the boxes left need bins of their own: 2 closed
            // and a bound of 3 make 5.
            bound = std::max(bound, closedCount + lowerBound(boxes));
            if (bound >= bestBins) {
                restore();
                return;
            }
        } else if (bound >= bestBins) {
            return;
        }
    } else if (bound >= bestBins) {
        return;
    }

    for (std::int32_t j = 1; j <= bins && !stopped; ++j) {
        const auto slot = static_cast<std::size_t>(j);
        if (closed[slot] != 0 || (weightLimited() && remainingWeight[slot] < boxes[start].weight)) {
            continue;
        }
        if (oneBinDecision(start, j)) {
            boxes[start].bin = j;
            remainingWeight[slot] -= boxes[start].weight;
            searchBins(start + 1, bins, bound, level + 1);
            // Indexed afresh, since a child that closed bins has replaced the whole vector on its
            // way back; a reference taken before the call would dangle.
            boxes[start].bin = 0;
            remainingWeight[slot] += boxes[start].weight;
        }
    }
    if (!stopped) {
        const auto slot = static_cast<std::size_t>(bins) + 1;
        PackingBox& box = boxes[start];
        box.x = box.y = box.z = 0;
        box.bin = bins + 1;
        remainingWeight[slot] -= box.weight;
        closed[slot] = 0;
        // When bins + 1 reaches bestBins the child returns at once, so a new bin is explored only
        // while it can still improve the best.
        searchBins(start + 1, bins + 1, bound, level + 1);
        boxes[start].bin = 0;
        remainingWeight[slot] += boxes[start].weight;
    }
    if (snapshot) {
        restore();
    }
}

} // namespace kelo::cam::nest3
