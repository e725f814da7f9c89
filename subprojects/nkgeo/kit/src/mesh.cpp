#include "impl.h"
#include "occtthreads.h"
#include "runstopprogress.h"

#include <nkcore/deadline.h>
#include <nkgeo/kit/mesh.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GProp_GProps.hxx>
#include <IMeshTools_Parameters.hxx>
#include <NCollection_DataMap.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

// Open CASCADE's Handle macro would rewrite CGAL's own names of that spelling.
#pragma push_macro("Handle")
#undef Handle
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#pragma pop_macro("Handle")

#include <cmath>
#include <deque>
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

// Plane faces of many edges are triangulated here rather than by BRepMesh,
// whose wire ordering and Delaunay stage grow with the square of a face's
// edges and do not look at the run's stop: the face's boundary points (the
// neighbours' points on shared edges, so that the meshes meet exactly) go into
// a constrained Delaunay triangulation of the plane's (u,v), and the triangles
// inside the face are those at odd depth of nesting behind the boundary.
namespace planar {

// Above this many edges a plane face is triangulated here. BRepMesh takes
// about 20 ms for a face of 300 edges, 75 ms for 1,000 and 580 ms for 2,000;
// the triangulation here 3 ms for 400 and 40 ms for 2,000. Faces of fewer
// edges mesh as they always did.
constexpr int manyEdges = 300;

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
struct FaceInfo {
    int depth = -1;
};
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
using FaceBase
    = CGAL::Constrained_triangulation_face_base_2<Kernel, CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Constraints may meet only at common ends: a loop that touches itself or
// another one throws, and the face goes to BRepMesh.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::No_constraint_intersection_tag>;

bool isLarge(const TopoDS_Face& face)
{
    int edges = 0;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        if (++edges > manyEdges) {
            break;
        }
    }
    if (edges <= manyEdges) {
        return false;
    }
    return BRepAdaptor_Surface(face, false).GetType() == GeomAbs_Plane;
}

// An edge's mesh points in the order of its parameter, in world coordinates.
struct EdgePoints {
    std::vector<gp_Pnt> points;
    std::vector<double> parameters;
};

// The points of the edge's polygon on a meshed neighbour, else the edge
// discretized as BRepMesh discretizes it (a line by its ends, a curve by
// tangential deflection).
bool edgePoints(const TopoDS_Edge& edge, const TopoDS_Face& face,
    const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces, const IMeshTools_Parameters& parameters,
    EdgePoints& out)
{
    out.points.clear();
    out.parameters.clear();
    if (edgeFaces.Contains(edge)) {
        for (const TopoDS_Shape& other : edgeFaces.FindFromKey(edge)) {
            if (other.IsSame(face)) {
                continue;
            }
            TopLoc_Location location;
            const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(TopoDS::Face(other), location);
            if (tri.IsNull()) {
                continue;
            }
            const Handle(Poly_PolygonOnTriangulation) polygon = BRep_Tool::PolygonOnTriangulation(edge, tri, location);
            if (polygon.IsNull() || polygon->NbNodes() < 2) {
                continue;
            }
            const gp_Trsf trsf = location.Transformation();
            const TColStd_Array1OfInteger& nodes = polygon->Nodes();
            for (int i = nodes.Lower(); i <= nodes.Upper(); ++i) {
                if (nodes(i) < 1 || nodes(i) > tri->NbNodes()) {
                    return false;
                }
                out.points.push_back(tri->Node(nodes(i)).Transformed(trsf));
            }
            if (polygon->HasParameters()) {
                const TColStd_Array1OfReal& values = polygon->Parameters()->Array1();
                out.parameters.assign(values.begin(), values.end());
            }
            return true;
        }
    }
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(edge, first, last);
    if (first.IsNull() || last.IsNull()) {
        return false;
    }
    const BRepAdaptor_Curve curve(edge);
    if (curve.GetType() == GeomAbs_Line) {
        out.points = { BRep_Tool::Pnt(first), BRep_Tool::Pnt(last) };
        out.parameters = { curve.FirstParameter(), curve.LastParameter() };
        return true;
    }
    const double minSize = std::max(0.1 * parameters.Deflection, Precision::Confusion());
    const GCPnts_TangentialDeflection discretizer(
        curve, parameters.Angle, parameters.Deflection, 2, Precision::PConfusion(), minSize);
    if (discretizer.NbPoints() < 2) {
        return false;
    }
    for (int i = 1; i <= discretizer.NbPoints(); ++i) {
        out.points.push_back(discretizer.Value(i));
        out.parameters.push_back(discretizer.Parameter(i));
    }
    out.points.front() = BRep_Tool::Pnt(first);
    out.points.back() = BRep_Tool::Pnt(last);
    return true;
}

// Depth of nesting behind constrained edges, from the unbounded outside (0) in.
void markDepths(Cdt& cdt)
{
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) {
        f->info().depth = -1;
    }
    std::deque<Cdt::Edge> border;
    const auto flood = [&](Cdt::Face_handle start, int depth) {
        std::deque<Cdt::Face_handle> queue { start };
        while (!queue.empty()) {
            const Cdt::Face_handle f = queue.front();
            queue.pop_front();
            if (f->info().depth != -1) {
                continue;
            }
            f->info().depth = depth;
            for (int i = 0; i < 3; ++i) {
                const Cdt::Face_handle n = f->neighbor(i);
                if (n->info().depth == -1) {
                    if (cdt.is_constrained(Cdt::Edge(f, i))) {
                        border.emplace_back(f, i);
                    } else {
                        queue.push_back(n);
                    }
                }
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    while (!border.empty()) {
        const Cdt::Edge e = border.front();
        border.pop_front();
        const Cdt::Face_handle n = e.first->neighbor(e.second);
        if (n->info().depth == -1) {
            flood(n, e.first->info().depth + 1);
        }
    }
}

struct Occurrence {
    TopoDS_Edge edge;
    // The edge runs against its parameter in the face's boundary.
    bool reversed = false;
    std::vector<Cdt::Vertex_handle> vertices;
    std::vector<double> parameters;
};

// Triangulates the plane face and attaches the triangulation and its edges'
// polygons to the face; false (nothing attached) when the face does not give
// a triangulation that covers exactly its area.
bool triangulate(const TopoDS_Face& face, const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces,
    const IMeshTools_Parameters& parameters)
{
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    const gp_Pln plane = BRepAdaptor_Surface(forward, false).Plane();
    nkcore::DeadlineCheck check(2048);
    Cdt cdt;
    std::vector<gp_Pnt> nodes;
    NCollection_DataMap<TopoDS_Shape, Cdt::Vertex_handle, TopTools_ShapeMapHasher> atVertex;
    NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> seen;
    std::vector<Occurrence> occurrences;
    Cdt::Face_handle hint;
    const auto insert = [&](const gp_Pnt& p) {
        check();
        double u = 0.0;
        double v = 0.0;
        ElSLib::Parameters(plane, p, u, v);
        const std::size_t before = cdt.number_of_vertices();
        const Cdt::Vertex_handle vh = cdt.insert(Kernel::Point_2(u, v), hint);
        hint = vh->face();
        if (cdt.number_of_vertices() > before) {
            vh->info() = static_cast<int>(nodes.size());
            nodes.push_back(p);
        }
        return vh;
    };
    EdgePoints points;
    for (TopExp_Explorer ex(forward, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(edge)) {
            continue;
        }
        // An edge twice in the boundary (a slit) bounds the face on both sides.
        if (!seen.Bind(edge, 0)) {
            return false;
        }
        if (!edgePoints(edge, face, edgeFaces, parameters, points) || points.points.size() < 2) {
            return false;
        }
        TopoDS_Vertex ends[2];
        TopExp::Vertices(edge, ends[0], ends[1]);
        Occurrence occurrence;
        occurrence.edge = edge;
        occurrence.reversed = edge.Orientation() == TopAbs_REVERSED;
        occurrence.parameters = std::move(points.parameters);
        const std::size_t count = points.points.size();
        for (std::size_t i = 0; i < count; ++i) {
            const bool end = i == 0 || i + 1 == count;
            const TopoDS_Vertex& vertex = ends[i == 0 ? 0 : 1];
            // The loops close at their vertices: each vertex is one point,
            // whichever neighbour's polygon reached it first.
            if (end && !vertex.IsNull() && atVertex.IsBound(vertex)) {
                occurrence.vertices.push_back(atVertex.Find(vertex));
                continue;
            }
            occurrence.vertices.push_back(insert(points.points[i]));
            if (end && !vertex.IsNull()) {
                atVertex.Bind(vertex, occurrence.vertices.back());
            }
        }
        occurrences.push_back(std::move(occurrence));
    }
    if (cdt.dimension() != 2) {
        return false;
    }
    for (const Occurrence& o : occurrences) {
        for (std::size_t i = 0; i + 1 < o.vertices.size(); ++i) {
            check();
            if (o.vertices[i] != o.vertices[i + 1]) {
                cdt.insert_constraint(o.vertices[i], o.vertices[i + 1]);
            }
        }
    }
    markDepths(cdt);

    // The boundary's own area (the material left of each edge in its
    // direction along the face) against the triangles' sum.
    const auto cross = [](const Kernel::Point_2& a, const Kernel::Point_2& b) { return a.x() * b.y() - a.y() * b.x(); };
    double boundary = 0.0;
    for (const Occurrence& o : occurrences) {
        double sum = 0.0;
        for (std::size_t i = 0; i + 1 < o.vertices.size(); ++i) {
            sum += cross(o.vertices[i]->point(), o.vertices[i + 1]->point());
        }
        boundary += o.reversed ? -sum : sum;
    }
    boundary *= 0.5;
    std::vector<Poly_Triangle> triangles;
    double covered = 0.0;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        check();
        if (f->info().depth % 2 != 1) {
            continue;
        }
        const Kernel::Point_2& a = f->vertex(0)->point();
        const Kernel::Point_2& b = f->vertex(1)->point();
        const Kernel::Point_2& c = f->vertex(2)->point();
        covered += 0.5 * ((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x()));
        // Counter-clockwise in (u,v), as BRepMesh gives them.
        triangles.emplace_back(f->vertex(0)->info() + 1, f->vertex(1)->info() + 1, f->vertex(2)->info() + 1);
    }
    if (!(boundary > 0.0) || std::abs(covered - boundary) > 1e-9 * boundary || triangles.empty()) {
        spdlog::debug("Plane face of {} edges left to the mesher: triangles cover {} of its area {}",
            occurrences.size(), covered, boundary);
        return false;
    }

    const gp_Trsf toFace = face.Location().Transformation().Inverted();
    Handle(Poly_Triangulation) tri
        = new Poly_Triangulation(static_cast<int>(nodes.size()), static_cast<int>(triangles.size()), true);
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
        const int n = v->info();
        tri->SetNode(n + 1, nodes[static_cast<std::size_t>(n)].Transformed(toFace));
        tri->SetUVNode(n + 1, gp_Pnt2d(v->point().x(), v->point().y()));
    }
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        tri->SetTriangle(static_cast<int>(t + 1), triangles[t]);
    }
    tri->Deflection(parameters.Deflection);
    BRep_Builder builder;
    builder.UpdateFace(face, tri);
    for (const Occurrence& o : occurrences) {
        TColStd_Array1OfInteger indices(1, static_cast<int>(o.vertices.size()));
        for (std::size_t i = 0; i < o.vertices.size(); ++i) {
            indices(static_cast<int>(i + 1)) = o.vertices[i]->info() + 1;
        }
        Handle(Poly_PolygonOnTriangulation) polygon;
        if (o.parameters.size() == o.vertices.size()) {
            TColStd_Array1OfReal values(1, static_cast<int>(o.parameters.size()));
            for (std::size_t i = 0; i < o.parameters.size(); ++i) {
                values(static_cast<int>(i + 1)) = o.parameters[i];
            }
            polygon = new Poly_PolygonOnTriangulation(indices, values);
        } else {
            polygon = new Poly_PolygonOnTriangulation(indices);
        }
        builder.UpdateEdge(o.edge, polygon, tri, face.Location());
    }
    return true;
}

// The face triangulated here, or false for BRepMesh to mesh it; the run's
// stop passes through.
bool triangulateOrDecline(const TopoDS_Face& face, const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces,
    const IMeshTools_Parameters& parameters)
{
    try {
        return triangulate(face, edgeFaces, parameters);
    } catch (const Cdt::Intersection_of_constraints_exception&) {
        spdlog::debug("Plane face left to the mesher: its boundary touches or crosses itself");
    } catch (const CGAL::Failure_exception& failure) {
        spdlog::debug("Plane face left to the mesher: {}", failure.what());
    } catch (const Standard_Failure& failure) {
        spdlog::debug("Plane face left to the mesher: {} {}", failure.DynamicType()->Name(),
            failure.GetMessageString() ? failure.GetMessageString() : "");
    }
    return false;
}

} // namespace planar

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
        // The copy and the maps of a body of many faces take a while.
        detail::checkRunStop();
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
        detail::checkRunStop();

        IMeshTools_Parameters parameters;
        parameters.Deflection = settings.chordTolerance;
        parameters.Angle = settings.angleDegrees * std::numbers::pi / 180.0;
        detail::useProgramThreads();
        parameters.InParallel = true;
        parameters.Relative = false;
        std::vector<std::size_t> large;
        for (std::size_t f = 0; f < impl->faces.size(); ++f) {
            if (planar::isLarge(impl->faces[f])) {
                large.push_back(f);
            }
        }
        // The meshing is long for many faces: the run's stop breaks it off,
        // and the broken-off triangulation is never handed out.
        const auto mesh = [&](const TopoDS_Shape& shape) {
            BRepMesh_IncrementalMesh mesher(
                shape, parameters, Message_ProgressIndicator::Start(detail::runStopProgress()));
            detail::checkRunStop();
            return mesher.IsDone();
        };
        if (large.empty()) {
            if (!mesh(impl->copy)) {
                return nullptr;
            }
        } else {
            // The other faces first, together, so that the edges they share
            // keep one discretization, which the large faces then take over.
            BRep_Builder builder;
            TopoDS_Compound others;
            builder.MakeCompound(others);
            TopoDS_Compound declined;
            builder.MakeCompound(declined);
            std::size_t next = 0;
            for (std::size_t f = 0; f < impl->faces.size(); ++f) {
                if (next < large.size() && large[next] == f) {
                    ++next;
                } else {
                    builder.Add(others, impl->faces[f]);
                }
            }
            if (impl->faces.size() > large.size() && !mesh(others)) {
                return nullptr;
            }
            bool anyDeclined = false;
            for (const std::size_t f : large) {
                if (!planar::triangulateOrDecline(impl->faces[f], impl->edgeFaces, parameters)) {
                    builder.Add(declined, impl->faces[f]);
                    anyDeclined = true;
                }
            }
            if (anyDeclined && !mesh(declined)) {
                return nullptr;
            }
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
