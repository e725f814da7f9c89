#pragma once
// Read-only queries on the elements of a detected part.

#include <nkcad/sheet/protrusion.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>

namespace nkcad {

// The face uses of the protrusion graph's vertices, sorted, repeats kept.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> protrusionFaceUses(const Protrusion& protrusion);

} // namespace nkcad
