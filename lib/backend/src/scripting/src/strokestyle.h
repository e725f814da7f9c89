#pragma once
// Stroke styles of scene drawing.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::backend {

enum class StrokeStyle : std::int32_t {
    continuous,
    dashed,
};

inline constexpr nkenum::Entry<StrokeStyle> strokeStyleNames[] = {
    { StrokeStyle::continuous, "continuous" },
    { StrokeStyle::dashed, "dashed" },
};

constexpr std::span<const nkenum::Entry<StrokeStyle>> enumEntries(StrokeStyle)
{
    return strokeStyleNames;
}
constexpr std::string_view toString(StrokeStyle value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::backend
