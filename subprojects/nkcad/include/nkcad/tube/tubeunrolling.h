#pragma once
// Frames on the faces of a circular tube and the unrolling of its cylinder
// faces into one flat band.

#include <nkcad/sheet/circulartube.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d3/brep.h>

#include <optional>
#include <vector>

namespace nkcad {

// At the centre of the face's parameter box: y along the fitted cylinder's axis
// (tolerance 1.0), z towards the axis, x = y x z around the tube. Throws
// std::bad_variant_access when the face is no cylinder.
nkgeo::CoordinateSystem3d tubeFaceFrame(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse);

// The faces of one cylinder developed side by side: every face in its own frame,
// turned to the axis direction of the first face, placed at its arc length and
// axial position from the first face's centre; the band then turned so that the
// axis runs along x. None when the faces do not join into one region, the kit
// fails, or the list is empty. Throws std::bad_variant_access for a face that is
// no cylinder.
std::optional<nkgeo::d2::InnerOuterPolygon> unrollCylinderFaces(
    const nkgeo::d3::Brep& brep, const std::vector<nkgeo::d3::FaceUseDescriptor>& faceUses);
// The faces of a ring of flat walls and corner cylinders along the axis
// direction developed side by side around it, in the conventions of
// unrollCylinderFaces: the axis along x, the way around along y, from the
// start of the first face. None when the faces do not join into one region or
// the kit fails. Throws std::bad_variant_access for a face that is neither a
// plane nor a cylinder.
std::optional<nkgeo::d2::InnerOuterPolygon> unrollSectionFaces(const nkgeo::d3::Brep& brep,
    const std::vector<nkgeo::d3::FaceUseDescriptor>& faceUses, const nkgeo::Vector3d& axisDirection);
// A round tube's faces by unrollCylinderFaces, those of any other section by
// unrollSectionFaces.
std::optional<nkgeo::d2::InnerOuterPolygon> unrollOuterFaces(const CircularTube& tube);
inline std::optional<nkgeo::d2::InnerOuterPolygon> unrollTubeOuterSurface(const CircularTube& tube)
{
    return unrollOuterFaces(tube);
}
std::optional<nkgeo::d2::InnerOuterPolygon> unrollInnerFaces(const CircularTube& tube);

} // namespace nkcad
