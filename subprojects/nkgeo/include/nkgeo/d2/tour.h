#pragma once
// A short closed tour through plane points: iterated random removal and
// cheapest reinsertion from a fixed-seeded generator, so one input always
// gives one order. Above 1000 points, whose reinsertion would take too long,
// a nearest-neighbour tour improved by 2-opt and Or-opt moves: never longer
// than the plain nearest-neighbour tour from the first point, all points
// being finite.

#include <nkgeo/point.h>

#include <cstdint>
#include <span>
#include <vector>

namespace nkgeo::d2 {

// Indices of `points` in visiting order; a permutation of 0 .. n - 1. Polls
// the run's stop (nkcore::checkDeadline).
std::vector<std::uint32_t> shortTour(std::span<const Point2d> points);

// The closed length of a tour: consecutive distances plus the way back to the start.
double closedLength(std::span<const Point2d> points, std::span<const std::uint32_t> tour);

} // namespace nkgeo::d2
