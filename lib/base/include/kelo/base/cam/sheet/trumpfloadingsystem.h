/*
 * Pairs six loading system values with their spellings in one constexpr table; enumEntries hands
 * it out and toString looks a value up in it.
 */
#pragma once
// The loading system of a laser machine that an LST program is written for.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::cam::sheet {

// Values count up from 0, so onePalette is 3; an enumerator inserted before it would shift it and
// those after it.
enum class TrumpfLoadingSystem : std::int32_t {
    manual,
    paletteChange,
    paletteChangeLiftMaster,
    onePalette,
    paletteChangeLiftMasterSort,
    paletteChangeLiftMasterSortPullingDevice,
};

inline constexpr nkenum::Entry<TrumpfLoadingSystem> trumpfLoadingSystemNames[] = {
    { TrumpfLoadingSystem::manual, "manual" },
    { TrumpfLoadingSystem::paletteChange, "paletteChange" },
    { TrumpfLoadingSystem::paletteChangeLiftMaster, "paletteChangeLiftMaster" },
    { TrumpfLoadingSystem::onePalette, "onePalette" },
    { TrumpfLoadingSystem::paletteChangeLiftMasterSort, "paletteChangeLiftMasterSort" },
    { TrumpfLoadingSystem::paletteChangeLiftMasterSortPullingDevice, "paletteChangeLiftMasterSortPullingDevice" },
};

// The argument's value is ignored: its type alone selects this overload. The span views static
// storage, so it outlives the call.
constexpr std::span<const nkenum::Entry<TrumpfLoadingSystem>> enumEntries(TrumpfLoadingSystem)
{
    return trumpfLoadingSystemNames;
}
constexpr std::string_view toString(TrumpfLoadingSystem value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::cam::sheet
