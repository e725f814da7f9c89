/*
 * Builds a graph whose vertices are groups of faces and whose edges are the bends between them,
 * starting from one seed group. Growth takes vertices from a worklist, tries the shortest bends
 * first and undoes an addition that fails a test. Given a mirror graph, it accepts only vertices
 * and bends with a counterpart there, so the mirror must be finished first. A separate pass copies
 * a graph and hangs faceless vertices on the bends it finds at the borders.
 */
#include <nkcad/sheet/bendblockchecks.h>
#include <nkcad/sheet/bendwalks.h>
#include <nkcad/sheet/surfacegraphgrowth.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>

#include <algorithm>
#include <cmath>

namespace nkcad {

using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;

namespace {

bool contains(const std::vector<nkgraph::Vertex>& list, nkgraph::Vertex v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Sharp bends first, then shorter chains; equal counts keep their order.
void sortCandidates(nkstd::vector<BendCandidate>& candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(), [](const BendCandidate& a, const BendCandidate& b) {
        return a.block.upwardFaces.size() < b.block.upwardFaces.size();
    });
}

// The whole face lists must be equal; a mirror vertex that covers just some of the opposite faces
// does not count.
std::optional<nkgraph::Vertex> mirrorOf(
    const SurfaceRelations& relations, const SurfaceGraph& graph, nkgraph::Vertex u, const SurfaceGraph& mirror)
{
    const auto opposite = oppositeFaceUses(relations, graph[u]);
    for (nkgraph::Vertex m = 0; m < mirror.numVertices(); ++m) {
        if (mirror[m].upwardFaces == opposite) {
            return m;
        }
    }
    return std::nullopt;
}

SurfaceGraph grow(const std::shared_ptr<const SurfaceRelations>& relationsPointer, const Brep& brep,
    nkstd::vector<FaceUseDescriptor> seed, const SurfaceGraph* mirror)
{
    static const SurfaceRelations noRelations;
    const SurfaceRelations& relations = relationsPointer ? *relationsPointer : noRelations;
    // The graph shares ownership of the brep, so the caller must already hold it in a shared
    // pointer.
    SurfaceGraph result(brep.shared_from_this());
    result.addVertex(std::move(seed));
    std::vector<nkgraph::Vertex> worklist { 0 };
    std::vector<nkgraph::Vertex> processed;
    while (!worklist.empty()) {
        const nkgraph::Vertex v = worklist.back();
        worklist.pop_back();
        auto candidates = bendCandidates(relations, v, result);
        sortCandidates(candidates);
        for (const BendCandidate& candidate : candidates) {
            const auto& target = candidate.targetFaces;
            if (target.empty() || !checkBendBlock(brep, candidate.block)) {
                continue;
            }
            nkgraph::Vertex w = 0;
            bool isNew = false;
            // The candidates were gathered before this loop added anything, so the target is
            // looked up again for each one.
            if (const auto known = vertexOf(result, target.front())) {
                // A processed target has already tried its own bends, this one included, from its
                // side.
                if (contains(processed, *known)) {
                    continue;
                }
                // This can be v itself, which is not yet marked as processed; the self-loop is
                // then turned down below.
                w = *known;
            } else {
                w = result.addVertex(target);
                isNew = true;
                if (mirror && !mirrorOf(relations, result, w, *mirror)) {
                    // Only a vertex added in this turn is ever removed, and before it reaches the
                    // worklist, so neither list is left holding its number.
                    result.removeVertex(w);
                    continue;
                }
                const auto& r = requiredRelation(relations, result[w].upwardFaces.front());
                const auto opposite = r ? r->opposite.lock() : nullptr;
                // A new vertex needs a live partner surface with faces, and that partner must not
                // be in the graph yet. This keeps the graph from running round the sheet's rim and
                // taking in both sides of the material.
                if (!opposite || opposite->faceUses.empty() || vertexOf(result, opposite->faceUses.front())) {
                    result.removeVertex(w);
                    continue;
                }
            }
            // The edge goes in before it is judged, because the border test reads it from the
            // graph; a failure takes it out again.
            const nkgraph::Edge e = result.addEdge(v, w, candidate.block);
            bool accepted = e.source() != e.target();
            if (accepted && mirror) {
                const auto ma = mirrorOf(relations, result, e.source(), *mirror);
                const auto mb = mirrorOf(relations, result, e.target(), *mirror);
                // Two matching flanges are not enough: the mirror must also join them by a bend.
                accepted = ma && mb && mirror->edge(*ma, *mb).has_value();
            }
            if (accepted && hasStraightBorders(result, e)) {
                // A known target that gets this far is already waiting in the worklist, so pushing
                // it again would process it twice.
                if (isNew) {
                    worklist.push_back(w);
                }
            } else {
                result.removeEdge(e);
                if (isNew) {
                    result.removeVertex(w);
                }
            }
        }
        processed.push_back(v);
    }
    return result;
}

// Rejects an open bend whose last face runs on past its end edge in a way a
// bend cannot: edges of that face parallel to the end edge lie behind the
// start or off the bend's height.
bool passesEndEdgeTest(const Brep& brep, const nkgeo::d3::graph::EdgeBlock& block)
{
    // Both boundary lists must be non-empty here.
    const EdgeUseDescriptor f0 = block.boundaryEUsFrom.front();
    const EdgeUseDescriptor t0 = block.boundaryEUsTo.front();
    const FaceUseDescriptor last = brep.faceUseOf(brep.partnerEdgeUse(t0));
    const auto edgeF = brep.edgeOf(f0);
    const auto edgeT = brep.edgeOf(t0);
    std::vector<EdgeUseDescriptor> parallel;
    for (const EdgeUseDescriptor e : brep.edgeUses(brep.outerLoopUse(last))) {
        const auto edge = brep.edgeOf(e);
        if (edge != edgeF && edge != edgeT && nkgeo::d3::areEdgesParallel(nullptr, brep, edge, nullptr, brep, edgeT)) {
            parallel.push_back(e);
        }
    }
    if (parallel.empty()) {
        return true;
    }
    const Vector3d n = nkgeo::d3::faceNormal(brep, brep.faceUseOf(f0), 0.5, 0.5);
    const Vector3d t = nkgeo::d3::edgeTangent(brep, edgeF, 0.5);
    // The sign follows the edge use, not the edge's own direction, so that c points to the same
    // side of the start edge however the edge was created.
    const Vector3d d = brep.isReversed(f0) ? t : -t;
    const Vector3d c = cross(d, n);
    const nkgeo::Point3d p0 = nkgeo::d3::edgePoint(brep, edgeF, 0.5);
    const nkgeo::Point3d p1 = nkgeo::d3::edgePoint(brep, edgeT, 0.5);
    // From the middle of the start edge, a is how far the end edge lies along the start face and h
    // how far it lies off that face. With a = 3 and h = 2, a parallel edge at 4 along and 1.5 high
    // passes, one at 4 along and 2.5 high fails, and one at -1 along fails at any height.
    const double a = dot(c, p1 - p0);
    const double h = dot(n, p1 - p0);
    for (const EdgeUseDescriptor s : parallel) {
        const Vector3d q = nkgeo::d3::edgePoint(brep, brep.edgeOf(s), 0.5) - p0;
        const double along = dot(c, q);
        const double height = std::abs(dot(n, q));
        if (along < 0 && a > 0) {
            return false;
        }
        if (along > 0 && height > std::abs(h)) {
            return false;
        }
        // Reached with a negative distance only when the end edge itself does not lie ahead of the
        // start. With a = -1 and h = 2, an edge at -2 along must be at least 2 high.
        if (along <= 0 && height < std::abs(h)) {
            return false;
        }
    }
    return true;
}

} // namespace

SurfaceGraph growSurfaceGraph(
    const std::shared_ptr<const SurfaceRelations>& relations, const Brep& brep, nkstd::vector<FaceUseDescriptor> seed)
{
    return grow(relations, brep, std::move(seed), nullptr);
}

SurfaceGraph growOppositeSurfaceGraph(const std::shared_ptr<const SurfaceRelations>& relations, const Brep& brep,
    nkstd::vector<FaceUseDescriptor> seed, const SurfaceGraph& mirror)
{
    return grow(relations, brep, std::move(seed), &mirror);
}

// Works on a copy and keeps the input's vertices and edges, so vertex numbers taken from the input
// still hold in the result.
SurfaceGraph completeOpenBends(
    const std::shared_ptr<const SurfaceRelations>& relationsPointer, const SurfaceGraph& graph)
{
    SurfaceGraph result = graph;
    if (!graph.brep()) {
        return result;
    }
    static const SurfaceRelations noRelations;
    const SurfaceRelations& relations = relationsPointer ? *relationsPointer : noRelations;
    const Brep& brep = *graph.brep();
    std::vector<nkgraph::Vertex> worklist;
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        worklist.push_back(v);
    }
    while (!worklist.empty()) {
        const nkgraph::Vertex v = worklist.back();
        worklist.pop_back();
        // Vertices added here are faceless and beyond the input graph.
        if (v >= graph.numVertices() || graph[v].upwardFaces.empty()) {
            continue;
        }
        nkstd::vector<BendCandidate> candidates;
        for (const EdgeUseDescriptor b : borderEdgeUses(graph, v)) {
            // The search reads the input graph, not the result, so bends added in earlier turns
            // cannot change what is found.
            auto some = followSmoothFaces(relations, graph, brep, b, {});
            std::move(some.begin(), some.end(), std::back_inserter(candidates));
        }
        sortCandidates(candidates);
        for (const BendCandidate& candidate : candidates) {
            const auto& block = candidate.block;
            if (block.upwardFaces.empty() || !checkBendBlock(brep, block) || !passesEndEdgeTest(brep, block)) {
                continue;
            }
            // The empty face list marks the end of an open bend; pairSurfaceGraphs recognises such
            // ends by it.
            const nkgraph::Vertex w = result.addVertex({});
            result.addEdge(v, w, block);
            worklist.push_back(w);
        }
    }
    return result;
}

} // namespace nkcad
