#include <nkgeo/d3/breptopology.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <typeinfo>

namespace nkgeo::d3 {
namespace {

constexpr std::uint32_t none = 0xFFFFFFFF;

// Where a face sits: the first shell holding it, its orientation there and the
// solid that shell bounds (1-based; 0 for none).
struct FacePlace {
    std::uint32_t shell = none;
    bool reversed = false;
    std::uint32_t solid = 0;
};

// The kit shells of the emulation: a shell bounding solid r becomes an outward
// kit shell (region 0) and an inward one (region r); an open shell or a free
// face becomes one kit shell holding both sides, in region 0.
enum class ShellSide { outward, inward, both };

} // namespace

BrepTopology::BrepTopology(kit::Body body)
    : m_body(std::move(body))
    , m_indexed(m_body)
{
    build();
    computePlanarity();
}

void BrepTopology::build()
{
    const kit::Topology& topo = m_indexed.topology();
    edgeCount = static_cast<std::uint32_t>(topo.edges.size());
    faceCount = static_cast<std::uint32_t>(topo.faces.size());
    vertexCount = topo.vertexCount;
    vertexFaces = topo.vertexFaces;

    edgeVertices.clear();
    edgeVertices.reserve(2 * topo.edges.size());
    for (const auto& e : topo.edges) {
        edgeVertices.push_back(e.startVertex);
        edgeVertices.push_back(e.endVertex);
    }

    // Shells and face uses.
    std::vector<FacePlace> places(faceCount);
    for (std::uint32_t s = 0; s < topo.shells.size(); ++s) {
        for (const auto& sf : topo.shells[s].faces) {
            if (sf.face < faceCount && places[sf.face].shell == none) {
                places[sf.face] = { s, sf.reversed, 0 };
            }
        }
    }
    std::vector<std::uint32_t> shellSolid(topo.shells.size(), 0);
    for (std::uint32_t r = 0; r < topo.solids.size(); ++r) {
        for (const auto s : topo.solids[r].shells) {
            if (shellSolid[s] == 0) {
                shellSolid[s] = r + 1;
            }
        }
    }
    for (auto& p : places) {
        if (p.shell != none) {
            p.solid = shellSolid[p.shell];
        }
    }
    std::map<std::pair<std::uint64_t, ShellSide>, std::uint32_t> kitShells;
    std::vector<std::uint32_t> kitShellRegion;
    shellFaceUses.clear();
    faceUseShells.clear();
    faceUseShells.reserve(2 * static_cast<std::size_t>(faceCount));
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const FacePlace& p = places[f];
        for (std::uint32_t side = 0; side < 2; ++side) {
            std::pair<std::uint64_t, ShellSide> key;
            std::uint32_t region = 0;
            if (p.shell != none && p.solid != 0) {
                const std::uint32_t outwardSide = p.reversed ? 1 : 0;
                const bool outward = side == outwardSide;
                key = { p.shell, outward ? ShellSide::outward : ShellSide::inward };
                region = outward ? 0 : p.solid;
            } else if (p.shell != none) {
                key = { p.shell, ShellSide::both };
            } else {
                key = { (std::uint64_t { 1 } << 32) + f, ShellSide::both };
            }
            auto [it, added] = kitShells.emplace(key, static_cast<std::uint32_t>(shellFaceUses.size()));
            if (added) {
                shellFaceUses.emplace_back();
                kitShellRegion.push_back(region);
            }
            shellFaceUses[it->second].push_back(2 * f + side);
            faceUseShells.push_back(it->second);
        }
    }
    shellRegions = kitShellRegion;
    regionFirstShells.assign(1, none);
    regionShells.assign(1, {});
    for (std::uint32_t s = 0; s < shellRegions.size(); ++s) {
        if (shellRegions[s] == 0) {
            regionShells[0].push_back(s);
        }
    }
    for (std::uint32_t r = 0; r < topo.solids.size(); ++r) {
        regionShells.emplace_back();
        regionFirstShells.push_back(none);
        for (const auto s : topo.solids[r].shells) {
            const auto it = kitShells.find({ s, ShellSide::inward });
            if (it == kitShells.end()) {
                continue;
            }
            if (regionFirstShells.back() == none) {
                regionFirstShells.back() = it->second;
            } else {
                regionShells.back().push_back(it->second);
            }
        }
    }

    // Loops and coedges: the walking order of each loop, each use running
    // against the kit's oriented edge, so that outer loops turn
    // counter-clockwise about the surface normal and holes clockwise.
    faceLoopRanges.clear();
    faceLoopRanges.reserve(faceCount);
    loopEdgeUses.clear();
    coedgeEdges.clear();
    coedgeLoops.clear();
    coedgeFaces.clear();
    coedgeReversed.clear();
    edgeEdgeUses.assign(edgeCount, {});
    std::vector<bool> coedgeForward;
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        // Every face query starts from the outer loop: a face without one (an
        // unbounded surface, as a damaged file may hold) cannot be indexed.
        if (topo.faces[f].loops.empty()) {
            throw std::bad_typeid();
        }
        const auto before = static_cast<std::uint32_t>(loopEdgeUses.size());
        for (const auto& loop : topo.faces[f].loops) {
            const auto l = static_cast<std::uint32_t>(loopEdgeUses.size());
            loopEdgeUses.emplace_back();
            for (const auto& c : loop.coedges) {
                const auto index = static_cast<std::uint32_t>(coedgeEdges.size());
                loopEdgeUses.back().push_back(2 * index);
                coedgeEdges.push_back(c.edge);
                if (c.edge < edgeCount) {
                    edgeEdgeUses[c.edge].push_back(2 * index);
                    edgeEdgeUses[c.edge].push_back(2 * index + 1);
                }
                coedgeLoops.push_back(l);
                coedgeFaces.push_back(f);
                coedgeReversed.push_back(c.forward);
                coedgeForward.push_back(c.forward);
            }
        }
        faceLoopRanges.emplace_back(before, static_cast<std::uint32_t>(loopEdgeUses.size()) - 1);
    }

    // Radial order: the uses around each edge, each coedge's two uses side by
    // side, so that the partner of a use is its neighbour across the gap.
    const auto outwardSide = [&](std::uint32_t face) -> std::uint32_t {
        return places[face].shell != none && places[face].reversed ? 1 : 0;
    };
    for (std::uint32_t e = 0; e < edgeCount; ++e) {
        List& uses = edgeEdgeUses[e];
        const std::size_t n = uses.size() / 2;
        if (n == 2) {
            const std::uint32_t j = uses[0] / 2, k = uses[2] / 2;
            if (coedgeFaces[j] == coedgeFaces[k]) {
                uses = { 2 * j, 2 * k, 2 * k + 1, 2 * j + 1 };
            } else {
                const std::uint32_t a = outwardSide(coedgeFaces[j]), b = outwardSide(coedgeFaces[k]);
                uses = { 2 * j + a, 2 * k + b, 2 * k + 1 - b, 2 * j + 1 - a };
            }
        } else if (n > 2) {
            // Non-manifold: sort the coedges by the angle of their faces around the edge.
            const Vector3d t = kit::edgeDerivative(m_indexed, e, 0.5);
            const Vector3d d0
                = kit::directionIntoFace(m_indexed, coedgeFaces[uses[0] / 2], e, coedgeForward[uses[0] / 2]);
            std::vector<std::pair<double, std::uint32_t>> order;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t c = uses[2 * i] / 2;
                const Vector3d d = kit::directionIntoFace(m_indexed, coedgeFaces[c], e, coedgeForward[c]);
                const Vector3d x = cross(d0, d);
                const double angle = std::atan2(
                    x.x() * t.x() + x.y() * t.y() + x.z() * t.z(), d0.x() * d.x() + d0.y() * d.y() + d0.z() * d.z());
                order.emplace_back(angle < 0.0 ? angle + 2.0 * 3.141592653589793 : angle, c);
            }
            std::stable_sort(order.begin(), order.end());
            uses.clear();
            for (const auto& [angle, c] : order) {
                // The side facing the next face around the edge comes second.
                const std::uint32_t next = coedgeForward[c] ? 0 : 1;
                uses.push_back(2 * c + 1 - next);
                uses.push_back(2 * c + next);
            }
        }
    }
}

void BrepTopology::computePlanarity()
{
    facePlanar.clear();
    facePlanar.reserve(faceCount);
    const auto& faces = m_indexed.topology().faces;
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        if (!faces[f].hasSurface) {
            throw std::bad_typeid();
        }
        // A single bilinear patch is held to the distance tolerance 1e-4; every other
        // surface that is not a plane must be flat to rounding.
        const double tol = kit::isBilinearPatch(m_indexed, f) ? 1e-4 : 1e-12;
        facePlanar.push_back(kit::isPlanarSurface(m_indexed, f, tol));
    }
}

bool operator==(const BrepTopology& a, const BrepTopology& b)
{
    return a.edgeCount == b.edgeCount && a.faceCount == b.faceCount && a.vertexCount == b.vertexCount
        && a.regionFirstShells == b.regionFirstShells && a.regionShells == b.regionShells
        && a.shellRegions == b.shellRegions && a.shellFaceUses == b.shellFaceUses && a.faceUseShells == b.faceUseShells
        && a.faceLoopRanges == b.faceLoopRanges && a.loopEdgeUses == b.loopEdgeUses && a.edgeEdgeUses == b.edgeEdgeUses
        && a.coedgeEdges == b.coedgeEdges && a.coedgeLoops == b.coedgeLoops && a.coedgeFaces == b.coedgeFaces
        && a.edgeVertices == b.edgeVertices && a.vertexFaces == b.vertexFaces && a.coedgeReversed == b.coedgeReversed
        && a.facePlanar == b.facePlanar;
}

} // namespace nkgeo::d3
