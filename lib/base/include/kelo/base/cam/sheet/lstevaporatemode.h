/*
 * Ties three evaporation choices to their spellings through one constexpr table, which enumEntries
 * exposes and toString searches.
 */
#pragma once
// When an LST program evaporates the sheet surface before cutting.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::cam::sheet {

enum class LstEvaporateMode : std::int32_t {
    none,
    early,
    beforeEachPart,
};

// A new enumerator needs its own row here, since toString looks in this table alone.
inline constexpr nkenum::Entry<LstEvaporateMode> lstEvaporateModeNames[] = {
    { LstEvaporateMode::none, "none" },
    { LstEvaporateMode::early, "early" },
    { LstEvaporateMode::beforeEachPart, "beforeEachPart" },
};

constexpr std::span<const nkenum::Entry<LstEvaporateMode>> enumEntries(LstEvaporateMode)
{
    return lstEvaporateModeNames;
}
constexpr std::string_view toString(LstEvaporateMode value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::cam::sheet
