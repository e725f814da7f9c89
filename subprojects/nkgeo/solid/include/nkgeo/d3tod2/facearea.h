#pragma once
// The region a face of a body covers, as a planar area in a frame attached to
// the face: flat faces directly from their loops, bend faces after developing
// them through the unbend volume.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/kit/curve.h>

#include <optional>
#include <vector>

namespace nkgeo::volume {
class IwUnbendVolume;
} // namespace nkgeo::volume

namespace nkgeo::d3tod2 {

// The tolerance of curves mapped through a volume.
inline constexpr double mappedCurveTolerance = 1e-4;

// The region of the face use's outer loop (when `withOuterLoop`) and of its
// inner loops: all of them when `selectedInnerLoops` is absent, exactly the
// listed ones otherwise. An edge bounding two of the loops counts once.
d2::Area loopsArea(const d3::Brep& brep, d3::FaceUseDescriptor faceUse, const CoordinateSystem3d& frame,
    bool withOuterLoop, const std::optional<std::vector<d3::LoopUseDescriptor>>& selectedInnerLoops = std::nullopt);

// The face developed flat about the bend axis that runs parallel to the frame's
// y axis at height `signedRadius` above its origin, with neutral distance
// |signedRadius|: x is the arc length on the neutral cylinder from the frame's
// y axis, y the position along the axis.
d2::Area unbendFace(
    const d3::Brep& brep, d3::FaceDescriptor face, const CoordinateSystem3d& frame, double signedRadius);
inline d2::Area unbentFaceArea(
    const d3::Brep& brep, d3::FaceDescriptor face, const CoordinateSystem3d& frame, double signedRadius)
{
    return unbendFace(brep, face, frame, signedRadius);
}

// The image of a curve under the volume's deformation of space, within 1e-4;
// null when the approximation fails.
kit::Curve mappedCurve(const kit::Curve& curve, const volume::IwUnbendVolume& volume);

// The loops' region under the name the sheet-metal code gives it.
inline d2::Area loopPolygons(const d3::Brep& brep, d3::FaceUseDescriptor faceUse, const CoordinateSystem3d& frame,
    bool withOuterLoop, const std::optional<std::vector<d3::LoopUseDescriptor>>& selectedInnerLoops = std::nullopt)
{
    return loopsArea(brep, faceUse, frame, withOuterLoop, selectedInnerLoops);
}

} // namespace nkgeo::d3tod2

namespace nkgeo::d3 {

inline kit::Curve mapCurveThroughVolume(const kit::Curve& curve, const volume::IwUnbendVolume& volume)
{
    return d3tod2::mappedCurve(curve, volume);
}

} // namespace nkgeo::d3
