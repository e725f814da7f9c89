#pragma once
// The memory this process holds: what a run may add is watched from outside
// the script engine, which cannot refuse an allocation by itself.

#include <cstdint>

namespace kelo::cli {

// Resident bytes of the process; 0 when unknown.
std::int64_t residentBytes();

} // namespace kelo::cli
