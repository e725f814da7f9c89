#pragma once
// How many part copies one sheet's search lays out at most. Every member of
// the search's population holds each copy, so its memory grows with that
// count times the population; a caller that bounds it sets the settings'
// maxSheetInstances, and a nesting whose sheet would take more copies is
// refused before anything is made for it (InstanceCountRefusedError).

#include <cstdint>

namespace nknest {

// The copies of one part a sheet's search holds: its maximum count, but no
// more than the sheet's area takes (a part without area: its count).
std::int64_t sheetInstances(double sheetArea, double partArea, std::int32_t maxCount);

} // namespace nknest
