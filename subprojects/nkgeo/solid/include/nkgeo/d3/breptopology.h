#pragma once
// The flat descriptor tables of a body, built once when a Brep is made: faces,
// face uses, loops, coedges and their two-sided uses, edges, vertices, shells
// and regions, addressed by dense 32-bit indices.

#include <nkgeo/kit/body.h>
#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/vector.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace nkgeo::d3 {

class BrepTopology {
public:
    using List = std::vector<std::uint32_t>;

    // Takes the body over and builds the tables. Throws std::bad_typeid for a
    // face without surface or without any loop.
    explicit BrepTopology(kit::Body body);
    BrepTopology(const BrepTopology&) = delete;
    BrepTopology& operator=(const BrepTopology&) = delete;

    const kit::Body& iwBrep() const { return m_body; }
    // The numbered view of the body for the geometric queries.
    const kit::IndexedBody& indexed() const { return m_indexed; }

    std::uint32_t edgeCount = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t vertexCount = 0;
    List regionFirstShells;
    std::vector<List> regionShells;
    List shellRegions;
    std::vector<List> shellFaceUses;
    List faceUseShells;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> faceLoopRanges;
    std::vector<List> loopEdgeUses;
    std::vector<List> edgeEdgeUses;
    List coedgeEdges;
    List coedgeLoops;
    List coedgeFaces;
    List edgeVertices;
    std::vector<List> vertexFaces;
    std::vector<bool> coedgeReversed;
    std::vector<bool> facePlanar;
    // The face colours the body came with (an import's); empty when it had none.
    std::vector<Vector3d> kitFaceColors;

    // Fills the tables from the numbered body (called by the constructor).
    void build();
    void computePlanarity();

    friend bool operator==(const BrepTopology& a, const BrepTopology& b);

private:
    kit::Body m_body;
    kit::IndexedBody m_indexed;
};

} // namespace nkgeo::d3
