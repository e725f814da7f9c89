/*
 * Turns a subgraph of flanges joined by bends into a graph that carries their measured 3D
 * geometry. measurementGraph first builds a vertex for each flange whose extents can be found on
 * both sides, then adds the bends whose two flanges survived that step. Both passes rely on
 * bendEdgeUse to find the edge where a flange meets a bend, once for the upper and once for the
 * lower side. A missing piece is reported as -1 or an empty optional, and the flange or bend
 * concerned is then left out.
 */
#include <nkcad/bendmeasurement/measurementgraph.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace nkcad {

using nkgeo::Point3d;
using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;

namespace {

// Compared with squared lengths of cross products; between two unit vectors it corresponds to an
// angle of about 0.18 degrees.
constexpr double parallelTolerance = 1e-5;
constexpr double radiansToDegrees = 57.29577951308232;

const FaceUseList& sideFaces(const MeasurementNodeBlock& block, bool upperSide)
{
    return upperSide ? block.upperFaces : block.lowerFaces;
}

// edgeUse must not be negative, so callers rule out the -1 of bendEdgeUse first. The parameter t
// follows the edge itself, not the direction of the use, which is why flangeDirection has to look
// at isReversed.
Point3d edgeUsePoint(const Brep& brep, std::int32_t edgeUse, double t)
{
    return nkgeo::d3::edgePoint(brep, brep.edgeOf(EdgeUseDescriptor(static_cast<std::uint32_t>(edgeUse))), t);
}

Vector3d faceUseNormal(const Brep& brep, nkgeo::d3::FaceUseDescriptor f)
{
    return nkgeo::d3::faceNormal(brep, f, 0.5, 0.5);
}

// A unit vector in the flange plane across the bend line.
Vector3d flangeDirection(const Brep& brep, const MeasurementNodeBlock& block, std::int32_t b, bool upperSide)
{
    const EdgeUseDescriptor use(static_cast<std::uint32_t>(b));
    Vector3d d = edgeUsePoint(brep, b, 1.0) - edgeUsePoint(brep, b, 0.0);
    d = d / nkgeo::norm(d);
    // After this step d runs against the direction of the use, whether or not the use is reversed.
    // The cross product below therefore falls on the same side of the bend line relative to the
    // loop for each flange, which makes the directions of two flanges comparable.
    if (!brep.isReversed(use)) {
        d = -d;
    }
    return nkgeo::cross(faceUseNormal(brep, sideFaces(block, upperSide).front()), d);
}

// Finds the point on the outer boundary of the flange's faces that lies farthest from the bend
// line, together with its foot on that line. It samples the edges, so on a curved edge the result
// is as fine as the tessellation.
std::optional<FlangeExtent> flangeExtent(
    const Brep& brep, const MeasurementSubGraph& subGraph, nkgraph::Vertex x, const nkgraph::Edge& edge, bool upperSide)
{
    const std::int32_t b = bendEdgeUse(brep, subGraph, x, edge, upperSide);
    const FaceUseList& faces = sideFaces(subGraph[x], upperSide);
    if (b < 0 || faces.empty()) {
        return std::nullopt;
    }
    const auto bendEdge = brep.edgeOf(EdgeUseDescriptor(static_cast<std::uint32_t>(b)));
    const Point3d p0 = edgeUsePoint(brep, b, 0.0);
    const Vector3d d = edgeUsePoint(brep, b, 1.0) - p0;
    const Vector3d normal = faceUseNormal(brep, faces.front());
    const Vector3d c = nkgeo::cross(d, normal);
    const bool degenerate = nkgeo::squaredNorm(nkgeo::cross(c, d)) < parallelTolerance;
    // c is perpendicular to d, so q points against d and the quotient below gives the foot of the
    // perpendicular. With p0 at the origin, d = (10,0,0), normal (0,0,1) and r = (4,7,0), q is
    // (-1000,0,0), t is 0.4, the foot is (4,0,0) and the distance is 7.
    const Vector3d q = nkgeo::cross(c, nkgeo::cross(c, d));

    std::optional<FlangeExtent> best;
    for (const auto f : faces) {
        for (const EdgeUseDescriptor k : brep.edgeUses(brep.outerLoopUse(f))) {
            const auto e = brep.edgeOf(k);
            if (e == bendEdge) {
                continue;
            }
            for (const Point3d& r : nkgeo::d3::tessellateEdge(brep, e, 0.0, 1.0, 0.05)) {
                FlangeExtent candidate;
                candidate.point = r;
                candidate.bendEdgeUse = b;
                candidate.edgeUse = static_cast<std::int32_t>(k.value());
                candidate.normal = normal;
                // With d close to zero or parallel to the normal, dot(d, q) vanishes and must not
                // be divided by. Each point then gets distance 0, so the first one sampled is
                // kept.
                if (degenerate) {
                    candidate.bendLinePoint = r;
                    candidate.distance = 0.0;
                } else {
                    const double t = nkgeo::dot(r - p0, q) / nkgeo::dot(d, q);
                    candidate.bendLinePoint = p0 + d * t;
                    candidate.distance = nkgeo::distance(r, candidate.bendLinePoint);
                }
                // The strict comparison keeps the first of several equally distant points, for
                // example along a far edge parallel to the bend.
                if (!best || candidate.distance > best->distance) {
                    best = candidate;
                }
            }
        }
    }
    return best;
}

std::int32_t arcEdgeOf(const Brep& brep, const MeasurementEdgeBlock& block, bool upperSide)
{
    const FaceUseList& bendFaces = upperSide ? block.upperBendFaces : block.lowerBendFaces;
    // Without bend faces there is no arc to look for, so the first source edge stands in for it.
    // Otherwise the arc is the first outer edge that a bend face shares with a common neighbour
    // face.
    if (bendFaces.empty()) {
        const EdgeUseList& source = upperSide ? block.upperSourceEdgeUses : block.lowerSourceEdgeUses;
        return source.empty() ? -1 : static_cast<std::int32_t>(brep.edgeOf(source.front()));
    }
    for (const auto q : block.commonNeighbourFaces) {
        for (const auto r : bendFaces) {
            const auto shared = brep.commonOuterEdges(r, q);
            if (!shared.empty()) {
                return static_cast<std::int32_t>(shared.front());
            }
        }
    }
    return -1;
}

std::optional<BendSideGeometry> bendSideGeometry(
    const Brep& brep, const MeasurementSubGraph& subGraph, const nkgraph::Edge& edge, bool upperSide)
{
    const nkgraph::Vertex u = edge.source();
    const nkgraph::Vertex v = edge.target();
    const MeasurementEdgeBlock& block = subGraph[edge];
    BendSideGeometry side;
    side.arcEdge = arcEdgeOf(brep, block, upperSide);

    const std::int32_t bu = bendEdgeUse(brep, subGraph, u, edge, upperSide);
    // When both ends hold equal blocks, the edge use already found is taken again instead of
    // searching a second time.
    const std::int32_t bv = subGraph[v] == subGraph[u] ? bu : bendEdgeUse(brep, subGraph, v, edge, upperSide);
    if (bu < 0 || bv < 0) {
        return std::nullopt;
    }
    const Vector3d du = flangeDirection(brep, subGraph[u], bu, upperSide);
    const Vector3d dv = flangeDirection(brep, subGraph[v], bv, upperSide);
    const Point3d pu = edgeUsePoint(brep, bu, 0.0);
    const Point3d pv = edgeUsePoint(brep, bv, 0.0);
    side.firstLine = { pu, pu + du };
    side.secondLine = { pv, pv + dv };
    side.nearestPoint = nearestPoint(side.firstLine, side.secondLine);
    // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
    // returns NaN; the clamp prevents that. Perpendicular directions give 90, equal ones 0.
    side.angle = std::acos(std::clamp(nkgeo::dot(du, dv), -1.0, 1.0)) * radiansToDegrees;
    side.length = nkgeo::distance(side.nearestPoint, pv);
    side.arcMidPoint = side.arcEdge >= 0
        ? nkgeo::d3::edgePoint(brep, static_cast<nkgeo::d3::EdgeDescriptor>(side.arcEdge), 0.5)
        : side.nearestPoint;

    const Vector3d n = faceUseNormal(brep, sideFaces(subGraph[u], upperSide).front());
    const Vector3d m = (du + dv) * 0.5;
    // For unit vectors dot(du, m) is (1 + cos) / 2 and so not negative, which leaves the sign s to
    // decide: the flag is true when the mean direction leans towards the face normal or lies level
    // with it.
    const double s = nkgeo::dot(n, m) < 0.0 ? -1.0 : 1.0;
    side.bendOnUpper = nkgeo::dot(du, m) * s >= 0.0;
    return side;
}

} // namespace

// Returns the point of the second line that is nearest to the first, where the second line meets
// the plane spanned by the first line and the common perpendicular w. For the x axis and a line
// through (5,3,0) and (5,4,0) the factor is -3 and the result (5,0,0). Nearly parallel lines have
// no single such point, so first[0] is returned.
Point3d nearestPoint(const std::array<Point3d, 2>& first, const std::array<Point3d, 2>& second)
{
    const Vector3d a = first[1] - first[0];
    const Vector3d c = second[1] - second[0];
    const Vector3d w = nkgeo::cross(a, c);
    if (nkgeo::squaredNorm(w) < parallelTolerance) {
        return first[0];
    }
    const Vector3d p = nkgeo::cross(a, w);
    return second[0] + c * (nkgeo::dot(first[0] - second[0], p) / nkgeo::dot(c, p));
}

std::int32_t bendEdgeUse(const Brep& brep, const MeasurementSubGraph& subGraph, nkgraph::Vertex x,
    const nkgraph::Edge& measured, bool upperSide)
{
    const MeasurementNodeBlock& block = subGraph[x];
    if (block.isJunction()) {
        // Junctions carry no face to measure from; their bends are not drawn.
        return -1;
    }
    const MeasurementEdgeBlock& e = subGraph[measured];
    // x may be either end of the measured edge, so source and target uses are both candidates;
    // membership in x's own faces then picks the right one. In each face the outer loop is
    // searched before the full set of loops, so a match on the outer boundary wins.
    EdgeUseList candidates = upperSide ? e.upperSourceEdgeUses : e.lowerSourceEdgeUses;
    const EdgeUseList& target = upperSide ? e.upperTargetEdgeUses : e.lowerTargetEdgeUses;
    candidates.insert(candidates.end(), target.begin(), target.end());
    const auto isCandidate
        = [&](EdgeUseDescriptor k) { return std::find(candidates.begin(), candidates.end(), k) != candidates.end(); };
    for (const auto s : sideFaces(block, upperSide)) {
        for (const EdgeUseDescriptor k : brep.edgeUses(brep.outerLoopUse(s))) {
            if (isCandidate(k)) {
                return static_cast<std::int32_t>(k.value());
            }
        }
        for (const auto& loop : brep.loopUses(s)) {
            for (const EdgeUseDescriptor k : brep.edgeUses(loop)) {
                if (isCandidate(k)) {
                    return static_cast<std::int32_t>(k.value());
                }
            }
        }
    }
    return -1;
}

MeasurementGraph measurementGraph(const Brep& brep, const MeasurementSubGraph& subGraph)
{
    MeasurementGraph result;
    std::map<nkgraph::Vertex, nkgraph::Vertex> resultVertex;
    for (const nkgraph::Vertex x : subGraph.vertices()) {
        if (subGraph[x].isJunction()) {
            continue;
        }
        const auto out = subGraph.outEdges(x);
        if (out.begin() == out.end()) {
            continue;
        }
        // The first outgoing bend supplies the line from which the flange's extents are measured,
        // even if the flange has more bends.
        const nkgraph::Edge first = *out.begin();
        auto upper = flangeExtent(brep, subGraph, x, first, true);
        auto lower = flangeExtent(brep, subGraph, x, first, false);
        if (!upper || !lower) {
            continue;
        }
        resultVertex[x] = result.addVertex(FlangeExtents { *upper, *lower });
    }
    for (const nkgraph::Edge& edge : subGraph.edges()) {
        const auto u = resultVertex.find(edge.source());
        const auto v = resultVertex.find(edge.target());
        if (u == resultVertex.end() || v == resultVertex.end()) {
            continue;
        }
        auto upper = bendSideGeometry(brep, subGraph, edge, true);
        auto lower = bendSideGeometry(brep, subGraph, edge, false);
        if (!upper || !lower) {
            continue;
        }
        // The flag computed for the upper side speaks for the whole bend; the lower side's own
        // flag stays in its side geometry.
        BendGeometry bend { upper->bendOnUpper, subGraph[edge].commonNeighbourFaces, *upper, *lower };
        result.addEdge(u->second, v->second, std::move(bend));
    }
    return result;
}

} // namespace nkcad
