#pragma once
// The two kinds of tube profile; a kind's number is the alternative index of
// TubeProfileGeometry.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::api {

enum class TubeProfileGeometryType : std::int32_t {
    rectangular,
    circular,
};

inline constexpr nkenum::Entry<TubeProfileGeometryType> tubeProfileGeometryTypeNames[] = {
    { TubeProfileGeometryType::rectangular, "rectangular" },
    { TubeProfileGeometryType::circular, "circular" },
};

constexpr std::span<const nkenum::Entry<TubeProfileGeometryType>> enumEntries(TubeProfileGeometryType)
{
    return tubeProfileGeometryTypeNames;
}
constexpr std::string_view toString(TubeProfileGeometryType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::api
