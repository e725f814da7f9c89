#pragma once
// The working state of one packBins call and the steps that share it.

#include "packingbox.h"

#include <cstdint>
#include <vector>

namespace kelo::cam::nest3 {

struct PackingLayer {
    std::int32_t number = 0;
    std::int32_t depth = 0;
    std::int32_t bestBin = 0;
    std::int32_t offset = 0;
    std::int32_t currentBin = 0;
    std::int64_t weight = 0;
};

class BinPacker {
public:
    // Bins larger than this are refused, so that no volume sum of up to 9999
    // boxes can leave 64 bits.
    static constexpr std::int64_t maxBinVolume = std::int64_t { 1 } << 48;
    static constexpr std::int32_t maxItems = 9999;
    static constexpr std::int32_t layerCallLimit = 1'000'000;
    // Deeper layer assignments are not searched recursively (the stack of a
    // worker thread is small); they keep the first-fit assignment, which is what
    // the first descent of the search yields.
    static constexpr std::int32_t layerSearchDepthLimit = 2048;

    BinPacker(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t capacity);

    std::vector<PackingBox> boxes;
    std::vector<PackingBox> best;

    std::int32_t W = 0;
    std::int32_t H = 0;
    std::int32_t D = 0;
    std::int64_t binVolume = 0;
    std::int32_t capacity = 0;
    std::int32_t globalLowerBound = 0;
    std::int32_t bestBins = 0;
    std::int32_t layerCalls = 0;
    // Monotonic clock, nanoseconds; 0 = no limit.
    std::int64_t deadline = 0;

    bool timeUp() const;

    bool weightLimited() const { return capacity > 0; }

    void prepareBoxes();

    std::vector<std::int32_t> distinctSizes(const std::vector<PackingBox>& list, std::int32_t limit, int kind) const;
    std::int32_t stackingBound(const std::vector<PackingBox>& list) const;
    std::int32_t lowerBound(std::vector<PackingBox>& list);

    void layerHeuristic();
    void fillLayer(std::size_t first, std::size_t last, std::size_t end, std::int32_t layer);

    // (w, h, d) <- (h, d, w) for the boxes of the list and, with turnBin, for the bin.
    void turn(std::vector<PackingBox>& list);
    void turnBin();

    void saveSolution(std::int32_t bins);
    // Throws when two boxes share a number, a box leaves its bin, two boxes of
    // one bin overlap or a bin is overweight.
    void checkPlacement(const std::vector<PackingBox>& list) const;

private:
    struct LayerSearch {
        std::vector<PackingLayer>& layers;
        std::vector<std::int32_t> residualDepth;
        std::vector<std::int64_t> residualWeight;
        std::int32_t bestCount = 0;
    };
    void assignLayers(LayerSearch& search, std::size_t index, std::int32_t openBins);
    void assignLayersFirstFit(LayerSearch& search);
};

} // namespace kelo::cam::nest3
