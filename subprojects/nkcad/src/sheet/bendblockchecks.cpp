/*
 * Checks the face blocks held by graph edges, for a smooth run of bend faces and for straight
 * borders, and finds the face uses across the material from a vertex. The functions do not call
 * each other and change nothing. They differ on incomplete input: checkBendBlock and
 * oppositeFaceUses throw, while hasStraightBorders answers false.
 */
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendblockchecks.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>

#include <algorithm>

namespace nkcad {

using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;

bool checkBendBlock(const Brep& brep, const nkgeo::d3::graph::EdgeBlock& block)
{
    if (block.upwardFaces.empty()) {
        return true;
    }
    if (block.boundaryEUsFrom.empty() || block.boundaryEUsTo.empty()) {
        throw Exception("Invalid edge block encountered when checking bend");
    }
    if (nkgeo::d3::areEdgesCollinear(brep, block.boundaryEUsTo.front(), block.boundaryEUsFrom.front())) {
        return false;
    }
    const FaceUseDescriptor first = block.upwardFaces.front();
    const auto touchesFirst = [&](EdgeUseDescriptor q) { return brep.faceUseOf(brep.partnerEdgeUse(q)) == first; };
    // A border edge use lies on the flange and its partner on the bend, so the match yields the
    // flange face from which the walk starts. The first bend face may touch either border, hence
    // the second search.
    auto q = std::find_if(block.boundaryEUsFrom.begin(), block.boundaryEUsFrom.end(), touchesFirst);
    if (q == block.boundaryEUsFrom.end()) {
        q = std::find_if(block.boundaryEUsTo.begin(), block.boundaryEUsTo.end(), touchesFirst);
        if (q == block.boundaryEUsTo.end()) {
            throw Exception("Invalid edge block encountered when checking bend");
        }
    }
    FaceUseDescriptor prev = brep.faceUseOf(*q);
    for (const FaceUseDescriptor d : block.upwardFaces) {
        // The first face is not compared with the flange, and two planar neighbours are exempt
        // from the angle test.
        if (d != first
            && !(nkgeo::d3::isPlanar(brep, Brep::faceOf(d)) && nkgeo::d3::isPlanar(brep, Brep::faceOf(prev)))) {
            const auto uses = brep.edgeUses(brep.outerLoopUse(d));
            // Each curved step needs an edge shared with the face before it, so the stored order
            // of the faces has to follow the bend.
            const auto e = std::find_if(uses.begin(), uses.end(),
                [&](EdgeUseDescriptor x) { return brep.faceUseOf(brep.partnerEdgeUse(x)) == prev; });
            if (e == uses.end()) {
                return false;
            }
            const nkgeo::Point3d p = nkgeo::d3::edgePoint(brep, brep.edgeOf(*e), 0.5);
            Vector3d np = nkgeo::d3::faceNormalAtClosestPoint(brep, Brep::faceOf(prev), p);
            Vector3d nd = nkgeo::d3::faceNormalAtClosestPoint(brep, Brep::faceOf(d), p);
            if (!Brep::isFrontSide(prev)) {
                np = -np;
            }
            if (!Brep::isFrontSide(d)) {
                nd = -nd;
            }
            // The normals, turned to the side of their uses, may differ by up to 45 degrees at the
            // shared edge. A kink of 30 degrees gives 0.87 and passes; one of 60 degrees gives 0.5
            // and fails.
            if (dot(np, nd) < 0.7071067811865475) {
                return false;
            }
        }
        prev = d;
    }
    return true;
}

// Each border has to lie on the line of its own first edge. The two borders are not compared with
// each other.
bool hasStraightBorders(const SurfaceGraph& graph, const nkgraph::Edge& edge)
{
    if (!graph.brep()) {
        return false;
    }
    const Brep& brep = *graph.brep();
    const auto& block = edgeBlock(graph, edge);
    const auto& from = block.boundaryEUsFrom;
    const auto& to = block.boundaryEUsTo;
    if (from.empty() || to.empty()) {
        return false;
    }
    const auto straight = [&](EdgeUseDescriptor e) { return nkgeo::d3::isLinear(brep, brep.edgeOf(e)); };
    if (!std::all_of(from.begin(), from.end(), straight) || !std::all_of(to.begin(), to.end(), straight)) {
        return false;
    }
    for (std::size_t i = 1; i < from.size(); ++i) {
        if (!nkgeo::d3::edgesCollinear(brep, brep.edgeOf(from.front()), brep.edgeOf(from[i]))) {
            return false;
        }
    }
    for (std::size_t i = 1; i < to.size(); ++i) {
        if (!nkgeo::d3::areEdgesCollinear(brep, to.front(), to[i])) {
            return false;
        }
    }
    return true;
}

nkstd::vector<FaceUseDescriptor> oppositeFaceUses(
    const SurfaceRelations& relations, const nkgeo::d3::graph::NodeBlock& node)
{
    if (node.upwardFaces.empty()) {
        throw Exception("Invalid nodeBlockMapping");
    }
    // The first face use stands for the whole node. A null relation and an expired partner both
    // end in the exception below.
    const auto& r = requiredRelation(relations, node.upwardFaces.front());
    const auto opposite = r ? r->opposite.lock() : nullptr;
    if (!opposite) {
        throw Exception("Invalid nodeBlockMapping");
    }
    return opposite->faceUses;
}

} // namespace nkcad
