/*
 * Turns an indexed body into a triangle mesh in two stages. PrePolyBrep::create tessellates with
 * settings scaled to the bounding box and stores the edge and face counts; polyBrep later hands
 * these to makePolyBrep. There the points and normals of the faces are welded into shared lists,
 * to which triangles refer by index. Edge chains come last and find their points by exact
 * coordinates, not by weld distance, appending those that are new. A failed first stage travels on
 * as a null pointer, which the later functions accept.
 */
#include "edgechain.h"

#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/prepolybrep.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace nkgeo::d3 {
namespace {

// Must not exceed weldCell squared: weld looks only one cell to each side, so a weld distance
// wider than a cell would miss near entries.
constexpr double weldDistanceSquared = 1e-8;
constexpr double weldCell = 1e-4;
// Coordinates beyond this many cells are not gridded (they are scanned).
constexpr double gridLimit = 1e15;
// Compared with the squared length of a cross product, so the limit is a length of 1e-8, which is
// twice the triangle's area.
constexpr double degenerateSquared = 1e-8 * 1e-8;

using Key = std::array<std::int64_t, 3>;

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept
    {
        std::size_t h = std::hash<std::int64_t> {}(k[0]);
        h = h * 1000003u ^ std::hash<std::int64_t> {}(k[1]);
        return h * 1000003u ^ std::hash<std::int64_t> {}(k[2]);
    }
};

double distanceSquared(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Exact point keys for the edge chains: +0.0 and -0.0 are one point.
std::array<double, 3> exactKey(const Point3d& p)
{
    // Adding 0.0 turns -0.0 into +0.0 and leaves other values as they are.
    return { p.entries[0] + 0.0, p.entries[1] + 0.0, p.entries[2] + 0.0 };
}

bool isFinite(const Point3d& p)
{
    return std::isfinite(p.entries[0]) && std::isfinite(p.entries[1]) && std::isfinite(p.entries[2]);
}

} // namespace

// Finds the lowest-indexed earlier entry within the weld distance through a
// grid of weld-distance cells; entries that cannot be gridded (non-finite or
// huge coordinates) are never welded and never reach a cell computation.
struct PolygonOutputCallback::Welder {
    // Indexes into entries, grouped by cell. Entries that could not be gridded appear in entries
    // alone, so no search finds them.
    std::unordered_map<Key, std::vector<std::uint32_t>, KeyHash> cells;
    std::vector<std::array<double, 3>> entries;

    static bool cellOf(const std::array<double, 3>& p, Key& key)
    {
        for (std::size_t i = 0; i < 3; ++i) {
            // Floor rather than truncation: with cells of 1e-4, -0.00005 falls into cell -1 and
            // 0.00005 into cell 0. Truncation would put both into a cell 0 of double width.
            const double c = std::floor(p[i] / weldCell);
            // The limit corresponds to coordinates of about 1e11 and lies far below the int64
            // range, so neither the cast nor the later step to a neighbour cell can overflow.
            if (!std::isfinite(c) || std::abs(c) > gridLimit) {
                return false;
            }
            key[i] = static_cast<std::int64_t>(c);
        }
        return true;
    }

    // The index of the entry p welds into, appending p when none is near.
    std::uint32_t weld(const std::array<double, 3>& p)
    {
        Key key {};
        if (!cellOf(p, key)) {
            entries.push_back(p);
            return static_cast<std::uint32_t>(entries.size() - 1);
        }
        // Stands for "none found" and is larger than any index in use, so the first match always
        // replaces it.
        std::uint32_t best = 0xFFFFFFFF;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find(Key { key[0] + dx, key[1] + dy, key[2] + dz });
                    if (it == cells.end()) {
                        continue;
                    }
                    for (const std::uint32_t i : it->second) {
                        // The lowest index wins, not the nearest entry, so the order in which
                        // cells are visited does not matter. With entries 0 at x = 0 and 1 at x =
                        // 0.00015, a point at 0.00008 is within reach of both and welds into 0,
                        // although 1 is nearer.
                        if (i < best && distanceSquared(entries[i], p) < weldDistanceSquared) {
                            best = i;
                        }
                    }
                }
            }
        }
        if (best != 0xFFFFFFFF) {
            return best;
        }
        entries.push_back(p);
        const auto index = static_cast<std::uint32_t>(entries.size() - 1);
        cells[key].push_back(index);
        return index;
    }
};

PolygonOutputCallback::PolygonOutputCallback()
    : m_pointWelder(std::make_unique<Welder>())
    , m_normalWelder(std::make_unique<Welder>())
{
}

PolygonOutputCallback::~PolygonOutputCallback() = default;

// Translates the face's own point and normal indexes into shared ones, then appends the triangles
// that survive. Keeps triangles and triangleFaces parallel and sorted by face.
bool PolygonOutputCallback::addFacePolygons(const kit::FaceTriangles& face)
{
    std::vector<std::uint32_t> pointMap(face.points.size());
    for (std::size_t i = 0; i < face.points.size(); ++i) {
        pointMap[i] = m_pointWelder->weld(face.points[i].entries);
        // The welder's entries and points grow in step, so an index equal to the current size
        // marks a new entry. With 5 points stored, a new one gets 5 and is appended, while a
        // welded one gets 4 or less. The same holds for the normals below.
        if (pointMap[i] == points.size()) {
            points.push_back(face.points[i]);
        }
    }
    std::vector<std::uint32_t> normalMap(face.normals.size());
    for (std::size_t i = 0; i < face.normals.size(); ++i) {
        normalMap[i] = m_normalWelder->weld(face.normals[i].entries);
        if (normalMap[i] == normals.size()) {
            normals.push_back(face.normals[i]);
        }
    }
    const FaceDescriptor f(face.face);
    const std::size_t firstNew = triangles.size();
    for (const auto& t : face.triangles) {
        // A corner uses one index for both its point and its normal, so it has to be valid in both
        // maps.
        if (t[0] >= pointMap.size() || t[1] >= pointMap.size() || t[2] >= pointMap.size() || t[0] >= normalMap.size()
            || t[1] >= normalMap.size() || t[2] >= normalMap.size()) {
            continue;
        }
        const std::array<std::uint32_t, 3> v { pointMap[t[0]], pointMap[t[1]], pointMap[t[2]] };
        // The test uses the welded positions: a triangle with two corners welded into one point
        // has a zero cross product and is dropped. So is a sliver with base 1 and height 5e-9,
        // whose squared length 2.5e-17 is below 1e-16.
        const auto& a = points[v[0]].entries;
        const auto& b = points[v[1]].entries;
        const auto& c = points[v[2]].entries;
        const std::array<double, 3> ab { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
        const std::array<double, 3> ac { a[0] - c[0], a[1] - c[1], a[2] - c[2] };
        const std::array<double, 3> n { ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
            ab[0] * ac[1] - ab[1] * ac[0] };
        // Also drops non-finite triangles: the comparison fails for NaN.
        if (!(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] >= degenerateSquared)) {
            continue;
        }
        PolyTriangle triangle;
        for (std::size_t i = 0; i < 3; ++i) {
            triangle.polyVertexDescriptorTriangle[i] = PolyVertexDescriptor(v[i]);
            triangle.polyNormalDescriptorTriangle[i] = PolyNormalDescriptor(normalMap[t[i]]);
        }
        triangles.push_back(triangle);
        triangleFaces.push_back(f);
    }
    // Faces usually arrive in ascending order; reorder only when one did not.
    if (firstNew > 0 && triangles.size() > firstNew && triangleFaces[firstNew - 1] > f) {
        // Earlier calls left the list sorted, so comparing the last old face with the new one is
        // enough. The stable sort keeps the order within a face: faces 0, 0, 2 followed by 1 give
        // the order 0, 1, 3, 2.
        std::vector<std::size_t> order(triangles.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
            [&](std::size_t x, std::size_t y) { return triangleFaces[x] < triangleFaces[y]; });
        nkstd::vector<PolyTriangle> sortedTriangles(triangles.size());
        nkstd::vector<FaceDescriptor> sortedFaces(triangles.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            sortedTriangles[i] = triangles[order[i]];
            sortedFaces[i] = triangleFaces[order[i]];
        }
        triangles = std::move(sortedTriangles);
        triangleFaces = std::move(sortedFaces);
    }
    return true;
}

// Scales the two lengths with the longest side of the box: 10 x 4 x 2 gives 0.5 and 2, with 15
// fixed. Since largest starts at 0, an inverted box yields zero lengths, not negative ones.
kit::MeshSettings PrePolyBrep::settings(const Box3d& box)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        largest = std::max(largest, box.upper.entries[i] - box.lower.entries[i]);
    }
    return kit::MeshSettings { 0.05 * largest, 15.0, 0.2 * largest };
}

std::unique_ptr<PrePolyBrep> PrePolyBrep::create(const BrepSharedData& data)
{
    return createImpl(data);
}

// Returns null when the tessellation fails. The counts are copied so that polyBrep can run without
// the shared data.
std::unique_ptr<PrePolyBrep> PrePolyBrep::createImpl(const BrepSharedData& data)
{
    const Box3d box = data.boundingBox.get();
    auto tessellator = kit::tessellate(data.topology().indexed(), settings(box));
    if (!tessellator) {
        SPDLOG_ERROR("Tesselation failed (phase 1)");
        return nullptr;
    }
    auto pre = std::make_unique<PrePolyBrep>();
    pre->tessellator = std::move(tessellator);
    pre->indexEdgeCount = data.topology().edgeCount;
    pre->indexFaceCount = data.topology().faceCount;
    return pre;
}

int PrePolyBrep::faceCount(const std::unique_ptr<PrePolyBrep>& pre)
{
    return pre ? static_cast<int>(pre->tessellator->faceCount()) : 0;
}

bool PrePolyBrep::faceMesh(const std::unique_ptr<PrePolyBrep>& pre, unsigned int face)
{
    return pre && pre->tessellator->collectFace(face);
}

// A null argument is logged and gives an empty mesh, so callers need not check the first stage
// themselves.
PolyBrep polyBrep(const std::unique_ptr<PrePolyBrep>& pre)
{
    if (!pre) {
        SPDLOG_ERROR("Tesselation failed");
        return PolyBrep {};
    }
    return makePolyBrep(*pre->tessellator, pre->indexEdgeCount, pre->indexFaceCount);
}

namespace {

using Segment = detail::EdgeSegment;
using detail::chainOf;

// Matches only keys with equal coordinates, so both stored and looked-up points have to go through
// exactKey first.
struct ArrayHash {
    std::size_t operator()(const std::array<double, 3>& a) const noexcept
    {
        std::size_t h = std::hash<double> {}(a[0]);
        h = h * 1000003u ^ std::hash<double> {}(a[1]);
        return h * 1000003u ^ std::hash<double> {}(a[2]);
    }
};

} // namespace

// Faces are added before edges because the edge chains look up the points that the faces have left
// behind. Faces without an index or beyond faceCount are skipped.
PolyBrep makePolyBrep(const kit::Tessellation& tessellation, std::uint32_t edgeCount, std::uint32_t faceCount)
{
    PolygonOutputCallback callback;
    for (const kit::FaceTriangles& face : tessellation.faces()) {
        if (face.face != kit::noIndex && face.face < faceCount) {
            callback.addFacePolygons(face);
        }
    }
    PolyBrep mesh;
    mesh.polyTriangles = std::move(callback.triangles);
    mesh.polyTriangleDescriptorToFaceDescriptor = std::move(callback.triangleFaces);
    mesh.polyNormals.reserve(callback.normals.size());
    for (const Vector3d& n : callback.normals) {
        mesh.polyNormals.push_back(PolyNormal { n });
    }
    mesh.buildFaceTriangleIndex(faceCount);

    std::vector<std::vector<Segment>> segments(edgeCount);
    for (const kit::EdgePiece& piece : tessellation.edgePieces()) {
        // NaN never equals itself, so a non-finite end could be neither recognised as a duplicate
        // nor found again in the point index.
        if (piece.edge >= edgeCount || !isFinite(piece.start) || !isFinite(piece.end)) {
            continue;
        }
        const Segment s { exactKey(piece.start), exactKey(piece.end) };
        auto& list = segments[piece.edge];
        // A piece counts as known in either direction: once (A, B) is stored, both (A, B) and (B,
        // A) are dropped. The scan is linear, so the cost grows with the square of an edge's piece
        // count.
        const bool known = std::any_of(list.begin(), list.end(), [&](const Segment& o) {
            return (o.first == s.first && o.second == s.second) || (o.first == s.second && o.second == s.first);
        });
        if (!known) {
            list.push_back(s);
        }
    }
    nkstd::vector<Point3d>& points = callback.points;
    std::unordered_map<std::array<double, 3>, std::uint32_t, ArrayHash> exactIndex;
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        if (isFinite(points[i])) {
            // Emplace keeps the first index if two points have the same coordinates, which can
            // happen for huge ones that were never welded.
            exactIndex.emplace(exactKey(points[i]), i);
        }
    }
    // One entry per edge, even for an edge without pieces, so that the edge number serves as the
    // index.
    mesh.polyEdges.resize(edgeCount);
    for (std::uint32_t e = 0; e < edgeCount; ++e) {
        for (const auto& p : chainOf(segments[e])) {
            // The candidate index is the slot the point would take: with 8 points, an unknown p
            // gets 8 and is appended there. A point that was welded into a neighbour is not found
            // under its own coordinates and becomes a vertex of its own.
            const auto [it, added] = exactIndex.emplace(p, static_cast<std::uint32_t>(points.size()));
            if (added) {
                Point3d q;
                q.entries = p;
                // From here on points has more items than the welder's entries, so no further face
                // may be added to callback.
                points.push_back(q);
            }
            mesh.polyEdges[e].polyVertexDescriptors.push_back(PolyVertexDescriptor(it->second));
        }
    }
    mesh.polyVertices.reserve(points.size());
    for (const Point3d& p : points) {
        mesh.polyVertices.push_back(PolyVertex { p });
    }
    mesh.updateBoundingBox();
    mesh.removeUnusedElements();
    return mesh;
}

} // namespace nkgeo::d3
