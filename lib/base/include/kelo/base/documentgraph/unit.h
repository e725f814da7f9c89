#pragma once
// The units that values are shown with.

#include <cstdint>

namespace kelo {

enum class Unit : std::int32_t {
    millimeter,
    meter,
    kilogram,
    piece,
    ton,
    meterPerSecond,
    meterPerMinute,
    euro,
    euroPerHour,
    gramPerCubicCentimeter,
    degree,
    minute,
    second,
    euroPerTon,
    squareMillimeter,
};

} // namespace kelo
