/*
 * Turns protrusions in a feature list into pockets or countersinkings, working in place on a list
 * that must begin with its sheet; otherwise, or when the sheet has no brep, nothing changes. The
 * pocket pass swaps elements one for one, so indices hold. The countersinking pass matches
 * protrusions that have the same own faces and may erase one of the pair, so indices can shift.
 */
#include "features/featurecommon.h"

#include <nkcad/features/countersinkshape.h>
#include <nkcad/features/featureclassification.h>
#include <nkcad/features/featurerims.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <variant>

namespace nkcad {

using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeDescriptor;
using nkgeo::d3::FaceUseDescriptor;

namespace {

// Compared with a squared cosine: 0.99999 * 0.99999 = 0.9999800001, which allows a tilt of about
// 0.26 degrees.
constexpr double parallelFactor = 0.9999800001;
constexpr double facing = 1e-5;

bool startsWithSheet(const nkstd::vector<Feature>& features)
{
    return !features.empty() && std::holds_alternative<Sheet>(features.front());
}

// The pocket that the protrusion is, if it is one.
std::optional<Pocket> detectPocket(const Protrusion& e, const Sheet& sheet)
{
    if (!sheet.brep) {
        return std::nullopt;
    }
    const Brep& brep = *sheet.brep;
    const auto fields = features::fieldsOf(e);
    const auto anchor = features::anchorFaceUses(fields, sheet);
    if (anchor.empty()) {
        return std::nullopt;
    }
    const auto anchorFace = Brep::faceOf(anchor.front());
    const Vector3d nA = faceUseNormal(brep, anchor.front());

    nkstd::vector<FaceUseDescriptor> bottoms;
    nkstd::vector<FaceUseDescriptor> walls;
    const auto& graph = e.protrusionGraph_;
    for (const nkgraph::Vertex v : graph.vertices()) {
        for (const auto x : graph[v].upwardFaces) {
            if (std::find(anchor.begin(), anchor.end(), x) != anchor.end()) {
                continue;
            }
            const Vector3d n = faceUseNormal(brep, x);
            // A bottom is planar, parallel to the anchor in either sense and behind it. With nA =
            // (0, 0, 1), p at height -2 and q at height 0, the dot product is 2 and the face
            // counts; a raised top at height 2 gives -2.
            if (features::parallelWithin(n, nA, parallelFactor)) {
                const auto p = nkgeo::d3::facePoint(brep, Brep::faceOf(x), 0.5, 0.5);
                const auto q = nkgeo::d3::closestFacePoint(brep, anchorFace, p);
                if (dot(q - p, nA) > 0.0 && nkgeo::d3::isPlanar(brep, Brep::faceOf(x))) {
                    bottoms.push_back(x);
                    continue;
                }
            }
            // Whatever is no bottom must not look to the anchor's side. That raised top, with n
            // equal to nA, gives 1 and ends the test.
            if (dot(n, nA) >= facing) {
                return std::nullopt;
            }
            walls.push_back(x);
        }
    }
    // Two bottoms, as in a stepped recess, rule the pocket out.
    if (bottoms.size() != 1 || walls.empty()) {
        return std::nullopt;
    }
    const FaceUseDescriptor bottom = bottoms.front();

    auto rims = featureBoundaryLoopUses(e, sheet);
    if (rims.empty()) {
        return std::nullopt;
    }
    nkstd::vector<EdgeDescriptor> edges;
    for (const auto loop : rims) {
        features::appendLoopEdges(brep, loop, edges);
    }
    for (const auto loop : brep.loopUses(bottom)) {
        features::appendLoopEdges(brep, loop, edges);
    }
    features::appendLoopEdges(brep, brep.outerLoopUse(bottom), edges);
    // isPocketWall subtracts this list with set_difference, which needs both inputs sorted.
    std::sort(edges.begin(), edges.end());
    for (const auto wall : walls) {
        if (!isPocketWall(brep, wall, edges, nA)) {
            return std::nullopt;
        }
    }

    const auto p = nkgeo::d3::facePoint(brep, Brep::faceOf(bottom), 0.5, 0.5);
    const auto q = nkgeo::d3::closestFacePoint(brep, anchorFace, p);
    return Pocket { e, std::move(rims), nkgeo::norm(q - p) };
}

} // namespace

// A wall passes when each outer-loop edge off the rim and the bottom is straight and parallel to
// the anchor normal. A four-sided wall loses its top and bottom edge, leaving the two upright ones
// to test; with no edge left it passes. The edge list must arrive sorted.
bool isPocketWall(const Brep& brep, FaceUseDescriptor wall, const nkstd::vector<EdgeDescriptor>& rimAndBottomEdges,
    const Vector3d& anchorNormal)
{
    nkstd::vector<EdgeDescriptor> own;
    features::appendLoopEdges(brep, brep.outerLoopUse(wall), own);
    std::sort(own.begin(), own.end());
    nkstd::vector<EdgeDescriptor> rest;
    std::set_difference(
        own.begin(), own.end(), rimAndBottomEdges.begin(), rimAndBottomEdges.end(), std::back_inserter(rest));
    rest.erase(std::unique(rest.begin(), rest.end()), rest.end());
    return std::all_of(rest.begin(), rest.end(), [&](EdgeDescriptor edge) {
        return nkgeo::d3::isLinear(brep, edge)
            && features::parallelWithin(nkgeo::d3::edgeTangent(brep, edge, 0.5), anchorNormal, parallelFactor);
    });
}

bool haveSameFeatureFaces(
    const Protrusion& a, const Protrusion& b, const nkstd::vector<FaceUseDescriptor>& surfaceFaceUses)
{
    return featureOwnFaceUses(a.protrusionGraph_, surfaceFaceUses)
        == featureOwnFaceUses(b.protrusionGraph_, surfaceFaceUses);
}

// Returns a sorted list, but one that may repeat a face use: each side is made unique alone, and
// merge keeps an entry found on both. Lower faces come in only through the partner of an upper
// vertex.
nkstd::vector<FaceUseDescriptor> sheetSurfaceFaceUses(const Sheet& sheet)
{
    nkstd::vector<FaceUseDescriptor> upper;
    nkstd::vector<FaceUseDescriptor> lower;
    for (const nkgraph::Vertex v : sheet.surfaceGraph.vertices()) {
        const auto& faces = sheet.surfaceGraph[v].upwardFaces;
        upper.insert(upper.end(), faces.begin(), faces.end());
        const auto w = oppositeVertex(sheet, v);
        if (w && features::hasVertex(sheet.lowerSurfaceGraph, *w)) {
            const auto& across = sheet.lowerSurfaceGraph[*w].upwardFaces;
            lower.insert(lower.end(), across.begin(), across.end());
        }
    }
    features::sortUnique(upper);
    features::sortUnique(lower);
    nkstd::vector<FaceUseDescriptor> both;
    std::merge(upper.begin(), upper.end(), lower.begin(), lower.end(), std::back_inserter(both));
    return both;
}

void classifyPockets(nkstd::vector<Feature>& features)
{
    if (!startsWithSheet(features)) {
        return;
    }
    const Sheet& sheet = std::get<Sheet>(features.front());
    for (std::size_t k = 1; k < features.size(); ++k) {
        const auto* e = std::get_if<Protrusion>(&features[k]);
        if (!e) {
            continue;
        }
        if (auto pocket = detectPocket(*e, sheet)) {
            // The pocket is complete before this assignment destroys the protrusion behind e, and
            // the vector keeps its size, so sheet stays valid.
            features[k] = std::move(*pocket);
        }
    }
}

void classifyCountersinkings(nkstd::vector<Feature>& features)
{
    if (!startsWithSheet(features)) {
        return;
    }
    const Sheet& sheet = std::get<Sheet>(features.front());
    const auto s = sheetSurfaceFaceUses(sheet);
    if (s.empty() || !sheet.brep) {
        return;
    }
    const Brep& brep = *sheet.brep;

    // Per element: the shape test's answer once asked; it follows removals.
    nkstd::vector<std::optional<bool>> shape(features.size());
    const auto isCandidate = [&](std::size_t k) {
        const auto* p = std::get_if<Protrusion>(&features[k]);
        if (!p) {
            return false;
        }
        if (!shape[k]) {
            shape[k] = isCountersinking(*p, brep, s);
        }
        return *shape[k];
    };
    const auto toCountersinking = [&](std::size_t k) {
        auto& p = std::get<Protrusion>(features[k]);
        features[k] = Countersinking { p.vertex, std::move(p.protrusionGraph_), p.upperSurfaceGraphFlag };
    };

    // Each round converts a protrusion or returns, so the loop ends. From [sheet, P1, P2] with P1
    // as candidate and P2 as partner, the result is two countersinkings if P2 has the shape too,
    // otherwise [sheet, countersinking].
    for (;;) {
        std::optional<std::size_t> c;
        for (std::size_t k = 0; k < features.size() && !c; ++k) {
            if (isCandidate(k)) {
                c = k;
            }
        }
        if (!c) {
            return;
        }
        const auto& candidate = std::get<Protrusion>(features[*c]);
        std::optional<std::size_t> m;
        for (std::size_t k = 0; k < features.size() && !m; ++k) {
            const auto* other = std::get_if<Protrusion>(&features[k]);
            // Unequal graphs are required, which also keeps the candidate from matching itself.
            if (other && !(other->protrusionGraph_ == candidate.protrusionGraph_)
                && haveSameFeatureFaces(candidate, *other, s)) {
                m = k;
            }
        }
        // A candidate without partner ends the pass: it stays a protrusion,
        // and so do the candidates behind it.
        if (!m) {
            return;
        }
        if (!shape[*m]) {
            shape[*m] = isCountersinking(std::get<Protrusion>(features[*m]), brep, s);
        }
        const bool partnerToo = *shape[*m];
        // Conversion comes before the erase, which would shift c if m were lower. It also destroys
        // the protrusion that candidate refers to, so that reference ends here.
        toCountersinking(*c);
        if (partnerToo) {
            toCountersinking(*m);
        } else {
            // Both lists drop the same index to stay in step. The sheet at index 0 is never m, so
            // the reference to it holds.
            features.erase(features.begin() + static_cast<std::ptrdiff_t>(*m));
            shape.erase(shape.begin() + static_cast<std::ptrdiff_t>(*m));
        }
    }
}

} // namespace nkcad
