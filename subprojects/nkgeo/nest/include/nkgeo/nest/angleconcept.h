#pragma once
// How the nesting treats the angles of its polygons: 0 for axis-parallel
// (rectilinear) polygons, 1 for general integer polygons.

#include <cstdint>

namespace nkgeo::d2 {

using AngleConcept = std::int32_t;

} // namespace nkgeo::d2
