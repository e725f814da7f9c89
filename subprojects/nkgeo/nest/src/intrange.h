#pragma once
// The coordinate range Boost.Polygon can work in. It subtracts coordinates in
// int, so every coordinate must stay within half the int range: then any
// difference of two of them fits an int. Private to this library.

#include <nkgeo/nest/inttypes.h>

#include <array>
#include <cstdint>
#include <vector>

namespace nkgeo::d2 {

inline constexpr std::int32_t kIntRangeLimit = 1073741823;

// A polygon with coordinates beyond that range, clipped to it (the region
// inside the range is kept; the clip adds corners on its border), then rounded.
IntRing clippedToIntRange(std::vector<std::array<double, 2>> pts);

// The same for an integer ring: a ring already inside comes back as it is.
IntRing clippedToIntRange(const IntRing& ring);

bool withinIntRange(const IntRing& ring);

} // namespace nkgeo::d2
