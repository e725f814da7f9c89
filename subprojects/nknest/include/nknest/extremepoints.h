#pragma once
// The corner rules of the placement: the leftmost point (lowest among equals)
// or the lowest point (leftmost among equals) of a non-empty range.

#include <nkgeo/nest/inttypes.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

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

namespace detail {

// The point smallest by `primary`, then by `secondary`, of a non-empty vector;
// the points of the smallest `primary` coordinate are moved to its front,
// and the vector is left as it is when all of them share it.
template <std::int32_t nkgeo::d2::IntPoint::*primary, std::int32_t nkgeo::d2::IntPoint::*secondary>
nkgeo::d2::IntPoint extremePoint(std::vector<nkgeo::d2::IntPoint>& points)
{
    const auto byPrimary
        = [](const nkgeo::d2::IntPoint& a, const nkgeo::d2::IntPoint& b) { return a.*primary < b.*primary; };
    const std::int32_t m = (*std::min_element(points.begin(), points.end(), byPrimary)).*primary;
    const auto k
        = std::count_if(points.begin(), points.end(), [m](const nkgeo::d2::IntPoint& p) { return p.*primary == m; });
    if (k != static_cast<std::ptrdiff_t>(points.size())) {
        std::nth_element(points.begin(), points.begin() + (k - 1), points.end(), byPrimary);
    }
    const auto best = std::min_element(points.begin(), points.begin() + k,
        [](const nkgeo::d2::IntPoint& a, const nkgeo::d2::IntPoint& b) { return a.*secondary < b.*secondary; });
    nkgeo::d2::IntPoint result;
    result.*primary = m;
    result.*secondary = (*best).*secondary;
    return result;
}

} // namespace detail

// The leftmost point, lowest among equals, of a non-empty vector; the points
// of the smallest x come first in the vector afterwards.
inline nkgeo::d2::IntPoint leftmostLowest(std::vector<nkgeo::d2::IntPoint>& points)
{
    return detail::extremePoint<&nkgeo::d2::IntPoint::x, &nkgeo::d2::IntPoint::y>(points);
}

// The lowest point, leftmost among equals; the points of the smallest y come first.
inline nkgeo::d2::IntPoint lowestLeftmost(std::vector<nkgeo::d2::IntPoint>& points)
{
    return detail::extremePoint<&nkgeo::d2::IntPoint::y, &nkgeo::d2::IntPoint::x>(points);
}

} // namespace nknest
