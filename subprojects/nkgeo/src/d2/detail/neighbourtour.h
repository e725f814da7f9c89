#pragma once
// The tour of many points: a nearest-neighbour tour, then 2-opt and Or-opt
// moves tried only towards each point's nearest neighbours. Its cost grows
// with about n log n, where repeated cheapest reinsertion grows with n squared.

#include <nkgeo/point.h>

#include <cstdint>
#include <span>
#include <vector>

namespace nkgeo::d2::detail {

// Indices of `points` in visiting order; a permutation of 0 .. n - 1, the
// same for the same input. Points with a coordinate that is not finite come
// last, in their order. Polls the run's deadline (nkcore::checkDeadline).
std::vector<std::uint32_t> neighbourTour(std::span<const Point2d> points);

} // namespace nkgeo::d2::detail
