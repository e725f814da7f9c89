/*
 * Decides from the body's geometry whether an edge of the surface graph is a proper bend and
 * whether a whole sheet is a prism along one bend direction. The sheet tests rest on
 * commonBendAxisDirection, which isPrismBody combines with sampled face normals. The bend test
 * first checks the border edges and computes frames, angle and surface fit only for bends that
 * pass. Exceptions raised while frames are computed become a negative answer.
 */
#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendtests.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>

#include <cmath>

namespace nkcad {

using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;

// Every bend axis is compared with the first one, whose direction and sign are returned. There is
// no result without edges, without a body, for a bend without faces, or when a frame cannot be
// computed.
std::optional<Vector3d> commonBendAxisDirection(const Sheet& sheet)
{
    const auto& graph = sheet.surfaceGraph;
    if (graph.numEdges() == 0 || !graph.brep()) {
        return std::nullopt;
    }
    std::optional<Vector3d> first;
    try {
        for (const nkgraph::Edge e : graph.edges()) {
            if (graph[e].upwardFaces.empty()) {
                return std::nullopt;
            }
            const Vector3d d = frameY(reversedBendAxis(e, graph));
            if (!first) {
                first = d;
            } else if (!areParallel(d, *first)) {
                return std::nullopt;
            }
        }
    } catch (const Exception&) {
        return std::nullopt;
    }
    return first;
}

Vector3d bendDirection(const Sheet& sheet)
{
    // The fallback is a default-constructed vector; call commonBendAxisDirection to tell a missing
    // common axis from a real one.
    return commonBendAxisDirection(sheet).value_or(Vector3d());
}

bool isPrismBody(const Sheet& sheet)
{
    const auto& graph = sheet.surfaceGraph;
    if (graph.numVertices() == 0 || graph[0].upwardFaces.empty() || !sheet.brep) {
        return false;
    }
    const Brep& brep = *sheet.brep;
    const Vector3d n0 = nkgeo::d3::faceNormal(brep, graph[0].upwardFaces.front(), 0.5, 0.5);
    const auto d = commonBendAxisDirection(sheet);
    if (!d) {
        return false;
    }
    // A normal fits if it is parallel to n0 or if it and n0 span a plane perpendicular to d. With
    // n0 = (0,0,1) and d = (1,0,0), the normal (0,1,0) gives the cross product (1,0,0) and fits,
    // while (1,0,0) gives (0,-1,0) and does not. The parallel case is tested separately because
    // its cross product vanishes.
    const auto fits = [&](const Vector3d& n) { return areParallel(n, n0) || areParallel(cross(n, n0), *d); };
    for (nkgraph::Vertex v = 1; v < graph.numVertices(); ++v) {
        const auto& faces = graph[v].upwardFaces;
        if (!faces.empty() && !fits(nkgeo::d3::faceNormal(brep, faces.front(), 0.5, 0.5))) {
            return false;
        }
    }
    for (const nkgraph::Edge e : graph.edges()) {
        for (const auto b : graph[e].upwardFaces) {
            // Samples nine positions from 0 to 1 in each parameter, with the other held at 0.5,
            // since a bend face's normal changes across it.
            for (int i = 0; i <= 8; ++i) {
                if (!fits(nkgeo::d3::faceNormal(brep, b, i * 0.125, 0.5))
                    || !fits(nkgeo::d3::faceNormal(brep, b, 0.5, i * 0.125))) {
                    return false;
                }
            }
        }
    }
    return true;
}

namespace {

// The uses must not be empty. Each edge has to be parallel to the first one, and the line joining
// the two has to run along firstDirection, which rules out parallel but offset edges.
bool bordersOnOneLine(const Brep& brep, const nkstd::vector<EdgeUseDescriptor>& uses, const Vector3d& firstDirection)
{
    const auto first = brep.edgeOf(uses.front());
    for (const EdgeUseDescriptor u : uses) {
        const auto edge = brep.edgeOf(u);
        Vector3d d = nkgeo::d3::edgePoint(brep, first, 0) - nkgeo::d3::edgePoint(brep, edge, 1);
        // Points closer than 0.01 (squared, 0.0001) give no usable direction, so a point a little
        // further along the first edge is taken instead.
        if (nkgeo::squaredNorm(d) < 0.0001) {
            d = nkgeo::d3::edgePoint(brep, first, 0.1) - nkgeo::d3::edgePoint(brep, edge, 1);
        }
        if (!areParallel(d, firstDirection)
            || !nkgeo::d3::areEdgesParallel(nullptr, brep, edge, nullptr, brep, first)) {
            return false;
        }
    }
    return true;
}

bool sameAxes(const Frame& c, const Frame& d)
{
    return nkgeo::squaredNorm(frameX(c) - frameX(d)) < 1e-8 && nkgeo::squaredNorm(frameY(c) - frameY(d)) < 1e-8
        && nkgeo::squaredNorm(frameZ(c) - frameZ(d)) < 1e-8;
}

bool validBend(const nkgraph::Edge& edge, const SurfaceGraph& graph)
{
    if (!graph.brep()) {
        return false;
    }
    const Brep& brep = *graph.brep();
    const auto resolved = resolvedEdge(graph, edge);
    if (!resolved) {
        return false;
    }
    const auto block = graph[*resolved];
    if (block.boundaryEUsFrom.empty() || block.boundaryEUsTo.empty()) {
        return false;
    }
    const auto eF = brep.edgeOf(block.boundaryEUsFrom.front());
    const auto eT = brep.edgeOf(block.boundaryEUsTo.front());
    const Vector3d dF = nkgeo::d3::edgePoint(brep, eF, 0) - nkgeo::d3::edgePoint(brep, eF, 1);
    const Vector3d dT = nkgeo::d3::edgePoint(brep, eT, 0) - nkgeo::d3::edgePoint(brep, eT, 1);
    if (!areParallel(dF, dT)) {
        return false;
    }
    if (!bordersOnOneLine(brep, block.boundaryEUsFrom, dF) || !bordersOnOneLine(brep, block.boundaryEUsTo, dT)) {
        return false;
    }
    // A bend without faces has no angle or radius to check, so its borders are enough.
    if (block.upwardFaces.empty()) {
        return true;
    }
    const Frame c = reversedBendAxis(*resolved, graph, resolved->source());
    const Frame d = bendAxis(resolved->target(), graph, *resolved);
    // When the axes agree, the origins may differ only along the frame's Z direction. With
    // differing axes this check does not apply.
    if (sameAxes(c, d)) {
        const Vector3d delta = frameOrigin(c) - frameOrigin(d);
        if (std::abs(dot(frameX(c), delta)) > 0.0001 || std::abs(dot(frameY(c), delta)) > 0.0001) {
            return false;
        }
    }
    const auto [angle, radius] = bendAngleAndRadius(*resolved, graph);
    // Written as a negated comparison so that a NaN angle is refused too; the radius check below
    // does the same.
    if (!(std::abs(angle) >= 0.0001)) {
        return false;
    }
    const auto first = recognizeFaceUseSurface(brep, block.upwardFaces.front());
    if (!first || first->index() != 1) {
        return false;
    }
    const double fitted = std::sqrt(std::get<nkgeo::d3::CylinderShape>(*first).squaredRadius);
    // The radius can be signed, so magnitudes are compared: a squared radius of 9 gives 3, which
    // accepts a radius of -3.04 but not 3.06.
    if (!(std::abs(fitted - std::abs(radius)) <= 0.05)) {
        return false;
    }
    for (std::size_t i = 1; i < block.upwardFaces.size(); ++i) {
        const auto other = recognizeFaceUseSurface(brep, block.upwardFaces[i]);
        if (!other || !isSameSurface(first, other)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isValidBend(const nkgraph::Edge& edge, const SurfaceGraph& graph)
{
    try {
        return validBend(edge, graph);
    } catch (const Exception&) {
        // A frame the bend's borders cannot give: no bend.
        return false;
    }
}

} // namespace nkcad
