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
    // is refused while it is converted, before it takes the memory. On its way into a script a
    // segment takes some 3 KB: a drawing at the segment limit fits the default memory limit of a run.
    std::size_t maxDrawingSegments = 250000;
    std::size_t maxDrawingPaths = 200000;
};

} // namespace nkgeo::d2::dxf
