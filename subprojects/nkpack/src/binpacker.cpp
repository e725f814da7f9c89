/*
 * Packs boxes into bins of size W by H by D by building layers along the depth and then
 * distributing whole layers over bins. Lower bounds on the number of bins come from the box sizes
 * alone and are taken in three orientations, for which bin and boxes are turned together. The
 * working list boxes is reordered in place, and its marks, positions and bin numbers carry the
 * state between the steps. A result enters best only through saveSolution, which checks the full
 * placement first and throws BinPackingErrorException on an inconsistency. Time limits cut the
 * searches short.
 */
#include "binpacker.h"

#include <nkpack/binpackingerror.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace kelo::cam::nest3 {

BinPackingErrorException::~BinPackingErrorException() = default;

BinPacker::BinPacker(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t capacity_)
    : W(width)
    , H(height)
    , D(depth)
    , binVolume(std::int64_t { width } * height * depth)
    , capacity(capacity_)
{
}

// startTime is in nanoseconds of the steady clock and timeLimit in milliseconds; a limit of 0 or
// less never strikes. The steady clock keeps changes of the system time out of the comparison.
bool BinPacker::timeUp() const
{
    if (timeLimit <= 0) {
        return false;
    }
    const auto now
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // Limits beyond a few centuries are cut so that the sum stays in 64 bits.
    return now.count() >= startTime + std::min<std::int64_t>(timeLimit, INT64_MAX / 2'000'000) * 1'000'000;
}

// boundDeadline is a point in time in nanoseconds, not a duration, and 0 stands for none.
bool BinPacker::boundDeadlinePassed() const
{
    if (boundDeadline == 0) {
        return false;
    }
    const auto now
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return now.count() >= boundDeadline;
}

void BinPacker::prepareBoxes()
{
    for (PackingBox& box : boxes) {
        // The first factor is widened, so the product is formed in 64 bits. Turning a box later
        // only permutes the factors, so the volume stays valid.
        box.volume = std::int64_t { box.w } * box.h * box.d;
        box.x = box.y = box.z = 0;
        box.bin = 0;
        box.mark = 0;
    }
    std::sort(boxes.begin(), boxes.end(), byVolume);
}

// Gives the sizes up to limit in ascending order without repeats; kind is 0 for width, 1 for
// height and anything else for depth. Sizes 5, 3, 5, 8 with limit 5 give 3, 5. Sorting comes first
// because std::unique removes neighbouring repeats only.
std::vector<std::int32_t> BinPacker::distinctSizes(
    const std::vector<PackingBox>& list, std::int32_t limit, int kind) const
{
    std::vector<std::int32_t> sizes;
    for (const PackingBox& box : list) {
        const std::int32_t size = kind == 0 ? box.w : (kind == 1 ? box.h : box.d);
        if (size <= limit) {
            sizes.push_back(size);
        }
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

std::int32_t BinPacker::stackingBound(const std::vector<PackingBox>& list) const
{
    if (list.empty()) {
        return 0;
    }
    std::vector<PackingBox> big;
    for (const PackingBox& box : list) {
        // Two boxes that are both wider than half the bin and deeper than half cannot stand beside
        // or behind each other, so they must be stacked. That reduces the question to packing
        // heights into bins of height H. The halves round down, which still works: with W = 5 a
        // width of 3 passes, and 3 + 3 is more than 5.
        if (box.w > W / 2 && box.d > D / 2) {
            big.push_back(box);
        }
    }
    if (big.empty()) {
        return 1;
    }
    const std::vector<std::int32_t> heights = distinctSizes(big, H / 2, 1);
    std::int32_t result = 1;
    // Take H = 10, p = 3 and heights 8, 6, 3, 3, 3. The 8 leaves no room for a 3 (k1 = 1), the 6
    // has room for one (k2 = 1, c2 = 1), and three small boxes remain (k3 = 3, s3 = 9). By height,
    // a = ceil((9 + 6 - 10) / 10) = 1; by count, b = ceil((3 - 1) / 3) = 1. The bound is 1 + 1 + 1
    // = 3. Heights must be positive, as p is a divisor.
    for (const std::int32_t p : heights) {
        std::int64_t k1 = 0;
        std::int64_t k2 = 0;
        std::int64_t s2 = 0;
        std::int64_t c2 = 0;
        std::int64_t k3 = 0;
        std::int64_t s3 = 0;
        for (const PackingBox& box : big) {
            if (box.h > H - p) {
                ++k1;
            } else if (box.h > H / 2) {
                ++k2;
                s2 += box.h;
                c2 += (H - box.h) / p;
            } else if (box.h >= p) {
                ++k3;
                s3 += box.h;
            }
        }
        const double a = std::max(0.0, std::ceil(static_cast<double>(s3 + s2 - k2 * H) * (1.0 / H)));
        const double b = std::ceil(static_cast<double>(k3 - c2) / static_cast<double>(H / p));
        const double extra = std::max({ 0.0, a, b });
        result = std::max(result, static_cast<std::int32_t>(k1 + k2 + static_cast<std::int64_t>(extra)));
    }
    return result;
}

// Bounds for partial lists stop with the ordinary time limit; the whole instance in
// computeGlobalLowerBound goes by boundDeadline instead.
std::int32_t BinPacker::lowerBound(std::vector<PackingBox>& list)
{
    return lowerBound(list, false);
}

void BinPacker::computeGlobalLowerBound()
{
    globalLowerBound = lowerBound(boxes, true);
}

std::int32_t BinPacker::lowerBound(std::vector<PackingBox>& list, bool toBoundDeadline)
{
    std::int32_t result = 0;
    // Each round uses another edge as the stacking direction. After three turns the list and W, H,
    // D are back as they were, which is why a struck limit leaves just the loop over widths and
    // not this one.
    for (int turnIndex = 0; turnIndex < 3; ++turnIndex) {
        const std::int32_t b = stackingBound(list);
        const std::vector<std::int32_t> widths = distinctSizes(list, W / 2, 0);
        const std::vector<std::int32_t> depths = distinctSizes(list, D / 2, 2);
        std::int32_t g = b;
        // Sorted once by depth descending; each width keeps that order when it
        // filters.
        std::vector<const PackingBox*> byDepthDescending;
        byDepthDescending.reserve(list.size());
        // The pointers refer into list, so they hold only until turn rewrites the boxes; the next
        // round builds them anew.
        for (const PackingBox& box : list) {
            byDepthDescending.push_back(&box);
        }
        std::stable_sort(byDepthDescending.begin(), byDepthDescending.end(),
            [](const PackingBox* a, const PackingBox* b) { return a->d > b->d; });
        for (const std::int32_t p : widths) {
            // Each width costs a pass over all depths. Any maximum over part of
            // the widths is still a valid bound, so a struck time limit (or, for
            // the whole instance, the bound's deadline) ends this with what it
            // has.
            if (toBoundDeadline ? boundDeadlinePassed() : timeUp()) {
                break;
            }
            // Both sums need w >= p and d >= q (W - p >= W / 2 >= p, and so for
            // depths), so the boxes are taken by depth descending and the sums
            // for one q are read from prefix sums.
            std::vector<const PackingBox*> wide;
            for (const PackingBox* box : byDepthDescending) {
                if (box->w >= p) {
                    wide.push_back(box);
                }
            }
            std::vector<std::int64_t> volumeAll(wide.size() + 1, 0);
            std::vector<std::int64_t> volumeBig(wide.size() + 1, 0);
            std::vector<std::int64_t> heightBig(wide.size() + 1, 0);
            for (std::size_t i = 0; i < wide.size(); ++i) {
                const bool big = wide[i]->w > W - p;
                volumeAll[i + 1] = volumeAll[i] + wide[i]->volume;
                volumeBig[i + 1] = volumeBig[i] + (big ? wide[i]->volume : 0);
                heightBig[i + 1] = heightBig[i] + (big ? wide[i]->h : 0);
            }
            // partition_point needs the depths in descending order, which wide has inherited from
            // byDepthDescending. The result is the number of leading boxes deeper than limit,
            // ready to be used as an index into the prefix sums.
            const auto countDeeperThan = [&](std::int64_t limit) {
                return static_cast<std::size_t>(
                    std::partition_point(wide.begin(), wide.end(), [&](const PackingBox* b) { return b->d > limit; })
                    - wide.begin());
            };
            for (const std::int32_t q : depths) {
                const std::size_t deep = countDeeperThan(std::int64_t { D } - q);
                const std::size_t reaching = countDeeperThan(std::int64_t { q } - 1);
                const std::int64_t hBig = heightBig[deep];
                // A box with w > W - p and d > D - q lets no other box of at least p by q stand
                // beside it, so it uses up its height over the whole floor. The volume of the
                // other boxes that reach p and q must go into the height left in b bins. For a bin
                // of 10 by 10 by 10, b = 1, hBig = 6 and vSmall = 1500, 400 is free, and the
                // remaining 1100 need 2 more bins.
                const std::int64_t vSmall = volumeAll[reaching] - volumeBig[deep];
                const std::int64_t t = std::int64_t { H } * b - hBig;
                // The product is taken in doubles because t times W times D can exceed 64 bits.
                const double free = static_cast<double>(t) * static_cast<double>(W) * static_cast<double>(D);
                const double v = std::max(
                    0.0, std::ceil((static_cast<double>(vSmall) - free) * (1.0 / static_cast<double>(binVolume))));
                g = std::max(g, static_cast<std::int32_t>(b + static_cast<std::int64_t>(v)));
            }
        }
        result = std::max(result, g);
        turn(list);
        turnBin();
    }
    return result;
}

// Height becomes width, depth becomes height and width becomes depth, and the positions follow the
// same cycle. A box of 2 by 3 by 5 goes through 3 by 5 by 2 and 5 by 2 by 3 back to itself.
// turnBin must be called along with it, or boxes and bin no longer match.
void BinPacker::turn(std::vector<PackingBox>& list)
{
    for (PackingBox& box : list) {
        box = PackingBox { box.number, box.h, box.d, box.w, box.weight, box.y, box.z, box.x, box.bin, box.mark,
            box.volume };
    }
}

void BinPacker::turnBin()
{
    const std::int32_t width = W;
    W = H;
    H = D;
    D = width;
}

// Fills one layer after another until no box is left, then packs the layers as items with a depth
// and a weight. If mayAbandon is set and the time limit strikes while layers are being built, it
// returns without saving, leaving boxes partly marked. Otherwise it goes on in a cheaper way to a
// full solution. The list must not be empty, since the layer search starts from layers[0].
void BinPacker::layerHeuristic(bool mayAbandon)
{
    for (PackingBox& box : boxes) {
        box.mark = 0;
        box.x = box.y = box.z = 0;
        box.bin = 0;
    }
    const std::size_t n = boxes.size();
    std::vector<PackingLayer> layers;
    bool timeStruck = false;
    std::size_t first = 0;
    std::int32_t layer = 0;
    // The rest of the list is kept in depth order from layer to layer: byDepth is
    // a total order, so this is the order a full sort would give.
    std::sort(boxes.begin(), boxes.end(), byDepth);
    while (first < n) {
        ++layer;
        const bool late = !timeStruck && timeUp();
        if (late && mayAbandon) {
            return;
        }
        const std::int64_t areaLimit = 2 * std::int64_t { W } * H;
        std::int64_t area = 0;
        std::size_t last = n - 1;
        for (std::size_t i = first; i < n; ++i) {
            area += std::int64_t { boxes[i].w } * boxes[i].h;
            if (area > areaLimit) {
                // Candidates are the next boxes whose front faces together cover at most twice the
                // bin's front, but at least one box. With W = H = 10 the limit is 200, and faces
                // of 80, 70 and 60 give the first two.
                last = i == first ? first : i - 1;
                break;
            }
        }
        if (late) {
            timeStruck = true;
        }
        // Once the time limit has struck, a layer takes only from its candidates,
        // so that the rest of the run costs no more than a sort.
        fillLayer(first, last, timeStruck ? last : n - 1, layer);

        // The layer's boxes move to the front of the rest; the candidates left
        // over (in height order) are merged back into the depth order.
        const auto begin = boxes.begin() + static_cast<std::ptrdiff_t>(first);
        // After the two partitions the rest reads: marked candidates, left-over candidates, marked
        // others, unmarked others. The rotation swaps the middle two blocks, so the whole layer
        // lies in front. If 3 of 4 candidates and 2 of 5 others were taken, the layer fills the
        // first 5 places, followed by 1 left-over candidate and 3 others.
        const auto candidatesEnd = boxes.begin() + static_cast<std::ptrdiff_t>(last) + 1;
        const auto leftOver
            = std::stable_partition(begin, candidatesEnd, [](const PackingBox& box) { return box.mark != 0; });
        const auto restBegin
            = std::stable_partition(candidatesEnd, boxes.end(), [](const PackingBox& box) { return box.mark != 0; });
        std::rotate(leftOver, candidatesEnd, restBegin);
        const auto unmarked = leftOver + (restBegin - candidatesEnd);
        const auto leftOverEnd = unmarked + (candidatesEnd - leftOver);
        std::sort(unmarked, leftOverEnd, byDepth);
        // The unmarked others never lost their depth order, as the partition is stable, so one
        // merge restores the order for the whole rest.
        std::inplace_merge(unmarked, leftOverEnd, boxes.end(), byDepth);
        std::size_t count = 0;
        std::int32_t depth = 0;
        std::int64_t weight = 0;
        for (std::size_t i = first; i < n && boxes[i].mark != 0; ++i) {
            ++count;
            depth = std::max(depth, boxes[i].d);
            weight += boxes[i].weight;
        }
        // A layer without boxes would leave first where it is, and the loop would never end.
        if (count == 0) {
            throw BinPackingErrorException("empty layer");
        }
        layers.push_back(PackingLayer { layer, depth, layer, 0, 0, weight });
        first += count;
    }

    const std::size_t layerCount = layers.size();
    // bestCount starts one above the number of layers, so that any complete assignment counts as
    // an improvement, even one bin per layer.
    LayerSearch search { layers, std::vector<std::int32_t>(layerCount, D),
        std::vector<std::int64_t>(layerCount, capacity), static_cast<std::int32_t>(layerCount) + 1 };
    std::sort(layers.begin(), layers.end(), [](const PackingLayer& a, const PackingLayer& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.number > b.number;
    });
    // assignLayers recurses one level per layer, so a long list goes to the first-fit method,
    // which does not recurse.
    if (layerCount > static_cast<std::size_t>(layerSearchDepthLimit)) {
        assignLayersFirstFit(search);
    } else {
        layerCalls = 1;
        search.residualDepth[0] -= layers[0].depth;
        search.residualWeight[0] -= layers[0].weight;
        // Bins are interchangeable, so the first layer can be fixed in bin 1 without losing a
        // solution.
        layers[0].currentBin = 1;
        assignLayers(search, 1, 1);
        search.residualDepth[0] += layers[0].depth;
        search.residualWeight[0] += layers[0].weight;
    }
    // Back in the order of their numbers, layer m stands at position m - 1, which the lookup by
    // box.mark below relies on.
    std::sort(layers.begin(), layers.end(), [](const PackingLayer& a, const PackingLayer& b) {
        return a.number != b.number ? a.number < b.number : a.depth > b.depth;
    });
    for (std::int32_t bin = 1; bin <= search.bestCount; ++bin) {
        std::int32_t offset = 0;
        for (PackingLayer& l : layers) {
            if (l.bestBin == bin) {
                // Layers of one bin stand behind each other from 0: depths 4 and 3 get the offsets
                // 0 and 4.
                l.offset = offset;
                offset += l.depth;
            }
        }
    }
    for (PackingBox& box : boxes) {
        const PackingLayer& l = layers[static_cast<std::size_t>(box.mark - 1)];
        box.z = l.offset;
        box.bin = l.bestBin;
    }
    // saveSolution throws when the number of bins is no improvement, so this has to be asked
    // first. The positions are saved in the bin's present orientation.
    if (search.bestCount < bestBins) {
        saveSolution(search.bestCount);
    }
}

// Tries the layer at index in every open bin with enough depth and weight left, then in a new one,
// and takes each choice back after the recursion. The residuals are thus unchanged on return,
// however the search ends. A branch that has opened as many bins as the best assignment is
// dropped.
void BinPacker::assignLayers(LayerSearch& search, std::size_t index, std::int32_t openBins)
{
    ++layerCalls;
    if (layerCalls > layerCallLimit || openBins >= search.bestCount) {
        return;
    }
    // The first descent completes an assignment; after it the search only
    // improves and may end with the time limit.
    if (search.bestCount <= static_cast<std::int32_t>(search.layers.size()) && layerCalls % 1024 == 0 && timeUp()) {
        // With the counter at its limit, the next call raises it above and returns at once, so the
        // whole recursion unwinds.
        layerCalls = layerCallLimit;
        return;
    }
    std::vector<PackingLayer>& layers = search.layers;
    if (index == layers.size()) {
        search.bestCount = openBins;
        for (PackingLayer& l : layers) {
            l.bestBin = l.currentBin;
        }
        return;
    }
    PackingLayer& l = layers[index];
    for (std::int32_t k = 1; k <= openBins; ++k) {
        const auto slot = static_cast<std::size_t>(k - 1);
        if (search.residualDepth[slot] >= l.depth && (!weightLimited() || search.residualWeight[slot] >= l.weight)) {
            search.residualDepth[slot] -= l.depth;
            search.residualWeight[slot] -= l.weight;
            l.currentBin = k;
            assignLayers(search, index + 1, openBins);
            search.residualDepth[slot] += l.depth;
            search.residualWeight[slot] += l.weight;
        }
    }
    // The slot exists because at most one bin was opened per earlier layer. Room is not tested, so
    // a layer must fit into an empty bin by itself.
    const auto slot = static_cast<std::size_t>(openBins);
    search.residualDepth[slot] -= l.depth;
    search.residualWeight[slot] -= l.weight;
    l.currentBin = openBins + 1;
    assignLayers(search, index + 1, openBins + 1);
    search.residualDepth[slot] += l.depth;
    search.residualWeight[slot] += l.weight;
}

// Each layer goes into the first bin with room, or into bin openBins + 1, where k ends if none has
// any. Depths 6, 5, 4 with D = 10 go to bins 1, 2, 1. The bins are written straight to bestBin, as
// there is no search to compare with.
void BinPacker::assignLayersFirstFit(LayerSearch& search)
{
    std::int32_t openBins = 0;
    for (PackingLayer& l : search.layers) {
        std::int32_t k = 1;
        while (k <= openBins
            && !(search.residualDepth[static_cast<std::size_t>(k - 1)] >= l.depth
                && (!weightLimited() || search.residualWeight[static_cast<std::size_t>(k - 1)] >= l.weight))) {
            ++k;
        }
        openBins = std::max(openBins, k);
        search.residualDepth[static_cast<std::size_t>(k - 1)] -= l.depth;
        search.residualWeight[static_cast<std::size_t>(k - 1)] -= l.weight;
        l.bestBin = k;
    }
    search.bestCount = openBins;
}

// Divides the bin's front into vertical strips side by side and stacks boxes in them from y = 0
// upward. Boxes from first to last are sorted by height and come first; those up to end follow in
// the order they have. A placed box gets the layer number as its mark, the others keep mark 0 for
// a later layer.
void BinPacker::fillLayer(std::size_t first, std::size_t last, std::size_t end, std::int32_t layer)
{
    if (last >= first) {
        std::sort(boxes.begin() + static_cast<std::ptrdiff_t>(first),
            boxes.begin() + static_cast<std::ptrdiff_t>(last) + 1, byHeight);
    }
    // Entry 0 is a strip of width 0 that never takes a box.
    std::vector<std::int32_t> start { 0 };
    std::vector<std::int32_t> width { 0 };
    std::vector<std::int64_t> used { 0 };
    std::int32_t widthLeft = W;
    std::int64_t weightLeft = capacity;
    const auto openStrip = [&](const PackingBox& box) {
        start.push_back(start.back() + width.back());
        used.push_back(0);
        // The last strip takes whatever width remains. With W = 10 and a first strip of 6, a box
        // of width 5 that finds no room there opens a strip at 6 that is just 4 wide. The box
        // stays out, but narrower ones can still use it.
        if (box.w > widthLeft) {
            width.push_back(widthLeft);
            widthLeft = 0;
        } else {
            width.push_back(box.w);
            widthLeft -= box.w;
        }
    };
    openStrip(boxes[first]);
    for (std::size_t i = first; i <= end; ++i) {
        PackingBox& box = boxes[i];
        while (true) {
            bool placed = false;
            if (!weightLimited() || weightLeft >= box.weight) {
                // The newest strip is tried first. Stopping at 1 keeps the unsigned k from
                // wrapping around and skips the entry of width 0.
                for (std::size_t k = start.size() - 1; k >= 1; --k) {
                    if (width[k] >= box.w && used[k] + box.h <= H) {
                        box.x = start[k];
                        // used[k] + box.h was just found to be at most H, so the narrowing loses
                        // nothing.
                        box.y = static_cast<std::int32_t>(used[k]);
                        box.mark = layer;
                        used[k] += box.h;
                        weightLeft -= box.weight;
                        placed = true;
                        break;
                    }
                }
            }
            if (placed || widthLeft == 0) {
                break;
            }
            openStrip(box);
        }
    }
}

// Joins the working boxes with closedBoxes into one solution. best and bestBins change only after
// all checks, so a throw leaves the former best intact. The caller must have fewer bins than
// bestBins.
void BinPacker::saveSolution(std::int32_t bins)
{
    if (bins >= bestBins) {
        throw BinPackingErrorException("not improved");
    }
    std::vector<PackingBox> solution;
    solution.reserve(boxes.size());
    for (const PackingBox& box : boxes) {
        if (box.bin <= 0 || box.bin > bins) {
            throw BinPackingErrorException(
                "illegal bin " + std::to_string(box.bin) + ", Box " + std::to_string(box.number));
        }
        solution.push_back(box);
        solution.back().mark = 1;
    }
    for (const PackingBox& box : closedBoxes) {
        solution.push_back(box);
        solution.back().mark = 1;
    }
    // The number of boxes must also equal that of the former best, which reveals a box lost or
    // added between two solutions.
    if (solution.size() != boxes.size() + closedBoxes.size() || (!best.empty() && solution.size() != best.size())) {
        throw BinPackingErrorException("not correct amount of Boxes");
    }
    checkPlacement(solution);
    bestBins = bins;
    best = std::move(solution);
}

// Checks box numbers, bin limits, weights and overlaps against the present W, H, D, so list must
// be in the same orientation.
void BinPacker::checkPlacement(const std::vector<PackingBox>& list) const
{
    std::vector<const PackingBox*> ordered;
    ordered.reserve(list.size());
    for (const PackingBox& box : list) {
        ordered.push_back(&box);
    }
    // By bin, then by x, so that the overlap test of a box ends at the first box
    // that starts right of it.
    std::sort(ordered.begin(), ordered.end(), [](const PackingBox* a, const PackingBox* b) {
        if (a->bin != b->bin) {
            return a->bin < b->bin;
        }
        return a->x != b->x ? a->x < b->x : a->number < b->number;
    });
    // Working lists hold a few boxes with numbers up to n.
    std::int32_t largest = 0;
    for (const PackingBox& box : list) {
        largest = std::max(largest, box.number);
    }
    std::vector<bool> seen(static_cast<std::size_t>(largest) + 1, false);
    for (const PackingBox* box : ordered) {
        // The test for numbers below 1 comes first, as it guards the index into seen.
        if (box->number < 1 || seen[static_cast<std::size_t>(box->number)]) {
            throw BinPackingErrorException("duplicated Box " + std::to_string(box->number));
        }
        seen[static_cast<std::size_t>(box->number)] = true;
        // A box that sticks out of the bin is reported as an overlap with a single box number; a
        // collision of two boxes names both.
        if (box->x < 0 || box->y < 0 || box->z < 0 || std::int64_t { box->x } + box->w > W
            || std::int64_t { box->y } + box->h > H || std::int64_t { box->z } + box->d > D) {
            throw BinPackingErrorException("overlap Box " + std::to_string(box->number));
        }
    }
    // The sort has put the boxes of one bin next to each other, so i to j spans one bin, and pairs
    // from different bins are never compared.
    for (std::size_t i = 0; i < ordered.size();) {
        std::size_t j = i;
        std::int64_t weight = 0;
        while (j < ordered.size() && ordered[j]->bin == ordered[i]->bin) {
            weight += ordered[j]->weight;
            ++j;
        }
        if (weightLimited() && weight > capacity) {
            throw BinPackingErrorException("overweight bin " + std::to_string(ordered[i]->bin));
        }
        for (std::size_t a = i; a < j; ++a) {
            const PackingBox& p = *ordered[a];
            for (std::size_t b = a + 1; b < j && std::int64_t { ordered[b]->x } < std::int64_t { p.x } + p.w; ++b) {
                const PackingBox& q = *ordered[b];
                // Boxes that merely touch do not overlap: x = 0 with width 4 and x = 4 are fine.
                // The plain int sums cannot overflow, because the loop above has already limited
                // them to W, H and D.
                if (p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h && p.z < q.z + q.d
                    && q.z < p.z + p.d) {
                    const auto size = [](const PackingBox& box) {
                        return "[" + std::to_string(box.w) + "," + std::to_string(box.h) + "," + std::to_string(box.d)
                            + "]";
                    };
                    throw BinPackingErrorException("overlap Box " + std::to_string(p.number) + ","
                        + std::to_string(q.number) + ": " + size(p) + " " + size(q));
                }
            }
        }
        i = j;
    }
}

} // namespace kelo::cam::nest3
