#pragma once
// Walls curved in two directions: a face of non-zero Gaussian curvature with
// another such face across the material from it. Sheet metal is bent about
// lines only, so such a wall is formed, not bent, and cannot be unfolded.

#include <nkgeo/d3/brep.h>

#include <optional>
#include <utility>
#include <vector>

namespace nkcad {

// The faces of the body, ascending, whose surface is curved in two directions
// (a sphere, a torus, a free-form dome; not a plane, cylinder or cone).
std::vector<nkgeo::d3::FaceDescriptor> doublyCurvedFaces(const nkgeo::d3::Brep& brep);

// The first pair of the given faces that lie the thickness apart, across the
// material, or none.
std::optional<std::pair<nkgeo::d3::FaceDescriptor, nkgeo::d3::FaceDescriptor>> doublyCurvedWall(
    const nkgeo::d3::Brep& brep, const std::vector<nkgeo::d3::FaceDescriptor>& curved, double thickness);

} // namespace nkcad
