#pragma once
// The vertex or edge of one surface graph of a sheet that lies across the
// material from a vertex or edge of the other graph.

#include <nkcad/sheet/sheet.h>
#include <nkcad/sheet/sheetgraph.h>
#include <nkgeo/d3/facedistancematrix.h>

#include <optional>
#include <utility>

namespace nkcad {

// What the generic searches read of a sheet besides the two graphs.
struct OppositeContext {
    const SurfaceRelations& relations;
    // Null: no distances known, so no pair of bend faces matches.
    nkgeo::d3::FaceDistanceMatrix* distances;
    double thickness;
};

std::optional<nkgraph::Vertex> oppositeVertexIn(
    nkgraph::Vertex v, const SurfaceGraph& a, const SurfaceGraph& b, const OppositeContext& context);
std::optional<nkgraph::Edge> oppositeEdgeIn(
    const nkgraph::Edge& e, const SurfaceGraph& a, const SurfaceGraph& b, const OppositeContext& context);
std::optional<nkgraph::Edge> oppositeEdgeByCylinder(
    const nkgraph::Edge& e, const SurfaceGraph& a, const SurfaceGraph& b, double thickness);
bool boundariesAtThickness(const nkgeo::d3::Brep& brep, double thickness,
    const nkstd::vector<nkgeo::d3::EdgeUseDescriptor>& l1, const nkstd::vector<nkgeo::d3::EdgeUseDescriptor>& l2);
std::optional<nkgeo::d3::EdgeDescriptor> firstBoundaryEdge(const SurfaceGraph& graph, const nkgraph::Edge& e);

std::optional<nkgraph::Vertex> oppositeVertex(const Sheet& sheet, nkgraph::Vertex upper);
inline std::optional<nkgraph::Vertex> oppositeSurfaceVertex(const Sheet& sheet, nkgraph::Vertex upper)
{
    return oppositeVertex(sheet, upper);
}
std::optional<nkgraph::Vertex> oppositeUpperVertex(const Sheet& sheet, nkgraph::Vertex lower);
std::optional<nkgraph::Edge> oppositeEdge(const Sheet& sheet, const nkgraph::Edge& upper);

// The counterpart and whether the input was taken from the lower graph.
struct CounterpartVertex {
    nkgraph::Vertex vertex = 0;
    bool fromLower = false;
};
struct CounterpartEdge {
    nkgraph::Edge edge;
    bool fromLower = false;
};
std::optional<CounterpartVertex> counterpartVertex(const Sheet& sheet, nkgraph::Vertex v);
std::optional<CounterpartEdge> counterpartEdge(const Sheet& sheet, const nkgraph::Edge& e);

} // namespace nkcad
