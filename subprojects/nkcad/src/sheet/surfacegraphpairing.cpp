/*
 * Rebuilds a sheet so that its upper and lower graphs hold only vertices that have a counterpart
 * on the other side. Both graphs are first completed with their open bends. Vertices with faces
 * are then paired through the surface relations, and faceless bend ends by comparing the geometry
 * of their bends. Last, the pairs are copied in step into two fresh graphs, with the bends between
 * the vertices kept.
 */
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/surfacegraphgrowth.h>
#include <nkcad/sheet/surfacegraphpairing.h>

#include <cmath>
#include <map>

namespace nkcad {

using nkgeo::d3::FaceUseDescriptor;

namespace {

// The lower vertex across from an upper flange, through its surface's partner.
std::optional<nkgraph::Vertex> counterpartFlange(
    const SurfaceRelations& relations, const SurfaceGraph& upper, nkgraph::Vertex v, const SurfaceGraph& lower)
{
    // The first face stands for the whole flange, both in the relations and in the lookup on the
    // lower side.
    const auto& faces = upper[v].upwardFaces;
    if (faces.empty()) {
        return std::nullopt;
    }
    const auto& property = requiredRelation(relations, faces.front());
    const auto opposite = property ? property->opposite.lock() : nullptr;
    if (!opposite || opposite->faceUses.empty()) {
        return std::nullopt;
    }
    return vertexOf(lower, opposite->faceUses.front());
}

std::optional<nkgraph::Edge> firstEdge(const SurfaceGraph& graph, nkgraph::Vertex v)
{
    for (const nkgraph::Edge e : graph.outEdges(v)) {
        return e;
    }
    return std::nullopt;
}

std::optional<std::pair<double, double>> angleAndRadius(const nkgraph::Edge& e, const SurfaceGraph& graph)
{
    // A bend that cannot be measured counts as no match instead of ending the whole pairing.
    try {
        return bendAngleAndRadius(e, graph);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// One pair of faces at sheet thickness is enough; the other faces of the two bends are not
// required to agree.
bool bendFacesAtThickness(const nkgeo::d3::graph::EdgeBlock& a, const nkgeo::d3::graph::EdgeBlock& b,
    nkgeo::d3::FaceDistanceMatrix& distances, double thickness)
{
    for (const FaceUseDescriptor p : a.upwardFaces) {
        for (const FaceUseDescriptor q : b.upwardFaces) {
            if (std::abs(distances.distance(p, q) - thickness) < distances.tolerance) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

Sheet pairSurfaceGraphs(const Sheet& sheet, nkgeo::d3::FaceDistanceMatrix& distances)
{
    static const SurfaceRelations noRelations;
    const SurfaceRelations& relations = sheet.surfaceRelations ? *sheet.surfaceRelations : noRelations;
    const SurfaceGraph upper = completeOpenBends(sheet.surfaceRelations, sheet.surfaceGraph);
    const SurfaceGraph lower = completeOpenBends(sheet.surfaceRelations, sheet.lowerSurfaceGraph);
    const double t = sheet.thickness;

    std::vector<std::pair<nkgraph::Vertex, nkgraph::Vertex>> pairs;
    for (nkgraph::Vertex i = 0; i < upper.numVertices(); ++i) {
        if (!upper[i].upwardFaces.empty()) {
            if (const auto d = counterpartFlange(relations, upper, i, lower)) {
                pairs.emplace_back(i, *d);
            }
            continue;
        }
        const auto e = firstEdge(upper, i);
        if (!e) {
            continue;
        }
        // An open end has no faces to look up, so it is identified by the flange its bend hangs
        // on.
        const nkgraph::Vertex a = e->target();
        const auto c = counterpartFlange(relations, upper, a, lower);
        const auto up = c ? angleAndRadius(*e, upper) : std::nullopt;
        if (!up) {
            continue;
        }
        for (nkgraph::Vertex j = 0; j < lower.numVertices(); ++j) {
            if (!lower[j].upwardFaces.empty()) {
                continue;
            }
            const auto f = firstEdge(lower, j);
            // Both bends must start from flanges that lie across from each other.
            if (!f || f->target() != *c) {
                continue;
            }
            const auto down = angleAndRadius(*f, lower);
            // Seen from opposite sides, the two bends have angles and radii of opposite sign. With
            // t = 2, angles 1.57 and -1.57 add up to 0, and radii 3 and -5 add up to -2, whose
            // size is the thickness, so the pair passes. The negated comparisons also turn down a
            // NaN.
            if (!down || !(std::abs(down->first + up->first) < 0.008726646259971648)
                || !(std::abs(std::abs(down->second + up->second) - t) < 0.05)
                || !bendFacesAtThickness(upper[*e], lower[*f], distances, t)) {
                continue;
            }
            pairs.emplace_back(i, j);
        }
    }

    Sheet result(sheet.brep);
    result.thickness = t;
    result.surfaceRelations = sheet.surfaceRelations;
    result.surfaceGraph = SurfaceGraph(sheet.brep);
    result.lowerSurfaceGraph = SurfaceGraph(sheet.brep);
    std::map<nkgraph::Vertex, nkgraph::Vertex> upperMap;
    std::map<nkgraph::Vertex, nkgraph::Vertex> lowerMap;
    const auto rebuild = [](const SurfaceGraph& from, SurfaceGraph& to, std::map<nkgraph::Vertex, nkgraph::Vertex>& map,
                             nkgraph::Vertex input) {
        const nkgraph::Vertex added = to.addVertex(from[input].upwardFaces);
        map[input] = added;
        for (const nkgraph::Edge e : from.outEdges(input)) {
            const auto z = map.find(e.target());
            // A bend is copied when the second of its two vertices arrives, so it is not added
            // twice. If 0 and 2 are joined, adding 0 copies nothing and adding 2 finds 0 in the
            // map. The vertex itself is already in the map, hence the separate test for
            // self-loops.
            if (z == map.end() || e.target() == input) {
                continue;
            }
            const auto back = from.edge(e.target(), input);
            const auto& block = from[back ? *back : e];
            if (!block.boundaryEUsFrom.empty() && !block.boundaryEUsTo.empty()) {
                to.addEdge(added, z->second, block);
            }
        }
    };
    // Each pair adds one vertex to both graphs, so equal numbers mean opposite vertices. Pairs (0,
    // 1) and (2, 0) give new vertex 0 from upper 0 and lower 1, and new vertex 1 from upper 2 and
    // lower 0.
    for (const auto& [iu, il] : pairs) {
        rebuild(upper, result.surfaceGraph, upperMap, iu);
        rebuild(lower, result.lowerSurfaceGraph, lowerMap, il);
    }
    return result;
}

} // namespace nkcad
