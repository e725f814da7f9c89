#pragma once
// Rewrites of a sheet program's items: joining moves that continue one
// another, trimming cut contours where they run back over their start, and
// dropping the positioning move before the first laser-on.

#include <nkgeo/vector.h>

#include <nkcam/manufacturer/trumpf/laser/sheetprogram.h>

namespace nkcam::manufacturer::trumpf::laser {

struct RemovedPositioning {
    SheetProgram shiftedProgram;
    // The displacement (end minus start) of the removed movement.
    nkgeo::Vector2d startOffset {};
};

// Joins consecutive movements on one line or circle (tolerance 0.01); returns
// the number of joins. A micro-joint ends a chain, and the first move after
// a laser-correction change is never joined with the next.
int mergeMovements(SheetProgram& program);
// Inside laser-on sections, removes the part of a contour that runs back over
// its own start at every micro-joint and at laser-off, except in cutting
// modes 400, 500 and 600 at laser-off.
void trimCutContours(SheetProgram& program);
// The first movement before the first laser-on removed and every later
// movement from that laser-on on moved back by its displacement.
RemovedPositioning removeInitialPositioning(const SheetProgram& program);

} // namespace nkcam::manufacturer::trumpf::laser
