#pragma once
// Packs axis-parallel integer boxes, never turned, into the fewest copies of
// one bin, with an optional limit on the sum of weights per bin.

#include <nkgeo/box.h>

#include <nkpack/packitem.h>

#include <cstdint>
#include <vector>

namespace kelo::cam::nest3 {

// Bin 1 first; within a bin the boxes in input order. Empty when there is
// nothing to pack or the instance cannot be packed (the reason is logged as a
// warning). capacity <= 0 switches the weight limit off; timeLimit in
// milliseconds, <= 0 for none.
std::vector<std::vector<PlacedBox>> packBins(
    const nkgeo::Box<int, 3>& bin, const std::vector<PackItem>& boxes, std::int32_t capacity, std::int64_t timeLimit);

} // namespace kelo::cam::nest3
