#pragma once
// The working state of one packBins call and the steps that share it.

#include "packingbox.h"

#include <cstddef>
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

// One pair decision of the relation search, kept so that a node can be undone
// without copying the matrices.
struct RelationChange {
    std::int64_t row = 0;
    std::int64_t column = 0;
    std::int32_t value = 0;
    bool domainKind = false; // set: a domain flag was cleared; clear: a relation was fixed
};

// Boxes tried together in one bin, each remembering the box of the active list
// it stands for.
struct WorkList {
    std::vector<PackingBox> boxes;
    std::vector<std::size_t> origin;
};

class BinPacker {
public:
    enum Relation : std::int8_t { left, right, under, above, front, back, undefined };
    static constexpr std::uint8_t allCodes = 0x3F;

    // Bins larger than this are refused, so that no volume sum of up to 9999
    // boxes can leave 64 bits.
    static constexpr std::int64_t maxBinVolume = std::int64_t { 1 } << 48;
    static constexpr std::int32_t maxItems = 9999;
    static constexpr std::int32_t layerCallLimit = 1'000'000;
    // Deeper layer assignments are not searched recursively (the stack of a
    // worker thread is small); they keep the first-fit assignment, which is what
    // the first descent of the search yields.
    static constexpr std::int32_t layerSearchDepthLimit = 2048;

    static constexpr std::int32_t closingLevels = 16;
    static constexpr std::int32_t closingCallLimit = 1000;
    // Relation-search calls between two readings of the clock.
    static constexpr std::int32_t timeCheckInterval = 1000;
    // A call costs some m^4 pair visits for a list of m boxes, so on long lists
    // a thousand calls would outlast any time limit: the domain reduction also
    // reads the clock whenever this many pair visits have passed since its last
    // reading (some 10 ms). Lists of up to about eight boxes do not get there
    // between two readings of the count.
    static constexpr std::int64_t relaxationsBetweenReadings = 10'000'000;
    // Entries of the undo stack that end a relation search with "stack filled";
    // at 24 bytes an entry that would be 19.2 GB. It is not reached: on the
    // path to a node each pair of the first m - 1 boxes of the list adds at most
    // six entries (a code once cleared stays cleared below, a fixed pair is not
    // reduced again), so a list of m boxes holds at most 3 (m - 1) (m - 2), which
    // for maxItems boxes is 299,850,018 entries (7.2 GB).
    static constexpr std::size_t undoStackLimit = 800'000'000;
    // The search over bins recurses once per box; larger instances keep the
    // layer heuristic's solution.
    static constexpr std::int32_t searchBoxLimit = 1024;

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
    // Monotonic clock in nanoseconds when the call began, and the time limit in
    // milliseconds (0 or less: none).
    std::int64_t startTime = 0;
    std::int64_t timeLimit = 0;

    // Monotonic clock in nanoseconds where the bound of the whole instance stops
    // taking widths (0: never): a quarter of the time limit, so that the
    // heuristic gets the rest. Any maximum over part of the widths is still a
    // bound. The bounds inside the search stop only at the time limit itself.
    std::int64_t boundDeadline = 0;

    bool timeUp() const;

    // The search over bins.
    std::vector<PackingBox> closedBoxes;
    std::vector<char> closed;
    std::vector<std::int64_t> remainingWeight;
    std::int32_t closedCount = 0;
    std::int32_t searchCallLimit = 0;
    std::int32_t searchCalls = 0;
    // 0 ... 999: counts small one-bin decisions and relation-search calls and
    // restarts on reaching 1000; a relation-search call that restarts it reads
    // the clock.
    std::int32_t workCount = 0;
    // Pairs visited by placeByRelations, in all, and at the reduction's last
    // reading of the clock.
    std::int64_t relaxations = 0;
    std::int64_t relaxationsAtReading = 0;
    bool stopped = false;
    bool found = false;
    bool finished = false;
    std::vector<RelationChange> undoStack;
    // Where pushChange throws "stack filled"; only tests lower it.
    std::size_t undoLimit = undoStackLimit;
    // relationSize x relationSize codes, rows and columns being positions in
    // the list searched.
    std::vector<std::int8_t> relation;
    // Per pair, bit r set: code r is still allowed.
    std::vector<std::uint8_t> domain;
    std::size_t relationSize = 0;

    // Sets up the per-bin arrays for n boxes; call before searchBins.
    void prepareSearch();
    void searchBins(std::size_t start, std::int32_t bins, std::int32_t bound, std::int32_t level);
    bool oneBinHeuristic(WorkList& list);
    bool oneBinDecision(std::size_t i, std::int32_t bin);
    bool fitThreeBoxes(std::vector<PackingBox>& list) const;
    bool fitTwoBoxes(std::vector<PackingBox>& list) const;

    // The pair matrices for lists of up to count boxes, all codes undefined and
    // all domains empty.
    void prepareRelations(std::size_t count);
    bool packByRelations(std::vector<PackingBox>& list);
    void branchOnRelations(std::size_t row, std::size_t column, std::vector<PackingBox>& list, std::int8_t code);
    bool placeByRelations(std::vector<PackingBox>& list);
    void pushChange(std::size_t row, std::size_t column, std::int32_t value, bool domainKind);
    void undoTo(std::size_t size);
    // Throws "relation error " when a pair before (row, column) has no relation.
    void checkRelations(std::size_t row, std::size_t column);
    // Clears the codes of the undecided pairs that cannot be placed and fixes the
    // pairs left with one; false (everything undone down to saved) when a pair
    // has none left or the time limit has struck.
    bool reduceDomains(std::size_t m, std::vector<PackingBox>& list, std::size_t saved);

    std::int8_t& relationAt(std::size_t i, std::size_t j) { return relation[i * relationSize + j]; }
    bool allowed(std::size_t i, std::size_t j, std::int32_t code) const
    {
        return (domain[i * relationSize + j] >> code & 1U) != 0;
    }
    void setAllowed(std::size_t i, std::size_t j, std::int32_t code, bool on)
    {
        std::uint8_t& flags = domain[i * relationSize + j];
        flags = on ? static_cast<std::uint8_t>(flags | 1U << code) : static_cast<std::uint8_t>(flags & ~(1U << code));
    }

    bool weightLimited() const { return capacity > 0; }

    void prepareBoxes();

    std::vector<std::int32_t> distinctSizes(const std::vector<PackingBox>& list, std::int32_t limit, int kind) const;
    std::int32_t stackingBound(const std::vector<PackingBox>& list) const;
    // Stops taking widths once the time limit has struck.
    std::int32_t lowerBound(std::vector<PackingBox>& list);
    // globalLowerBound <- the bound of boxes, cut at boundDeadline.
    void computeGlobalLowerBound();

    // With mayAbandon the run gives up, storing nothing, once the time limit has
    // struck; without it the run completes, and after the limit each layer only
    // takes from its candidates.
    void layerHeuristic(bool mayAbandon = false);
    void fillLayer(std::size_t first, std::size_t last, std::size_t end, std::int32_t layer);

    // (w, h, d) <- (h, d, w) for the boxes of the list and, with turnBin, for the bin.
    void turn(std::vector<PackingBox>& list);
    void turnBin();

    void saveSolution(std::int32_t bins);
    // Throws when two boxes share a number, a box leaves its bin, two boxes of
    // one bin overlap or a bin is overweight.
    void checkPlacement(const std::vector<PackingBox>& list) const;

private:
    std::int32_t lowerBound(std::vector<PackingBox>& list, bool toBoundDeadline);
    bool boundDeadlinePassed() const;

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
