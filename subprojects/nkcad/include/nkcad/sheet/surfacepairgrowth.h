#pragma once
// The two surfaces of one flat stretch of sheet, grown from a start face use:
// connected parallel faces on one side and the faces across the material on
// the other, extended in turns until a turn brings nothing new.

#include <nkcad/sheet/faceoutlines.h>
#include <nkcad/sheet/sheetsurfaceproperty.h>

#include <memory>
#include <utility>

namespace nkcad {

using SurfacePair = std::pair<std::shared_ptr<SheetSurfaceProperty>, std::shared_ptr<SheetSurfaceProperty>>;

// First the surface holding the start, then its partner; either may be empty.
SurfacePair growSurfacePair(nkgeo::d3::FaceUseDescriptor start, double thickness,
    const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& candidates, const nkgeo::d3::Brep& brep,
    FaceOutlineCache& outlines);
// Extends the region in place by the reachable candidates parallel to its first face.
void growRegion(const nkgeo::d3::Brep& brep, const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& candidates,
    nkstd::vector<nkgeo::d3::FaceUseDescriptor>& region);
// What one growth step adds, sorted.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> regionExtension(const nkgeo::d3::Brep& brep,
    const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& candidates,
    const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& region);

} // namespace nkcad
