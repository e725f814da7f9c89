#pragma once
// How often the convolution of two nesting parts may cross itself before their
// Minkowski sum, and the nesting with it, is refused: the sum's arrangement
// holds every crossing (about 220 bytes each), and parts with many sharp
// pockets cross up to the square of their points.

#include <cstddef>

namespace kelo::cam {

// Program setting (native settings store); a value that is no positive number leaves the engine's default.
inline constexpr const char* maxSumCrossingsSettingKey = "nesting/max_sum_crossings";

std::size_t configuredMaxSumCrossings();

} // namespace kelo::cam
