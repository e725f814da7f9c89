#pragma once
// The kinds of data the scripts hand to a graphical front end.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::api::internal {

enum class GuiDataType : std::int32_t {
    graphRep,
};

inline constexpr nkenum::Entry<GuiDataType> guiDataTypeNames[] = {
    { GuiDataType::graphRep, "graphRep" },
};

constexpr std::span<const nkenum::Entry<GuiDataType>> enumEntries(GuiDataType)
{
    return guiDataTypeNames;
}
constexpr std::string_view toString(GuiDataType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::api::internal
