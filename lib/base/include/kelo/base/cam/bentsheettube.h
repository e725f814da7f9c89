#pragma once
// A tube bent from a sheet, unrolled: its ring of flat faces and bends is cut
// open at one bend, unfolded like any bent sheet and turned so that the tube
// axis runs along x, then split into its cutting layers.

#include <nkgeo/d2/layered.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <optional>

namespace nkcad {
class Part;
}

namespace kelo::cam {

// The same faces (same vertex numbers) and bends, the edges starting with the
// first bend at `start`; every bend that would close a cycle ends at a fresh
// vertex without faces instead. std::out_of_range for an edge naming a vertex
// the graph does not have.
nkgeo::d3::graph::FaceGraph openFaceGraph(const nkgeo::d3::graph::FaceGraph& graph, unsigned start);

// None when the flat pattern gives no single outline with a seam. The part's
// first element must be its sheet (std::bad_variant_access otherwise).
std::optional<nkgeo::d2::Layered> unrollBentSheetTube(const nkcad::Part& part, unsigned start);

} // namespace kelo::cam
