#pragma once
// The default tube profiles, tubes, tube cutting data and tube prices.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultTubeProfileTable();
// Every default material with every default profile.
rowapi::AnyTable defaultTubeTable();
rowapi::AnyTable defaultTubeCuttingProcessMappingTable();
rowapi::AnyTable defaultTubeCuttingSpeedTable();
rowapi::AnyTable defaultTubeCuttingPierceTimeTable();
// Computed from the profile geometry, the material density and a price per kg.
rowapi::AnyTable defaultTubePriceTable();

namespace detail {

// Rounds to a multiple of 0.5, a remainder of exactly 0.25 upwards; the sign
// stays.
double roundToHalf(double price);

} // namespace detail

} // namespace kelo
