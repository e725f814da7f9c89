/*
 * Joins the upper and lower surface graphs of a sheet into one graph, where a vertex holds the
 * faces of both sides of a surface block and an edge holds both sides of a bend. The constructor
 * adds all vertices first and records which upper block went where, because the edges find their
 * ends through that record. Along the way addVertex and addEdge index the face uses they store,
 * and addVertex consults its index to fold blocks that share a leading face into one vertex.
 */
#include <nkcad/bendmeasurement/measurementblockgraph.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/sheetgraph.h>

#include <algorithm>
#include <iterator>

namespace nkcad {

using nkgeo::d3::Brep;
using nkgeo::d3::FaceUseDescriptor;

namespace {

FaceUseList neighboursOfAll(const Brep& brep, const FaceUseList& faces)
{
    FaceUseList result;
    for (const FaceUseDescriptor f : faces) {
        const auto neighbours = brep.adjacentFaceUses(f);
        result.insert(result.end(), neighbours.begin(), neighbours.end());
    }
    return result;
}

} // namespace

// Taken by value because set_intersection needs sorted input and the callers' lists must keep
// their order. Repeated entries survive as often as both lists have them: {5,5,7} and {5,5} give
// {5,5}.
FaceUseList commonFaceUses(FaceUseList a, FaceUseList b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    FaceUseList common;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
    return common;
}

nkstd::vector<std::uint32_t> boundaryVertices(const Brep& brep, const nkgeo::d3::graph::EdgeBlock& block)
{
    nkstd::vector<std::uint32_t> vertices;
    const auto collect = [&](const EdgeUseList& uses) {
        for (const auto k : uses) {
            const auto [first, second] = brep.edgeVertices(brep.edgeOf(k));
            vertices.push_back(first);
            // The all-ones value means the edge has no second vertex, so it must not be collected
            // as an index.
            if (second != ~std::uint32_t { 0 }) {
                vertices.push_back(second);
            }
        }
    };
    collect(block.boundaryEUsFrom);
    collect(block.boundaryEUsTo);
    return vertices;
}

// A bend with faces of its own uses their neighbours. One without, where the surfaces meet
// directly, uses the faces around its boundary vertices instead, each listed once.
FaceUseList sideFaceUses(const Brep& brep, const nkgeo::d3::graph::EdgeBlock& block)
{
    if (!block.upwardFaces.empty()) {
        return neighboursOfAll(brep, block.upwardFaces);
    }
    FaceUseList result;
    for (const auto vertex : boundaryVertices(brep, block)) {
        if (vertex >= brep.vertexCount()) {
            continue;
        }
        for (const auto face : brep.vertexFaces(vertex)) {
            const FaceUseDescriptor use = Brep::faceUses(nkgeo::d3::FaceDescriptor(face)).first;
            if (std::find(result.begin(), result.end(), use) == result.end()) {
                result.push_back(use);
            }
        }
    }
    return result;
}

nkgraph::Vertex MeasurementBlockGraph::addVertex(
    const FaceUseList& upperFaces, const FaceUseList& lowerFaces, const FaceUseList& common)
{
    // The leading upper face, then the leading lower one, decides whether the block is already
    // present. In that case the existing vertex is returned unchanged and the new lists are not
    // merged into it. A block without upper faces gets a fresh vertex each time.
    if (!upperFaces.empty() && !useToVertex.empty()) {
        if (const auto it = useToVertex.find(upperFaces.front()); it != useToVertex.end()) {
            return it->second;
        }
        if (!lowerFaces.empty()) {
            if (const auto it = useToVertex.find(lowerFaces.front()); it != useToVertex.end()) {
                return it->second;
            }
        }
    }
    const nkgraph::Vertex v = graph.addVertex(MeasurementNodeBlock { upperFaces, lowerFaces, common });
    for (const FaceUseList* list : { &upperFaces, &lowerFaces, &common }) {
        for (const FaceUseDescriptor f : *list) {
            // A face listed by several vertices points to the one added last.
            useToVertex[f] = v;
        }
    }
    return v;
}

nkgraph::Edge MeasurementBlockGraph::addEdge(nkgraph::Vertex u, nkgraph::Vertex v,
    const nkgeo::d3::graph::EdgeBlock& upper, const nkgeo::d3::graph::EdgeBlock& lower, const FaceUseList& common)
{
    // There is at most one edge between two vertices: a second bend between them returns the first
    // edge, and its own data is not stored.
    if (const auto existing = graph.edge(u, v)) {
        return *existing;
    }
    MeasurementEdgeBlock block { upper.upwardFaces, lower.upwardFaces, common, upper.boundaryEUsFrom,
        upper.boundaryEUsTo, lower.boundaryEUsFrom, lower.boundaryEUsTo };
    const nkgraph::Edge e = graph.addEdge(u, v, std::move(block)).first;
    // block has been moved from by now, so the index is built from the stored copy.
    const MeasurementEdgeBlock& stored = graph[e];
    for (const FaceUseList* list : { &stored.upperBendFaces, &stored.lowerBendFaces, &stored.commonNeighbourFaces }) {
        for (const FaceUseDescriptor f : *list) {
            useToEdge[f] = e;
        }
    }
    return e;
}

MeasurementBlockGraph::MeasurementBlockGraph(const Sheet& sheet)
    : brep(sheet.brep)
{
    const SurfaceGraph& upperGraph = sheet.surfaceGraph;
    const SurfaceGraph& lowerGraph = sheet.lowerSurfaceGraph;
    if (!brep) {
        return;
    }
    std::map<nkgraph::Vertex, nkgraph::Vertex> vertexOfBlock;
    for (const nkgraph::Vertex i : upperGraph.vertices()) {
        const FaceUseList& upperFaces = upperGraph[i].upwardFaces;
        if (upperFaces.empty()) {
            // Even an empty block gets a vertex, so that the at() lookups in the edge loop find
            // every end.
            vertexOfBlock[i] = addVertex({}, {}, {});
            continue;
        }
        FaceUseList lowerFaces;
        // A block without a valid opposite keeps an empty lower list, and so its list of common
        // faces is empty too.
        if (const auto j = oppositeVertex(sheet, i); j && *j < lowerGraph.numVertices()) {
            lowerFaces = lowerGraph[*j].upwardFaces;
        }
        const FaceUseList common
            = commonFaceUses(neighboursOfAll(*brep, upperFaces), neighboursOfAll(*brep, lowerFaces));
        vertexOfBlock[i] = addVertex(upperFaces, lowerFaces, common);
    }
    for (const nkgraph::Edge& e : upperGraph.edges()) {
        const auto counterpart = oppositeEdge(sheet, e);
        // A bend enters the graph only if its counterpart exists and resolves to an edge of the
        // lower graph, since both sides are stored together.
        if (!counterpart) {
            continue;
        }
        const auto lowerEdge = resolvedEdge(lowerGraph, *counterpart);
        if (!lowerEdge) {
            continue;
        }
        const auto& upperBlock = upperGraph[e];
        const auto& lowerBlock = lowerGraph[*lowerEdge];
        const nkgraph::Vertex u = vertexOfBlock.at(e.source());
        const nkgraph::Vertex v = vertexOfBlock.at(e.target());
        // Two blocks folded into one vertex leave no boundary to measure.
        if (u == v) {
            continue;
        }
        const FaceUseList common = commonFaceUses(sideFaceUses(*brep, upperBlock), sideFaceUses(*brep, lowerBlock));
        addEdge(u, v, upperBlock, lowerBlock, common);
    }
}

} // namespace nkcad
