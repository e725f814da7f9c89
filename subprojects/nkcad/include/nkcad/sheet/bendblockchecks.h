#pragma once
// The tests a bend candidate passes before it becomes an edge of a surface
// graph, and the face uses across the material from a surface.

#include <nkcad/sheet/sheetgraph.h>
#include <nkcad/sheet/sheetsurfaceproperty.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/edgeblock.h>
#include <nkgeo/d3/graph/nodeblock.h>

namespace nkcad {

// Not degenerate, and consecutive bend faces turn by at most 45 degrees.
// nkcad::Exception "Invalid edge block encountered when checking bend" when
// the first bend face touches neither border.
bool checkBendBlock(const nkgeo::d3::Brep& brep, const nkgeo::d3::graph::EdgeBlock& block);
// Each border of the edge is one straight line.
bool hasStraightBorders(const SurfaceGraph& graph, const nkgraph::Edge& edge);
// The face uses of the surface across from the block's first face use;
// nkcad::Exception "Invalid nodeBlockMapping" when it has none.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> oppositeFaceUses(
    const SurfaceRelations& relations, const nkgeo::d3::graph::NodeBlock& node);

} // namespace nkcad
