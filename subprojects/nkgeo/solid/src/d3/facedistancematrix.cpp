/*
 * Computes and remembers the distance between pairs of faces of one body, or noDistance where a
 * pair does not qualify. The public calls check the range and then read or fill the cache under a
 * lock. computeDistance first rules pairs out by planarity and normal direction, then measures
 * sampled mesh corners of the row face against the triangles of the column face.
 */
#include <nkcore/xoroshiro128plus.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facedistancematrix.h>
#include <nkgeo/elementary.h>

#include <cmath>
#include <stdexcept>

namespace nkgeo::d3 {
namespace {

double squaredDistance(const Point3d& a, const Point3d& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    const double dz = a.z() - b.z();
    return dx * dx + dy * dy + dz * dz;
}

double dot(const Vector3d& a, const Vector3d& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

Triangle3d triangleOf(const PolyBrep& mesh, PolyTriangleDescriptor t)
{
    const auto& c = mesh.polyTriangles[t.value()].polyVertexDescriptorTriangle;
    return Triangle3d { mesh.polyVertices[c[0].value()].point, mesh.polyVertices[c[1].value()].point,
        mesh.polyVertices[c[2].value()].point };
}

// The first triangle (in list order) strictly nearest to p decides.
Point3d nearestOnFace(const PolyBrep& mesh, const nkstd::vector<PolyTriangleDescriptor>& triangles, const Point3d& p)
{
    double best = std::numeric_limits<double>::infinity();
    Point3d nearest = p;
    for (const PolyTriangleDescriptor t : triangles) {
        const Point3d q = closestPoint(p, triangleOf(mesh, t));
        const double d = squaredDistance(p, q);
        if (d < best) {
            best = d;
            nearest = q;
        }
    }
    return nearest;
}

} // namespace

// The mutex sits behind a pointer because a std::mutex itself can be neither copied nor moved.
FaceDistanceMatrix::FaceDistanceMatrix(std::shared_ptr<const Brep> body, double tolerance)
    : tolerance(tolerance)
    , m_body(std::move(body))
    , m_lock(std::make_unique<std::mutex>())
{
}

double FaceDistanceMatrix::distance(FaceDescriptor row, FaceDescriptor col)
{
    if (row.value() >= m_body->faceCount() || col.value() >= m_body->faceCount()) {
        throw std::out_of_range("face beyond the body's faces");
    }
    // The lock is held through the computation, so concurrent callers wait instead of computing
    // the same pair twice. The key is ordered: (2, 5) and (5, 2) are separate entries, as the
    // samples come from the row face.
    const std::lock_guard<std::mutex> lock(*m_lock);
    const auto key = std::make_pair(row.value(), col.value());
    const auto known = m_values.find(key);
    if (known != m_values.end()) {
        return known->second;
    }
    const double value = computeDistance(row, col);
    m_values.emplace(key, value);
    return value;
}

// Dropping the lowest bit turns a use into its face: uses 6 and 7 both belong to face 3.
double FaceDistanceMatrix::distance(FaceUseDescriptor a, FaceUseDescriptor b)
{
    return distance(FaceDescriptor(a.value() >> 1), FaceDescriptor(b.value() >> 1));
}

double FaceDistanceMatrix::computeDistance(FaceDescriptor row, FaceDescriptor col) const
{
    const PolyBrep& mesh = polyBrep(*m_body);
    const auto& rowTriangles = mesh.faceTriangles(row);
    const auto& colTriangles = mesh.faceTriangles(col);
    if (rowTriangles.empty() || colTriangles.empty()) {
        return noDistance;
    }
    const bool rowPlanar = isPlanar(*m_body, row);
    const bool colPlanar = isPlanar(*m_body, col);
    if (rowPlanar != colPlanar) {
        return noDistance;
    }
    if (rowPlanar) {
        const Vector3d a = faceNormal(*m_body, row, 0.5, 0.5);
        const Vector3d b = faceNormal(*m_body, col, 0.5, 0.5);
        const double d = dot(a, b);
        // The factor is 0.99999 squared, so the normals may differ by about 0.26 degrees.
        // Comparing squares also lets opposite normals through and needs no unit length.
        if (d * d < 0.9999800001000001 * dot(a, a) * dot(b, b)) {
            return noDistance;
        }
    }
    const double t2 = tolerance * tolerance;
    // Holds a squared distance; the negative value marks that no sample has been taken yet.
    double best = -1.0;
    // The fixed seed makes the samples, and with them the result, the same on every run.
    nkcore::Xoroshiro128Plus random(0xf85ceb1b949c9140ull, 0xda8da974ea24d843ull);
    for (int i = 0; i < 50; ++i) {
        const std::uint64_t r1 = random.next();
        const PolyTriangleDescriptor sample = rowTriangles[r1 % rowTriangles.size()];
        const std::uint64_t r2 = random.next();
        const auto corner = mesh.polyTriangles[sample.value()].polyVertexDescriptorTriangle[r2 % 3];
        const Point3d p = mesh.polyVertices[corner.value()].point;
        const Point3d q = nearestOnFace(mesh, colTriangles, p);
        const double d = squaredDistance(p, q);
        if (std::abs(d - best) < t2 || best < 0.0) {
            if (d > 0.0) {
                // The way back from q must be as long as the way out. If p is 3 from q but the row
                // face comes within 2 of q, the squares 9 and 4 differ by 5, and a t2 below that
                // rejects the pair.
                const Point3d r = nearestOnFace(mesh, rowTriangles, q);
                if (std::abs(squaredDistance(q, r) - d) > t2) {
                    return noDistance;
                }
            }
            best = d;
        }
    }
    return std::sqrt(best);
}

} // namespace nkgeo::d3
