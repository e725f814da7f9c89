#pragma once
// The measured geometry of one drawing: per flange the contour point farthest
// from its bend line on each side, per bend the flange directions, the angle
// between the flanges and the virtual sharp on each side.

#include <nkcad/bendmeasurement/measurementsubgraphs.h>
#include <nkcore/nkgraph/graph.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/point.h>

#include <array>
#include <cstdint>

namespace nkcad {

struct FlangeExtent {
    nkgeo::Point3d point;
    // The foot of `point` on the bend line (`point` itself for a degenerate line).
    nkgeo::Point3d bendLinePoint;
    double distance = 0.0;
    std::int32_t bendEdgeUse = -1;
    std::int32_t edgeUse = -1;
    nkgeo::Vector3d normal;
};

struct FlangeExtents {
    FlangeExtent upper;
    FlangeExtent lower;
};

struct BendSideGeometry {
    // Between the two flange directions, degrees in [0, 180].
    double angle = 0.0;
    // From the virtual sharp to the start of the second flange's bend line.
    double length = 0.0;
    // The point of the second flange line nearest to the first: the virtual sharp.
    nkgeo::Point3d nearestPoint;
    bool bendOnUpper = false;
    std::array<nkgeo::Point3d, 2> firstLine;
    std::array<nkgeo::Point3d, 2> secondLine;
    nkgeo::Point3d arcMidPoint;
    // -1 when no arc edge was found.
    std::int32_t arcEdge = -1;
};

// The first flange is the one at the source end of the block-graph edge.
struct BendGeometry {
    bool bendOnUpper = false;
    FaceUseList commonNeighbourFaces;
    BendSideGeometry upper;
    BendSideGeometry lower;
};

using MeasurementGraph = nkgraph::Graph<FlangeExtents, BendGeometry>;

// One vertex per flange of the sub-graph (ascending) and one edge per bend
// between two flanges. Bends at a junction and sides whose bend line cannot
// be found are left out, so that no descriptor outside the body is evaluated.
MeasurementGraph measurementGraph(const nkgeo::d3::Brep& brep, const MeasurementSubGraph& subGraph);

// -1 when none of the candidates bounds the face list.
std::int32_t bendEdgeUse(const nkgeo::d3::Brep& brep, const MeasurementSubGraph& subGraph, nkgraph::Vertex x,
    const nkgraph::Edge& measured, bool upperSide);
// The point of the second line nearest to the first; the first start for parallel lines.
nkgeo::Point3d nearestPoint(const std::array<nkgeo::Point3d, 2>& first, const std::array<nkgeo::Point3d, 2>& second);

} // namespace nkcad
