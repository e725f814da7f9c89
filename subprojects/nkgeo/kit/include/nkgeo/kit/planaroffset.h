#pragma once
// The kit's own offset of a closed planar contour, with arcs about the corners:
// an independent measure to hold the plane geometry's chain offset against.

#include <nkgeo/d2/path.h>

#include <optional>

namespace nkgeo::kit {

// The area enclosed by the closed chain (z = 0) moved outward by `distance`
// (inward when negative), outside corners rounded; none when the kit refuses.
std::optional<double> offsetContourArea(const d2::Path& closedChain, double distance);

} // namespace nkgeo::kit
