#pragma once
// Pairing of the upper and lower surface graphs of a sheet: vertex k of the
// one and vertex k of the other become the two sides of one flange or bend end.

#include <nkcad/sheet/sheet.h>
#include <nkgeo/d3/facedistancematrix.h>

namespace nkcad {

// A new sheet on the same body, thickness and (shared) relations whose graphs
// hold the paired vertices in pair order and the edges between them; its face
// distances are empty. Open bends are completed on both sides first.
Sheet pairSurfaceGraphs(const Sheet& sheet, nkgeo::d3::FaceDistanceMatrix& distances);

} // namespace nkcad
