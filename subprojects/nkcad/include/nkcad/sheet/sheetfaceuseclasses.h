#pragma once
// The face uses of a sheet in five classes: upper and lower surfaces, bend
// faces of either side, and the side faces across the thickness.

#include <nkcad/sheet/sheet.h>

namespace nkcad {

// Each list ascending without repeats.
struct SheetFaceUseClasses {
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> upperFaces;
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> lowerFaces;
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> lowerBendFaces;
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> upperBendFaces;
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> sideFaces;
};

// Vertices and edges without an opposite contribute only their own side.
SheetFaceUseClasses classifySheetFaceUses(const Sheet& sheet);
// The five lists together, sorted; a face use in two classes occurs twice.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> classifiedSheetFaceUses(const Sheet& sheet);
// The face uses across every edge use of the listed face uses' loops, sorted, once each.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> adjacentFaceUseSet(
    const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& faceUses, const nkgeo::d3::Brep& brep);

} // namespace nkcad
