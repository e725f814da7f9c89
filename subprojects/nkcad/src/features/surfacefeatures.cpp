/*
 * Finds the protrusions on both surface graphs of a sheet, pairs those that face each other across
 * the material into beadings, and returns a feature list headed by the sheet itself. The search
 * uses a working copy of the surface relations, extended with the bends. The reduced graphs are
 * stored in the sheet only when they agree in shape, and the pairing then looks its anchors up in
 * them. Pairing goes from a cheap anchor test to measured face distances, with mesh boxes as a
 * filter before each measurement. Pockets and countersinkings are classified last, on the finished
 * list.
 */
#include "features/featurecommon.h"

#include <nkcad/features/featureclassification.h>
#include <nkcad/features/protrusionsearch.h>
#include <nkcad/features/surfacefeatures.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/sheetgraph.h>
#include <nkcad/sheet/sheetsurfacefeatures.h>
#include <nkcore/nkgraph/isconnected.h>
#include <nkcore/nkgraph/istree.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/polybrep.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

namespace nkcad {

namespace detail {

// Per face the box of its mesh vertices (empty for a face without triangles).
// A measured face distance runs between mesh points, so it is never below the
// distance of the two boxes.
struct FaceBoxes {
    struct Box {
        std::array<double, 3> low { 0, 0, 0 };
        std::array<double, 3> high { 0, 0, 0 };
        // While this is set, low and high hold no measurement, and their zeros must not be read as
        // a point at the origin.
        bool empty = true;
    };
    std::vector<Box> boxes;

    // Boxes are indexed by face number, so both uses of a face share one. A null result means that
    // no mesh could be had; the pairing then measures every candidate instead of filtering.
    static std::shared_ptr<const FaceBoxes> of(const nkgeo::d3::Brep& brep)
    {
        auto result = std::make_shared<FaceBoxes>();
        const nkgeo::d3::PolyBrep* mesh = nullptr;
        try {
            mesh = &nkgeo::d3::polyBrep(brep);
        } catch (const std::exception&) {
            return nullptr;
        }
        result->boxes.resize(brep.faceCount());
        for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
            Box& box = result->boxes[f];
            for (const auto t : mesh->faceTriangles(nkgeo::d3::FaceDescriptor(f))) {
                for (const auto corner : mesh->polyTriangles[t.value()].polyVertexDescriptorTriangle) {
                    const auto& p = mesh->polyVertices[corner.value()].point;
                    const std::array<double, 3> c { p.x(), p.y(), p.z() };
                    for (int k = 0; k < 3; ++k) {
                        // The first corner sets both bounds, because a minimum against the initial
                        // zero would stretch the box to the origin. Corners at x = 5 and x = 8
                        // give 5 to 8, not 0 to 8.
                        box.low[k] = box.empty ? c[k] : std::min(box.low[k], c[k]);
                        box.high[k] = box.empty ? c[k] : std::max(box.high[k], c[k]);
                    }
                    box.empty = false;
                }
            }
        }
        return result;
    }

    // True when no two points of the faces' meshes lie closer than `distance`.
    bool fartherThan(nkgeo::d3::FaceUseDescriptor a, nkgeo::d3::FaceUseDescriptor b, double distance) const
    {
        const auto fa = nkgeo::d3::Brep::faceOf(a).value();
        const auto fb = nkgeo::d3::Brep::faceOf(b).value();
        // Without a box nothing is proven about the distance, so false passes the pair on to the
        // exact measurement.
        if (fa >= boxes.size() || fb >= boxes.size() || boxes[fa].empty || boxes[fb].empty) {
            return false;
        }
        double gap2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            // Overlapping ranges give 0, and otherwise just one difference is positive. For 0 to 2
            // against 5 to 6 the gap is max(0, 0 - 6, 5 - 2) = 3.
            const double gap
                = std::max({ 0.0, boxes[fa].low[k] - boxes[fb].high[k], boxes[fb].low[k] - boxes[fa].high[k] });
            gap2 += gap * gap;
        }
        return gap2 > distance * distance;
    }
};

} // namespace detail

using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::FaceGraph;

namespace {

// The sheet's relations with the bend surfaces of both sides added, and the
// faces beside a bend on both sides of the material marked as side faces.
std::shared_ptr<SurfaceRelations> workingRelations(const Sheet& sheet)
{
    // The entries set below go into a copy, so the map the sheet shares keeps its content.
    auto relations = sheet.surfaceRelations ? std::make_shared<SurfaceRelations>(*sheet.surfaceRelations)
                                            : std::make_shared<SurfaceRelations>();
    for (const nkgraph::Edge e : sheet.surfaceGraph.edges()) {
        if (!isValidBend(e, sheet.surfaceGraph)) {
            continue;
        }
        const auto o = oppositeEdge(sheet, e);
        const auto lowerEdge = o ? resolvedEdge(sheet.lowerSurfaceGraph, *o) : std::nullopt;
        if (!lowerEdge || !isValidBend(*lowerEdge, sheet.lowerSurfaceGraph)) {
            continue;
        }
        auto upper = std::make_shared<SheetSurfaceProperty>();
        upper->faceUses = sheet.surfaceGraph[e].upwardFaces;
        auto lower = std::make_shared<SheetSurfaceProperty>();
        lower->faceUses = sheet.lowerSurfaceGraph[*lowerEdge].upwardFaces;
        // The link to the opposite surface is weak, as its readers have to lock it. The map
        // entries written below are what keeps both surfaces alive after this iteration.
        lower->opposite = upper;
        upper->opposite = lower;
        for (const auto f : upper->faceUses) {
            (*relations)[f] = upper;
        }
        for (const auto f : lower->faceUses) {
            (*relations)[f] = lower;
        }
        const auto a = surfaceNeighbourFaceUses(sheet, *upper);
        auto b = surfaceNeighbourFaceUses(sheet, *lower);
        // A null entry marks a face that is known but belongs to no surface, so readers must test
        // the pointer. It replaces whatever surface the face had before. The lookup in b relies on
        // the neighbour list being sorted.
        for (const auto x : a) {
            if (features::containsSorted(b, x)) {
                (*relations)[x] = nullptr;
            }
        }
    }
    return relations;
}

bool graphsAgree(const FaceGraph& upper, const FaceGraph& lower)
{
    return upper.numVertices() == lower.numVertices() && upper.numEdges() == lower.numEdges()
        && nkgraph::isTree(upper) == nkgraph::isTree(lower) && nkgraph::isConnected(upper)
        && nkgraph::isConnected(lower);
}

// The lower anchor across the material from an upper protrusion's anchor;
// empty when the anchor or its surface partner is gone.
std::optional<nkgraph::Vertex> oppositeAnchor(const Protrusion& upper, const Sheet& sheet)
{
    if (!features::hasVertex(sheet.surfaceGraph, upper.vertex)) {
        return std::nullopt;
    }
    const auto& faces = sheet.surfaceGraph[upper.vertex].upwardFaces;
    // The sheet's own relations are read here, not the working copy with its added bends and side
    // faces.
    if (faces.empty() || !sheet.surfaceRelations) {
        return std::nullopt;
    }
    // Held here, so that the surface stays alive while its partner is read.
    const std::shared_ptr<const SheetSurfaceProperty> surface
        = requiredRelation(*sheet.surfaceRelations, faces.front());
    if (!surface) {
        return std::nullopt;
    }
    const auto across = surface->opposite.lock();
    if (!across || across->faceUses.empty()) {
        return std::nullopt;
    }
    return features::vertexOf(sheet.lowerSurfaceGraph, across->faceUses.front());
}

} // namespace

// Collects the neighbours of each face and then drops duplicates and the surface's own faces,
// which leaves the ring around it. If face 1 touches 2 and 5, and face 2 touches 1, 5 and 7, the
// surface {1, 2} yields {5, 7}. The result is ascending, and empty without a brep.
nkstd::vector<FaceUseDescriptor> surfaceNeighbourFaceUses(const Sheet& sheet, const SheetSurfaceProperty& surface)
{
    nkstd::vector<FaceUseDescriptor> result;
    if (!sheet.brep) {
        return result;
    }
    result.reserve(sheet.brep->faceUseCount());
    for (const auto f : surface.faceUses) {
        const auto adjacent = sheet.brep->adjacentFaceUses(f);
        result.insert(result.end(), adjacent.begin(), adjacent.end());
    }
    features::sortUnique(result);
    std::erase_if(result, [&](FaceUseDescriptor x) {
        return std::find(surface.faceUses.begin(), surface.faceUses.end(), x) != surface.faceUses.end();
    });
    return result;
}

nkstd::vector<FaceUseDescriptor> sortedGraphFaceUses(const FaceGraph& graph)
{
    nkstd::vector<FaceUseDescriptor> faces;
    for (const nkgraph::Vertex v : graph.vertices()) {
        const auto& own = graph[v].upwardFaces;
        faces.insert(faces.end(), own.begin(), own.end());
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

isOppositeProtrusion::isOppositeProtrusion(
    std::optional<nkgraph::Vertex> oppositeAnchor, const Protrusion& upper, const Sheet& sheet)
    : m_oppositeAnchor(oppositeAnchor)
    , m_upper(upper)
    , m_sheet(sheet)
{
}

// The boxes may be null. They save measurements but do not change which protrusions match.
isOppositeProtrusion::isOppositeProtrusion(std::optional<nkgraph::Vertex> oppositeAnchor, const Protrusion& upper,
    const Sheet& sheet, std::shared_ptr<const detail::FaceBoxes> boxes)
    : m_oppositeAnchor(oppositeAnchor)
    , m_upper(upper)
    , m_sheet(sheet)
    , m_boxes(std::move(boxes))
{
}

// The test runs from upper to lower only: each upper vertex needs some lower vertex one thickness
// away, but a lower vertex may serve several upper ones or none.
bool isOppositeProtrusion::operator()(const Protrusion& lower) const
{
    if (!m_oppositeAnchor || lower.vertex != *m_oppositeAnchor) {
        return false;
    }
    const auto a = sortedGraphFaceUses(m_upper.protrusionGraph_);
    const auto b = sortedGraphFaceUses(lower.protrusionGraph_);
    // Both lists ascend, so the smaller head cannot occur later in the other list and is skipped.
    // For {2, 5} and {3, 5} the walk skips 2, then 3, and rejects the pair at the shared 5.
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] == b[j]) {
            return false;
        }
        a[i] < b[j] ? ++i : ++j;
    }
    const auto& upperGraph = m_upper.protrusionGraph_;
    const auto& lowerGraph = lower.protrusionGraph_;
    if (upperGraph.numVertices() == 0) {
        return true;
    }
    const auto distances = m_sheet.distances();
    if (!distances) {
        return false;
    }
    // With a tolerance of 0.2 and a thickness of 2, distances strictly between 1.9 and 2.1 count
    // as opposite.
    const double limit = 0.5 * distances->tolerance;
    for (const nkgraph::Vertex i : upperGraph.vertices()) {
        // A faceless upper vertex cannot be measured and fails the whole match, whereas a faceless
        // lower vertex is just passed over. On both sides the first face use stands for its
        // vertex.
        if (upperGraph[i].upwardFaces.empty()) {
            return false;
        }
        const FaceUseDescriptor c = upperGraph[i].upwardFaces.front();
        bool found = false;
        for (const nkgraph::Vertex j : lowerGraph.vertices()) {
            if (lowerGraph[j].upwardFaces.empty()) {
                continue;
            }
            const FaceUseDescriptor d = lowerGraph[j].upwardFaces.front();
            // Boxes too far apart give a distance beyond thickness + limit;
            // the small margin keeps rounding from rejecting a close pair.
            if (m_boxes && m_boxes->fartherThan(d, c, m_sheet.thickness + limit + 1e-9)) {
                continue;
            }
            if (std::abs(distances->distance(d, c) - m_sheet.thickness) < limit) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// On success the sheet is moved into the first element of the result, so the caller's object must
// not be read afterwards. An empty result means the graphs disagreed, and the sheet was not moved.
nkstd::vector<Feature> findSurfaceFeatures(Sheet& sheet)
{
    const auto relations = workingRelations(sheet);
    auto upper = findProtrusions(sheet.surfaceGraph, relations, sheet, 1);
    auto lower = findProtrusions(sheet.lowerSurfaceGraph, relations, sheet, 0);
    if (!graphsAgree(upper.surfaceGraph, lower.surfaceGraph)) {
        return {};
    }
    // This has to precede the pairing, since oppositeAnchor checks and resolves anchors in the
    // sheet's graphs.
    sheet.surfaceGraph = std::move(upper.surfaceGraph);
    sheet.lowerSurfaceGraph = std::move(lower.surfaceGraph);

    nkstd::vector<Protrusion> lowers = std::move(lower.protrusions);
    nkstd::vector<Feature> found;
    const auto boxes
        = upper.protrusions.empty() || lowers.empty() || !sheet.brep ? nullptr : detail::FaceBoxes::of(*sheet.brep);
    for (auto& r1 : upper.protrusions) {
        const isOppositeProtrusion partnerOf(oppositeAnchor(r1, sheet), r1, sheet, boxes);
        const auto r2 = std::find_if(lowers.begin(), lowers.end(), partnerOf);
        if (r2 == lowers.end()) {
            found.emplace_back(std::move(r1));
        } else {
            found.emplace_back(Beading { std::move(r1), std::move(*r2) });
            // The partner has been moved from, and erasing it keeps a later upper protrusion from
            // matching it again. If two could match, the first in list order wins.
            lowers.erase(r2);
        }
    }
    for (auto& r : lowers) {
        found.emplace_back(std::move(r));
    }

    nkstd::vector<Feature> result;
    result.reserve(1 + found.size());
    // The pairing above still reads the sheet, so it is moved only now.
    result.emplace_back(std::move(sheet));
    for (auto& f : found) {
        result.push_back(std::move(f));
    }
    return result;
}

nkstd::vector<Feature> detectSheetFeatures(Sheet sheet)
{
    auto features = findSurfaceFeatures(sheet);
    classifyPockets(features);
    classifyCountersinkings(features);
    return features;
}

} // namespace nkcad
