#pragma once
// Bend edges that carry several bends in a row become chains of edges, one per
// bend, joined by vertices without face uses; and the edge uses along which
// two sets of face uses meet.

#include <nkcad/sheet/sheetgraph.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

#include <array>

namespace nkcad {

// One group of bend faces on one cylinder.
struct BendPatchGroup {
    nkgeo::d3::SurfaceShape surface;
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> faceUses;
};

// A new graph; an edge that cannot be split is copied and an error logged.
SurfaceGraph splitBendEdges(const SurfaceGraph& graph);

// The edge uses of the faces of a whose partners lie on the faces of b, ascending.
nkstd::vector<nkgeo::d3::EdgeUseDescriptor> boundaryEUsBetween(const nkgeo::d3::Brep& brep,
    const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& a, const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& b);
bool shareBoundary(const nkgeo::d3::Brep& brep, const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& a,
    const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& b);
// Two patches of the cylinder c cover the same arc or continue each other.
bool arcEndsMatch(nkgeo::d3::FaceUseDescriptor a, nkgeo::d3::FaceUseDescriptor b, const nkgeo::d3::CylinderShape& c,
    const nkgeo::d3::Brep& brep);
// The face's corners (u min, v min), centre and (u max, v max) in the cross section.
std::array<nkgeo::Point2d, 3> crossSectionPoints(
    const nkgeo::d3::Brep& brep, const nkgeo::CoordinateSystem3d& frame, nkgeo::d3::FaceUseDescriptor faceUse);

} // namespace nkcad
