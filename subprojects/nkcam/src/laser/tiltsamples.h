#pragma once
// A load spread over a disc of 8 mm radius, as nine sample points around it.

#include <nkgeo/d1/interval.h>
#include <nkgeo/vector.h>

#include <array>
#include <cstddef>

namespace nkcam::laser {

inline nkgeo::d1::IntervalIndex d1Index(std::size_t i)
{
    return nkgeo::d1::IntervalIndex { static_cast<std::uint32_t>(i) };
}

namespace detail {
inline constexpr double diagonalOffset = 5.656854249492381;
inline const std::array<nkgeo::Vector2d, 9> loadSampleOffsets { nkgeo::Vector2d { 0.0, 0.0 },
    nkgeo::Vector2d { 8.0, 0.0 }, nkgeo::Vector2d { diagonalOffset, diagonalOffset }, nkgeo::Vector2d { 0.0, 8.0 },
    nkgeo::Vector2d { -diagonalOffset, diagonalOffset }, nkgeo::Vector2d { -8.0, 0.0 },
    nkgeo::Vector2d { -diagonalOffset, -diagonalOffset }, nkgeo::Vector2d { 0.0, -8.0 },
    nkgeo::Vector2d { diagonalOffset, -diagonalOffset } };
} // namespace detail

} // namespace nkcam::laser
