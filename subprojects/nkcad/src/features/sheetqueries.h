#pragma once
// The sheet queries the feature passes ask: opposite vertices and edges of the
// two surface graphs, the bend test and the sheet's classified face uses.

#include <nkcad/sheet/sheet.h>
#include <nkcore/nkgraph/edge.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <optional>

namespace nkcad::features {

std::optional<nkgraph::Vertex> oppositeVertexOf(const Sheet& sheet, nkgraph::Vertex upper);
std::optional<nkgraph::Edge> oppositeEdgeOf(const Sheet& sheet, const nkgraph::Edge& upper);
bool isBend(const nkgraph::Edge& edge, const nkgeo::d3::graph::FaceGraph& graph);
// Ascending, a face use in two classes twice.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> classifiedFaceUses(const Sheet& sheet);

} // namespace nkcad::features
