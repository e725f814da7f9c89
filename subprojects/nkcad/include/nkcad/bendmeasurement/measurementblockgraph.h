#pragma once
// The block graph of a sheet for its bend drawings: one vertex per block of
// the upper face graph paired with the opposite block below, one edge per
// upper boundary that has a counterpart below, and the body all their
// descriptors refer to.

#include <nkcad/sheet/sheet.h>
#include <nkcore/nkgraph/graph.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/edgeblock.h>

#include <cstdint>
#include <map>
#include <memory>

namespace nkcad {

using FaceUseList = nkstd::vector<nkgeo::d3::FaceUseDescriptor>;
using EdgeUseList = nkstd::vector<nkgeo::d3::EdgeUseDescriptor>;

// A vertex without upper faces is a junction (all three lists empty); the
// others are flanges.
struct MeasurementNodeBlock {
    FaceUseList upperFaces;
    FaceUseList lowerFaces;
    // The faces that border a face of each block (the rims across the thickness), ascending.
    FaceUseList commonNeighbourFaces;

    bool isJunction() const noexcept { return upperFaces.empty(); }
    friend bool operator==(const MeasurementNodeBlock&, const MeasurementNodeBlock&) = default;
};

// Lists 1 to 7 of a boundary: the bend faces of both sides, the faces common to
// both sides (ascending), and the boundary edge uses at both ends on both sides.
struct MeasurementEdgeBlock {
    FaceUseList upperBendFaces;
    FaceUseList lowerBendFaces;
    FaceUseList commonNeighbourFaces;
    EdgeUseList upperSourceEdgeUses;
    EdgeUseList upperTargetEdgeUses;
    EdgeUseList lowerSourceEdgeUses;
    EdgeUseList lowerTargetEdgeUses;

    friend bool operator==(const MeasurementEdgeBlock&, const MeasurementEdgeBlock&) = default;
};

class MeasurementBlockGraph {
public:
    using Graph = nkgraph::Graph<MeasurementNodeBlock, MeasurementEdgeBlock>;

    MeasurementBlockGraph() = default;
    // The sheet is only read; the body handle is shared with it.
    explicit MeasurementBlockGraph(const Sheet& sheet);

    // A block whose first upper or first lower face use is indexed already adds
    // nothing and answers the vertex that holds that face use.
    nkgraph::Vertex addVertex(const FaceUseList& upperFaces, const FaceUseList& lowerFaces, const FaceUseList& common);
    // The existing edge between u and v (either way round) is answered unchanged.
    nkgraph::Edge addEdge(nkgraph::Vertex u, nkgraph::Vertex v, const nkgeo::d3::graph::EdgeBlock& upper,
        const nkgeo::d3::graph::EdgeBlock& lower, const FaceUseList& common);

    Graph graph;
    std::shared_ptr<const nkgeo::d3::Brep> brep;
    std::map<nkgeo::d3::FaceUseDescriptor, nkgraph::Vertex> useToVertex;
    std::map<nkgeo::d3::FaceUseDescriptor, nkgraph::Edge> useToEdge;
};

// The face uses that border the block's faces, or without faces the first
// face uses of the faces at the ends of its boundary edges.
FaceUseList sideFaceUses(const nkgeo::d3::Brep& brep, const nkgeo::d3::graph::EdgeBlock& block);
// The end vertices of the boundary edges, source end first, in list order.
nkstd::vector<std::uint32_t> boundaryVertices(const nkgeo::d3::Brep& brep, const nkgeo::d3::graph::EdgeBlock& block);
// The entries of both lists that the other also holds, ascending (one copy per matched pair).
FaceUseList commonFaceUses(FaceUseList a, FaceUseList b);

} // namespace nkcad
