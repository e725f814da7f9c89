/*
 * Picks the camera for a measurement subgraph so that it looks along the bend at a face joining
 * the upper and lower sides. The tangent of the first bend's boundary edge gives the reference
 * direction, and edge weights derived from it rank the common neighbour faces of all vertices. The
 * camera is then built from a point in the middle of the winning face, the same point moved by the
 * reference, and the normal of an upper face. A subgraph lacking edges, boundary edge uses or
 * suitable faces has no camera.
 */
#include <nkcad/bendmeasurement/measurementcamera.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <vector>

namespace nkcad {

using nkgeo::Vector3d;

namespace {

// Straight edges outweigh curved ones; among them the long ones across the reference direction weigh most.
constexpr double straightEdgeWeight = 100000.0;

struct Candidate {
    // -1 stands for no face found; the wide signed type leaves room for it beside the unsigned
    // 32-bit descriptor values.
    std::int64_t faceUse = -1;
    bool planar = false;
    nkgraph::Vertex vertex = 0;
};

} // namespace

std::optional<nkgeo::d3::Camera3> measurementCamera(const nkgeo::d3::Brep& brep, const MeasurementSubGraph& subGraph)
{
    const auto edges = subGraph.edges();
    if (edges.begin() == edges.end()) {
        return std::nullopt;
    }
    const MeasurementEdgeBlock& firstEdge = subGraph[*edges.begin()];
    if (firstEdge.upperSourceEdgeUses.empty()) {
        return std::nullopt;
    }
    const Vector3d reference = nkgeo::d3::edgeTangent(brep, brep.edgeOf(firstEdge.upperSourceEdgeUses.front()), 0.5);

    std::vector<double> edgeWeight(brep.edgeCount());
    for (nkgeo::d3::EdgeDescriptor e = 0; e < brep.edgeCount(); ++e) {
        if (nkgeo::d3::isLinear(brep, e)) {
            const Vector3d d = nkgeo::d3::edgePoint(brep, e, 1.0) - nkgeo::d3::edgePoint(brep, e, 0.0);
            // With a unit reference, a straight edge of length 10 weighs 100100 across it and
            // 100000 along it, while a curved edge of length 50 weighs just 50.
            edgeWeight[e] = straightEdgeWeight + nkgeo::squaredNorm(nkgeo::cross(d, reference));
        } else {
            edgeWeight[e] = nkgeo::d3::edgeLength(brep, e);
        }
    }
    // A face counts as much as its heaviest outer edge, not the sum of them, and edges of inner
    // loops are ignored.
    const auto faceUseWeight = [&](nkgeo::d3::FaceUseDescriptor f) {
        double weight = 0.0;
        bool first = true;
        for (const auto k : brep.edgeUses(brep.outerLoopUse(f))) {
            const double w = edgeWeight[brep.edgeOf(k)];
            if (first || w > weight) {
                weight = w;
                first = false;
            }
        }
        return weight;
    };

    std::optional<Candidate> chosen;
    double chosenWeight = 0.0;
    for (const nkgraph::Vertex v : subGraph.vertices()) {
        Candidate best { -1, false, v };
        double bestWeight = 0.0;
        for (const auto f : subGraph[v].commonNeighbourFaces) {
            const bool planar = nkgeo::d3::isPlanar(brep, nkgeo::d3::Brep::faceOf(f));
            const double weight = faceUseWeight(f);
            // Any face beats none, a planar one beats a curved one, and weight decides between
            // equals. On a tie the earlier face stays.
            if (best.faceUse < 0 || (planar && !best.planar) || (planar == best.planar && weight > bestWeight)) {
                best = Candidate { static_cast<std::int64_t>(f.value()), planar, v };
                bestWeight = weight;
            }
        }
        // The first vertex is taken even without a face, so the comparison below has something to
        // work on and the final check has to test faceUse again.
        if (!chosen) {
            chosen = best;
            chosenWeight = bestWeight;
            continue;
        }
        if (best.faceUse < 0) {
            continue;
        }
        if (chosen->faceUse < 0 || (best.planar && !chosen->planar)
            || (best.planar == chosen->planar && bestWeight > chosenWeight)) {
            chosen = best;
            chosenWeight = bestWeight;
        }
    }
    // The up direction comes from the chosen vertex's first upper face, so a vertex without one
    // cannot supply a camera.
    if (!chosen || chosen->faceUse < 0 || subGraph[chosen->vertex].upperFaces.empty()) {
        return std::nullopt;
    }
    const nkgeo::d3::FaceUseDescriptor face(static_cast<std::uint32_t>(chosen->faceUse));
    const nkgeo::Point3d c = nkgeo::d3::facePoint(brep, nkgeo::d3::Brep::faceOf(face), 0.5, 0.5);
    const Vector3d up = nkgeo::d3::faceNormal(brep, subGraph[chosen->vertex].upperFaces.front(), 0.5, 0.5);
    return nkgeo::d3::Camera3 { c + reference, c, up };
}

} // namespace nkcad
