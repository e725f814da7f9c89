#pragma once
// Where the bend deduction of a bend die choice comes from.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo {

enum class BendDieChoiceType : std::int32_t {
    database,
    neutralAxis,
};

inline constexpr nkenum::Entry<BendDieChoiceType> bendDieChoiceTypeNames[] = {
    { BendDieChoiceType::database, "database" },
    { BendDieChoiceType::neutralAxis, "neutralAxis" },
};

constexpr std::span<const nkenum::Entry<BendDieChoiceType>> enumEntries(BendDieChoiceType)
{
    return bendDieChoiceTypeNames;
}
constexpr std::string_view toString(BendDieChoiceType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo
