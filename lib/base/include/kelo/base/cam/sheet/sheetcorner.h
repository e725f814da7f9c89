#pragma once
// A corner of a sheet, as LST programs name the measuring corner and the sheet metal stop.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::cam::sheet {

enum class SheetCorner : std::int32_t {
    lowerLeft,
    upperLeft,
    lowerRight,
    upperRight,
};

inline constexpr nkenum::Entry<SheetCorner> sheetCornerNames[] = {
    { SheetCorner::lowerLeft, "lowerLeft" },
    { SheetCorner::upperLeft, "upperLeft" },
    { SheetCorner::lowerRight, "lowerRight" },
    { SheetCorner::upperRight, "upperRight" },
};

constexpr std::span<const nkenum::Entry<SheetCorner>> enumEntries(SheetCorner)
{
    return sheetCornerNames;
}
constexpr std::string_view toString(SheetCorner value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::cam::sheet
