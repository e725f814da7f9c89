/*
 * Searches one surface graph for protrusions and returns them with a graph reduced by the regions
 * they took up. From each loop listed by loopUses on a surface face, a feature graph is grown; it
 * is dropped if it is a tree, plain or coarsened, whose joints are all straight. Components are
 * visited by ascending level, and regions claimed by one protrusion no longer serve as anchors for
 * later ones. Anchor indices refer to the input graph until the very end, when they are renumbered
 * for the reduced one.
 */
#include "features/featurecommon.h"

#include <nkcad/features/componentlevels.h>
#include <nkcad/features/featuregrowth.h>
#include <nkcad/features/protrusionsearch.h>
#include <nkcad/sheet/sheetfaceuseclasses.h>
#include <nkcore/nkgraph/istree.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <deque>
#include <numeric>

namespace nkcad {

using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::FaceGraph;

namespace {

// The joint test has its own literal, a hair above the one of the other
// parallel tests.
constexpr double jointParallel = 0.9999800001000001;

// The tangent is turned to follow the edge use. The sign cancels in the tests here, as they square
// the dot product or use the direction twice.
Vector3d direction(const Brep& brep, EdgeUseDescriptor eu)
{
    const Vector3d t = nkgeo::d3::edgeTangent(brep, brep.edgeOf(eu), 0.5);
    return brep.isReversed(eu) ? -t : t;
}

bool isStraight(const Brep& brep, EdgeUseDescriptor eu)
{
    return nkgeo::d3::isLinear(brep, brep.edgeOf(eu));
}

// A chain is straight when its edges are linear, parallel and on one common line; parallel edges
// that are offset sideways fail. An empty chain is not straight.
bool isStraightChain(const Brep& brep, const nkstd::vector<EdgeUseDescriptor>& chain)
{
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
        const auto a = chain[k];
        const auto b = chain[k + 1];
        if (!isStraight(brep, a)) {
            return false;
        }
        const Vector3d da = direction(brep, a);
        if (!features::parallelWithin(da, direction(brep, b), jointParallel)) {
            return false;
        }
        const double length2 = squaredNorm(da);
        // A zero tangent would pass the parallel test, since 0 >= 0, and then cause a division by
        // zero below. The negated comparison also rejects NaN.
        if (!(length2 > 0.0)) {
            return false;
        }
        const auto start = nkgeo::d3::edgePoint(brep, brep.edgeOf(a), 0.0);
        const auto next = nkgeo::d3::edgePoint(brep, brep.edgeOf(b), 0.0);
        const Vector3d offset = next - start;
        // Splits off the part of the offset that runs along the edge; the rest may be up to 1e-4
        // long. With da = (2, 0, 0) and offset = (3, 0.00005, 0), along is (3, 0, 0) and the
        // squared rest is 2.5e-9, so it passes.
        const Vector3d along = da * (dot(offset, da) / length2);
        if (!(squaredNorm(offset - along) < 1e-8)) {
            return false;
        }
    }
    // The loop tests the first edge of each pair, which leaves the last edge to this line.
    return !chain.empty() && isStraight(brep, chain.back());
}

} // namespace

// Both sides of the joint must be straight chains whose first edges are parallel in either sense.
// A joint with no edge uses on one side, or a graph without a brep, counts as not straight.
bool isStraightJoint(const FaceGraph& feature, const nkgraph::Edge& edge)
{
    const auto& block = feature[edge];
    const auto& a = block.boundaryEUsFrom;
    const auto& b = block.boundaryEUsTo;
    if (a.empty() || b.empty() || !feature.brep()) {
        return false;
    }
    const Brep& brep = *feature.brep();
    if (!isStraight(brep, a.front()) || !isStraight(brep, b.front())) {
        return false;
    }
    if (!features::parallelWithin(direction(brep, b.front()), direction(brep, a.front()), jointParallel)) {
        return false;
    }
    return isStraightChain(brep, a) && isStraightChain(brep, b);
}

// Merges feature faces that share a vertex or an edge of graph into one vertex. If faces 1 and 2
// of a three-face feature lie in one region, the result has two vertices and the joint between 1
// and 2 disappears. Faces of a region that the feature does not hold stay out.
FaceGraph coarsenedFeatureGraph(const FaceGraph& feature, const FaceGraph& graph)
{
    FaceGraph coarse(feature.brep());
    const std::size_t n = feature.numVertices();
    for (const nkgraph::Vertex i : feature.vertices()) {
        const auto& own = feature[i].upwardFaces;
        if (own.empty()) {
            continue;
        }
        const FaceUseDescriptor x = own.front();
        if (features::vertexOf(coarse, x)) {
            continue;
        }
        nkstd::vector<FaceUseDescriptor> merged;
        const auto inFeature = [&](const nkstd::vector<FaceUseDescriptor>& faces) {
            for (const auto f : faces) {
                if (features::vertexOf(feature, f)) {
                    merged.push_back(f);
                }
            }
        };
        if (const auto region = features::vertexOf(graph, x)) {
            inFeature(graph[*region].upwardFaces);
        } else if (const auto bend = graph.faceUseToEdge().find(x); bend != graph.faceUseToEdge().end()) {
            inFeature(graph[bend->second].upwardFaces);
        }
        // A face that graph does not know keeps its own vertex.
        if (merged.empty()) {
            merged = own;
        }
        const nkgraph::Vertex v = coarse.addVertex(merged);

        nkstd::vector<nkstd::vector<nkgraph::Vertex>> adjacent(n);
        for (const auto s : coarse[v].upwardFaces) {
            const auto fv = features::vertexOf(feature, s);
            if (!fv) {
                continue;
            }
            for (const nkgraph::Edge e : feature.outEdges(*fv)) {
                adjacent[e.target()].push_back(*fv);
            }
        }
        for (nkgraph::Vertex w = 0; w < n; ++w) {
            if (adjacent[w].empty() || feature[w].upwardFaces.empty()) {
                continue;
            }
            // A neighbour not yet in the coarse graph is skipped here; the joint is added when
            // that neighbour gets its vertex, so it is handled from one end only.
            const auto hw = features::vertexOf(coarse, feature[w].upwardFaces.front());
            // Joins inside v are no edges of the coarsened graph.
            if (!hw || *hw == v) {
                continue;
            }
            for (const nkgraph::Vertex fv : adjacent[w]) {
                // The edge is looked up from w to fv to match the order of ends in the addEdge
                // call below.
                const auto e = feature.edge(w, fv);
                if (!e) {
                    continue;
                }
                const auto& block = feature[*e];
                if (block.boundaryEUsFrom.empty() || block.boundaryEUsTo.empty()) {
                    continue;
                }
                coarse.addEdge(*hw, v, block);
            }
        }
    }
    return coarse;
}

ProtrusionSearchResult findProtrusions(
    const FaceGraph& graph, const std::shared_ptr<SurfaceRelations>& relations, const Sheet& sheet, std::int32_t upper)
{
    if (!sheet.brep) {
        throw std::bad_weak_ptr();
    }
    const auto classified = classifiedSheetFaceUses(sheet);
    const Brep& brep = *sheet.brep;
    auto levelled = levelledComponentEnclosures(graph, brep);
    const auto& enclosures = levelled.enclosures;

    nkstd::vector<nkgraph::Vertex> order(enclosures.numVertices());
    std::iota(order.begin(), order.end(), nkgraph::Vertex { 0 });
    // Equal levels keep ascending component order.
    std::stable_sort(order.begin(), order.end(),
        [&](nkgraph::Vertex a, nkgraph::Vertex b) { return enclosures[a].level < enclosures[b].level; });

    const FeatureGrowthContext context { brep, relations, graph, classified };
    nkstd::vector<nkgraph::Vertex> removed;
    nkstd::vector<Protrusion> protrusions;
    for (const nkgraph::Vertex c : order) {
        if (!enclosures[c].members) {
            continue;
        }
        for (const nkgraph::Vertex av : *enclosures[c].members) {
            // A region absorbed by an earlier protrusion is part of that feature and starts none
            // of its own.
            if (std::find(removed.begin(), removed.end(), av) != removed.end() || !features::hasVertex(graph, av)) {
                continue;
            }
            for (const FaceUseDescriptor f : graph[av].upwardFaces) {
                for (const auto loop : brep.loopUses(f)) {
                    FaceGraph feature(brep.shared_from_this());
                    feature.addVertex({ f });
                    const auto uses = brep.edgeUses(loop);
                    std::deque<EdgeUseDescriptor> work(uses.begin(), uses.end());
                    growFeatureGraph(context, feature, work, av);
                    // Nothing was reached beyond the start face, so this loop bounds no feature.
                    if (feature.numVertices() == 1) {
                        continue;
                    }
                    const bool tree = nkgraph::isTree(feature);
                    // The coarsened graph is built only if the plain one is no tree. The joints
                    // are then tested on the plain graph in either case.
                    const bool coarseTree = tree || nkgraph::isTree(coarsenedFeatureGraph(feature, graph));
                    if (coarseTree) {
                        bool straight = true;
                        for (const nkgraph::Edge e : feature.edges()) {
                            if (!isStraightJoint(feature, e)) {
                                straight = false;
                                break;
                            }
                        }
                        if (straight) {
                            continue;
                        }
                    }
                    for (const nkgraph::Vertex w : feature.vertices()) {
                        const auto& faces = feature[w].upwardFaces;
                        // The start face is left out so that the anchor's region survives; growth
                        // has already kept the region's other faces out.
                        if (faces.empty() || faces.front() == f) {
                            continue;
                        }
                        if (const auto region = features::vertexOf(graph, faces.front())) {
                            removed.push_back(*region);
                        }
                    }
                    protrusions.push_back(Protrusion { av, std::move(feature), upper });
                }
            }
        }
    }
    // One region can be recorded several times, through several of its faces or through several
    // features.
    features::sortUnique(removed);
    auto reduced = removeSurfaceVertices(graph, removed);
    for (auto& p : protrusions) {
        // An index beyond the table becomes noVertex, which hasVertex rejects for a graph of any
        // smaller size.
        p.vertex = p.vertex < reduced.newIndex.size() ? reduced.newIndex[p.vertex] : features::noVertex;
    }
    return ProtrusionSearchResult { std::move(protrusions), std::move(reduced.graph) };
}

} // namespace nkcad
