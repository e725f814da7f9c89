/*
 * Numbers the faces, edges and vertices of a body and answers geometric questions by those
 * numbers. The constructor fills the kit's maps, and buildTopology derives loops, shells and
 * solids from them; the free functions later use the same maps, so a number has meaning just for
 * the IndexedBody it came from. edgeAt and faceAt hand out shapes turned forward: the direction of
 * a use is kept in the topology and comes back as a `forward` argument. Queries on kit geometry
 * run inside detail::guarded, so a kit failure turns into the fallback given there.
 */
#include "impl.h"

#include <nkgeo/d2/segment.h>
#include <nkgeo/kit/indexedbody.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace nkgeo::kit {
namespace {

// The kit counts from 1 and answers 0 for an unknown shape; here numbers start at 0 and noIndex
// stands for unknown. The lookup ignores orientation, so an edge and its reversed use get the same
// number.
std::uint32_t indexOf(const TopTools_IndexedMapOfShape& map, const TopoDS_Shape& shape)
{
    const int i = shape.IsNull() ? 0 : map.FindIndex(shape);
    return i == 0 ? noIndex : static_cast<std::uint32_t>(i - 1);
}

// True when the wire's stored order already walks the loop: each oriented edge
// starts where the one before it ends, and the last ends where the first starts.
bool isChained(const std::vector<TopoDS_Edge>& edges)
{
    if (edges.empty()) {
        return false;
    }
    // The index wraps, so the last edge is compared with the first, and a single edge chains when
    // it is closed.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // Orientation is taken into account: the last vertex of a reversed edge is the one where
        // its curve starts.
        const TopoDS_Vertex end = TopExp::LastVertex(edges[i], /*cumulOri*/ true);
        const TopoDS_Vertex start = TopExp::FirstVertex(edges[(i + 1) % edges.size()], /*cumulOri*/ true);
        if (end.IsNull() || start.IsNull() || !end.IsSame(start)) {
            return false;
        }
    }
    return true;
}

// Lists the wire's edges in walking order. The stored order is tried first, then the same order
// backwards, and the kit's explorer is used when neither chains.
Loop loopOf(const TopoDS_Wire& wire, const TopoDS_Face& face, const TopTools_IndexedMapOfShape& edges)
{
    std::vector<TopoDS_Edge> stored;
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
        if (it.Value().ShapeType() == TopAbs_EDGE) {
            stored.push_back(TopoDS::Edge(it.Value()));
        }
    }
    Loop loop;
    const auto take = [&](const std::vector<TopoDS_Edge>& order) {
        loop.coedges.clear();
        for (const auto& e : order) {
            // The flag compares the use with the forward edge that edgeAt returns, so it can be
            // passed back as `forward` to the edge functions.
            loop.coedges.push_back({ indexOf(edges, e), e.Orientation() == TopAbs_FORWARD });
        }
    };
    // A seam edge appears twice in its wire; the stored order is then ambiguous.
    if (stored.size() > 2 && isChained(stored)) {
        take(stored);
        return loop;
    }
    // A wire reversed in its face holds its edges in the opposite walking
    // order: walked from its first edge, that is the stored order backwards.
    // This is what the wire explorer finds, without its vertex map.
    if (stored.size() > 2) {
        std::vector<TopoDS_Edge> backwards;
        backwards.reserve(stored.size());
        backwards.push_back(stored[0]);
        // Stored edges e0, e1, e2, e3 become e0, e3, e2, e1: the start is kept and the rest
        // reversed.
        for (std::size_t i = stored.size() - 1; i > 0; --i) {
            backwards.push_back(stored[i]);
        }
        if (isChained(backwards)) {
            take(backwards);
            return loop;
        }
    }
    std::vector<TopoDS_Edge> walked;
    for (BRepTools_WireExplorer it(wire, face); it.More(); it.Next()) {
        walked.push_back(it.Current());
    }
    // The walk cannot order a broken or non-manifold loop: keep its stored order then.
    take(walked.size() == stored.size() ? walked : stored);
    return loop;
}

// Solids and shells in first-seen order, without walking below the shells.
void collectShellsAndSolids(
    const TopoDS_Shape& shape, TopTools_IndexedMapOfShape& shells, TopTools_IndexedMapOfShape& solids)
{
    // The maps ignore orientation and keep the first entry, so a shell met twice has one number.
    // Loose faces and wires fall to the default case and belong to no shell.
    switch (shape.ShapeType()) {
    case TopAbs_SHELL:
        shells.Add(shape);
        return;
    case TopAbs_SOLID:
        solids.Add(shape);
        [[fallthrough]];
    case TopAbs_COMPOUND:
    case TopAbs_COMPSOLID:
        for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
            collectShellsAndSolids(it.Value(), shells, solids);
        }
        return;
    default:
        return;
    }
}

// Needs the face, edge and vertex maps filled beforehand. The order inside matters as well: the
// faces at each vertex are read from the loops and edge ends built before them, and the solids
// refer to shell numbers.
Topology buildTopology(const IndexedBody::Impl& body)
{
    Topology topo;
    topo.vertexCount = static_cast<std::uint32_t>(body.vertices.Extent());
    topo.faces.resize(body.faces.Extent());
    for (int f = 1; f <= body.faces.Extent(); ++f) {
        // Turned forward, the face gives its loops as they run on the surface itself. Whether a
        // shell uses the face reversed is recorded with the shell.
        const TopoDS_Face face = TopoDS::Face(body.faces(f).Oriented(TopAbs_FORWARD));
        Face& out = topo.faces[f - 1];
        out.hasSurface = !BRep_Tool::Surface(face).IsNull();
        std::vector<TopoDS_Wire> wires;
        for (TopoDS_Iterator it(face); it.More(); it.Next()) {
            if (it.Value().ShapeType() == TopAbs_WIRE) {
                wires.push_back(TopoDS::Wire(it.Value()));
            }
        }
        // With several loops the outer one is moved to the front, so that it is found at index 0.
        if (wires.size() > 1 && out.hasSurface) {
            // On a plane the outer loop is the one whose box holds all others; the
            // kit's own test misreads loops of approximated curves (developed faces).
            TopoDS_Wire outer;
            if (!Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face)).IsNull()) {
                double largest = -1.0;
                for (const auto& w : wires) {
                    Bnd_Box box;
                    // The last argument keeps the box to the exact geometry, whether or not a
                    // triangulation is present.
                    BRepBndLib::Add(w, box, false);
                    if (box.IsVoid()) {
                        continue;
                    }
                    const double size = box.SquareExtent();
                    // The start value of -1 lets a box of size zero win when there is no larger
                    // one; between equal boxes the first stays.
                    if (size > largest) {
                        largest = size;
                        outer = w;
                    }
                }
            }
            // Reached for a surface that is not a plane, or when none of the boxes held anything.
            if (outer.IsNull()) {
                outer = ShapeAnalysis::OuterWire(face);
            }
            for (std::size_t i = 0; i < wires.size(); ++i) {
                if (wires[i].IsSame(outer)) {
                    // The other loops keep their order: with C as the outer loop, A, B, C becomes
                    // C, A, B.
                    std::rotate(wires.begin(), wires.begin() + static_cast<std::ptrdiff_t>(i),
                        wires.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    break;
                }
            }
        }
        for (const auto& w : wires) {
            out.loops.push_back(loopOf(w, face, body.edges));
        }
    }
    topo.edges.resize(body.edges.Extent());
    for (int e = 1; e <= body.edges.Extent(); ++e) {
        const TopoDS_Edge edge = TopoDS::Edge(body.edges(e).Oriented(TopAbs_FORWARD));
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(edge, v1, v2);
        Edge& out = topo.edges[e - 1];
        out.startVertex = indexOf(body.vertices, v1);
        // A closed edge such as a full circle has one vertex: it is stored as the start, and the
        // end is noIndex.
        out.endVertex = (!v1.IsNull() && v1.IsSame(v2)) ? noIndex : indexOf(body.vertices, v2);
        out.degenerated = BRep_Tool::Degenerated(edge);
    }
    // Faces at each vertex, from the loops: faces are walked in order, so a
    // face can only repeat at the end of a vertex's list.
    topo.vertexFaces.resize(body.vertices.Extent());
    for (std::uint32_t f = 0; f < topo.faces.size(); ++f) {
        for (const auto& loop : topo.faces[f].loops) {
            for (const auto& c : loop.coedges) {
                // An edge number outside the table has no end vertices to look up.
                if (c.edge >= topo.edges.size()) {
                    continue;
                }
                for (const auto v : { topo.edges[c.edge].startVertex, topo.edges[c.edge].endVertex }) {
                    // A closed edge contributes noIndex for its end, which is skipped. A face that
                    // is already last in the list is passed over without a search.
                    if (v != noIndex && (topo.vertexFaces[v].empty() || topo.vertexFaces[v].back() != f)) {
                        auto& list = topo.vertexFaces[v];
                        if (std::find(list.begin(), list.end(), f) == list.end()) {
                            list.push_back(f);
                        }
                    }
                }
            }
        }
    }
    TopTools_IndexedMapOfShape shells, solids;
    collectShellsAndSolids(body.shape, shells, solids);
    topo.shells.resize(shells.Extent());
    // A shell is kept as first found in its solid, with the orientation it has
    // there: the faces' orientations read through it are already those in the
    // solid. (A sweep against the normal of its face makes a solid whose shell
    // is reversed; turning its faces once more would make it inside out.)
    for (int s = 1; s <= shells.Extent(); ++s) {
        for (TopoDS_Iterator it(shells(s)); it.More(); it.Next()) {
            if (it.Value().ShapeType() == TopAbs_FACE) {
                topo.shells[s - 1].faces.push_back(
                    { indexOf(body.faces, it.Value()), it.Value().Orientation() == TopAbs_REVERSED });
            }
        }
    }
    topo.solids.resize(solids.Extent());
    for (int s = 1; s <= solids.Extent(); ++s) {
        for (TopoDS_Iterator it(solids(s)); it.More(); it.Next()) {
            if (it.Value().ShapeType() == TopAbs_SHELL) {
                // The lookup ignores orientation, so a shell is recognised even when this solid
                // holds it the other way round than it was first met.
                const std::uint32_t shell = indexOf(shells, it.Value());
                if (shell != noIndex) {
                    topo.solids[s - 1].shells.push_back(shell);
                    // Marks shells that belong to a solid; a loose shell is not reached here.
                    topo.shells[shell].bounding = true;
                }
            }
        }
    }
    return topo;
}

// Turned forward, the edge has its parameter rising along its own curve, whichever use of it the
// map met first. The number has to be a valid one, as it is not checked here.
TopoDS_Edge edgeAt(const IndexedBody& body, std::uint32_t edge)
{
    return TopoDS::Edge(body.impl().edges(static_cast<int>(edge) + 1).Oriented(TopAbs_FORWARD));
}

// On the forward face, normals and derivatives are those of the surface, not of the face as its
// shell uses it.
TopoDS_Face faceAt(const IndexedBody& body, std::uint32_t face)
{
    return TopoDS::Face(body.impl().faces(static_cast<int>(face) + 1).Oriented(TopAbs_FORWARD));
}

Point3d toPoint(const gp_Pnt& p)
{
    return Point3d(p.X(), p.Y(), p.Z());
}
Vector3d toVector(const gp_Vec& v)
{
    return Vector3d { v.X(), v.Y(), v.Z() };
}

// One-sided derivatives: at a knot of a B-spline the two sides may differ.
gp_Vec sidedDerivative(const BRepAdaptor_Curve& c, double u, bool fromAbove)
{
    if (c.GetType() == GeomAbs_BSplineCurve) {
        const Handle(Geom_BSplineCurve) spline = c.BSpline();
        int i1 = 0, i2 = 0;
        // On a knot, to within 1e-12, the kit returns the same index twice; otherwise it returns
        // the two knots around u.
        spline->LocateU(u, 1e-12, i1, i2);
        if (i1 == i2) {
            // On a knot: the span below or above it.
            if (fromAbove) {
                // For a polyline with a corner at this knot, the span above gives the direction
                // after the corner; the other branch gives the one before it.
                i2 = std::min(i1 + 1, spline->LastUKnotIndex());
            } else {
                i1 = std::max(i2 - 1, spline->FirstUKnotIndex());
            }
        }
        gp_Pnt p;
        gp_Vec d;
        // At the very first or last knot the side asked for may have no span. The indices are then
        // still equal and the plain derivative below answers.
        if (i1 < i2) {
            spline->LocalD1(u, i1, i2, p, d);
            return d;
        }
    }
    gp_Pnt p;
    gp_Vec d;
    c.D1(u, p, d);
    return d;
}

gp_Vec leftDerivative(const BRepAdaptor_Curve& c, double u)
{
    return sidedDerivative(c, u, false);
}
gp_Vec rightDerivative(const BRepAdaptor_Curve& c, double u)
{
    return sidedDerivative(c, u, true);
}

// A degenerated edge is a single place in space, so its first vertex stands for it. Without a
// vertex the result is the origin.
gp_Pnt vertexPoint(const TopoDS_Edge& edge)
{
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(edge, v1, v2);
    return v1.IsNull() ? gp_Pnt() : BRep_Tool::Pnt(v1);
}

} // namespace

// The copied shape shares its geometry with the body. The maps have to be complete before
// buildTopology runs, and the topology is assigned as a whole, so a kit failure on the way leaves
// it empty.
IndexedBody::IndexedBody(const Body& body)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->shape = body.impl().shape;
    detail::guarded("topology index", false, [&] {
        TopExp::MapShapes(m_impl->shape, TopAbs_FACE, m_impl->faces);
        TopExp::MapShapes(m_impl->shape, TopAbs_EDGE, m_impl->edges);
        TopExp::MapShapes(m_impl->shape, TopAbs_VERTEX, m_impl->vertices);
        m_impl->topology = buildTopology(*m_impl);
        return true;
    });
}

// Defaulted here, where Impl is a complete type, because the unique_ptr needs that to destroy it.
IndexedBody::IndexedBody(IndexedBody&&) noexcept = default;
IndexedBody& IndexedBody::operator=(IndexedBody&&) noexcept = default;
IndexedBody::~IndexedBody() = default;

const Topology& IndexedBody::topology() const
{
    return m_impl->topology;
}

Point3d vertexPoint(const IndexedBody& body, std::uint32_t vertex)
{
    return detail::guarded("vertex point", Point3d {},
        [&] { return toPoint(BRep_Tool::Pnt(TopoDS::Vertex(body.impl().vertices(static_cast<int>(vertex) + 1)))); });
}

// Compares counts: faces, edges, vertices, loops of each face and coedges of each loop. Positions
// and the edge numbers in the loops are not looked at, so two boxes of different size compare
// equal if their faces are numbered alike.
bool sameStructure(const IndexedBody& a, const IndexedBody& b)
{
    const Topology& ta = a.topology();
    const Topology& tb = b.topology();
    if (ta.faces.size() != tb.faces.size() || ta.edges.size() != tb.edges.size() || ta.vertexCount != tb.vertexCount) {
        return false;
    }
    for (std::size_t f = 0; f < ta.faces.size(); ++f) {
        const auto& la = ta.faces[f].loops;
        const auto& lb = tb.faces[f].loops;
        if (la.size() != lb.size()) {
            return false;
        }
        for (std::size_t l = 0; l < la.size(); ++l) {
            if (la[l].coedges.size() != lb[l].coedges.size()) {
                return false;
            }
        }
    }
    return true;
}

// t is a fraction of the parameter range, so 0.5 is the middle in parameter and not necessarily in
// length.
Point3d edgePoint(const IndexedBody& body, std::uint32_t edge, double t)
{
    return detail::guarded("edge point", Point3d {}, [&] {
        const TopoDS_Edge e = edgeAt(body, edge);
        // A degenerated edge has no 3D curve to evaluate, so its vertex answers for every t.
        if (BRep_Tool::Degenerated(e)) {
            return toPoint(vertexPoint(e));
        }
        BRepAdaptor_Curve c(e);
        return toPoint(c.Value(c.FirstParameter() + t * (c.LastParameter() - c.FirstParameter())));
    });
}

// The derivative is taken by the curve's own parameter, not by the fraction t, and follows the
// curve's direction. At a knot where the sides differ it is the one before the knot.
Vector3d edgeDerivative(const IndexedBody& body, std::uint32_t edge, double t)
{
    return detail::guarded("edge derivative", Vector3d {}, [&] {
        const TopoDS_Edge e = edgeAt(body, edge);
        if (BRep_Tool::Degenerated(e)) {
            return Vector3d {};
        }
        BRepAdaptor_Curve c(e);
        return toVector(leftDerivative(c, c.FirstParameter() + t * (c.LastParameter() - c.FirstParameter())));
    });
}

double edgeLength(const IndexedBody& body, std::uint32_t edge)
{
    return detail::guarded("edge length", 0.0, [&] {
        const TopoDS_Edge e = edgeAt(body, edge);
        if (BRep_Tool::Degenerated(e)) {
            return 0.0;
        }
        BRepAdaptor_Curve c(e);
        // The edge's own tolerance sets the precision of the numeric length.
        return GCPnts_AbscissaPoint::Length(c, c.FirstParameter(), c.LastParameter(), BRep_Tool::Tolerance(e));
    });
}

// Finds the circle an edge runs on, if there is one. Planar edges that are not straight get a
// centre fitted from two points and their tangents; unless the kit already knows the curve as a
// circle, the fit is then checked at samples along it.
EdgeCircle classifyEdgeCurve(const IndexedBody& body, std::uint32_t edge)
{
    return detail::guarded("edge circle test", EdgeCircle {}, [&]() -> EdgeCircle {
        const TopoDS_Edge e = edgeAt(body, edge);
        if (BRep_Tool::Degenerated(e)) {
            return {};
        }
        TopLoc_Location loc;
        double f = 0.0, l = 0.0;
        Handle(Geom_Curve) raw = BRep_Tool::Curve(e, loc, f, l);
        if (raw.IsNull()) {
            return {};
        }
        // The stored curve lies in the edge's own frame; the location brings it to where the edge
        // is in the body.
        Handle(Geom_Curve) curve = Handle(Geom_Curve)::DownCast(raw->Transformed(loc.Transformation()));
        gp_XYZ normalXYZ;
        // A straight edge has to be ruled out separately, as it is planar too but has no circle.
        if (!ShapeAnalysis_Curve::IsPlanar(curve, normalXYZ, 1e-4) || isLinearEdge(body, edge, 1e-4)) {
            return {};
        }
        // Without a plane normal the radial directions computed below would all be zero.
        if (normalXYZ.Modulus() < 1e-300) {
            return {};
        }
        const gp_Vec n(normalXYZ);
        BRepAdaptor_Curve c(e);
        const double t0 = c.FirstParameter(), t1 = c.LastParameter(), tm = t0 + 0.5 * (t1 - t0);
        const gp_Pnt s = c.Value(t0), en = c.Value(t1), m = c.Value(tm);
        // The end tangents are taken from inside the range: after the start and before the end.
        const gp_Vec ts = rightDerivative(c, t0), te = leftDerivative(c, t1), tmv = leftDerivative(c, tm);
        const double dsm = s.SquareDistance(m), dse = s.SquareDistance(en), dme = m.SquareDistance(en);
        gp_Pnt p1, p2;
        gp_Vec v1, v2;
        // The farthest two of start, middle and end are used, since a short chord gives a poor
        // radius. On a full circle start and end coincide, so the chord from start to middle, a
        // diameter, is chosen.
        if (dsm >= dse && dsm >= dme) {
            p1 = s, v1 = ts, p2 = m, v2 = tmv;
        } else if (dse >= dme) {
            p1 = s, v1 = ts, p2 = en, v2 = te;
        } else {
            p1 = m, v1 = tmv, p2 = en, v2 = te;
        }
        const gp_Vec k(p1, p2);
        // A tangent crossed with the plane normal points along the radius, outwards or inwards
        // depending on the sense of rotation.
        gp_Vec u1 = v1.Crossed(n), u2 = v2.Crossed(n);
        // On a circle both radial directions point outwards or both inwards, so their projections
        // on the chord have opposite signs. Equal signs, or a zero, mean this is not an arc.
        if ((u1 * k) * (u2 * k) >= 0.0) {
            return {};
        }
        // Here both point outwards. Turned round, they point to the centre, which the step along
        // u1 below relies on.
        if (u2 * k > 0.0) {
            u1.Reverse();
            u2.Reverse();
        }
        const double angle = u1.Angle(u2);
        // Half the chord is r times the sine of half the angle. For a quarter circle of radius 2
        // the chord is 2.828 and the angle 90 degrees: 1.414 / 0.7071 = 2.
        const double r = (k.Magnitude() / 2.0) / std::sin(angle / 2.0);
        // Parallel radial directions give an angle of 0 and so an infinite radius.
        if (!std::isfinite(r) || u1.Magnitude() < 1e-300) {
            return {};
        }
        const gp_Pnt center = p1.Translated(u1 * (r / u1.Magnitude()));
        // A degenerate fit: the centre collapses onto the first point.
        if (r * r * 1e-12 > p1.SquareDistance(center)) {
            return {};
        }
        const EdgeCircle found { toPoint(center), r, true };
        // A curve the kit already holds as a circle needs no sampling.
        if (c.GetType() == GeomAbs_Circle) {
            return found;
        }
        // The centre was laid off from p1 at distance r, so p1 fits by construction and p2 is the
        // first real test.
        if (std::abs(p2.Distance(center) - r) > 1e-4) {
            return {};
        }
        std::vector<double> samples;
        if (c.GetType() == GeomAbs_BSplineCurve) {
            const Handle(Geom_BSplineCurve) spline = c.BSpline();
            for (int i = 1; i <= spline->NbKnots(); ++i) {
                // The edge may use a part of its spline; knots outside that part say nothing about
                // it.
                if (spline->Knot(i) >= t0 && spline->Knot(i) <= t1) {
                    samples.push_back(spline->Knot(i));
                }
            }
        }
        // Few knots would leave the curve between them untested, so five evenly spread parameters
        // are added, both ends included.
        if (samples.size() <= 4) {
            for (int i = 0; i <= 4; ++i) {
                samples.push_back(t0 + (t1 - t0) * i / 4.0);
            }
        }
        const double tangentScale = v1.Magnitude();
        for (const double x : samples) {
            const gp_Pnt p = c.Value(x);
            const gp_Vec t = rightDerivative(c, x);
            // The product of radius and tangent grows with the size of the circle and with the
            // speed of the parameter, so its limit is scaled by both: with r = 10 and a first
            // tangent of length 10 it is 0.01 * 10 * 10 = 1.
            if (gp_Vec(center, p) * t >= 0.01 * r * tangentScale || std::abs(p.Distance(center) - r) >= 0.0016) {
                return {};
            }
        }
        return found;
    });
}

// Runs a curve through the points or close to them, and falls back to the straight line from the
// first to the last. The caller's `points` are edited: repeated neighbours and points on a
// straight run are removed.
Curve interpolatedCurve(std::vector<Point3d>& points, const std::vector<Vector3d>& tangents, double tolerance)
{
    // Removes repeats that follow each other; a closed run keeps its equal first and last points.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 2) {
        return {};
    }
    // Interior points on the chord of their neighbours go, from the end towards the front.
    for (std::size_t i = points.size(); i-- > 2;) {
        if (i >= points.size()) {
            continue;
        }
        // Tests the middle one of three points. Of A, B, C, D with C on the line from B to D, C
        // goes first, and the next step then tests B against A and D.
        const gp_Pnt a(points[i - 2].x(), points[i - 2].y(), points[i - 2].z());
        const gp_Pnt b(points[i - 1].x(), points[i - 1].y(), points[i - 1].z());
        const gp_Pnt cpt(points[i].x(), points[i].y(), points[i].z());
        const gp_Vec ac(a, cpt), ab(a, b);
        const double len2 = ac.SquareMagnitude();
        if (len2 > 0.0) {
            // `along` is where the foot of b falls on the chord, 0 at a and 1 at c, so a point
            // that sticks out past an end is kept. For a = (0, 0), b = (1, 0.5), c = (2, 0) along
            // is 0.5 and dist is 1 / 2 = 0.5.
            const double along = (ab * ac) / len2;
            const double dist = ab.Crossed(ac).Magnitude() / std::sqrt(len2);
            if (along >= 0.0 && along <= 1.0 && dist < tolerance) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i - 1));
            }
        }
    }
    // Made ahead of the guarded block to serve as its fallback. If the first and last points
    // coincide, it is a null curve.
    const Curve line = lineCurve(points.front(), points.back());
    return detail::guarded("interpolated curve", line, [&] {
        Handle(TColgp_HArray1OfPnt) array = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            array->SetValue(static_cast<int>(i) + 1, gp_Pnt(points[i].x(), points[i].y(), points[i].z()));
        }
        // More than nine points are approximated within the tolerance by a curve of degree 3 to 8,
        // which need not pass through them. Tangents are not used on this path.
        if (points.size() > 9) {
            GeomAPI_PointsToBSpline approx(array->Array1(), 3, 8, GeomAbs_C2, tolerance);
            return approx.IsDone() ? detail::wrap(approx.Curve()) : line;
        }
        if (points.size() == 2) {
            return line;
        }
        // `false` asks for a curve that is not periodic, even when the ends meet.
        GeomAPI_Interpolate interpolate(array, false, 1e-9);
        // The tangents are matched to the points by position. If thinning removed a point the
        // counts differ, and the tangents are then left out altogether rather than applied to the
        // wrong points.
        if (tangents.size() == points.size()) {
            TColgp_Array1OfVec t(1, static_cast<int>(tangents.size()));
            Handle(TColStd_HArray1OfBoolean) flags = new TColStd_HArray1OfBoolean(1, static_cast<int>(tangents.size()));
            for (std::size_t i = 0; i < tangents.size(); ++i) {
                t.SetValue(static_cast<int>(i) + 1, gp_Vec(tangents[i].x(), tangents[i].y(), tangents[i].z()));
                // A set flag makes the tangent at that point binding.
                flags->SetValue(static_cast<int>(i) + 1, Standard_True);
            }
            interpolate.Load(t, flags);
        }
        interpolate.Perform();
        return interpolate.IsDone() ? detail::wrap(interpolate.Curve()) : line;
    });
}

// True when the edge stays within `tol` of the straight line through its ends. The distance is to
// the endless line, so the order in which the samples lie along it is not checked.
bool isLinearEdge(const IndexedBody& body, std::uint32_t edge, double tol)
{
    return detail::guarded("edge linearity", false, [&] {
        const TopoDS_Edge e = edgeAt(body, edge);
        if (BRep_Tool::Degenerated(e)) {
            return false;
        }
        BRepAdaptor_Curve c(e);
        if (c.GetType() == GeomAbs_Line) {
            return true;
        }
        const double t0 = c.FirstParameter(), t1 = c.LastParameter();
        const gp_Pnt a = c.Value(t0), b = c.Value(t1);
        // Ends closer than 1e-8 give no direction for a line, so a closed edge is not linear.
        if (a.SquareDistance(b) < 1e-16) {
            return false;
        }
        const gp_Lin line(a, gp_Dir(gp_Vec(a, b)));
        // 31 samples strictly between the ends; the ends themselves define the line.
        for (int i = 1; i < 32; ++i) {
            if (line.Distance(c.Value(t0 + (t1 - t0) * i / 32.0)) > tol) {
                return false;
            }
        }
        return true;
    });
}

namespace {

// The circle through three points of the plane; none when they are collinear.
std::optional<std::pair<Point2d, double>> circleThrough(const Point2d& a, const Point2d& b, const Point2d& c)
{
    // d is four times the signed area of the triangle, so it vanishes for points on one line. The
    // negated test below also rejects NaN.
    const double d = 2.0 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    if (!(std::abs(d) > 1e-12)) {
        return std::nullopt;
    }
    const double a2 = a.x() * a.x() + a.y() * a.y(), b2 = b.x() * b.x() + b.y() * b.y(),
                 c2 = c.x() * c.x() + c.y() * c.y();
    // For (1, 0), (0, 1) and (-1, 0): d = 4, the numerators are 1 + 0 - 1 = 0 and -1 + 2 - 1 = 0,
    // so the centre is (0, 0) and the radius 1.
    const Point2d center((a2 * (b.y() - c.y()) + b2 * (c.y() - a.y()) + c2 * (a.y() - b.y())) / d,
        (a2 * (c.x() - b.x()) + b2 * (a.x() - c.x()) + c2 * (b.x() - a.x())) / d);
    return std::pair { center, distance(center, a) };
}

Point2d planePoint(const gp_Pnt& p)
{
    return Point2d(p.X(), p.Y());
}

} // namespace

// Appends the edge as lines and arcs when it really is made of them: a line, a circle in the
// plane, a polyline, or a spline that runs on one line or one circle. Anything else returns false
// and leaves `segments` as it was. The tests go from the curve type the kit reports to the shape
// found by measuring.
bool exactPlanarSegments(
    const IndexedBody& body, std::uint32_t edge, bool forward, double tol, std::vector<d2::Segment>& segments)
{
    return detail::guarded("edge as plane segments", false, [&] {
        const TopoDS_Edge e = edgeAt(body, edge);
        if (BRep_Tool::Degenerated(e)) {
            return false;
        }
        const BRepAdaptor_Curve c(e);
        const double t0 = c.FirstParameter(), t1 = c.LastParameter();
        if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0)) {
            return false;
        }
        // For a use against the curve the ends change places, and the segments then run from
        // `from` to `to` in the direction of the use.
        const gp_Pnt a = c.Value(forward ? t0 : t1);
        const gp_Pnt b = c.Value(forward ? t1 : t0);
        if (std::abs(a.Z()) > tol || std::abs(b.Z()) > tol) {
            return false;
        }
        const Point2d from = planePoint(a);
        const Point2d to = planePoint(b);
        const auto type = c.GetType();
        if (type == GeomAbs_Line) {
            segments.emplace_back(from, to);
            return true;
        }
        if (type == GeomAbs_Circle) {
            const gp_Circ circle = c.Circle();
            const gp_Dir axis = circle.Axis().Direction();
            // The axis has to be parallel to z, pointing either way; otherwise the circle would be
            // an ellipse in the plane.
            if (std::abs(std::abs(axis.Z()) - 1.0) > 1e-12 || std::abs(circle.Location().Z()) > tol) {
                return false;
            }
            // The curve's parameter turns counter-clockwise about its axis.
            const bool ccw = (axis.Z() > 0.0) == forward;
            const Point2d center(circle.Location().X(), circle.Location().Y());
            // Whether it is a full turn is read from the parameter range, since equal ends alone
            // cannot tell a whole circle from a tiny arc.
            const bool full = std::abs(t1 - t0 - 2.0 * std::numbers::pi) < 1e-9;
            if (!full && squaredDistance(from, to) < coincidenceSquaredDistance) {
                // An open arc whose ends a segment would take for one point.
                return false;
            }
            // A whole circle gets the same point twice, which segmentCurve reads as a full turn.
            // For the direction two reversals cancel: an axis pointing down on a use against the
            // curve gives false == false, hence counter-clockwise.
            segments.emplace_back(
                from, full ? from : to, center, ccw ? d2::Segment::Type::arcCcw : d2::Segment::Type::arcCw);
            return true;
        }
        if (type != GeomAbs_BSplineCurve) {
            return false;
        }
        const Handle(Geom_BSplineCurve) spline = c.BSpline();
        if (spline.IsNull()) {
            return false;
        }
        // Samples of the curve: their z, and their distance from the line or
        // circle the curve is taken for, stay within a small part of the tolerance.
        const double exact = 1e-3 * tol;
        // Gives the sample's x and y, or nothing when it lies off the plane by more than the
        // tolerance, which the callers treat as a failure.
        const auto flat = [&](double t) {
            const gp_Pnt p = c.Value(t);
            return std::abs(p.Z()) <= tol ? std::optional<Point2d>(planePoint(p)) : std::nullopt;
        };
        if (spline->Degree() == 1) {
            // A polyline: straight between its knots.
            std::vector<double> at { t0 };
            for (int i = spline->FirstUKnotIndex(); i <= spline->LastUKnotIndex(); ++i) {
                const double k = spline->Knot(i);
                // Knots at the ends of the range are left out because t0 and t1 are in the list
                // already; a repeat would make a line of zero length.
                if (k > t0 + 1e-12 && k < t1 - 1e-12) {
                    at.push_back(k);
                }
            }
            at.push_back(t1);
            if (!forward) {
                std::reverse(at.begin(), at.end());
            }
            // Collected separately so that a failure halfway leaves the caller's list untouched.
            std::vector<d2::Segment> lines;
            for (std::size_t i = 0; i + 1 < at.size(); ++i) {
                const auto p = flat(at[i]);
                const auto q = flat(at[i + 1]);
                const auto m = flat(0.5 * (at[i] + at[i + 1]));
                // Lines shorter than 1e-12 are refused; the division by the length below depends
                // on it.
                if (!p || !q || !m || squaredDistance(*p, *q) < 1e-24) {
                    return false;
                }
                const d2::Segment line(*p, *q);
                const Vector2d d = *q - *p;
                // The cross product divided by the length is the distance of the span's middle
                // from the line.
                if (std::abs(cross(d, *m - *p)) / norm(d) > exact) {
                    return false;
                }
                lines.push_back(line);
            }
            segments.insert(segments.end(), lines.begin(), lines.end());
            return true;
        }
        // A curve that runs straight from end to end, never turning back, is
        // that line (a bend's unfolded edges come as such splines). The curve
        // lies in the hull of its poles (its weights are positive), so poles
        // on the line keep all of it there, between the samples too; the
        // samples only tell that it runs one way.
        if (squaredDistance(from, to) >= coincidenceSquaredDistance) {
            const Vector2d chord = to - from;
            const double length = norm(chord);
            bool straight = true;
            for (int i = 1; i <= spline->NbPoles() && straight; ++i) {
                const gp_Pnt pole = spline->Pole(i);
                // A pole has to pass three tests: close to the plane, of positive weight, and
                // within `exact` of the chord's line.
                straight = std::abs(pole.Z()) <= tol && spline->Weight(i) > 0.0
                    && std::abs(cross(chord, planePoint(pole) - from)) / length <= exact;
            }
            constexpr int samples = 32;
            double along = 0.0;
            for (int i = 1; i < samples && straight; ++i) {
                const double f = static_cast<double>(i) / samples;
                const auto p = flat(forward ? t0 + f * (t1 - t0) : t1 - f * (t1 - t0));
                // A sample off the plane rules out the circle as well, so the whole test ends here
                // instead of going on to the arc.
                if (!p) {
                    return false;
                }
                const double next = dot(*p - from, chord) / length;
                // The position along the chord has to grow at each sample and stay short of the
                // end. A curve that overshoots to or turns back fails, although its poles may all
                // lie on the line.
                straight = next > along && next < length;
                along = next;
            }
            if (straight) {
                segments.emplace_back(from, to);
                return true;
            }
        }
        // A curve that runs on one circle is that circle's arc.
        const auto m = flat(0.5 * (t0 + t1));
        // The circle needs three distinct points, so a closed spline is refused here even if it is
        // round.
        if (!m || squaredDistance(from, to) < coincidenceSquaredDistance) {
            return false;
        }
        const auto circle = circleThrough(from, *m, to);
        if (!circle) {
            return false;
        }
        const auto& [center, radius] = *circle;
        // A rational piece of degree d meets a circle in at most 2d points
        // unless it runs on it: 2d + 1 samples inside every knot span, beside
        // 32 over the whole range, leave no span off the circle between them.
        constexpr int samples = 32;
        std::vector<double> at;
        for (int i = 1; i <= samples; ++i) {
            // t0 itself is left out because the walk below begins at `from`; the last sample is
            // t1.
            at.push_back(t0 + static_cast<double>(i) / samples * (t1 - t0));
        }
        // For degree 2 that is 5 samples in each span, at 1/6 to 5/6 of its width.
        const int perSpan = 2 * spline->Degree() + 1;
        for (int k = spline->FirstUKnotIndex(); k < spline->LastUKnotIndex(); ++k) {
            // Spans are cut to the edge's range; one that lies outside ends up with b <= a and
            // adds no samples.
            const double a = std::max(spline->Knot(k), t0), b = std::min(spline->Knot(k + 1), t1);
            for (int i = 1; b > a && i <= perSpan; ++i) {
                at.push_back(a + static_cast<double>(i) / (perSpan + 1) * (b - a));
            }
        }
        std::sort(at.begin(), at.end());
        if (!forward) {
            // The walk now begins at t1, so that entry goes from the front and t0 is added at the
            // end. With a range of 0 to 4 and samples 1, 2, 3, 4 the list becomes 3, 2, 1, 0.
            std::reverse(at.begin(), at.end());
            at.erase(at.begin());
            at.push_back(t0);
        }
        double turned = 0.0;
        Point2d last = from;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const auto p = flat(at[i]);
            // A single sample off the circle by more than `exact` decides against the arc.
            if (!p || std::abs(distance(*p, center) - radius) > exact) {
                return false;
            }
            // The sign of the cross product of two successive radii tells the direction of the
            // step: positive is counter-clockwise.
            const double step = cross(last - center, *p - center);
            // Repeated samples do not move, and so have no direction to compare.
            if (step == 0.0) {
                continue;
            }
            // `turned` is 0 until the first real step. A later step with the other sign means the
            // curve runs back over itself and is no simple arc.
            if (turned != 0.0 && (step > 0.0) != (turned > 0.0)) {
                return false;
            }
            turned = step > 0.0 ? 1.0 : -1.0;
            last = *p;
        }
        // The arc keeps the edge's own ends, so it joins its neighbours; the centre is the fitted
        // one.
        segments.emplace_back(from, to, center, turned > 0.0 ? d2::Segment::Type::arcCcw : d2::Segment::Type::arcCw);
        return true;
    });
}

// Samples the part of the edge between the fractions f0 and f1 of its parameter range. The points
// run from f0 to f1, also when f0 is the larger.
std::vector<Point3d> discretizeEdge(
    const IndexedBody& body, std::uint32_t edge, double f0, double f1, double chordTolerance, double maxLength)
{
    return detail::guarded("edge discretisation", std::vector<Point3d> {}, [&] {
        std::vector<Point3d> points;
        const TopoDS_Edge e = edgeAt(body, edge);
        if (BRep_Tool::Degenerated(e)) {
            const Point3d p = toPoint(vertexPoint(e));
            // Two equal points, so that a degenerated edge also yields a chain with a start and an
            // end.
            return std::vector<Point3d> { p, p };
        }
        BRepAdaptor_Curve c(e);
        const double t0 = c.FirstParameter(), t1 = c.LastParameter();
        // The sampler gets its range in rising order; the reversal at the end restores the
        // direction asked for.
        const double lo = std::min(f0, f1), hi = std::max(f0, f1);
        const double u0 = t0 + lo * (t1 - t0), u1 = t0 + hi * (t1 - t0);
        // The floor of 1e-9 keeps a tolerance of zero or less away from the sampler.
        GCPnts_QuasiUniformDeflection sampler(c, std::max(chordTolerance, 1e-9), u0, u1);
        if (sampler.IsDone() && sampler.NbPoints() >= 2) {
            for (int i = 1; i <= sampler.NbPoints(); ++i) {
                points.push_back(toPoint(sampler.Value(i)));
            }
        } else {
            // Without a usable sampling the two ends still give a valid chain.
            points = { toPoint(c.Value(u0)), toPoint(c.Value(u1)) };
        }
        // A maxLength that is infinite, NaN, zero or negative turns the refinement off.
        if (std::isfinite(maxLength) && maxLength > 0.0) {
            std::vector<Point3d> refined { points.front() };
            for (std::size_t i = 1; i < points.size(); ++i) {
                const Vector3d d = points[i] - points[i - 1];
                const double len = std::sqrt(d.x() * d.x() + d.y() * d.y() + d.z() * d.z());
                // A chord of length 10 with maxLength 3 is cut into ceil(3.33) = 4 pieces of 2.5.
                // A chord of zero length gives 0, which is raised to 1.
                const int n = std::clamp(static_cast<int>(std::ceil(len / maxLength)), 1, 1 << 20);
                for (int k = 1; k < n; ++k) {
                    // The added points lie on the chord, not on the curve: they shorten the pieces
                    // without making them follow the curve more closely.
                    refined.push_back(points[i - 1] + d * (static_cast<double>(k) / n));
                }
                refined.push_back(points[i]);
            }
            points = std::move(refined);
        }
        if (f0 > f1) {
            std::reverse(points.begin(), points.end());
        }
        return points;
    });
}

// Returns the edge's curve as a B-spline of its own, placed as in the body; a null curve when the
// edge has no 3D curve.
Curve edgeBSplineCurve(const IndexedBody& body, std::uint32_t edge)
{
    return detail::guarded("edge curve copy", Curve {}, [&] {
        const TopoDS_Edge e = edgeAt(body, edge);
        TopLoc_Location loc;
        double f = 0.0, l = 0.0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(e, loc, f, l);
        if (curve.IsNull()) {
            return Curve {};
        }
        // The stored curve may extend past the edge, so it is trimmed to the edge's range before
        // the conversion.
        Handle(Geom_BSplineCurve) spline = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, f, l));
        if (spline.IsNull()) {
            return Curve {};
        }
        // The curve was fetched without its location, which has to be applied here for an edge
        // that was moved.
        if (!loc.IsIdentity()) {
            spline->Transform(loc.Transformation());
        }
        return detail::wrap(spline);
    });
}

// Asks whether two edges have identical curves, number for number and without tolerance, including
// the parameter range. The same line written in the opposite direction counts as different.
bool edgeCurvesEqual(const IndexedBody& a, std::uint32_t edgeA, const IndexedBody& b, std::uint32_t edgeB)
{
    return detail::guarded("edge curve comparison", false, [&] {
        const TopoDS_Edge ea = edgeAt(a, edgeA), eb = edgeAt(b, edgeB);
        if (BRep_Tool::Degenerated(ea) || BRep_Tool::Degenerated(eb)) {
            // Two degenerated edges match when their vertices lie at exactly the same point; one
            // degenerated edge does not match an ordinary one.
            return BRep_Tool::Degenerated(ea) && BRep_Tool::Degenerated(eb)
                && vertexPoint(ea).IsEqual(vertexPoint(eb), 0.0);
        }
        BRepAdaptor_Curve ca(ea), cb(eb);
        if (ca.GetType() != cb.GetType() || ca.FirstParameter() != cb.FirstParameter()
            || ca.LastParameter() != cb.LastParameter()) {
            return false;
        }
        const auto samePnt
            = [](const gp_Pnt& p, const gp_Pnt& q) { return p.X() == q.X() && p.Y() == q.Y() && p.Z() == q.Z(); };
        const auto sameDir
            = [](const gp_Dir& p, const gp_Dir& q) { return p.X() == q.X() && p.Y() == q.Y() && p.Z() == q.Z(); };
        switch (ca.GetType()) {
        case GeomAbs_Line:
            return samePnt(ca.Line().Location(), cb.Line().Location())
                && sameDir(ca.Line().Direction(), cb.Line().Direction());
        case GeomAbs_Circle:
            // The x axis is compared too, because it fixes where parameter 0 lies on the circle.
            return samePnt(ca.Circle().Location(), cb.Circle().Location())
                && sameDir(ca.Circle().Axis().Direction(), cb.Circle().Axis().Direction())
                && sameDir(ca.Circle().XAxis().Direction(), cb.Circle().XAxis().Direction())
                && ca.Circle().Radius() == cb.Circle().Radius();
        case GeomAbs_BSplineCurve: {
            const Handle(Geom_BSplineCurve) sa = ca.BSpline(), sb = cb.BSpline();
            // The counts are compared first, so the loops below can use one index for both
            // splines.
            if (sa->Degree() != sb->Degree() || sa->NbPoles() != sb->NbPoles() || sa->NbKnots() != sb->NbKnots()
                || sa->IsRational() != sb->IsRational()) {
                return false;
            }
            for (int i = 1; i <= sa->NbPoles(); ++i) {
                if (!samePnt(sa->Pole(i), sb->Pole(i)) || sa->Weight(i) != sb->Weight(i)) {
                    return false;
                }
            }
            for (int i = 1; i <= sa->NbKnots(); ++i) {
                if (sa->Knot(i) != sb->Knot(i) || sa->Multiplicity(i) != sb->Multiplicity(i)) {
                    return false;
                }
            }
            return true;
        }
        // Other curve types count as different, even when an edge is compared with itself.
        default:
            return false;
        }
    });
}

// Gives the unit direction that lies in the surface, is square to the edge at its middle parameter
// and points to the material side.
Vector3d directionIntoFace(const IndexedBody& body, std::uint32_t face, std::uint32_t edge, bool forward)
{
    return detail::guarded("direction into face", Vector3d {}, [&] {
        const TopoDS_Face f = faceAt(body, face);
        const TopoDS_Edge e = edgeAt(body, edge);
        if (BRep_Tool::Degenerated(e)) {
            return Vector3d {};
        }
        double first = 0.0, last = 0.0;
        // The edge's curve in the surface's parameters tells where on the surface its middle lies.
        // Without it there is no normal to be had and the result is zero.
        Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(e, f, first, last);
        BRepAdaptor_Curve c(e);
        const double t = 0.5 * (c.FirstParameter() + c.LastParameter());
        gp_Pnt p;
        gp_Vec tangent;
        c.D1(t, p, tangent);
        BRepAdaptor_Surface s(f, false);
        gp_Vec du, dv;
        gp_Pnt q;
        if (!pcurve.IsNull()) {
            // The middle of the 2D range is meant to match the middle of the 3D curve, where the
            // tangent was taken.
            const gp_Pnt2d uv = pcurve->Value(0.5 * (first + last));
            s.D1(uv.X(), uv.Y(), q, du, dv);
        } else {
            return Vector3d {};
        }
        // The normal of the surface itself, as the face comes turned forward; `forward` has to
        // describe the use on that side.
        gp_Vec n = du.Crossed(dv);
        if (f.Orientation() == TopAbs_REVERSED) {
            n.Reverse();
        }
        // Material lies on the left of a use that runs along the loop.
        gp_Vec d = n.Crossed(tangent);
        // With the normal along +z and the edge running along +x, the cross product is +y, the
        // left side. A use against the edge has its material on the other side.
        if (!forward) {
            d.Reverse();
        }
        const double len = d.Magnitude();
        // A vanishing tangent or normal has no direction to scale, so the zero vector is returned.
        return len > 1e-300 ? toVector(d / len) : Vector3d {};
    });
}

// Accepts any surface that is flat within `tol`, for instance a B-spline with its poles in a
// plane, while isPlaneSurface asks for a true plane. The measuring is done on the surface, not on
// the trimmed face.
bool isPlanarSurface(const IndexedBody& body, std::uint32_t face, double tol)
{
    return detail::guarded("face planarity", false, [&] {
        Handle(Geom_Surface) surface = BRep_Tool::Surface(faceAt(body, face));
        if (surface.IsNull()) {
            return false;
        }
        Handle(Geom_Surface) basis = surface;
        // A trimmed surface hides its type behind a wrapper; the surface inside is what has to be
        // a plane.
        if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis); !trimmed.IsNull()) {
            basis = trimmed->BasisSurface();
        }
        if (!Handle(Geom_Plane)::DownCast(basis).IsNull()) {
            return true;
        }
        return GeomLib_IsPlanarSurface(surface, tol).IsPlanar() == Standard_True;
    });
}

// True for a B-spline surface of degree 1 both ways with 2 by 2 poles, that is, one spanned by its
// four corners. The corners need not lie in a plane.
bool isBilinearPatch(const IndexedBody& body, std::uint32_t face)
{
    return detail::guarded("face bilinear patch", false, [&] {
        Handle(Geom_Surface) basis = BRep_Tool::Surface(faceAt(body, face));
        if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis); !trimmed.IsNull()) {
            basis = trimmed->BasisSurface();
        }
        const auto spline = Handle(Geom_BSplineSurface)::DownCast(basis);
        return !spline.IsNull() && spline->UDegree() == 1 && spline->VDegree() == 1 && spline->NbUPoles() == 2
            && spline->NbVPoles() == 2;
    });
}

// Looks at the surface type alone, so a flat B-spline surface answers false.
bool isPlaneSurface(const IndexedBody& body, std::uint32_t face)
{
    return detail::guarded(
        "face plane", false, [&] { return BRepAdaptor_Surface(faceAt(body, face), false).GetType() == GeomAbs_Plane; });
}

// The box holds u in x and v in y. It covers the face's bounds in parameters, so points in it may
// still lie outside the loops.
Box2d faceParameterBox(const IndexedBody& body, std::uint32_t face)
{
    return detail::guarded("face parameter box", Box2d::empty(), [&] {
        double u0, u1, v0, v1;
        BRepTools::UVBounds(faceAt(body, face), u0, u1, v0, v1);
        return Box2d { Point2d(u0, v0), Point2d(u1, v1) };
    });
}

// The adaptor is not restricted to the face, so u and v outside its loops are evaluated on the
// surface as well.
Point3d facePoint(const IndexedBody& body, std::uint32_t face, double u, double v)
{
    return detail::guarded("face point", Point3d {}, [&] {
        BRepAdaptor_Surface s(faceAt(body, face), false);
        return toPoint(s.Value(u, v));
    });
}

// The unit normal of the surface, from the cross product of its u and v derivatives. A face that
// its shell uses reversed has its outward side opposite to this vector.
Vector3d faceNormal(const IndexedBody& body, std::uint32_t face, double u, double v)
{
    return detail::guarded("face normal", Vector3d {}, [&] {
        BRepAdaptor_Surface s(faceAt(body, face), false);
        gp_Pnt p;
        gp_Vec du, dv;
        s.D1(u, v, p, du, dv);
        const gp_Vec n = du.Crossed(dv);
        const double len = n.Magnitude();
        // Where the derivatives are parallel or vanish there is no normal, and the zero vector
        // tells the caller so.
        return len > 1e-300 ? toVector(n / len) : Vector3d {};
    });
}

// Compares the surfaces under two faces exactly, without tolerance. The loops are not compared:
// two different patches of one plane, stored with the same origin and axes, are equal.
bool faceSurfacesEqual(const IndexedBody& a, std::uint32_t faceA, const IndexedBody& b, std::uint32_t faceB)
{
    return detail::guarded("face surface comparison", false, [&] {
        BRepAdaptor_Surface sa(faceAt(a, faceA), false), sb(faceAt(b, faceB), false);
        if (sa.GetType() != sb.GetType()) {
            return false;
        }
        // The origin and x direction count as well as the main direction, so one plane described
        // from two origins is taken as different.
        const auto sameAx3 = [](const gp_Ax3& p, const gp_Ax3& q) {
            return p.Location().IsEqual(q.Location(), 0.0) && p.Direction().IsEqual(q.Direction(), 0.0)
                && p.XDirection().IsEqual(q.XDirection(), 0.0);
        };
        switch (sa.GetType()) {
        case GeomAbs_Plane:
            return sameAx3(sa.Plane().Position(), sb.Plane().Position());
        case GeomAbs_Cylinder:
            return sameAx3(sa.Cylinder().Position(), sb.Cylinder().Position())
                && sa.Cylinder().Radius() == sb.Cylinder().Radius();
        case GeomAbs_Cone:
            return sameAx3(sa.Cone().Position(), sb.Cone().Position()) && sa.Cone().RefRadius() == sb.Cone().RefRadius()
                && sa.Cone().SemiAngle() == sb.Cone().SemiAngle();
        case GeomAbs_Sphere:
            return sameAx3(sa.Sphere().Position(), sb.Sphere().Position())
                && sa.Sphere().Radius() == sb.Sphere().Radius();
        // Surfaces of other kinds, such as B-splines, count as different even when they are the
        // same.
        default:
            return false;
        }
    });
}

double faceArea(const IndexedBody& body, std::uint32_t face, double tol)
{
    return detail::guarded("face area", 0.0, [&] {
        GProp_GProps props;
        // `tol` is a relative precision for the integration, not a length; the mass of surface
        // properties is the area.
        BRepGProp::SurfaceProperties(faceAt(body, face), props, tol);
        return props.Mass();
    });
}

// Returns the u and v derivatives unscaled, so their lengths show how fast the surface moves with
// each parameter.
std::pair<Vector3d, Vector3d> faceDerivatives(const IndexedBody& body, std::uint32_t face, double u, double v)
{
    return detail::guarded("face derivatives", std::pair<Vector3d, Vector3d> {}, [&] {
        BRepAdaptor_Surface s(faceAt(body, face), false);
        gp_Pnt p;
        gp_Vec du, dv;
        s.D1(u, v, p, du, dv);
        return std::pair { toVector(du), toVector(dv) };
    });
}

namespace {

// The two shapes' first pair of nearest points when they are found at all.
std::optional<std::pair<gp_Pnt, gp_Pnt>> nearestPoints(BRepExtrema_DistShapeShape& dist)
{
    if (!dist.IsDone() || dist.NbSolution() < 1) {
        return std::nullopt;
    }
    return std::pair { dist.PointOnShape1(1), dist.PointOnShape2(1) };
}

} // namespace

// Returns the parameters of the surface point nearest to p within the face's parameter box. The
// nearest point is searched on a patch made from that box, and a result on the patch's border
// takes a second step.
std::optional<Point2d> closestFaceParameter(const IndexedBody& body, std::uint32_t face, const Point3d& p)
{
    return detail::guarded("closest face point", std::optional<Point2d> {}, [&]() -> std::optional<Point2d> {
        const TopoDS_Face f = faceAt(body, face);
        Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
        if (surface.IsNull()) {
            return std::nullopt;
        }
        double u0, u1, v0, v1;
        BRepTools::UVBounds(f, u0, u1, v0, v1);
        // The whole parameter box, not the trimmed face: the search may end outside its loops.
        BRepBuilderAPI_MakeFace domain(surface, u0, u1, v0, v1, Precision::Confusion());
        if (!domain.IsDone()) {
            return std::nullopt;
        }
        const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(p.x(), p.y(), p.z()));
        BRepExtrema_DistShapeShape dist(vertex, domain.Face());
        // After this test at least one solution exists, so the accesses to solution 1 below are
        // valid.
        if (!nearestPoints(dist)) {
            return std::nullopt;
        }
        double u = 0.0, v = 0.0;
        // The search reports u and v directly just when the nearest point lies inside the patch,
        // not on one of its edges or corners.
        if (dist.SupportTypeShape2(1) == BRepExtrema_IsInFace) {
            dist.ParOnFaceS2(1, u, v);
            return Point2d(u, v);
        }
        // On the boundary of the box: find the parameter of the nearest point.
        const gp_Pnt q = dist.PointOnShape2(1);
        // q already lies on the surface, so this projection serves to recover its parameters, kept
        // within the same box.
        GeomAPI_ProjectPointOnSurf projection(q, surface, u0, u1, v0, v1);
        if (projection.NbPoints() < 1) {
            return std::nullopt;
        }
        // Several projections may exist, for example where a surface closes on itself; the nearest
        // one is taken.
        projection.LowerDistanceParameters(u, v);
        return Point2d(u, v);
    });
}

// Gives the point of the edge nearest to p, however far away it is: `tol` steers the distance
// search and is not a limit on the result.
std::optional<Point3d> closestEdgePoint(const IndexedBody& body, std::uint32_t edge, const Point3d& p, double tol)
{
    return detail::guarded("closest edge point", std::optional<Point3d> {}, [&]() -> std::optional<Point3d> {
        const TopoDS_Edge e = edgeAt(body, edge);
        if (BRep_Tool::Degenerated(e) || !BRep_Tool::IsGeometric(e)) {
            return std::nullopt;
        }
        const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(p.x(), p.y(), p.z()));
        BRepExtrema_DistShapeShape dist(vertex, e, tol);
        const auto points = nearestPoints(dist);
        if (!points) {
            return std::nullopt;
        }
        // The vertex was passed as the first shape and the edge as the second, so the edge's point
        // is `second`.
        return toPoint(points->second);
    });
}

// Tests whether two faces come within `tol` of each other and returns one pair of nearest points,
// the first on `a` and the second on `b`. Faces that cross along a curve still give a single pair.
std::optional<std::pair<Point3d, Point3d>> intersectFaces(
    const IndexedBody& a, std::uint32_t faceA, const IndexedBody& b, std::uint32_t faceB, double tol)
{
    using Result = std::optional<std::pair<Point3d, Point3d>>;
    return detail::guarded("face intersection", Result {}, [&]() -> Result {
        BRepExtrema_DistShapeShape dist(faceAt(a, faceA), faceAt(b, faceB));
        const auto points = nearestPoints(dist);
        // The bound is inclusive: a gap of exactly `tol` counts as a meeting.
        if (!points || dist.Value() > tol) {
            return std::nullopt;
        }
        return std::pair { toPoint(points->first), toPoint(points->second) };
    });
}

// The same test for two edges. They are taken with their ends, so lines that would meet beyond an
// end do not count: an edge from x = 0 to 1 and one crossing that line at x = 2 are 1 apart.
std::optional<std::pair<Point3d, Point3d>> intersectEdges(
    const IndexedBody& a, std::uint32_t edgeA, const IndexedBody& b, std::uint32_t edgeB, double tol)
{
    using Result = std::optional<std::pair<Point3d, Point3d>>;
    return detail::guarded("edge intersection", Result {}, [&]() -> Result {
        BRepExtrema_DistShapeShape dist(edgeAt(a, edgeA), edgeAt(b, edgeB));
        const auto points = nearestPoints(dist);
        if (!points || dist.Value() > tol) {
            return std::nullopt;
        }
        // Within the tolerance the two points may differ, so both are returned and the caller
        // chooses.
        return std::pair { toPoint(points->first), toPoint(points->second) };
    });
}

} // namespace nkgeo::kit
