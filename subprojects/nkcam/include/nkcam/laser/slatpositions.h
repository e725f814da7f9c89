#pragma once
// Where the support slats of the cutting table stand under a sheet: either at
// known x positions, or on a regular grid whose offset to the sheet is unknown.

#include <nkcore/classversions.h>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <variant>
#include <vector>

namespace nkcam::laser {

enum class SlatPositionsType : std::int32_t { exactPositions = 0, regularGrid = 1 };

struct ExactSlatPosition {
    std::int32_t x = 0; // mm on the sheet
    // Carried along; they only tell slat patterns apart.
    std::int32_t second = 0;
    std::int32_t third = 0;

    friend bool operator==(const ExactSlatPosition&, const ExactSlatPosition&) = default;
};

template <SlatPositionsType> struct SlatPositionsConfigurationContent;

template <> struct SlatPositionsConfigurationContent<SlatPositionsType::exactPositions> {
    std::vector<ExactSlatPosition> positions; // ascending x
    std::int32_t margin = 0; // mm
};

template <> struct SlatPositionsConfigurationContent<SlatPositionsType::regularGrid> {
    // The slat offsets firstOffset, firstOffset + 2, ... below endOffset are all
    // possible; emptyOffsetRange as firstOffset means none is.
    static constexpr std::int32_t emptyOffsetRange = 2147483647;
    std::int32_t firstOffset = 0; // mm
    std::int32_t endOffset = 0; // mm
};

// The alternative index equals the SlatPositionsType value.
using SlatPositions = std::variant<SlatPositionsConfigurationContent<SlatPositionsType::exactPositions>,
    SlatPositionsConfigurationContent<SlatPositionsType::regularGrid>>;

} // namespace nkcam::laser

NK_CLASS_VERSION(nkcam::laser::ExactSlatPosition)
NK_CLASS_VERSION(nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::exactPositions>)
NK_CLASS_VERSION(nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::regularGrid>)
