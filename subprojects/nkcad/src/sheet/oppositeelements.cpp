/*
 * Finds the counterpart of a vertex or edge of one surface graph in the graph of the other side of
 * the sheet. Vertices with faces are matched through the surface relations, and an edge between
 * two such vertices through its ends. Where an end has no faces, the geometry decides: coaxial
 * cylinders, or bends whose angles, radii and distances fit the thickness. vertexIn and edgeIn
 * call each other and count their depth. The functions taking a Sheet gather relations, distances
 * and thickness into a context and choose the direction by the order of the two graphs. An empty
 * result means that no counterpart was found.
 */
#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendedgesplitting.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkgeo/d3/brepgeometry.h>

#include <cmath>

namespace nkcad {

using nkgeo::Point3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;

namespace {

// Two faceless vertices joined only to each other would send the vertex and
// edge searches to each other without end; past this depth the answer is none.
constexpr int depthLimit = 8;

// Declared ahead because vertexIn and edgeIn call each other.
std::optional<nkgraph::Vertex> vertexIn(
    nkgraph::Vertex v, const SurfaceGraph& a, const SurfaceGraph& b, const OppositeContext& context, int depth);
std::optional<nkgraph::Edge> edgeIn(
    const nkgraph::Edge& e, const SurfaceGraph& a, const SurfaceGraph& b, const OppositeContext& context, int depth);

// Clamping t keeps the result between the ends. For s = (0, 0, 0), e = (10, 0, 0) and p = (12, 3,
// 0), t is 1.2, is cut to 1, and e is returned. A segment without length returns s, which avoids a
// division by zero.
Point3d nearestOnSegment(const Point3d& p, const Point3d& s, const Point3d& e)
{
    const nkgeo::Vector3d d = e - s;
    const double length = nkgeo::squaredNorm(d);
    if (length <= 0) {
        return s;
    }
    const double t = std::clamp(dot(p - s, d) / length, 0.0, 1.0);
    return s + t * d;
}

// An Exception becomes an empty result, so a bend that cannot be measured rules out one candidate
// instead of ending the whole search.
std::optional<std::pair<double, double>> angleAndRadius(const nkgraph::Edge& e, const SurfaceGraph& graph)
{
    try {
        return bendAngleAndRadius(e, graph);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Copies the edges into a vector because the callers need their count and access by index. A
// vertex outside the graph has none.
std::vector<nkgraph::Edge> edgesAt(const SurfaceGraph& graph, nkgraph::Vertex v)
{
    std::vector<nkgraph::Edge> edges;
    if (v < graph.numVertices()) {
        for (const nkgraph::Edge e : graph.outEdges(v)) {
            edges.push_back(e);
        }
    }
    return edges;
}

// Here r is the counterpart in b of one end of e. The other end of e has no faces, so the search
// looks at neighbours of r that have none either.
std::optional<nkgraph::Edge> matchAround(nkgraph::Vertex r, const nkgraph::Edge& e, const SurfaceGraph& a,
    const SurfaceGraph& b, const OppositeContext& context)
{
    const double t = context.thickness;
    for (const nkgraph::Edge toW : edgesAt(b, r)) {
        const nkgraph::Vertex w = toW.target();
        if (!b[w].upwardFaces.empty()) {
            continue;
        }
        const auto wEdges = edgesAt(b, w);
        // The number of edges at w selects the method: two lead to the cylinder search over all of
        // b, one is compared directly below, and any other count ends the search without trying
        // further neighbours.
        if (wEdges.size() == 2) {
            return oppositeEdgeByCylinder(e, a, b, t);
        }
        if (wEdges.size() != 1) {
            return std::nullopt;
        }
        const nkgraph::Edge other = wEdges.front();
        const auto edgeA = firstBoundaryEdge(a, e);
        if (!edgeA) {
            continue;
        }
        const Brep& brep = *a.brep();
        // The boundary edge on side a is treated as the straight segment between its ends, and one
        // end of the edge on side b is measured against it.
        const Point3d s0 = nkgeo::d3::edgePoint(brep, *edgeA, 1);
        const Point3d s1 = nkgeo::d3::edgePoint(brep, *edgeA, 0);
        const auto bendA = angleAndRadius(e, a);
        const auto edgeB = firstBoundaryEdge(b, other);
        if (!bendA || !edgeB) {
            continue;
        }
        const Point3d p = nkgeo::d3::edgePoint(*b.brep(), *edgeB, 1);
        const double d = nkgeo::norm(p - nearestOnSegment(p, s0, s1));
        const auto bendB = angleAndRadius(other, b);
        // Both sides of one bend have angles of opposite sign that nearly cancel, and signed radii
        // whose sum has the size of the thickness: 3 and -1 fit a thickness of 2. Without a
        // distance matrix no candidate can pass.
        if (!bendB || !(std::abs(d - t) < 0.05) || !(std::abs(bendA->first + bendB->first) < 0.008726646259971648)
            || !(std::abs(std::abs(bendA->second + bendB->second) - t) < 0.05) || !context.distances) {
            continue;
        }
        const auto& facesA = edgeBlock(a, e).upwardFaces;
        const auto& facesB = b[other].upwardFaces;
        // One pair of faces at the right distance is enough to accept the edge.
        for (const auto x : facesA) {
            for (const auto y : facesB) {
                if (std::abs(context.distances->distance(x, y) - t) < context.distances->tolerance) {
                    return other;
                }
            }
        }
    }
    return std::nullopt;
}

// A vertex with faces follows its surface relation. One without faces is found through its edges,
// which works for one or two edges; any other number gives no result.
std::optional<nkgraph::Vertex> vertexIn(
    nkgraph::Vertex v, const SurfaceGraph& a, const SurfaceGraph& b, const OppositeContext& context, int depth)
{
    if (depth > depthLimit || v >= a.numVertices()) {
        return std::nullopt;
    }
    const auto& faces = a[v].upwardFaces;
    if (!faces.empty()) {
        // The link to the opposite relation is weak, so locking it can give null, and the lock
        // keeps the relation alive while it is read. Only the first face use on each side is
        // consulted.
        const auto& p = requiredRelation(context.relations, faces.front());
        const auto q = p ? p->opposite.lock() : nullptr;
        if (!q || q->faceUses.empty()) {
            return std::nullopt;
        }
        return vertexOf(b, q->faceUses.front());
    }
    const auto edges = edgesAt(a, v);
    if (edges.size() == 1) {
        const auto m = edgeIn(edges.front(), a, b, context, depth + 1);
        if (!m) {
            return std::nullopt;
        }
        // As v has no faces, its counterpart is the end of the matched edge that has none, the
        // source being tested first.
        return b[m->source()].upwardFaces.empty() ? m->source() : m->target();
    }
    // The counterpart is the vertex that both matched edges share, whichever way each is directed.
    // For edges 4 to 7 and 9 to 7, the equal targets give 7.
    if (edges.size() == 2) {
        const auto m1 = oppositeEdgeByCylinder(edges[0], a, b, context.thickness);
        const auto m2 = oppositeEdgeByCylinder(edges[1], a, b, context.thickness);
        if (!m1 || !m2) {
            return std::nullopt;
        }
        if (m1->source() == m2->source() || m1->source() == m2->target()) {
            return m1->source();
        }
        if (m1->target() == m2->target() || m1->target() == m2->source()) {
            return m1->target();
        }
    }
    return std::nullopt;
}

// An end with faces serves as the anchor, since the relations give its counterpart directly. If
// both ends have faces, the edge is looked up between the two counterparts and no geometry is
// compared.
std::optional<nkgraph::Edge> edgeIn(
    const nkgraph::Edge& e, const SurfaceGraph& a, const SurfaceGraph& b, const OppositeContext& context, int depth)
{
    if (depth > depthLimit || !a.brep() || !b.brep() || !resolvedEdge(a, e)) {
        return std::nullopt;
    }
    const bool sourceFaces = !a[e.source()].upwardFaces.empty();
    const bool targetFaces = !a[e.target()].upwardFaces.empty();
    std::optional<nkgraph::Vertex> r;
    if (!sourceFaces) {
        r = vertexIn(e.target(), a, b, context, depth + 1);
    } else if (targetFaces) {
        const auto ms = vertexIn(e.source(), a, b, context, depth + 1);
        const auto mt = vertexIn(e.target(), a, b, context, depth + 1);
        if (!ms || !mt) {
            return std::nullopt;
        }
        return b.edge(*ms, *mt);
    } else {
        r = vertexIn(e.source(), a, b, context, depth + 1);
    }
    if (!r) {
        return std::nullopt;
    }
    return matchAround(*r, e, a, b, context);
}

// The returned pointer does not own the matrix. The caller must keep hold alive as long as the
// context is in use.
nkgeo::d3::FaceDistanceMatrix* distancesOf(const Sheet& sheet, std::shared_ptr<nkgeo::d3::FaceDistanceMatrix>& hold)
{
    hold = sheet.distances();
    return hold.get();
}

// Returns a static empty object when the sheet has no relations, so the reference stays valid
// after the call in both cases.
const SurfaceRelations& relationsOf(const Sheet& sheet)
{
    static const SurfaceRelations none;
    return sheet.surfaceRelations ? *sheet.surfaceRelations : none;
}

} // namespace

std::optional<nkgraph::Vertex> oppositeVertexIn(
    nkgraph::Vertex v, const SurfaceGraph& a, const SurfaceGraph& b, const OppositeContext& context)
{
    return vertexIn(v, a, b, context, 0);
}

std::optional<nkgraph::Edge> oppositeEdgeIn(
    const nkgraph::Edge& e, const SurfaceGraph& a, const SurfaceGraph& b, const OppositeContext& context)
{
    return edgeIn(e, a, b, context, 0);
}

// Takes the first edge of b whose cylinder shares the axis, differs in radius by the thickness and
// has matching boundaries. The first face use of each edge stands for the whole bend.
std::optional<nkgraph::Edge> oppositeEdgeByCylinder(
    const nkgraph::Edge& e, const SurfaceGraph& a, const SurfaceGraph& b, double thickness)
{
    if (!a.brep() || !b.brep() || !resolvedEdge(a, e)) {
        return std::nullopt;
    }
    const auto& block = edgeBlock(a, e);
    if (block.upwardFaces.empty()) {
        return std::nullopt;
    }
    const auto s = recognizeFaceUseSurface(*a.brep(), block.upwardFaces.front());
    if (!s || s->index() != 1) {
        return std::nullopt;
    }
    const auto& c = std::get<nkgeo::d3::CylinderShape>(*s);
    for (const nkgraph::Edge other : b.edges()) {
        const auto& ob = b[other];
        if (ob.upwardFaces.empty()) {
            continue;
        }
        const auto s2 = recognizeFaceUseSurface(*b.brep(), ob.upwardFaces.front());
        if (!s2 || s2->index() != 1) {
            continue;
        }
        const auto& c2 = std::get<nkgeo::d3::CylinderShape>(*s2);
        // The inner absolute value makes the test work from either side: radii 3 and 1, or 1 and
        // 3, both fit a thickness of 2.
        if (!(std::abs(std::abs(std::sqrt(c.squaredRadius) - std::sqrt(c2.squaredRadius)) - thickness) <= 0.0001)) {
            continue;
        }
        // Two coinciding points define no axis to project onto.
        if (nkgeo::squaredNorm(c2.axisPoint - c2.center) <= 0) {
            continue;
        }
        const auto onAxis = [&](const Point3d& p) {
            return nkgeo::squaredNorm(p - nkgeo::d3::projectPointOntoLine(p, c2.center, c2.axisPoint)) < 1.0;
        };
        // Testing two points of the first axis ensures that the lines run together and do not
        // merely cross. Each may lie less than one unit off.
        if (!onAxis(c.center) || !onAxis(c.axisPoint)) {
            continue;
        }
        const Brep& brep = *a.brep();
        // From and To may be swapped between the two sides, so both pairings are tried. All edge
        // uses are looked up in the body of a, which requires both graphs to describe the same
        // body.
        const bool same = boundariesAtThickness(brep, thickness, block.boundaryEUsFrom, ob.boundaryEUsFrom)
            && boundariesAtThickness(brep, thickness, block.boundaryEUsTo, ob.boundaryEUsTo);
        const bool crossed = boundariesAtThickness(brep, thickness, block.boundaryEUsFrom, ob.boundaryEUsTo)
            && boundariesAtThickness(brep, thickness, block.boundaryEUsTo, ob.boundaryEUsFrom);
        if (same || crossed) {
            return other;
        }
    }
    return std::nullopt;
}

// True if some pair of edges lies at the thickness when measured from the middle of each to the
// other, the edges taken as straight. The tolerance applies to squared distances: for a thickness
// of 2, distances between about 1.73 and 2.24 pass. An empty list gives false.
bool boundariesAtThickness(const Brep& brep, double thickness, const nkstd::vector<EdgeUseDescriptor>& l1,
    const nkstd::vector<EdgeUseDescriptor>& l2)
{
    const double t2 = thickness * thickness;
    for (const EdgeUseDescriptor u : l1) {
        const auto e = brep.edgeOf(u);
        const Point3d m = nkgeo::d3::edgePoint(brep, e, 0.5);
        for (const EdgeUseDescriptor v : l2) {
            const auto f = brep.edgeOf(v);
            const Point3d x = nearestOnSegment(m, nkgeo::d3::edgePoint(brep, f, 0), nkgeo::d3::edgePoint(brep, f, 1));
            if (!(std::abs(nkgeo::squaredNorm(x - m) - t2) < 1.0)) {
                continue;
            }
            const Point3d m2 = nkgeo::d3::edgePoint(brep, f, 0.5);
            const Point3d y = nearestOnSegment(m2, nkgeo::d3::edgePoint(brep, e, 0), nkgeo::d3::edgePoint(brep, e, 1));
            if (std::abs(nkgeo::squaredNorm(y - m2) - t2) < 1.0) {
                return true;
            }
        }
    }
    return false;
}

// The boundary is sought between the faces of the bend and those of the source vertex, or of the
// target if the source has none.
std::optional<nkgeo::d3::EdgeDescriptor> firstBoundaryEdge(const SurfaceGraph& graph, const nkgraph::Edge& e)
{
    if (!graph.brep() || !resolvedEdge(graph, e)) {
        return std::nullopt;
    }
    const auto& source = vertexFaceUses(graph, e.source());
    const auto& faces = source.empty() ? vertexFaceUses(graph, e.target()) : source;
    const auto c = boundaryEUsBetween(*graph.brep(), edgeBlock(graph, e).upwardFaces, faces);
    if (c.empty()) {
        return std::nullopt;
    }
    return graph.brep()->edgeOf(c.front());
}

std::optional<nkgraph::Vertex> oppositeVertex(const Sheet& sheet, nkgraph::Vertex upper)
{
    std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> hold;
    const OppositeContext context { relationsOf(sheet), distancesOf(sheet, hold), sheet.thickness };
    return oppositeVertexIn(upper, sheet.surfaceGraph, sheet.lowerSurfaceGraph, context);
}

// Uses the same context as oppositeVertex with the two graphs exchanged.
std::optional<nkgraph::Vertex> oppositeUpperVertex(const Sheet& sheet, nkgraph::Vertex lower)
{
    std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> hold;
    const OppositeContext context { relationsOf(sheet), distancesOf(sheet, hold), sheet.thickness };
    return oppositeVertexIn(lower, sheet.lowerSurfaceGraph, sheet.surfaceGraph, context);
}

std::optional<nkgraph::Edge> oppositeEdge(const Sheet& sheet, const nkgraph::Edge& upper)
{
    std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> hold;
    const OppositeContext context { relationsOf(sheet), distancesOf(sheet, hold), sheet.thickness };
    return oppositeEdgeIn(upper, sheet.surfaceGraph, sheet.lowerSurfaceGraph, context);
}

// The number is tried as an upper vertex first and, if that finds nothing, as a lower one. The
// flag is true when the vertex returned belongs to the upper graph.
std::optional<CounterpartVertex> counterpartVertex(const Sheet& sheet, nkgraph::Vertex v)
{
    if (v < sheet.surfaceGraph.numVertices()) {
        if (const auto w = oppositeVertex(sheet, v)) {
            return CounterpartVertex { *w, false };
        }
    }
    if (const auto w = oppositeUpperVertex(sheet, v)) {
        return CounterpartVertex { *w, true };
    }
    return std::nullopt;
}

// Unlike in counterpartVertex, an edge that exists in the upper graph is settled there: without a
// match the result is empty and the lower graph is not tried.
std::optional<CounterpartEdge> counterpartEdge(const Sheet& sheet, const nkgraph::Edge& e)
{
    const auto& upper = sheet.surfaceGraph;
    if (e.source() < upper.numVertices() && e.target() < upper.numVertices() && upper.edge(e.source(), e.target())) {
        // Rebuilding the edge from its ends leaves behind anything else that e carries.
        const auto m = oppositeEdge(sheet, nkgraph::Edge(e.source(), e.target()));
        if (!m) {
            return std::nullopt;
        }
        return CounterpartEdge { *m, false };
    }
    std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> hold;
    const OppositeContext context { relationsOf(sheet), distancesOf(sheet, hold), sheet.thickness };
    const auto m = oppositeEdgeIn(nkgraph::Edge(e.source(), e.target()), sheet.lowerSurfaceGraph, upper, context);
    if (!m) {
        return std::nullopt;
    }
    return CounterpartEdge { *m, true };
}

} // namespace nkcad
