#pragma once
// Small helpers shared by the feature passes: face-graph lookups that answer
// "absent" instead of reading past a list, sorted descriptor lists, and the
// fields that protrusions, pockets and countersinkings have in common.

#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheetgraph.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace nkcad::features {

inline constexpr nkgraph::Vertex noVertex = std::numeric_limits<nkgraph::Vertex>::max();

using nkcad::vertexOf;

inline bool hasVertex(const nkgeo::d3::graph::FaceGraph& graph, nkgraph::Vertex v)
{
    return v < graph.numVertices();
}

template <class T> void sortUnique(nkstd::vector<T>& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

template <class T> bool containsSorted(const nkstd::vector<T>& sorted, const T& value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

// The three members that protrusions, pockets and countersinkings share.
struct FeatureFields {
    nkgraph::Vertex vertex = 0;
    const nkgeo::d3::graph::FaceGraph* graph = nullptr;
    std::int32_t upperSurfaceGraphFlag = 0;
};

inline FeatureFields fieldsOf(const Protrusion& p)
{
    return { p.vertex, &p.protrusionGraph_, p.upperSurfaceGraphFlag };
}
inline FeatureFields fieldsOf(const Countersinking& c)
{
    return { c.vertex, &c.protrusionGraph_, c.upperSurfaceGraphFlag };
}
inline FeatureFields fieldsOf(const Pocket& p)
{
    return fieldsOf(p.protrusion);
}

// The surface graph the anchor vertex belongs to.
inline const nkgeo::d3::graph::FaceGraph& anchorGraph(const FeatureFields& fields, const Sheet& sheet)
{
    return fields.upperSurfaceGraphFlag != 0 ? sheet.surfaceGraph : sheet.lowerSurfaceGraph;
}

// The anchor's face uses, sorted; empty when the anchor is not (or no longer)
// a vertex of its graph.
inline nkstd::vector<nkgeo::d3::FaceUseDescriptor> anchorFaceUses(const FeatureFields& fields, const Sheet& sheet)
{
    const auto& graph = anchorGraph(fields, sheet);
    if (!hasVertex(graph, fields.vertex)) {
        return {};
    }
    auto faces = graph[fields.vertex].upwardFaces;
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The edges of the edge uses of a loop use, in loop order.
inline void appendLoopEdges(
    const nkgeo::d3::Brep& brep, nkgeo::d3::LoopUseDescriptor loop, nkstd::vector<nkgeo::d3::EdgeDescriptor>& edges)
{
    for (const auto eu : brep.edgeUses(loop)) {
        edges.push_back(brep.edgeOf(eu));
    }
}

// The edges of the first (outer) loop of the face of a face use, as stored.
inline nkstd::vector<nkgeo::d3::EdgeDescriptor> loopEdges(
    const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse)
{
    nkstd::vector<nkgeo::d3::EdgeDescriptor> edges;
    for (const auto raw : brep.loopEdgeUses(brep.firstLoop(faceUse))) {
        edges.push_back(brep.edgeOf(nkgeo::d3::EdgeUseDescriptor(raw)));
    }
    return edges;
}

// |cos| >= 0.99999 between two vectors, in either sense.
template <class V> bool parallelWithin(const V& a, const V& b, double factor)
{
    const double d = dot(a, b);
    return d * d >= factor * squaredNorm(a) * squaredNorm(b);
}

} // namespace nkcad::features
