#pragma once
// Bounds on what one drawing may make the reader produce; drawings come from outside.

#include <cstddef>

namespace nkgeo::d2::dxf {

struct Limits {
    // Points of one sampled ellipse or spline; larger curves are sampled more coarsely.
    std::size_t maxCurvePoints = 100000;
    // Paths that INSERT expansion may produce for one drawing; beyond it the drawing fails.
    std::size_t maxInsertPaths = 1000000;
};

} // namespace nkgeo::d2::dxf
