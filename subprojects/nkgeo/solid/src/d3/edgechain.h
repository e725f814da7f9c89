#pragma once
// The pieces of one body edge's mesh put in line: one chain of points from one
// end to the other, or round a closed edge.

#include <array>
#include <utility>
#include <vector>

namespace nkgeo::d3::detail {

// One piece of an edge, from one exact mesh point to the next.
using EdgeSegment = std::pair<std::array<double, 3>, std::array<double, 3>>;

// The points of the pieces in chain order, a closed line ending where it
// starts; nothing when there are no pieces or they do not form one simple line
// (a point shared by more than two pieces, or other than two open ends).
// Reorders and turns the pieces.
std::vector<std::array<double, 3>> chainOf(std::vector<EdgeSegment>& segments);

} // namespace nkgeo::d3::detail
