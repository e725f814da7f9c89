#pragma once
// Meshing of kit bodies and their mass values. The mesher works on a deep copy
// of the body, so the body itself is never changed and may be read by other
// threads meanwhile.

#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace nkgeo::kit {

struct MeshSettings {
    // Largest distance between a curve or surface and its straight pieces.
    double chordTolerance = 0.0;
    double angleDegrees = 15.0;
    // Largest triangle side; 0 for no limit.
    double maxTriangleSide = 0.0;
};

// The triangles of one face over its own points, each point with the face's
// outward normal there (the face orientation's, not the surface's); the
// corners of every triangle follow the face orientation.
struct FaceTriangles {
    std::uint32_t face = noIndex;
    std::vector<Point3d> points;
    std::vector<Vector3d> normals;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

// One straight piece of an edge's mesh, from one mesh point to the next, as
// one face adjacent to the edge sees it.
struct EdgePiece {
    std::uint32_t edge = noIndex;
    Point3d start;
    Point3d end;
};

class Tessellation {
public:
    struct Impl;
    explicit Tessellation(std::unique_ptr<Impl> impl);
    Tessellation(const Tessellation&) = delete;
    Tessellation& operator=(const Tessellation&) = delete;
    ~Tessellation();

    // The faces of the meshed copy, in the body's face order.
    std::uint32_t faceCount() const;
    // Collects the triangles of one face once; false when the mesher made none.
    // Different faces may be collected on different threads at once.
    bool collectFace(std::uint32_t face);
    // One entry per face in face order; `face` is noIndex where none was collected.
    const std::vector<FaceTriangles>& faces() const;
    // Every piece of every edge, once per adjacent face, edges in the body's order.
    std::vector<EdgePiece> edgePieces() const;

private:
    std::unique_ptr<Impl> m_impl;
};

// Deep copies the body and meshes the copy. Null when the mesher fails; throws
// nkcore::DeadlineExceeded when the run this thread works for is to stop.
std::unique_ptr<Tessellation> tessellate(const IndexedBody& body, const MeshSettings& settings);

struct MassValues {
    double area = 0.0;
    double volume = 0.0;
    // The centroid of the volume, or of the surface for a body without volume;
    // the origin when the kit gives none.
    Point3d centroid;
};

// Surface and volume integrals of the exact geometry; zeros when the kit fails.
MassValues massValues(const Body& body);
// The volume integrated adaptively to the given relative error (slower than
// massValues, whose fixed rule can be off by 1e-5 on spline faces); 0 when the kit fails.
double volumeWithin(const Body& body, double relativeError);

} // namespace nkgeo::kit
