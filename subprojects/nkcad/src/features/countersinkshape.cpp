/*
 * Decides whether a protrusion has the shape of a countersinking: a sloped ring next to the
 * surface, arranged around one axis, with straight walls of the smallest radius. isCountersinking
 * runs the tests in order and stops at the first that fails; the other functions are its geometric
 * building blocks. Normals are sampled at one point per face, and the axis comes from a circle
 * found next to the sloped ring. The list of surface face uses has to be sorted, because it is
 * searched and subtracted as a sorted range.
 */
#include "features/featurecommon.h"

#include <nkcad/features/countersinkshape.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace nkcad {

using nkgeo::Point3d;
using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::FaceGraph;

namespace {

constexpr double parallelFactor = 0.9999800001;
// Limit for the dot product of two normals: above it a face leans toward the reference normal,
// below it the face stands upright or leans away.
constexpr double facing = 1e-5;

bool areParallel(const Vector3d& a, const Vector3d& b)
{
    return features::parallelWithin(a, b, parallelFactor);
}

// Removes the part of the offset that runs along the axis and measures the rest. For an axis from
// the origin to (0, 0, 2) and the point (3, 0, 5), the factor is 10 / 4 = 2.5, which leaves (3, 0,
// 0) and the result 9. If both axis points coincide, the distance to that point is used.
double squaredDistanceToLine(const Point3d& p, const CountersinkAxis& axis)
{
    const Vector3d d = axis.p1 - axis.p0;
    const double length2 = squaredNorm(d);
    const Vector3d offset = p - axis.p0;
    if (!(length2 > 0.0)) {
        return squaredNorm(offset);
    }
    return squaredNorm(offset - d * (dot(offset, d) / length2));
}

bool inSurface(const nkstd::vector<FaceUseDescriptor>& surface, FaceUseDescriptor x)
{
    return features::containsSorted(surface, x);
}

} // namespace

// Samples the normal at the parameters 0.5, 0.5. On a curved face this is the direction at one
// place only, and the later tests judge the whole face by it.
Vector3d faceUseNormal(const Brep& brep, FaceUseDescriptor faceUse)
{
    return nkgeo::d3::faceNormal(brep, faceUse, 0.5, 0.5);
}

bool isEdgeAroundAxis(EdgeDescriptor edge, const Brep& brep, const CountersinkAxis& axis)
{
    // A circular edge needs its centre within 1e-4 of the axis; the comparison is with the square.
    // Neither its radius nor its tilt is examined.
    if (nkgeo::d3::isCircular(brep, edge)) {
        return squaredDistanceToLine(nkgeo::d3::circleVector(brep, edge), axis) < 1e-8;
    }
    const Vector3d d = axis.p1 - axis.p0;
    const Vector3d t = nkgeo::d3::edgeTangent(brep, edge, 0.5);
    // An edge that runs parallel to the axis passes at any distance from it.
    if (areParallel(t, d)) {
        return true;
    }
    const Point3d p = nkgeo::d3::edgePoint(brep, edge, 0.0);
    const Vector3d m = cross(t, d);
    const double m2 = squaredNorm(m);
    if (m2 >= 1e-5) {
        // Compared with its sign: every negative value passes.
        return dot(p - axis.p0, m) / m2 < 1e-4;
    }
    // The cross product is too short to divide by, so the distance from the edge's start point to
    // the axis decides. The squared limit of 1e-4 means a distance of 0.01.
    return squaredDistanceToLine(p, axis) < 1e-4;
}

// Edges of the surface's own faces are left out, though an edge shared with a feature face is
// still tested through that face. Without any feature faces the answer is true, so callers have to
// check for that case themselves.
bool edgesAroundAxis(const FaceGraph& feature, const Brep& brep, const CountersinkAxis& axis,
    const nkstd::vector<FaceUseDescriptor>& surfaceFaceUses)
{
    nkstd::vector<EdgeDescriptor> edges;
    for (const nkgraph::Vertex v : feature.vertices()) {
        for (const auto x : feature[v].upwardFaces) {
            if (!inSurface(surfaceFaceUses, x)) {
                const auto own = features::loopEdges(brep, x);
                edges.insert(edges.end(), own.begin(), own.end());
            }
        }
    }
    features::sortUnique(edges);
    return std::all_of(edges.begin(), edges.end(), [&](EdgeDescriptor e) { return isEdgeAroundAxis(e, brep, axis); });
}

nkstd::vector<FaceUseDescriptor> featureOwnFaceUses(
    const FaceGraph& feature, const nkstd::vector<FaceUseDescriptor>& surfaceFaceUses)
{
    nkstd::vector<FaceUseDescriptor> all;
    for (const nkgraph::Vertex v : feature.vertices()) {
        const auto& faces = feature[v].upwardFaces;
        all.insert(all.end(), faces.begin(), faces.end());
    }
    // set_difference needs both ranges in the same order. The feature's faces are sorted here,
    // while the surface's must arrive sorted.
    std::sort(all.begin(), all.end());
    nkstd::vector<FaceUseDescriptor> own;
    std::set_difference(
        all.begin(), all.end(), surfaceFaceUses.begin(), surfaceFaceUses.end(), std::back_inserter(own));
    return own;
}

bool isMinimumRadiusWall(
    const Brep& brep, FaceUseDescriptor faceUse, const Vector3d& surfaceNormal, double minimumRadius)
{
    const auto edges = features::loopEdges(brep, faceUse);
    const bool hasAxialEdge = std::any_of(edges.begin(), edges.end(), [&](EdgeDescriptor e) {
        return nkgeo::d3::isLinear(brep, e) && areParallel(nkgeo::d3::edgeTangent(brep, e, 0.5), surfaceNormal);
    });
    // A face without a straight edge along the surface normal, such as a cone with a slanted seam,
    // is not a wall in this sense and passes unchecked.
    if (!hasAxialEdge) {
        return true;
    }
    // In a wall, every circular edge must match the minimum. With a smallest radius of 3, a
    // cylinder with two circles of radius 3 passes, but one with radius 6 fails, as in a stepped
    // hole.
    return std::all_of(edges.begin(), edges.end(), [&](EdgeDescriptor e) {
        return !nkgeo::d3::isCircular(brep, e) || std::abs(nkgeo::d3::circleRadius(brep, e) - minimumRadius) < 1e-6;
    });
}

bool isCountersinking(
    const Protrusion& feature, const Brep& brep, const nkstd::vector<FaceUseDescriptor>& surfaceFaceUses)
{
    const FaceGraph& graph = feature.protrusionGraph_;
    const auto& s = surfaceFaceUses;
    // The first surface face is read further down, so an empty list has to end here.
    if (s.empty()) {
        return false;
    }

    // 1-2: the vertex on the anchor side and its normal.
    std::optional<nkgraph::Vertex> anchorSide;
    for (const nkgraph::Vertex v : graph.vertices()) {
        const auto& faces = graph[v].upwardFaces;
        if (std::any_of(faces.begin(), faces.end(), [&](auto x) { return inSurface(s, x); })) {
            anchorSide = v;
            break;
        }
    }
    if (!anchorSide) {
        return false;
    }
    const nkgraph::Vertex i = *anchorSide;
    // The normal is taken from the first face of the vertex, which need not be the face that
    // matched the surface.
    const Vector3d nA = faceUseNormal(brep, graph[i].upwardFaces.front());

    // 3: every neighbour slopes toward the normal.
    nkstd::vector<nkgraph::Vertex> neighbours;
    for (const nkgraph::Adjacent a : graph.adjacentVertices(i)) {
        neighbours.push_back(a.vertex);
    }
    if (neighbours.empty()) {
        return false;
    }
    for (const nkgraph::Vertex w : neighbours) {
        for (const auto x : graph[w].upwardFaces) {
            const Vector3d n = faceUseNormal(brep, x);
            // With unit normals, a cone at 45 degrees gives about 0.71 and passes. An upright wall
            // gives 0 and fails, and so does a face parallel to the anchor.
            if (areParallel(n, nA) || !(dot(n, nA) > facing)) {
                return false;
            }
        }
    }

    // 4: the circle between the first neighbour and its first other neighbour.
    const nkgraph::Vertex j = neighbours.front();
    std::optional<nkgraph::Vertex> k;
    for (const nkgraph::Adjacent a : graph.adjacentVertices(j)) {
        // The anchor vertex itself can be chosen here. The circle supplies only the centre for the
        // axis, and its radius is not used.
        if (a.vertex != j) {
            k = a.vertex;
            break;
        }
    }
    if (!k) {
        return false;
    }
    const auto between = graph.edge(j, *k);
    if (!between || graph[*between].boundaryEUsFrom.empty()) {
        return false;
    }
    const EdgeDescriptor circle = brep.edgeOf(graph[*between].boundaryEUsFrom.front());
    if (!nkgeo::d3::isCircular(brep, circle)) {
        return false;
    }
    const Point3d c = nkgeo::d3::circleVector(brep, circle);

    // 5: every own edge lies around the axis through the centre along the normal.
    if (!edgesAroundAxis(graph, brep, CountersinkAxis { c, c + nA }, s)) {
        return false;
    }

    // 6-7: the smallest of the radii of the own faces' circular edges.
    const auto own = featureOwnFaceUses(graph, s);
    if (own.empty()) {
        return false;
    }
    nkstd::vector<double> radii;
    for (const auto x : own) {
        for (const auto e : features::loopEdges(brep, x)) {
            if (!nkgeo::d3::isCircular(brep, e)) {
                continue;
            }
            const double r = nkgeo::d3::circleRadius(brep, e);
            // Radii that differ by less than 1e-6 are kept once, the same tolerance that the wall
            // test applies to the minimum.
            if (std::none_of(radii.begin(), radii.end(), [&](double kept) { return std::abs(kept - r) < 1e-6; })) {
                radii.push_back(r);
            }
        }
    }
    if (radii.empty()) {
        return false;
    }
    const double minimum = *std::min_element(radii.begin(), radii.end());

    // 8-9: the walls along the surface normal have that radius.
    const Vector3d nS = faceUseNormal(brep, s.front());
    for (const auto x : own) {
        if (!isMinimumRadiusWall(brep, x, nS, minimum)) {
            return false;
        }
    }

    // 10-11: no other face faces along the normal.
    nkstd::vector<FaceUseDescriptor> beside;
    for (const nkgraph::Vertex w : neighbours) {
        const auto& faces = graph[w].upwardFaces;
        beside.insert(beside.end(), faces.begin(), faces.end());
    }
    // Sorted for the binary search below. The neighbours are exempt there because step 3 has
    // already required them to lean toward the normal.
    std::sort(beside.begin(), beside.end());
    for (const nkgraph::Vertex v : graph.vertices()) {
        for (const auto x : graph[v].upwardFaces) {
            if (inSurface(s, x) || features::containsSorted(beside, x)) {
                continue;
            }
            const Vector3d n = faceUseNormal(brep, x);
            // The limit is the reverse of step 3: an upright wall gives 0 and passes, while a flat
            // floor that faces the same way as the anchor gives 1 and rejects the feature.
            if (areParallel(n, nA) || !(dot(n, nA) < facing)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace nkcad
