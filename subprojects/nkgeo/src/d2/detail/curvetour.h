#pragma once
// The tour of many points: the order of a space-filling curve through their
// box, then bounded local moves along it. Its cost grows with n log n, where
// repeated cheapest reinsertion grows with n squared.

#include <nkgeo/point.h>

#include <cstdint>
#include <span>
#include <vector>

namespace nkgeo::d2::detail {

// Indices of `points` in visiting order; a permutation of 0 .. n - 1, the
// same for the same input. Polls the run's deadline (nkcore::checkDeadline).
std::vector<std::uint32_t> curveTour(std::span<const Point2d> points);

} // namespace nkgeo::d2::detail
