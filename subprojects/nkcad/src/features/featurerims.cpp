/*
 * Finds the rims where a feature meets its anchor surface, and measures countersinkings from them.
 * The overloads for the three feature types reduce to the same shared fields, look up the anchor's
 * face uses and end in boundaryLoopUses, so they agree on what a rim is. Nothing is cached: a
 * repeated call walks the graph and the brep again. A missing brep, anchor or rim gives an empty
 * result.
 */
#include "features/featurecommon.h"

#include <nkcad/features/featurerims.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <iterator>
#include <map>

namespace nkcad {

using nkgeo::d3::Brep;
using nkgeo::d3::EdgeDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::LoopUseDescriptor;
using nkgeo::d3::graph::FaceGraph;

namespace {

// The outer loop comes first, so when several loops of a face are rims, firstRimOf prefers it.
nkstd::vector<LoopUseDescriptor> faceLoops(const Brep& brep, FaceUseDescriptor fu)
{
    nkstd::vector<LoopUseDescriptor> loops { brep.outerLoopUse(fu) };
    const auto inner = brep.loopUses(fu);
    loops.insert(loops.end(), inner.begin(), inner.end());
    return loops;
}

void appendFaceEdges(const Brep& brep, FaceUseDescriptor fu, nkstd::vector<EdgeDescriptor>& edges)
{
    for (const auto loop : faceLoops(brep, fu)) {
        features::appendLoopEdges(brep, loop, edges);
    }
}

nkstd::vector<LoopUseDescriptor> rimsOf(const features::FeatureFields& fields, const Sheet& sheet)
{
    if (!sheet.brep || !fields.graph) {
        return {};
    }
    return boundaryLoopUses(*fields.graph, features::anchorFaceUses(fields, sheet), *sheet.brep);
}

// With several rims, the choice follows the sorted order of the anchor's face uses, not size or
// position.
std::optional<LoopUseDescriptor> firstRimOf(const features::FeatureFields& fields, const Sheet& sheet)
{
    const auto rims = rimsOf(fields, sheet);
    if (rims.empty()) {
        return std::nullopt;
    }
    return rims.front();
}

} // namespace

// A rim is an anchor loop whose edges all belong to feature faces off the anchor as well. For a
// plate with four outer edges and one circular hole edge that a wall shares, contact holds just
// the circle: the hole loop qualifies, the outer loop does not. One edge without contact is enough
// to disqualify a loop. anchorFaceUses must be sorted, as it is searched by bisection.
nkstd::vector<LoopUseDescriptor> boundaryLoopUses(
    const FaceGraph& feature, const nkstd::vector<FaceUseDescriptor>& anchorFaceUses, const Brep& brep)
{
    nkstd::vector<EdgeDescriptor> featureEdges;
    for (const nkgraph::Vertex v : feature.vertices()) {
        for (const auto x : feature[v].upwardFaces) {
            // Anchor faces within the feature graph are left out; otherwise their edges would
            // match themselves and turn all their loops into rims.
            if (!features::containsSorted(anchorFaceUses, x)) {
                appendFaceEdges(brep, x, featureEdges);
            }
        }
    }
    features::sortUnique(featureEdges);

    nkstd::vector<EdgeDescriptor> surfaceEdges;
    for (const auto y : anchorFaceUses) {
        appendFaceEdges(brep, y, surfaceEdges);
    }
    std::sort(surfaceEdges.begin(), surfaceEdges.end());

    nkstd::vector<EdgeDescriptor> contact;
    std::set_intersection(featureEdges.begin(), featureEdges.end(), surfaceEdges.begin(), surfaceEdges.end(),
        std::back_inserter(contact));
    features::sortUnique(contact);

    nkstd::vector<LoopUseDescriptor> rims;
    for (const auto y : anchorFaceUses) {
        for (const auto loop : faceLoops(brep, y)) {
            const auto uses = brep.edgeUses(loop);
            const bool allContact = std::all_of(
                uses.begin(), uses.end(), [&](auto eu) { return features::containsSorted(contact, brep.edgeOf(eu)); });
            if (allContact) {
                rims.push_back(loop);
            }
        }
    }
    return rims;
}

nkstd::vector<LoopUseDescriptor> featureBoundaryLoopUses(const Protrusion& feature, const Sheet& sheet)
{
    return rimsOf(features::fieldsOf(feature), sheet);
}
// The fields come from the protrusion inside the pocket, so the rims are worked out afresh, not
// read from the ones stored when the pocket was detected.
nkstd::vector<LoopUseDescriptor> featureBoundaryLoopUses(const Pocket& feature, const Sheet& sheet)
{
    return rimsOf(features::fieldsOf(feature), sheet);
}
nkstd::vector<LoopUseDescriptor> featureBoundaryLoopUses(const Countersinking& feature, const Sheet& sheet)
{
    return rimsOf(features::fieldsOf(feature), sheet);
}

std::optional<LoopUseDescriptor> Protrusion::flangeLoop(const Protrusion& feature, const Sheet& sheet)
{
    return firstRimOf(features::fieldsOf(feature), sheet);
}
std::optional<LoopUseDescriptor> Protrusion::flangeLoop(const Countersinking& feature, const Sheet& sheet)
{
    return firstRimOf(features::fieldsOf(feature), sheet);
}

std::optional<LoopUseDescriptor> firstFeatureBoundaryLoopUse(const Protrusion& feature, const Sheet& sheet)
{
    return Protrusion::flangeLoop(feature, sheet);
}
std::optional<LoopUseDescriptor> firstFeatureBoundaryLoopUse(const Pocket& feature, const Sheet& sheet)
{
    return firstRimOf(features::fieldsOf(feature), sheet);
}
std::optional<LoopUseDescriptor> firstFeatureBoundaryLoopUse(const Countersinking& feature, const Sheet& sheet)
{
    return Protrusion::flangeLoop(feature, sheet);
}

std::optional<CountersinkingMeasures> countersinkingMeasures(const Countersinking& feature, const Sheet& sheet)
{
    const auto fields = features::fieldsOf(feature);
    const auto rim = Protrusion::flangeLoop(feature, sheet);
    if (!rim || !sheet.brep) {
        return std::nullopt;
    }
    const Brep& brep = *sheet.brep;
    const FaceGraph& graph = feature.protrusionGraph_;
    nkstd::vector<EdgeDescriptor> rimEdges;
    features::appendLoopEdges(brep, *rim, rimEdges);
    std::sort(rimEdges.begin(), rimEdges.end());

    const auto anchor = features::anchorFaceUses(fields, sheet);
    if (anchor.empty()) {
        return std::nullopt;
    }
    // Finds the feature vertex that holds an anchor face. Circles are looked for only on its
    // direct neighbours, so a circle two joints away is not seen.
    std::optional<nkgraph::Vertex> w;
    for (const nkgraph::Vertex v : graph.vertices()) {
        const auto& faces = graph[v].upwardFaces;
        if (std::any_of(faces.begin(), faces.end(), [&](auto x) { return features::containsSorted(anchor, x); })) {
            w = v;
            break;
        }
    }
    if (!w) {
        return std::nullopt;
    }

    // The circular edges off the rim on the faces beside the anchor-side face,
    // one entry per edge; the smallest edge wins.
    std::map<EdgeDescriptor, double> circles;
    for (const nkgraph::Edge e : graph.outEdges(*w)) {
        for (const auto x : graph[e.target()].upwardFaces) {
            // loopEdges reads just the first loop of a face; circles on its other loops do not
            // count.
            for (const auto edge : features::loopEdges(brep, x)) {
                if (nkgeo::d3::isCircular(brep, edge) && !features::containsSorted(rimEdges, edge)) {
                    circles.emplace(edge, nkgeo::d3::circleRadius(brep, edge));
                }
            }
        }
    }
    if (circles.empty()) {
        return std::nullopt;
    }
    // The map is ordered by edge descriptor, not by radius: if edge 7 has radius 5 and edge 9 has
    // radius 2, the result is 5.
    const auto& [edge, radius] = *circles.begin();
    const auto centre = nkgeo::d3::circleVector(brep, edge);
    // The depth is measured to the first anchor face only, from the circle's centre to the closest
    // point there.
    const auto closest = nkgeo::d3::closestFacePoint(brep, Brep::faceOf(anchor.front()), centre);
    return CountersinkingMeasures { *rim, radius, nkgeo::norm(closest - centre) };
}

} // namespace nkcad
