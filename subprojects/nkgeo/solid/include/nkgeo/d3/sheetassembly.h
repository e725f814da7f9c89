#pragma once
// A flat sheet part as a one-node assembly: its outline swept down by the
// thickness, the top face in z = 0.

#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/rigidplacement.h>

#include <memory>
#include <string>

namespace nkgeo::d3 {

// The depths a prism of a plane area is swept by, in millimetres: at least ten
// times the kit's tolerance of plane areas (1e-4 mm), below which the side
// faces collapse, and at most the largest coordinate a model may have; beyond
// either the kit builds a body without faces.
inline constexpr double minPrismDepth = 1e-3;
inline constexpr double maxPrismDepth = maxPlacementCoordinate;

std::shared_ptr<Assembly> createSheetAssembly(
    const d2::InnerOuterPolygon& polygon, double thickness, const std::string& name);

} // namespace nkgeo::d3
