#pragma once
// Tessellation of a body in steps: the pre-tessellation meshes a private copy
// of the body, the face steps gather each face's triangles, and polyBrep welds
// them into the body's mesh.

#include <nkgeo/d3/polybrep.h>
#include <nkgeo/kit/mesh.h>

#include <cstdint>
#include <memory>

namespace nkgeo::d3 {

class BrepSharedData;

class PrePolyBrep {
public:
    // Null (after an error line in the log) when the body cannot be meshed.
    // Waits for the body's box, which sets the tolerances, and rethrows its failure.
    static std::unique_ptr<PrePolyBrep> create(const BrepSharedData& data);
    static std::unique_ptr<PrePolyBrep> createImpl(const BrepSharedData& data);
    // 0 for a null pre-tessellation.
    static int faceCount(const std::unique_ptr<PrePolyBrep>& pre);
    // The per-face step; the index must be below faceCount.
    static bool faceMesh(const std::unique_ptr<PrePolyBrep>& pre, unsigned int face);

    // Tolerances from the largest side of the body's box.
    static kit::MeshSettings settings(const Box3d& box);

    std::unique_ptr<kit::Tessellation> tessellator;
    std::uint32_t indexEdgeCount = 0;
    std::uint32_t indexFaceCount = 0;
};

// The mesh of a pre-tessellation whose face steps have run; the empty mesh
// (and an error line in the log) for a null one.
PolyBrep polyBrep(const std::unique_ptr<PrePolyBrep>& pre);
PolyBrep makePolyBrep(const kit::Tessellation& tessellation, std::uint32_t edgeCount, std::uint32_t faceCount);

// The gathering of face triangles: welds points and normals closer than 1e-4
// to earlier ones, drops degenerate triangles and keeps triangles in face order.
class PolygonOutputCallback {
public:
    PolygonOutputCallback();
    ~PolygonOutputCallback();
    bool addFacePolygons(const kit::FaceTriangles& face);

    nkstd::vector<Point3d> points;
    nkstd::vector<PolyTriangle> triangles;
    nkstd::vector<FaceDescriptor> triangleFaces;
    nkstd::vector<Vector3d> normals;

private:
    struct Welder;
    std::unique_ptr<Welder> m_pointWelder;
    std::unique_ptr<Welder> m_normalWelder;
};

} // namespace nkgeo::d3
