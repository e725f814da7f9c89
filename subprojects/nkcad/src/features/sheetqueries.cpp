/*
 * Answers questions about the paired upper and lower surface graphs of a sheet and collects the
 * face uses that belong to the sheet itself. Partners are found by equal vertex index, and edge
 * partners through their two end vertices. The collected list joins both surfaces with the narrow
 * faces between them, taken from the common neighbours of each pair, and comes back sorted so that
 * it can be searched by bisection.
 */
#include "features/sheetqueries.h"

#include "features/featurecommon.h"

#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace nkcad::features {

using nkgeo::d3::FaceUseDescriptor;

// Paired graphs hold the two sides of one flange or bend end under one id.
std::optional<nkgraph::Vertex> oppositeVertexOf(const Sheet& sheet, nkgraph::Vertex upper)
{
    if (!hasVertex(sheet.surfaceGraph, upper) || !hasVertex(sheet.lowerSurfaceGraph, upper)) {
        return std::nullopt;
    }
    return upper;
}

std::optional<nkgraph::Edge> oppositeEdgeOf(const Sheet& sheet, const nkgraph::Edge& upper)
{
    const auto u = oppositeVertexOf(sheet, upper.source());
    const auto v = oppositeVertexOf(sheet, upper.target());
    if (!u || !v) {
        return std::nullopt;
    }
    return sheet.lowerSurfaceGraph.edge(*u, *v);
}

// Tests only that both ends are within range; the edge itself is not looked up.
bool isBend(const nkgraph::Edge& edge, const nkgeo::d3::graph::FaceGraph& graph)
{
    return hasVertex(graph, edge.source()) && hasVertex(graph, edge.target());
}

namespace {

// The result may contain members of faces itself, where two of them touch. It is sorted because
// commonNeighbours intersects two such lists.
nkstd::vector<FaceUseDescriptor> adjacentSet(const nkstd::vector<FaceUseDescriptor>& faces, const nkgeo::d3::Brep& brep)
{
    nkstd::vector<FaceUseDescriptor> result;
    for (const auto f : faces) {
        const auto adjacent = brep.adjacentFaceUses(f);
        result.insert(result.end(), adjacent.begin(), adjacent.end());
    }
    sortUnique(result);
    return result;
}

nkstd::vector<FaceUseDescriptor> commonNeighbours(
    const nkstd::vector<FaceUseDescriptor>& a, const nkstd::vector<FaceUseDescriptor>& b, const nkgeo::d3::Brep& brep)
{
    const auto sa = adjacentSet(a, brep);
    const auto sb = adjacentSet(b, brep);
    nkstd::vector<FaceUseDescriptor> common;
    std::set_intersection(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(common));
    return common;
}

// The face must stand upright to the flange, with its normal at right angles to the given one. For
// unit normals the limit of 1e-4 is about 0.006 degrees, so a tilt of 0.01 degrees, with a dot
// product near 1.7e-4, fails. A plane needs one sample; a curved face must pass at all five.
bool isAcross(const nkgeo::d3::Brep& brep, FaceUseDescriptor x, const nkgeo::Vector3d& normal)
{
    const auto face = nkgeo::d3::Brep::faceOf(x);
    if (nkgeo::d3::isPlanar(brep, face)) {
        return std::abs(dot(nkgeo::d3::faceNormal(brep, face, 0.5, 0.5), normal)) <= 1e-4;
    }
    static constexpr double samples[5][2] = { { 0.1, 0.1 }, { 0.9, 0.1 }, { 0.1, 0.9 }, { 0.9, 0.9 }, { 0.5, 0.5 } };
    return std::all_of(std::begin(samples), std::end(samples),
        [&](const double* uv) { return std::abs(dot(nkgeo::d3::faceNormal(brep, x, uv[0], uv[1]), normal)) <= 1e-4; });
}

} // namespace

nkstd::vector<FaceUseDescriptor> classifiedFaceUses(const Sheet& sheet)
{
    nkstd::vector<FaceUseDescriptor> all;
    if (!sheet.brep) {
        return all;
    }
    const auto& brep = *sheet.brep;
    const auto& upper = sheet.surfaceGraph;
    const auto& lower = sheet.lowerSurfaceGraph;
    nkstd::vector<FaceUseDescriptor> side;
    for (const nkgraph::Vertex v : upper.vertices()) {
        const auto& a = upper[v].upwardFaces;
        all.insert(all.end(), a.begin(), a.end());
        const auto w = oppositeVertexOf(sheet, v);
        // Without a partner the upper faces still count, but no side faces can be found.
        if (!w) {
            continue;
        }
        const auto& b = lower[*w].upwardFaces;
        all.insert(all.end(), b.begin(), b.end());
        if (a.empty() || b.empty()) {
            continue;
        }
        const auto normal = nkgeo::d3::faceNormal(brep, a.front(), 0.5, 0.5);
        // A common neighbour need not be a side face, so it also has to stand upright to the first
        // upper face.
        for (const auto x : commonNeighbours(a, b, brep)) {
            if (isAcross(brep, x, normal)) {
                side.push_back(x);
            }
        }
    }
    for (const nkgraph::Edge e : upper.edges()) {
        const auto& a = upper[e].upwardFaces;
        all.insert(all.end(), a.begin(), a.end());
        const auto m = oppositeEdgeOf(sheet, e);
        if (!m) {
            continue;
        }
        const auto& b = lower[*m].upwardFaces;
        all.insert(all.end(), b.begin(), b.end());
        if (!a.empty() && !b.empty()) {
            // Bends take their common neighbours without the normal test.
            const auto common = commonNeighbours(a, b, brep);
            side.insert(side.end(), common.begin(), common.end());
        }
    }
    // A side face can be found from several flanges and bends, so it is reduced to one entry here.
    // The full list is only sorted and may still hold duplicates, which a binary search tolerates.
    sortUnique(side);
    all.insert(all.end(), side.begin(), side.end());
    std::sort(all.begin(), all.end());
    return all;
}

} // namespace nkcad::features
