#pragma once
// The union of rectangles that fill their box, made without the kit's Booleans.

#include <nkgeo/d2/area.h>

#include <optional>
#include <vector>

namespace nkgeo::d2 {

// The union of the areas where it is the box they fill together: one
// rectangular face with the first area's tolerance, its corners the areas'
// own extreme values. Where every face of every area is a rectangle with its
// sides along the axes (within 1e-12, the rounding of a cut's end points) and
// no hole, and together they leave no gap in their box (gaps narrower than
// 1e-9 count as none, as the kit's Booleans close them). None otherwise, and
// for fewer than two areas; empty areas are left out. Its loop starts at the
// lower left corner, which the kit's union need not do.
std::optional<Area> filledRectangle(const std::vector<Area>& areas);

} // namespace nkgeo::d2
