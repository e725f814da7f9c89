#pragma once
// The instances already placed per part while sheets are filled one after
// another, and the instance counts offered to the next sheet's search.

#include <nknest/records.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace nknest {

class PartCounter {
public:
    explicit PartCounter(std::shared_ptr<const nesting::Input> input);

    std::shared_ptr<const nesting::Input> input;
    // Parts that get no instances (they fit nowhere).
    std::vector<std::int32_t> excluded;
    std::vector<std::int32_t> placed;
    std::vector<std::pair<std::int32_t, std::int32_t>> instanceCounts;

    void addPlaced(std::uint32_t partIndex, std::int32_t count);
    // Laying `sheet` once more keeps every part within its remaining count.
    bool allowsRepeat(const SheetNesting& sheet) const;
    // The same two under the names of the input state the nestors keep.
    void addCount(std::uint32_t partIndex, std::int32_t count) { addPlaced(partIndex, count); }
    bool canRepeat(const SheetNesting& sheet) const { return allowsRepeat(sheet); }
    // The smallest of the fractions 1, 1/2, ... 1/64 of the remaining counts
    // whose area still exceeds the boundary's, or the full remaining counts when
    // they fit by area; parts with nothing left are left out.
    std::vector<std::pair<std::int32_t, std::int32_t>> chooseInstanceCounts(const nkgeo::d2::Polygon& boundary) const;
    std::vector<std::pair<std::int32_t, std::int32_t>> updateInstanceCounts(const nkgeo::d2::Polygon& boundary);

private:
    std::int64_t remaining(std::size_t part) const;
};

// One element per part: the value of each demand pair (part index, copies)
// at that pair's part index, 0 for a part the demand does not name; where two
// pairs name one part the later one's value stands. `values` holds one value
// per pair; a part index outside [0, partCount) is refused (std::out_of_range).
std::vector<std::int32_t> countsByPartIndex(std::size_t partCount,
    const std::vector<std::pair<std::int32_t, std::int32_t>>& demand, const std::vector<std::int32_t>& values);

namespace nesting {
using InputState = PartCounter;
} // namespace nesting

} // namespace nknest
