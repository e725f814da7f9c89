#pragma once
// Lookups in tables keyed by the sheet thickness in tenths of a millimetre,
// and the gas under which the default tables are read.

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>

#include <cstdint>
#include <span>

namespace nkcam::manufacturer::trumpf::laser::detail {

// The integer part of thickness * 10 + 0.5. A thickness that is negative or
// not a number has no key and throws nkcam::Exception; a huge one gets the
// largest key, so the conversion never leaves the integer range.
std::int32_t thicknessKey(double thickness);

struct KeyedValue {
    std::int32_t key;
    double value;
};

// The value of the smallest key not below the thickness key; above the last
// key, the last value. The table is sorted by key and not empty.
double stepLookup(std::span<const KeyedValue> table, double thickness);

// O2 and N2 have default tables of their own; every other gas is read as N2,
// with a warning that names it.
GasType tableGas(GasType gas);

} // namespace nkcam::manufacturer::trumpf::laser::detail
