#pragma once
// Conversions of coordinates to whole millimetres that are defined for every
// double: a cast of a value out of range or of NaN would be undefined.

#include <cmath>
#include <cstdint>
#include <limits>

namespace nkcam::laser::detail {

inline std::int32_t truncatedInt(double v)
{
    if (!(v == v)) {
        return 0;
    }
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (v <= lo) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (v >= hi) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(v);
}

// Halves away from zero.
inline std::int64_t roundedInt(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    constexpr double limit = 9.0e18;
    if (v >= limit || v <= -limit) {
        return v > 0 ? static_cast<std::int64_t>(limit) : -static_cast<std::int64_t>(limit);
    }
    return std::llround(v);
}

// A pitch used as a divisor: whole millimetres, at least 1.
inline std::int32_t pitch(double separation)
{
    const std::int32_t p = truncatedInt(separation);
    return p < 1 ? 1 : p;
}

inline std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

} // namespace nkcam::laser::detail
