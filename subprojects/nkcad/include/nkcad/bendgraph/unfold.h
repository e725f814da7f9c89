#pragma once
// The bend graph of a detected sheet part, from one side of the sheet: one
// flange per surface that takes part in a bend (or the first surface of a
// part without bends), one edge per developable bend.

#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheetgraph.h>

#include <map>
#include <memory>

namespace nkcad::bendgraph {

// firstSide unfolds the sheet's first surface graph, else its second one. A
// null part, a part without elements or a part that is not a sheet gives an
// empty graph without part. Two bends between the same two surfaces both
// become edges.
BendGraph unfold(const std::shared_ptr<const Part>& part, bool firstSide);

// The bend of the surface-graph edge e (b = its source, c = its target): the
// signed angle, the outer radius, the developed zone in b's bend side frame
// and the frames placing that zone in b's and in c's face frames.
Bend createBend(const SurfaceGraph& graph, const nkgraph::Edge& e, double thickness,
    const std::map<nkgraph::Vertex, nkgraph::Vertex>& surfaceToBendVertex);

} // namespace nkcad::bendgraph
