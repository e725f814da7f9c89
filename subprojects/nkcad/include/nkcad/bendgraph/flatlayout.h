#pragma once
// The flat pattern of a bend graph: every flange and bend placed in the plane
// of flange 0, and what follows from that placement.

#include <nkcad/bendgraph/bendgraph.h>

#include <map>
#include <optional>
#include <utility>

namespace nkcad::bendgraph {

struct FlatLayout {
    // Flange frame in the flat pattern; vertex 0 at the identity.
    std::map<nkgraph::Vertex, Frame2d> flangeFrames;
    // Bend frame in the flat pattern, keyed by (smaller end, larger end).
    std::map<std::pair<nkgraph::Vertex, nkgraph::Vertex>, Frame2d> bendFrames;
};

// The thickness of the graph part's sheet. std::bad_variant_access when the
// part is no sheet; nkcad::Exception when the graph has no part.
double sheetThickness(const BendGraph& graph);

// Depth-first from vertex 0. nkcad::Exception for a graph without vertices and
// for flanges that close a ring of bends (no flat layout exists).
FlatLayout flatLayout(const BendGraph& graph);
// Places what is reachable from v that has no flange frame yet.
void layOutFrom(const BendGraph& graph, nkgraph::Vertex v, FlatLayout& layout);

// The bend's frame in the flat pattern: the layout's frame of its flange
// pair, or, for a further bend between the same two flanges, its source
// flange's frame composed with its source side frame.
Frame2d bendPlacement(const BendGraph& graph, const FlatLayout& layout, const nkgraph::Edge& edge);
// All flanges and bend zones united in the flat pattern. std::out_of_range
// for a flange or bend the layout did not place.
std::optional<nkgeo::d2::Area> flatArea(const BendGraph& graph, const FlatLayout& layout);
// One flange holding the flat area and every feature outline, same part and
// coordinate system, no vertex maps.
std::optional<BendGraph> flatBendGraph(const BendGraph& graph);
// Where placed flanges lie on top of each other (bend zones take no part). A
// pair whose boxes are apart cannot overlap and is not intersected; a pair
// whose Boolean fails contributes nothing.
nkgeo::d2::Area flangeOverlapArea(const BendGraph& graph);

// Same shape within 1e-4 (extraLength, y axes, features and graph data not compared);
// bends between the same two flanges are paired one to one, in any order.
bool isApprox(const BendGraph& first, const BendGraph& second);
bool isApprox(const BendDataStandard& first, const BendDataStandard& second);

// The same steps under the names the deductions and the flat drawings use.
inline double partSheetThickness(const BendGraph& graph)
{
    return sheetThickness(graph);
}
inline FlatLayout placementMaps(const BendGraph& graph)
{
    return flatLayout(graph);
}
inline std::optional<BendGraph> toCommonFrame(const BendGraph& graph)
{
    return flatBendGraph(graph);
}
inline nkgeo::d2::Area overlapArea(const BendGraph& graph)
{
    return flangeOverlapArea(graph);
}

} // namespace nkcad::bendgraph
