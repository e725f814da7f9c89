#pragma once
// The shape test of a countersink: a rotationally symmetric feature whose
// faces beside the sheet surface slope toward its normal and whose wall faces
// have the feature's smallest radius.

#include <nkcad/sheet/protrusion.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/d3/graph/facegraph.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

namespace nkcad {

struct CountersinkAxis {
    nkgeo::Point3d p0;
    nkgeo::Point3d p1;
};

// The unit normal at the centre of the face's parameter box, negated for the back side.
nkgeo::Vector3d faceUseNormal(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse);

// `surfaceFaceUses` (the face uses of both sheet surfaces) is ascending.
bool isCountersinking(const Protrusion& feature, const nkgeo::d3::Brep& brep,
    const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& surfaceFaceUses);

bool edgesAroundAxis(const nkgeo::d3::graph::FaceGraph& feature, const nkgeo::d3::Brep& brep,
    const CountersinkAxis& axis, const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& surfaceFaceUses);

bool isEdgeAroundAxis(nkgeo::d3::EdgeDescriptor edge, const nkgeo::d3::Brep& brep, const CountersinkAxis& axis);

// The feature graph's face uses, ascending with repeats, minus the surface face uses.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> featureOwnFaceUses(
    const nkgeo::d3::graph::FaceGraph& feature, const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& surfaceFaceUses);

// A face with a straight edge along the surface normal has only circular edges
// of the minimum radius.
bool isMinimumRadiusWall(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse,
    const nkgeo::Vector3d& surfaceNormal, double minimumRadius);

} // namespace nkcad
