#pragma once
// Flanges that fell apart into pieces joined to one neighbour through the same
// bend are merged into one vertex; and cycles of a surface graph are resolved
// by such merges inside each cyclic block.

#include <nkcad/sheet/sheetgraph.h>

namespace nkcad {

// Both edges are valid bends of the graph on one cylinder (or both sharp) with
// collinear borders.
bool isSameBend(const nkgraph::Edge& a, const nkgraph::Edge& b, const SurfaceGraph& graph);
// The graph after all merges; graphs of at most two vertices come back as they are.
SurfaceGraph mergeCommonBendNeighbors(SurfaceGraph graph);
// The graph with every cyclic block merged into a tree, or a copy of the
// input when it has no cycle or a block stays cyclic.
SurfaceGraph mergeCyclicComponents(const SurfaceGraph& graph);

} // namespace nkcad
