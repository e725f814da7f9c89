#pragma once
// The flat, layered representation of an unfolded sheet part, built from its
// bend graph: cutting contours, bend zones, bend lines, overlaps of unfolded
// flanges and the engraved feature outlines, all turned so that the outline
// lies favourably along x.

#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>

#include <optional>
#include <vector>

namespace nkcad::bendgraph {
class BendGraph;
class DeductionBendGraph;
struct VertexData;
} // namespace nkcad::bendgraph

namespace kelo::cam {

// `angle` (radians) is the turn applied to the flat part; without one the
// builder chooses it. The stored transformation is the inverse turn. A graph
// that cannot be laid flat gives the default representation; a bend without
// standard data ends the build with std::bad_variant_access.
TwoDimRepresentation createTwoDimRepresentation(
    const nkcad::bendgraph::BendGraph& graph, std::optional<double> angle, bool skipOverlappingAreas);
// The same for the deduction graph's derived graph, from the flat pattern the
// deduction graph keeps (made once for all its readers). Waits for the
// derivation and rethrows its error.
TwoDimRepresentation createTwoDimRepresentation(
    const nkcad::bendgraph::DeductionBendGraph& graph, std::optional<double> angle, bool skipOverlappingAreas);
inline TwoDimRepresentation twoDimRepresentationFromBendGraph(
    const nkcad::bendgraph::BendGraph& graph, std::optional<double> angle, bool skipOverlappingAreas)
{
    return createTwoDimRepresentation(graph, angle, skipOverlappingAreas);
}

// Among the turns that bring a straight outline edge of length 4 or more onto
// an axis, the one with the smallest axis-parallel box, with the longer box
// side along x; 0 when no edge qualifies.
double defaultRotationAngle(const nkcad::bendgraph::VertexData& face);

// Per bend in edge order, its zone outline placed in the plane of flange 0
// and then mapped by `turn`.
std::vector<std::vector<nkgeo::d2::InnerOuterPolygon>> createBendZones(
    const nkcad::bendgraph::BendGraph& graph, const nkgeo::CoordinateSystem2d& turn);

} // namespace kelo::cam
