#pragma once
// The exact sum of two integer rings from the winding numbers of their
// convolution cycle: the cycle is split at every crossing with exact rational
// arithmetic, the faces of the arrangement get their winding numbers, and the
// boundary between the chosen faces and the others is traced. Only the final
// vertices are rounded to the grid (to the nearest point, halves upwards).

#include <nkgeo/nest/inttypes.h>

#include <vector>

namespace nkgeo::d2::exact {

// Without `fitting`: the sum of the regions the two rings enclose (either
// orientation), holes included. With `fitting`: the translations t for which
// t - a lies inside the region of `b` (the sum of a and the outside of b has
// them as its holes). Outer rings counter-clockwise, holes clockwise, no ring
// visits a point twice; the largest polygon first.
std::vector<BoostPolygon<int>> ringSum(const IntRing& a, const IntRing& b, bool fitting);

} // namespace nkgeo::d2::exact
