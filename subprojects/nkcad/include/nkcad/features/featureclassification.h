#pragma once
// The two passes that refine protrusions: flat-bottomed recesses with straight
// walls become pockets, countersinks become countersinkings.

#include <nkcad/sheet/part.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/vector.h>

namespace nkcad {

// Both passes act only on a list whose first element is a sheet; they change
// protrusions in place and never touch other elements.
void classifyPockets(nkstd::vector<Feature>& features);
// May remove protrusions: the partner of a countersink seen from the other
// surface. A countersink without a partner stays a protrusion and the pass
// goes on with the next candidate, so the result does not depend on where in
// the list such a candidate stands.
void classifyCountersinkings(nkstd::vector<Feature>& features);

// The face uses of both sheet surfaces, ascending (a face use on both sides twice).
nkstd::vector<nkgeo::d3::FaceUseDescriptor> sheetSurfaceFaceUses(const Sheet& sheet);

// Every edge of the wall's outer loop off the rim and the bottom is straight
// and runs along the anchor normal. `rimAndBottomEdges` is ascending.
bool isPocketWall(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor wall,
    const nkstd::vector<nkgeo::d3::EdgeDescriptor>& rimAndBottomEdges, const nkgeo::Vector3d& anchorNormal);

bool haveSameFeatureFaces(
    const Protrusion& a, const Protrusion& b, const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& surfaceFaceUses);

} // namespace nkcad
