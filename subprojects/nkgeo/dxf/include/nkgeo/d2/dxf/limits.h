#pragma once
// Bounds on what one drawing may make the reader produce; drawings come from outside.

#include <cstddef>

namespace nkgeo::d2::dxf {

struct Limits {
    // Points of one sampled ellipse or spline; larger curves are sampled more coarsely.
    std::size_t maxCurvePoints = 100000;
    // Paths that INSERT expansion may produce for one drawing; beyond it the drawing fails.
    std::size_t maxInsertPaths = 1000000;
    // Segments and paths of the whole drawing, block copies included: beyond either the drawing
    // is refused while it is converted, before it takes the memory (each segment costs far more
    // as a script value than here).
    std::size_t maxDrawingSegments = 2000000;
    std::size_t maxDrawingPaths = 200000;
};

} // namespace nkgeo::d2::dxf
