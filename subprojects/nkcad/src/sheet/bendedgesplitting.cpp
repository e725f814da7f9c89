#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/sheet/bendedgesplitting.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <iterator>

namespace nkcad {

using nkgeo::Point2d;
using nkgeo::Point3d;
using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::EdgeBlock;
using FaceUses = nkstd::vector<FaceUseDescriptor>;

namespace {

// The edge uses of the face uses' loops: the outer loop for the use's side,
// the inner loops as stored.
nkstd::vector<EdgeUseDescriptor> loopEdgeUsesOf(const Brep& brep, const FaceUses& faces, bool partners)
{
    nkstd::vector<EdgeUseDescriptor> uses;
    const auto add = [&](EdgeUseDescriptor e) { uses.push_back(partners ? brep.partnerEdgeUse(e) : e); };
    for (const FaceUseDescriptor u : faces) {
        for (const EdgeUseDescriptor e : brep.edgeUses(brep.outerLoopUse(u))) {
            add(e);
        }
        for (const auto loop : brep.innerLoops(Brep::faceOf(u))) {
            for (const auto e : brep.loopEdgeUses(loop)) {
                add(EdgeUseDescriptor(e));
            }
        }
    }
    std::sort(uses.begin(), uses.end());
    return uses;
}

bool isCylinder(const nkgeo::d3::SurfaceShape& s)
{
    return s && s->index() == 1;
}

// Groups of one edge's bend faces by cylinder; a single set when any face is
// not a cylinder.
nkstd::vector<FaceUses> groupBendFaces(const Brep& brep, const FaceUses& faces)
{
    nkstd::vector<BendPatchGroup> groups;
    for (const FaceUseDescriptor u : faces) {
        const auto s = recognizeFaceUseSurface(brep, u);
        if (isCylinder(s)) {
            const auto& c = std::get<nkgeo::d3::CylinderShape>(*s);
            const auto accepts = [&](const BendPatchGroup& g) {
                if (!g.surface || !isSameSurface(g.surface, s)) {
                    return false;
                }
                return arcEndsMatch(u, g.faceUses.front(), c, brep) || shareBoundary(brep, g.faceUses, { u });
            };
            const auto found = std::find_if(groups.begin(), groups.end(), accepts);
            if (found != groups.end()) {
                found->faceUses.push_back(u);
                continue;
            }
        }
        groups.push_back(BendPatchGroup { s, { u } });
    }
    nkstd::vector<FaceUses> sets;
    if (!std::all_of(groups.begin(), groups.end(), [](const BendPatchGroup& g) { return isCylinder(g.surface); })) {
        sets.push_back(faces);
        return sets;
    }
    for (auto& g : groups) {
        sets.push_back(std::move(g.faceUses));
    }
    return sets;
}

// The sets in the order of the chain from the reference flange; none when a
// set touches neither the flange nor the set placed last.
std::optional<nkstd::vector<FaceUses>> chained(
    const Brep& brep, const FaceUses& reference, nkstd::vector<FaceUses> rest)
{
    nkstd::vector<FaceUses> ordered;
    const FaceUses* last = &reference;
    while (!rest.empty()) {
        const auto next = std::find_if(
            rest.begin(), rest.end(), [&](const FaceUses& set) { return shareBoundary(brep, *last, set); });
        if (next == rest.end()) {
            return std::nullopt;
        }
        ordered.push_back(std::move(*next));
        rest.erase(next);
        last = &ordered.back();
    }
    return ordered;
}

// Whether the block's From list lies on the source vertex's faces (or, for a
// source without faces, not on the target's).
bool bordersSource(const Brep& brep, const SurfaceGraph& graph, const nkgraph::Edge& e, const EdgeBlock& block)
{
    const FaceUseDescriptor on = brep.faceUseOf(block.boundaryEUsFrom.front());
    const auto has = [&](nkgraph::Vertex v) {
        const auto& faces = graph[v].upwardFaces;
        return std::find(faces.begin(), faces.end(), on) != faces.end();
    };
    if (!graph[e.source()].upwardFaces.empty()) {
        return has(e.source());
    }
    return !has(e.target());
}

} // namespace

nkstd::vector<EdgeUseDescriptor> boundaryEUsBetween(const Brep& brep, const FaceUses& a, const FaceUses& b)
{
    const auto x = loopEdgeUsesOf(brep, a, false);
    const auto y = loopEdgeUsesOf(brep, b, true);
    nkstd::vector<EdgeUseDescriptor> result;
    std::set_intersection(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(result));
    return result;
}

bool shareBoundary(const Brep& brep, const FaceUses& a, const FaceUses& b)
{
    return !boundaryEUsBetween(brep, a, b).empty();
}

std::array<Point2d, 3> crossSectionPoints(
    const Brep& brep, const nkgeo::CoordinateSystem3d& frame, FaceUseDescriptor faceUse)
{
    const auto face = Brep::faceOf(faceUse);
    const auto box = nkgeo::d3::faceParameterBox(brep, face);
    const double u0 = box.lower.x(), v0 = box.lower.y(), u1 = box.upper.x(), v1 = box.upper.y();
    const Vector3d x(frame.rotationMatrix(0, 0), frame.rotationMatrix(1, 0), frame.rotationMatrix(2, 0));
    const Vector3d y(frame.rotationMatrix(0, 1), frame.rotationMatrix(1, 1), frame.rotationMatrix(2, 1));
    const Point3d origin = Point3d::fromVector(frame.origin);
    const auto map = [&](const Point3d& w) { return Point2d(dot(x, w - origin), dot(y, w - origin)); };
    return { map(nkgeo::d3::facePoint(brep, face, u0, v0)),
        map(nkgeo::d3::facePoint(brep, face, (u0 + u1) / 2, (v0 + v1) / 2)),
        map(nkgeo::d3::facePoint(brep, face, u1, v1)) };
}

bool arcEndsMatch(FaceUseDescriptor a, FaceUseDescriptor b, const nkgeo::d3::CylinderShape& c, const Brep& brep)
{
    const Point3d p = nkgeo::d3::facePoint(brep, Brep::faceOf(a), 0.5, 0.5);
    if (nkgeo::squaredNorm(c.axisPoint - c.center) <= 0) {
        return false;
    }
    const Point3d q = nkgeo::d3::projectPointOntoLine(p, c.center, c.axisPoint);
    const Vector3d radial = p - q;
    const double length = nkgeo::norm(radial);
    if (length <= 0) {
        return false;
    }
    const Vector3d x = radial / length;
    const Vector3d y = nkgeo::normalized(cross(radial, c.axisPoint - c.center));
    nkgeo::CoordinateSystem3d frame;
    frame.origin = c.center.toVector();
    for (std::size_t r = 0; r < 3; ++r) {
        frame.rotationMatrix(r, 0) = x[r];
        frame.rotationMatrix(r, 1) = y[r];
    }
    const auto pa = crossSectionPoints(brep, frame, a);
    const auto pb = crossSectionPoints(brep, frame, b);
    const auto near = [&](int i, int j) { return nkgeo::squaredDistance(pa[i], pb[j]) < 1.0; };
    if (near(1, 1)) {
        return (near(2, 2) && near(0, 0)) || (near(2, 0) && near(0, 2));
    }
    return (near(2, 2) && !near(0, 0)) || (near(0, 2) && !near(2, 0));
}

SurfaceGraph splitBendEdges(const SurfaceGraph& graph)
{
    SurfaceGraph result(graph.brep());
    std::vector<nkgraph::Vertex> mapped;
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        // Faceless vertices are new each time, so the copy keeps their number.
        mapped.push_back(result.addVertex(graph[v].upwardFaces));
    }
    if (!graph.brep()) {
        for (const nkgraph::Edge e : graph.edges()) {
            const auto& block = graph[e];
            if (!block.boundaryEUsFrom.empty() && !block.boundaryEUsTo.empty()) {
                result.addEdge(mapped[e.source()], mapped[e.target()], block);
            }
        }
        return result;
    }
    const Brep& brep = *graph.brep();
    for (const nkgraph::Edge e : graph.edges()) {
        const EdgeBlock& block = graph[e];
        nkstd::vector<FaceUses> sets;
        if (block.upwardFaces.empty()) {
            sets.push_back({});
        } else {
            sets = groupBendFaces(brep, block.upwardFaces);
        }
        if (sets.size() >= 2) {
            const FaceUses& reference
                = graph[e.source()].upwardFaces.empty() ? graph[e.target()].upwardFaces : graph[e.source()].upwardFaces;
            if (auto ordered = chained(brep, reference, sets)) {
                sets = std::move(*ordered);
            } else {
                spdlog::error("Failed to split bend edges (nkcad::splitBendEdges)");
                sets = { block.upwardFaces };
            }
        }
        if (block.boundaryEUsFrom.empty() || block.boundaryEUsTo.empty()) {
            // No border to join by: the edge cannot be copied through addEdge.
            spdlog::error("Failed to split bend edges (nkcad::splitBendEdges)");
            continue;
        }
        nkgraph::Vertex a = mapped[e.source()];
        const std::size_t n = sets.size();
        // Edges copied by the pairing may run against their block, whose From
        // list then borders the target. The chain starts at the source, so its
        // first piece takes the list on the source's side and its last piece
        // the other one; otherwise the first piece would be bordered by the far
        // flange and its bend frames would be taken at the wrong line.
        const auto* startSide = &block.boundaryEUsFrom;
        const auto* endSide = &block.boundaryEUsTo;
        if (n >= 2 && !bordersSource(brep, graph, e, block)) {
            std::swap(startSide, endSide);
        }
        for (std::size_t k = 0; k < n; ++k) {
            const nkgraph::Vertex b = k + 1 == n ? mapped[e.target()] : result.addVertex({});
            EdgeBlock piece;
            piece.boundaryEUsFrom = k == 0 ? *startSide : boundaryEUsBetween(brep, sets[k], sets[k - 1]);
            piece.boundaryEUsTo = k + 1 == n ? *endSide : boundaryEUsBetween(brep, sets[k], sets[k + 1]);
            piece.upwardFaces = sets[k];
            if (piece.boundaryEUsFrom.empty() || piece.boundaryEUsTo.empty()) {
                spdlog::error("Failed to split bend edges (nkcad::splitBendEdges)");
                break;
            }
            result.addEdge(a, b, piece);
            a = b;
        }
    }
    return result;
}

} // namespace nkcad
