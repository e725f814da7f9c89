#pragma once
// Frames of sheet surfaces at their centres and at their bends, and the signed
// angle and radius of a bend, from a surface graph and its body.

#include <nkcad/sheet/protrusion.h>
#include <nkcad/sheet/sheetgraph.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/brep.h>

#include <optional>
#include <utility>

namespace nkcad {

using Frame = nkgeo::CoordinateSystem3d;

// The axes are the columns of the rotation: local x, y, z in world terms.
Frame makeFrame(
    const nkgeo::Point3d& origin, const nkgeo::Vector3d& x, const nkgeo::Vector3d& y, const nkgeo::Vector3d& z);
nkgeo::Point3d frameOrigin(const Frame& frame);
nkgeo::Vector3d frameX(const Frame& frame);
nkgeo::Vector3d frameY(const Frame& frame);
nkgeo::Vector3d frameZ(const Frame& frame);
// World to local.
Frame invertedFrame(const Frame& frame);

// (a . b)^2 >= 0.9999800001 |a|^2 |b|^2: parallel or opposed, |cos| >= 0.99999.
bool areParallel(const nkgeo::Vector3d& a, const nkgeo::Vector3d& b);

// At the centre of the face's parameter range: x along d/du (reversed for the
// back use), y the d/dv part perpendicular to it, z = x cross y.
Frame faceUseFrame(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse);

// The frame of a vertex alone (its first face use) or at one of its bends:
// origin on the bend line, y along it, z the surface normal, x = y cross z.
// nkcad::Exception when the vertex or edge cannot give one (no boundary edge
// uses, a faceless vertex without edges, no matching bend face).
Frame bendAxis(nkgraph::Vertex v, const SurfaceGraph& graph, const std::optional<nkgraph::Edge>& edge);
// bendAxis of the vertex (the edge's source by default) at the edge, turned
// half a turn about its z axis.
Frame reversedBendAxis(
    const nkgraph::Edge& edge, const SurfaceGraph& graph, const std::optional<nkgraph::Vertex>& vertex = std::nullopt);
inline Frame bendSideFrame(
    const nkgraph::Edge& edge, const SurfaceGraph& graph, const std::optional<nkgraph::Vertex>& vertex = std::nullopt)
{
    return reversedBendAxis(edge, graph, vertex);
}
// The signed angle (radians, within (-2 pi, 2 pi)) and the radius of that
// side (same sign); the radius is not finite for an angle of 0.
std::pair<double, double> bendAngleAndRadius(const nkgraph::Edge& edge, const SurfaceGraph& graph);

nkstd::vector<nkgeo::d3::EdgeUseDescriptor> partnerEdgeUses(
    const nkgeo::d3::Brep& brep, const nkstd::vector<nkgeo::d3::EdgeUseDescriptor>& edgeUses);

// The range along the normal of the protrusion's surface that its faces' mesh
// covers: (lowest, highest); (largest, lowest double) for no triangles.
std::pair<double, double> protrusionExtent(const Protrusion& protrusion, const SurfaceGraph& graph);

} // namespace nkcad
