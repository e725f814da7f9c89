#pragma once
// How often the convolution of two nesting parts may cross itself in one
// arrangement of their Minkowski sum: the arrangement holds every crossing
// (about 220 bytes each), and parts with many sharp pockets cross up to the
// square of their points. A sum beyond it is made in pieces, a part cut in two
// again and again, each piece's sum and their unions within the limit; where
// that does not bring it under (nkgeo::d2::SumTooLarge) the sum, and the
// nesting with it, is refused.

#include <cstddef>

namespace kelo::cam {

// Program setting (native settings store); a value that is no positive number leaves the engine's default.
inline constexpr const char* maxSumCrossingsSettingKey = "nesting/max_sum_crossings";

std::size_t configuredMaxSumCrossings();

} // namespace kelo::cam
