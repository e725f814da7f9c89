#pragma once
// Which planar face uses of a body lie on which surface of a sheet of one
// thickness, each surface paired with the one across the material.

#include <nkcad/sheet/faceoutlines.h>
#include <nkcad/sheet/sheetsurfaceproperty.h>

#include <memory>

namespace nkcad {

// A new map: the preferences' entries, then the pairs grown from the remaining
// planar face uses, then the side faces (empty entries). Throws
// nkcad::Exception "Unfinished function" (no thickness, no preferences), "Non
// matching input" (no thickness with preferences) or "Multi-dimensional part".
std::shared_ptr<SurfaceRelations> calculateSurfaceRelations(double thickness, const nkgeo::d3::Brep& brep,
    FaceOutlineCache& outlines, const std::shared_ptr<const SurfaceRelations>& preferences);

// The planar face uses of the body's single shell, in shell order.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> planarShellFaceUses(const nkgeo::d3::Brep& brep);

} // namespace nkcad
