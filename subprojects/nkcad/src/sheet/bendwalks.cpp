/*
 * Walks over a body's faces from a flange's border edge, across the faces of a possible bend, to
 * where the bend ends, and returns each complete path as a candidate. The shared walk does the
 * stepping, while a classify callback decides for each face whether to cross it, end there or give
 * up. followBendFaces ends on flanges recorded in the relations, and followSmoothFaces ends where
 * the surface stops being smooth. bendCandidates starts a walk at each border edge use of a
 * vertex.
 */
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendwalks.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>

#include <algorithm>

namespace nkcad {

using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::EdgeBlock;

namespace {

// Far more face steps than any real part needs; a body that branches beyond
// it is not a sheet the walks can describe.
constexpr std::size_t stepBudget = 1'000'000;

// The edge use to cross next and the path up to it. Each step owns its block, so branches cannot
// alter one another's faces.
struct Step {
    EdgeUseDescriptor border;
    EdgeBlock block;
};

// With across the face joins the bend and the walk goes on; end completes a candidate; none drops
// the path without a result.
enum class Next { across, end, none };

// One walk, depth first with its own stack, branch results in the order a
// recursive walk would give them.
template <class Classify>
nkstd::vector<BendCandidate> walk(const Brep& brep, EdgeUseDescriptor start, EdgeBlock block, Classify classify)
{
    nkstd::vector<BendCandidate> found;
    std::vector<Step> stack;
    stack.push_back({ start, std::move(block) });
    std::size_t steps = 0;
    while (!stack.empty()) {
        // Throws instead of returning what was found so far, so a caller never takes a partial
        // list for a full one.
        if (++steps > stepBudget) {
            throw Exception("Bend walk beyond its step budget");
        }
        Step step = std::move(stack.back());
        stack.pop_back();
        EdgeBlock& b = step.block;
        // Applies to the first step when the caller gave no from border; later steps inherit a
        // filled one.
        if (b.boundaryEUsFrom.empty()) {
            b.boundaryEUsFrom.push_back(step.border);
        }
        // The partner use lies on the face across the edge, so m is the face about to be entered.
        const EdgeUseDescriptor h = brep.partnerEdgeUse(step.border);
        const FaceUseDescriptor m = brep.faceUseOf(h);
        nkstd::vector<FaceUseDescriptor> target;
        const Next next = classify(m, h, target);
        if (next == Next::none) {
            continue;
        }
        if (next == Next::end) {
            b.boundaryEUsTo.push_back(h);
            found.push_back(BendCandidate { std::move(target), std::move(b) });
            continue;
        }
        // Must precede the branching: the copies made below have to contain m, both as part of the
        // bend and for the check against revisiting.
        b.upwardFaces.push_back(m);
        const FaceUseDescriptor from = brep.faceUseOf(step.border);
        const auto entryEdge = brep.edgeOf(step.border);
        std::vector<Step> branches;
        // A bend is left through outer edges parallel to the one it was entered by. Going back to
        // the previous face or to one already on this path is refused, so a path cannot circle.
        for (const EdgeUseDescriptor r : brep.edgeUses(brep.outerLoopUse(m))) {
            if (r == h || !nkgeo::d3::areEdgesParallel(nullptr, brep, brep.edgeOf(r), nullptr, brep, entryEdge)) {
                continue;
            }
            const FaceUseDescriptor p = brep.faceUseOf(brep.partnerEdgeUse(r));
            if (p != from && std::find(b.upwardFaces.begin(), b.upwardFaces.end(), p) == b.upwardFaces.end()) {
                branches.push_back({ r, b });
            }
        }
        // Pushed in reverse so that the first branch is popped first: for A and B the stack gets
        // B, then A, and everything beyond A is finished before B starts.
        for (auto it = branches.rbegin(); it != branches.rend(); ++it) {
            stack.push_back(std::move(*it));
        }
    }
    return found;
}

Vector3d useNormalAt(const Brep& brep, FaceUseDescriptor use, const nkgeo::Point3d& p)
{
    const Vector3d n = nkgeo::d3::faceNormalAtClosestPoint(brep, Brep::faceOf(use), p);
    // The surface normal belongs to the face, so it is turned round for a use of the back side.
    return Brep::isFrontSide(use) ? n : -n;
}

} // namespace

// Edge uses whose partner lies on another face of the same vertex are interior and left out. Two
// squares sharing an edge have eight uses, two of them on the shared edge, so six remain.
nkstd::vector<EdgeUseDescriptor> borderEdgeUses(const SurfaceGraph& graph, nkgraph::Vertex v)
{
    nkstd::vector<EdgeUseDescriptor> border;
    const auto& faces = vertexFaceUses(graph, v);
    if (faces.empty() || !graph.brep()) {
        return border;
    }
    const Brep& brep = *graph.brep();
    // The sorted copy serves the binary search; the loop runs over the original, which keeps the
    // result in face order.
    auto sorted = faces;
    std::sort(sorted.begin(), sorted.end());
    const auto inside = [&](EdgeUseDescriptor e) {
        return std::binary_search(sorted.begin(), sorted.end(), brep.faceUseOf(brep.partnerEdgeUse(e)));
    };
    for (const FaceUseDescriptor fu : faces) {
        // The loops of the face use's own side, so that partners lie on the same side of the material.
        auto uses = brep.edgeUses(brep.outerLoopUse(fu));
        for (const auto lu : brep.loopUses(fu)) {
            const auto inner = brep.edgeUses(lu);
            uses.insert(uses.end(), inner.begin(), inner.end());
        }
        for (const EdgeUseDescriptor e : uses) {
            if (!inside(e)) {
                border.push_back(e);
            }
        }
    }
    return border;
}

nkstd::vector<BendCandidate> followBendFaces(
    const SurfaceRelations& relations, const Brep& brep, EdgeUseDescriptor border, EdgeBlock block)
{
    return walk(brep, border, std::move(block),
        [&](FaceUseDescriptor m, EdgeUseDescriptor, nkstd::vector<FaceUseDescriptor>& target) {
            // A recorded face ends the walk if it has a relation and drops the path if its entry
            // is empty. An unrecorded face is crossed unless it is planar.
            const auto found = relations.find(m);
            if (found != relations.end()) {
                if (!found->second) {
                    return Next::none;
                }
                target = found->second->faceUses;
                return Next::end;
            }
            if (nkgeo::d3::isPlanar(brep, Brep::faceOf(m))) {
                return Next::none;
            }
            return Next::across;
        });
}

nkstd::vector<BendCandidate> followSmoothFaces(const SurfaceRelations& relations, const SurfaceGraph& graph,
    const Brep& brep, EdgeUseDescriptor border, EdgeBlock block)
{
    // The target is left unfilled here, so these candidates carry borders and bend faces but no
    // target faces.
    return walk(brep, border, std::move(block),
        [&](FaceUseDescriptor m, EdgeUseDescriptor h, nkstd::vector<FaceUseDescriptor>&) {
            switch (classifyNextFace(relations, graph, m, h)) {
            case 0:
                return Next::across;
            case 1:
                return Next::end;
            default:
                return Next::none;
            }
        });
}

// Returns 0 to cross m, 1 to end before it and 2 to drop the path. Faces already used by the graph
// are tested first, so they give 2 whatever the relations hold.
int classifyNextFace(
    const SurfaceRelations& relations, const SurfaceGraph& graph, FaceUseDescriptor m, EdgeUseDescriptor entered)
{
    if (graph.faceUseToEdge().count(m) != 0 || vertexOf(graph, m)) {
        return 2;
    }
    const auto found = relations.find(m);
    if (found != relations.end()) {
        return found->second ? 2 : 1;
    }
    if (!graph.brep()) {
        return 1;
    }
    const Brep& brep = *graph.brep();
    // The middle of the entered edge lies on both faces, so their normals can be compared there.
    const nkgeo::Point3d p = nkgeo::d3::edgePoint(brep, brep.edgeOf(entered), 0.5);
    const Vector3d nb = useNormalAt(brep, brep.faceUseOf(brep.partnerEdgeUse(entered)), p);
    const Vector3d nm = useNormalAt(brep, m, p);
    // Parallel normals may still point in opposite directions, as where the surface folds back on
    // itself; the dot product excludes that.
    return areParallel(nm, nb) && dot(nm, nb) > 0 ? 0 : 1;
}

nkstd::vector<BendCandidate> bendCandidates(
    const SurfaceRelations& relations, nkgraph::Vertex v, const SurfaceGraph& graph)
{
    nkstd::vector<BendCandidate> all;
    if (!graph.brep()) {
        return all;
    }
    for (const EdgeUseDescriptor b : borderEdgeUses(graph, v)) {
        // The empty block lets walk enter b as the from border. Results of different border uses
        // are appended without being combined.
        auto some = followBendFaces(relations, *graph.brep(), b, EdgeBlock {});
        std::move(some.begin(), some.end(), std::back_inserter(all));
    }
    return all;
}

} // namespace nkcad
