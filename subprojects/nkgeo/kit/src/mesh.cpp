#include "impl.h"
#include "runstopprogress.h"

#include <nkgeo/kit/mesh.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <numbers>
#include <optional>

namespace nkgeo::kit {

struct Tessellation::Impl {
    TopoDS_Shape copy;
    // Copies of the body's faces and edges at the body's indices, faces with
    // the orientation the body's index gives them.
    std::vector<TopoDS_Face> faces;
    std::vector<TopoDS_Edge> edges;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    // One slot per face, so that faces may be collected on different threads.
    std::vector<FaceTriangles> collected;
};

namespace {

Point3d toPoint(const gp_Pnt& p)
{
    return Point3d { p.X(), p.Y(), p.Z() };
}

Vector3d toVector(const gp_Vec& v)
{
    return Vector3d { v.X(), v.Y(), v.Z() };
}

bool collectTriangles(const TopoDS_Face& face, std::uint32_t index, FaceTriangles& out)
{
    TopLoc_Location location;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
    if (tri.IsNull() || tri->NbTriangles() == 0) {
        return false;
    }
    const gp_Trsf trsf = location.Transformation();
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    const int nodeCount = tri->NbNodes();
    out.face = index;
    out.points.resize(nodeCount);
    std::vector<gp_Vec> sums(nodeCount, gp_Vec(0, 0, 0));
    for (int i = 1; i <= nodeCount; ++i) {
        out.points[i - 1] = toPoint(tri->Node(i).Transformed(trsf));
    }
    out.triangles.reserve(tri->NbTriangles());
    for (int t = 1; t <= tri->NbTriangles(); ++t) {
        int a = 0;
        int b = 0;
        int c = 0;
        tri->Triangle(t).Get(a, b, c);
        if (a < 1 || b < 1 || c < 1 || a > nodeCount || b > nodeCount || c > nodeCount) {
            continue;
        }
        if (reversed) {
            std::swap(b, c);
        }
        out.triangles.push_back({ std::uint32_t(a - 1), std::uint32_t(b - 1), std::uint32_t(c - 1) });
        const gp_Pnt pa = tri->Node(a).Transformed(trsf);
        const gp_Vec n = gp_Vec(pa, tri->Node(b).Transformed(trsf)).Crossed(gp_Vec(pa, tri->Node(c).Transformed(trsf)));
        sums[a - 1] += n;
        sums[b - 1] += n;
        sums[c - 1] += n;
    }
    // The surface normal where the surface has one; the mean of the adjacent
    // triangles' normals at poles and apexes, where it has none.
    std::optional<BRepAdaptor_Surface> surface;
    if (tri->HasUVNodes()) {
        surface.emplace(face, false);
    }
    out.normals.resize(nodeCount);
    for (int i = 1; i <= nodeCount; ++i) {
        gp_Vec n = sums[i - 1];
        if (surface) {
            const gp_Pnt2d uv = tri->UVNode(i);
            gp_Pnt p;
            gp_Vec du;
            gp_Vec dv;
            surface->D1(uv.X(), uv.Y(), p, du, dv);
            gp_Vec sn = du.Crossed(dv);
            if (sn.Magnitude() > 1e-12) {
                n = reversed ? -sn : sn;
            }
        }
        const double length = n.Magnitude();
        out.normals[i - 1] = length > 0.0 ? toVector(n / length) : Vector3d {};
    }
    return true;
}

} // namespace

Tessellation::Tessellation(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

Tessellation::~Tessellation() = default;

std::uint32_t Tessellation::faceCount() const
{
    return static_cast<std::uint32_t>(m_impl->faces.size());
}

bool Tessellation::collectFace(std::uint32_t face)
{
    if (face >= m_impl->faces.size()) {
        return false;
    }
    return detail::guarded("collectFace", false, [&] {
        FaceTriangles& slot = m_impl->collected[face];
        if (slot.face != noIndex) {
            return true;
        }
        FaceTriangles out;
        if (!collectTriangles(m_impl->faces[face], face, out)) {
            return false;
        }
        slot = std::move(out);
        return true;
    });
}

const std::vector<FaceTriangles>& Tessellation::faces() const
{
    return m_impl->collected;
}

std::vector<EdgePiece> Tessellation::edgePieces() const
{
    return detail::guarded("edgePieces", std::vector<EdgePiece> {}, [&] {
        std::vector<EdgePiece> pieces;
        for (std::uint32_t e = 0; e < m_impl->edges.size(); ++e) {
            const TopoDS_Edge& edge = m_impl->edges[e];
            if (edge.IsNull() || BRep_Tool::Degenerated(edge) || !m_impl->edgeFaces.Contains(edge)) {
                continue;
            }
            for (const TopoDS_Shape& faceShape : m_impl->edgeFaces.FindFromKey(edge)) {
                TopLoc_Location location;
                const TopoDS_Face& face = TopoDS::Face(faceShape);
                const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
                if (tri.IsNull()) {
                    continue;
                }
                const Handle(Poly_PolygonOnTriangulation) polygon
                    = BRep_Tool::PolygonOnTriangulation(edge, tri, location);
                if (polygon.IsNull()) {
                    continue;
                }
                const gp_Trsf trsf = location.Transformation();
                const TColStd_Array1OfInteger& nodes = polygon->Nodes();
                for (int i = nodes.Lower(); i < nodes.Upper(); ++i) {
                    const int a = nodes(i);
                    const int b = nodes(i + 1);
                    if (a < 1 || b < 1 || a > tri->NbNodes() || b > tri->NbNodes() || a == b) {
                        continue;
                    }
                    pieces.push_back(
                        { e, toPoint(tri->Node(a).Transformed(trsf)), toPoint(tri->Node(b).Transformed(trsf)) });
                }
            }
        }
        return pieces;
    });
}

std::unique_ptr<Tessellation> tessellate(const IndexedBody& body, const MeshSettings& settings)
{
    if (!(settings.chordTolerance > 0.0) || !std::isfinite(settings.chordTolerance) || !(settings.angleDegrees > 0.0)
        || !std::isfinite(settings.angleDegrees)) {
        return nullptr;
    }
    return detail::guarded("tessellate", std::unique_ptr<Tessellation> {}, [&]() -> std::unique_ptr<Tessellation> {
        const IndexedBody::Impl& source = body.impl();
        auto impl = std::make_unique<Tessellation::Impl>();
        // Meshing stores triangulations on the faces: never on shapes the body shares.
        BRepBuilderAPI_Copy copier(source.shape, /*copyGeom*/ true, /*copyMesh*/ false);
        impl->copy = copier.Shape();
        TopTools_IndexedMapOfShape faces;
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(impl->copy, TopAbs_FACE, faces);
        TopExp::MapShapes(impl->copy, TopAbs_EDGE, edges);
        if (faces.Extent() != source.faces.Extent() || edges.Extent() != source.edges.Extent()) {
            return nullptr;
        }
        for (int f = 1; f <= faces.Extent(); ++f) {
            TopoDS_Face face = TopoDS::Face(faces(f));
            face.Orientation(source.faces(f).Orientation());
            impl->faces.push_back(face);
        }
        for (int e = 1; e <= edges.Extent(); ++e) {
            impl->edges.push_back(TopoDS::Edge(edges(e)));
        }
        TopExp::MapShapesAndUniqueAncestors(impl->copy, TopAbs_EDGE, TopAbs_FACE, impl->edgeFaces);

        IMeshTools_Parameters parameters;
        parameters.Deflection = settings.chordTolerance;
        parameters.Angle = settings.angleDegrees * std::numbers::pi / 180.0;
        parameters.InParallel = false;
        parameters.Relative = false;
        // The meshing of a face of many edges is long: the run's stop breaks it
        // off, and the broken-off triangulation is never handed out.
        BRepMesh_IncrementalMesh mesher(
            impl->copy, parameters, Message_ProgressIndicator::Start(detail::runStopProgress()));
        detail::checkRunStop();
        if (!mesher.IsDone()) {
            return nullptr;
        }
        impl->collected.resize(impl->faces.size());
        return std::make_unique<Tessellation>(std::move(impl));
    });
}

MassValues massValues(const Body& body)
{
    return detail::guarded("massValues", MassValues {}, [&] {
        MassValues values;
        GProp_GProps surface;
        BRepGProp::SurfaceProperties(body.impl().shape, surface, /*SkipShared*/ true);
        GProp_GProps volume;
        BRepGProp::VolumeProperties(body.impl().shape, volume, /*OnlyClosed*/ false, /*SkipShared*/ true);
        values.area = surface.Mass();
        values.volume = volume.Mass();
        const GProp_GProps& source = std::abs(values.volume) > 0.0 ? volume : surface;
        if (std::abs(source.Mass()) > 0.0) {
            const gp_Pnt c = source.CentreOfMass();
            values.centroid = toPoint(c);
        }
        return values;
    });
}

double volumeWithin(const Body& body, double relativeError)
{
    return detail::guarded("volumeWithin", 0.0, [&] {
        GProp_GProps volume;
        BRepGProp::VolumeProperties(
            body.impl().shape, volume, relativeError, /*OnlyClosed*/ false, /*SkipShared*/ true);
        return volume.Mass();
    });
}

} // namespace nkgeo::kit
