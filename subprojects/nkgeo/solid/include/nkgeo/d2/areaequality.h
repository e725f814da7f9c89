#pragma once
// Face-by-face comparison of areas, in any face order.

#include <nkgeo/d2/area.h>

namespace nkgeo::d2 {

// Same faces: equal surfaces and the same edge uses in the same order with equal curves and ranges.
bool isEqual(const Area& a, const Area& b);
// Faces whose edge uses pair up one to one, 32 points along each closer than tol.
bool isEqual(const Area& a, const Area& b, double tol);

} // namespace nkgeo::d2
