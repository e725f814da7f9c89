#pragma once
// The random cut of a cyclic stretch out of an order of items. Everything is
// drawn from the explicitly seeded generator of the nesting search, so results
// repeat on every platform.

#include <nkgeo/nest/xoroshiro128plus.h>

#include <cstdint>
#include <vector>

namespace nkalgorithm {

// Removes the cyclic stretch from position next() % n to position next() % n
// (both included) out of `sequence`, appends it to `buffer` and shuffles the
// whole buffer with the same generator. An empty sequence is left alone.
void cutRandomSegment(Xoroshiro128Plus& random, std::vector<std::int32_t>& sequence, std::vector<std::int32_t>& buffer);

} // namespace nkalgorithm
