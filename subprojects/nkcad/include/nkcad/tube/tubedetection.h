#pragma once
// Recognition of a circular tube in a body: an outer and an inner cylinder on
// one axis, each closed around it, joined by end faces and cut-out walls.

#include <nkcad/sheet/circulartube.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace nkcad {

// Faces on one cylinder, ascending, with the cylinder of the first of them.
struct CylinderFaceGroup {
    std::vector<nkgeo::d3::FaceDescriptor> faces;
    nkgeo::d3::CylinderShape cylinder;
};

// Groups of cylinders on one axis, in the order they joined.
using CoaxialFamily = std::vector<CylinderFaceGroup>;

// The face of an entry of a face-to-face-use table that no shell of region 0 uses.
inline constexpr std::uint32_t noFaceUse = 0xFFFFFFFFu;

// The tube, or none. A body whose faces cannot be measured (no area, values
// that are not finite) is no tube. Throws std::bad_weak_ptr when no shared
// handle owns the body.
std::optional<CircularTube> detectCircularTube(const nkgeo::d3::Brep& brep);

// Each cylindrical face, ascending, joins the first group on the same surface
// or opens a new one. `shapes` holds one fitted shape per face.
std::vector<CylinderFaceGroup> groupCylinderFaces(
    const nkgeo::d3::Brep& brep, const std::vector<nkgeo::d3::SurfaceShape>& shapes);
// The area of the faces lying on the family's narrowest cylinder less that of the others.
double coaxialFamilyScore(const CoaxialFamily& family, const nkgeo::d3::Brep& brep);
// The faces' corner-to-corner chords in the cross-section, each taken in the
// direction the face turns about the axis, sum to (nearly) nothing.
bool isClosedAroundAxis(const CylinderFaceGroup& group, const nkgeo::d3::Brep& brep);
// Maps a point X to (T . (X - F), R . (X - F), axis . (X - F)): F the foot of the
// face's centre on the axis, R radial through that centre, T tangential.
nkgeo::CoordinateSystem3d crossSectionFrame(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceDescriptor face);
// The edges of all loops of the faces, ascending, without repeats.
std::vector<nkgeo::d3::EdgeDescriptor> edgesOfFaces(
    const nkgeo::d3::Brep& brep, const std::vector<nkgeo::d3::FaceDescriptor>& faces);
std::vector<nkgeo::d3::FaceUseDescriptor> mapFacesToFaceUses(
    const std::vector<std::uint32_t>& faceToFaceUse, const std::vector<nkgeo::d3::FaceDescriptor>& faces);
// (connecting, other) face uses of the faces in neither group: connecting ones
// share an edge with each group.
std::pair<std::vector<nkgeo::d3::FaceUseDescriptor>, std::vector<nkgeo::d3::FaceUseDescriptor>> classifyAdjacentFaces(
    const nkgeo::d3::Brep& brep, const CylinderFaceGroup& inner, const CylinderFaceGroup& outer,
    const std::vector<std::uint32_t>& faceToFaceUse);
// The cylinder of the first use's face fitted within 1e-4; throws
// std::bad_variant_access when it is none.
nkgeo::d3::CylinderShape faceUseCylinder(
    const nkgeo::d3::Brep& brep, const std::vector<nkgeo::d3::FaceUseDescriptor>& faceUses);

} // namespace nkcad
