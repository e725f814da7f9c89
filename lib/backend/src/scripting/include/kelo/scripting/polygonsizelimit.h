#pragma once
// The most segments a plane region of a script may have: the loose segments
// of geo.util.createIop() and the outline and holes geo.assembly.fromIop()
// sweeps. No drawn part needs more, and the work on a region grows with its
// segments while every other client of a server waits.

#include <QString>

#include <cstddef>

namespace kelo::backend {

// Program setting (native settings store); a value that is no positive number leaves the default.
inline constexpr const char* maxPolygonSegmentsSettingKey = "geometry/max_polygon_segments";
inline constexpr std::size_t defaultMaxPolygonSegments = 100000;

std::size_t configuredMaxPolygonSegments();

// Empty when `count` segments are within the limit, else the refusal naming the count, the limit and the setting.
QString polygonSizeRefusal(std::size_t count);

} // namespace kelo::backend
