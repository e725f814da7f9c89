#pragma once
// A linear dimension beside the two points it measures, pushed along its
// offset direction until it keeps the clearance from everything in the scene.

#include <nkcad/bendmeasurement/dimensionprimitives.h>
#include <nkgeo/d2/scene.h>

#include <optional>
#include <string>

namespace nkcad {

// None when a and b coincide. A zero offset direction pushes to the right of a-b.
std::optional<LinearDimension> placeDimension(const nkgeo::d2::Scene& scene, const nkgeo::Point2d& a,
    const nkgeo::Point2d& b, std::string text, double fontSize, double scale, double clearance,
    const nkgeo::Vector2d& offset);

} // namespace nkcad
