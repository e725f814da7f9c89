#pragma once
// The corner rules of the placement: the leftmost point (lowest among equals)
// or the lowest point (leftmost among equals) of a non-empty range.

#include <nkgeo/nest/inttypes.h>

#include <algorithm>
#include <iterator>

namespace nknest {

inline bool leftmostLowestLess(const nkgeo::d2::IntPoint& a, const nkgeo::d2::IntPoint& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

inline bool lowestLeftmostLess(const nkgeo::d2::IntPoint& a, const nkgeo::d2::IntPoint& b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

template <class Range> nkgeo::d2::IntPoint leftmostLowestPoint(const Range& points)
{
    return *std::min_element(std::begin(points), std::end(points), leftmostLowestLess);
}

template <class Range> nkgeo::d2::IntPoint lowestLeftmostPoint(const Range& points)
{
    return *std::min_element(std::begin(points), std::end(points), lowestLeftmostLess);
}

} // namespace nknest
