/*
 * Builds faces in the plane z = 0 in two ways. addFacesFromCurves takes loose curves in any order:
 * it flattens them, welds their ends, lets the kit find wires and regions, and keeps the regions
 * that an odd number of loops encloses. addFaceFromLoops takes loops already in order and
 * assembles one face from them directly, so it needs no search. Both hand their faces to
 * detail::addShape.
 */
#include "impl.h"

#include <nkcore/deadline.h>
#include <nkgeo/kit/facesfromcurves.h>

#include <BOPAlgo_Tools.hxx>
#include <BOPTools_AlgoTools3D.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <IntTools_Context.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_XY.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace nkgeo::kit {
namespace {

// A point of a spline is a weighted mean of its poles, so setting the poles' z to 0 puts the whole
// curve at z = 0 and keeps its x and y. Other curve types pass through unchanged and are projected
// later if they need it.
Handle(Geom_Curve) flattened(const Handle(Geom_Curve) & curve)
{
    Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(curve);
    if (spline.IsNull()) {
        return curve;
    }
    // The caller may share the curve: flatten a copy.
    Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(spline->Copy());
    for (int i = 1; i <= copy->NbPoles(); ++i) {
        gp_Pnt p = copy->Pole(i);
        p.SetZ(0.0);
        copy->SetPole(i, p);
    }
    return copy;
}

// The comparison with zero is exact on purpose of the path that follows: a flattened spline passes
// and is used as it is, while a curve with one of its nine samples off the plane is projected.
bool liesInXY(const Handle(Geom_Curve) & curve)
{
    const double t0 = curve->FirstParameter(), t1 = curve->LastParameter();
    for (int i = 0; i <= 8; ++i) {
        if (curve->Value(t0 + (t1 - t0) * i / 8.0).Z() != 0.0) {
            return false;
        }
    }
    return true;
}

// A vertex and the point it was made at. Points joined to it later do not move it.
struct Welded {
    gp_Pnt point;
    TopoDS_Vertex vertex;
};

// Gives ends that nearly meet the same vertex, which is what connects the edges later. The first
// match wins, not the nearest. Distances are taken to the stored point, so they do not add up
// along a chain: with tol 1, points at x = 0, 0.8 and 1.6 give two vertices, as 0.8 joins 0 but
// 1.6 is too far from it.
TopoDS_Vertex weld(std::vector<Welded>& vertices, const gp_Pnt& p, double tol)
{
    for (const auto& w : vertices) {
        if (w.point.SquareDistance(p) < tol * tol) {
            return w.vertex;
        }
    }
    TopoDS_Vertex v;
    BRep_Builder().MakeVertex(v, p, tol);
    vertices.push_back({ p, v });
    return v;
}

// A closed wire's edges as chains of sample points, for the even-odd test, and
// the box around them.
struct SampledWire {
    // The box has no minX because a wire to the right of the point does meet the ray and has to be
    // counted. Without samples minY stays at plus infinity, so encloses() answers false at once.
    std::vector<std::vector<gp_XY>> edges;
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
};

// Every loop is tested against every face found, so each is sampled once.
SampledWire sampled(const TopoDS_Shape& wire)
{
    SampledWire result;
    for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(it.Current()));
        // The deflection keeps the chords within about 1e-6 of the edge, which sets how near to a
        // loop the even-odd test can still tell the sides apart.
        GCPnts_QuasiUniformDeflection sampler(c, 1e-6, c.FirstParameter(), c.LastParameter());
        if (!sampler.IsDone()) {
            continue;
        }
        std::vector<gp_XY> points;
        points.reserve(static_cast<std::size_t>(sampler.NbPoints()));
        for (int i = 1; i <= sampler.NbPoints(); ++i) {
            const gp_Pnt p = sampler.Value(i);
            points.emplace_back(p.X(), p.Y());
            result.minY = std::min(result.minY, p.Y());
            result.maxY = std::max(result.maxY, p.Y());
            result.maxX = std::max(result.maxX, p.X());
        }
        result.edges.push_back(std::move(points));
    }
    return result;
}

// Even-odd rule on the wire's sampled edges: the order of the edges does not
// matter, only the crossings of every chord with the ray to +x. A wire wholly
// above, below or to the left of the point has none.
bool encloses(const SampledWire& wire, const gp_Pnt& p)
{
    // (The margin in x covers the rounding of the interpolated crossing.)
    if (p.Y() < wire.minY || p.Y() >= wire.maxY || p.X() > wire.maxX + 1e-9 * (1.0 + std::abs(wire.maxX))) {
        return false;
    }
    bool inside = false;
    for (const auto& points : wire.edges) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const gp_XY& a = points[i];
            const gp_XY& b = points[i + 1];
            // An end at exactly p.Y() counts as below. Where two chords pass upwards through such
            // a point, one is counted and the other not, so the crossing is not counted twice. A
            // horizontal chord does not qualify, which keeps the divisor below from being zero.
            if ((a.Y() > p.Y()) != (b.Y() > p.Y())) {
                // For a = (0, 0), b = (2, 4) and p.Y() = 1 the crossing lies at x = 0 + 1 * 2 / 4
                // = 0.5.
                const double x = a.X() + (p.Y() - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y());
                if (x > p.X()) {
                    inside = !inside;
                }
            }
        }
    }
    return inside;
}

} // namespace

// `result` is filled from inside the guarded block, whose own return value is dropped. Plane data
// found early therefore reaches the caller even when a later step gives up and success stays
// false.
FacesFromCurves addFacesFromCurves(Body& body, const std::vector<Curve>& curves, double tolerance)
{
    FacesFromCurves result;
    detail::guarded("faces from curves", false, [&] {
        std::vector<Handle(Geom_Curve)> flat;
        for (const auto& c : curves) {
            if (!c.isNull()) {
                flat.push_back(flattened(c.impl().curve));
            }
        }
        if (flat.empty()) {
            return false;
        }
        // The plane the curves lie in, as given.
        {
            TopoDS_Compound edges;
            BRep_Builder().MakeCompound(edges);
            for (const auto& c : flat) {
                BRepBuilderAPI_MakeEdge make(c);
                if (make.IsDone()) {
                    BRep_Builder().Add(edges, make.Edge());
                }
            }
            BRepLib_FindSurface find(edges, tolerance, /*onlyPlane*/ true, /*onlyClosed*/ false);
            Handle(Geom_Plane) plane = find.Found() ? Handle(Geom_Plane)::DownCast(find.Surface()) : nullptr;
            // Finding no plane is not a failure: planeFound stays unset and the faces are still
            // built.
            if (!plane.IsNull()) {
                const gp_Pln pln = plane->Pln();
                result.planeFound = true;
                result.planePoint = Point3d(pln.Location().X(), pln.Location().Y(), pln.Location().Z());
                const gp_Dir n = pln.Axis().Direction();
                result.planeNormal = Vector3d { n.X(), n.Y(), n.Z() };
            }
        }
        // Everything is built in z = 0.
        Handle(Geom_Plane) xy = new Geom_Plane(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
        std::vector<Welded> vertices;
        TopoDS_Compound edges;
        BRep_Builder().MakeCompound(edges);
        int edgeCount = 0;
        // The welding and the even-odd test grow with the square of the curves: the run's stop ends them.
        nkcore::DeadlineCheck deadline { 256 };
        for (auto c : flat) {
            deadline();
            if (!liesInXY(c)) {
                c = GeomProjLib::ProjectOnPlane(c, xy, gp_Dir(0, 0, 1), true);
                // A curve without a projection is left out and the others go on.
                if (c.IsNull()) {
                    continue;
                }
            }
            // Read after the projection, because the curve may have been replaced.
            const double t0 = c->FirstParameter(), t1 = c->LastParameter();
            // A closed curve gets the same vertex for both ends, which makes its edge closed.
            const TopoDS_Vertex v0 = weld(vertices, c->Value(t0), tolerance);
            const TopoDS_Vertex v1 = weld(vertices, c->Value(t1), tolerance);
            BRepBuilderAPI_MakeEdge make(c, v0, v1, t0, t1);
            if (make.IsDone()) {
                BRep_Builder().Add(edges, make.Edge());
                ++edgeCount;
            }
        }
        if (edgeCount == 0) {
            return false;
        }
        TopoDS_Shape wires;
        // The flag says that the edges already share their vertices, as weld() arranged. The kit
        // then does not intersect them, so curves that cross between their ends are not split
        // there.
        if (BOPAlgo_Tools::EdgesToWires(edges, wires, /*shared*/ true) != 0) {
            return false;
        }
        nkcore::checkDeadline();
        TopoDS_Compound closed;
        BRep_Builder().MakeCompound(closed);
        int closedCount = 0;
        for (TopExp_Explorer it(wires, TopAbs_WIRE); it.More(); it.Next()) {
            // An open wire bounds no region and is dropped.
            if (BRep_Tool::IsClosed(it.Current())) {
                BRep_Builder().Add(closed, it.Current());
                ++closedCount;
            }
        }
        if (closedCount == 0) {
            return false;
        }
        TopoDS_Shape faces;
        nkcore::checkDeadline();
        if (!BOPAlgo_Tools::WiresToFaces(closed, faces)) {
            return false;
        }
        // The faces cover every bounded piece of the plane; a piece is material when
        // an odd number of loops encloses it (outer, hole, island, ...).
        Handle(IntTools_Context) context = new IntTools_Context;
        std::vector<SampledWire> loops;
        for (TopExp_Explorer w(closed, TopAbs_WIRE); w.More(); w.Next()) {
            loops.push_back(sampled(w.Current()));
        }
        for (TopExp_Explorer it(faces, TopAbs_FACE); it.More(); it.Next()) {
            nkcore::checkDeadline();
            TopoDS_Face face = TopoDS::Face(it.Current());
            gp_Pnt inner;
            gp_Pnt2d inner2d;
            // A face without an interior point cannot be tested against the loops and is skipped.
            if (BOPTools_AlgoTools3D::PointInFace(face, inner, inner2d, context) != 0) {
                continue;
            }
            int enclosing = 0;
            for (const auto& loop : loops) {
                enclosing += encloses(loop, inner) ? 1 : 0;
            }
            // For three nested loops the counts from the outside in are 1, 2 and 3: the first and
            // third regions are kept, the second is a hole.
            if (enclosing % 2 == 0) {
                continue;
            }
            Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
            if (!plane.IsNull()) {
                // Faces are turned to look towards +z. A plane axis of z = -1 on a forward face
                // gives nz = -1, so the face is reversed; on a reversed face the two signs cancel
                // and it stays.
                double nz = plane->Pln().Axis().Direction().Z();
                if (face.Orientation() == TopAbs_REVERSED) {
                    nz = -nz;
                }
                if (nz < 0.0) {
                    face.Reverse();
                }
            }
            detail::addShape(body, face);
            // One face added is enough for success; skipped regions do not undo it.
            result.success = true;
        }
        return result.success;
    });
    return result;
}

// Each loop must be in walking order with its ends meeting within the tolerance. The body is
// touched once, after the last loop, so an early false return leaves it unchanged.
bool addFaceFromLoops(Body& body, const std::vector<std::vector<d2::Segment>>& loops, double tolerance)
{
    if (loops.empty()) {
        return false;
    }
    return detail::guarded("face from loops", false, [&] {
        nkcore::DeadlineCheck deadline { 1024 };
        BRep_Builder builder;
        Handle(Geom_Plane) xy = new Geom_Plane(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
        TopoDS_Face face;
        // The face starts without bounds; the wires added below trim it. They keep the direction
        // their loops were given in, as nothing here turns an outer loop or a hole round.
        builder.MakeFace(face, xy, tolerance);
        for (const auto& loop : loops) {
            const std::size_t n = loop.size();
            if (n == 0) {
                return false;
            }
            // One vertex where each segment starts; the segment before ends there.
            std::vector<TopoDS_Vertex> vertices(n);
            for (std::size_t i = 0; i < n; ++i) {
                const Point2d& start = loop[i].from;
                // The segment before the first is the last: for n = 4 and i = 0 the index is (0 +
                // 4 - 1) % 4 = 3. A single segment is compared with its own end.
                const Point2d& end = loop[(i + n - 1) % n].to;
                const double dx = start.x() - end.x(), dy = start.y() - end.y();
                // Written as a negated comparison so that NaN coordinates fail as well.
                if (!(dx * dx + dy * dy < tolerance * tolerance)) {
                    return false;
                }
                builder.MakeVertex(vertices[i], gp_Pnt(start.x(), start.y(), 0.0), tolerance);
            }
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            for (std::size_t i = 0; i < n; ++i) {
                deadline();
                const Curve curve = segmentCurve(loop[i]);
                // One segment without a curve, for instance an arc with a radius below 1e-12,
                // fails the whole face.
                if (curve.isNull()) {
                    return false;
                }
                const Handle(Geom_Curve)& c = curve.impl().curve;
                // A clockwise arc's curve runs from the segment's end to its start.
                const bool reversed = loop[i].type == d2::Segment::Type::arcCw;
                if (n == 1 && c->IsClosed()) {
                    // A whole circle is its loop: its curve starts where the
                    // circle meets the x axis, and its one vertex goes there.
                    const gp_Pnt start = c->Value(c->FirstParameter());
                    builder.MakeVertex(vertices[0], start, tolerance);
                }
                const TopoDS_Vertex& from = vertices[i];
                // With a single segment the index wraps to 0, so both ends are the same vertex.
                const TopoDS_Vertex& to = vertices[(i + 1) % n];
                // The first vertex passed must lie at the curve's first parameter. A clockwise
                // arc's curve starts at the segment's end, hence the swap.
                BRepBuilderAPI_MakeEdge make(
                    c, reversed ? to : from, reversed ? from : to, c->FirstParameter(), c->LastParameter());
                if (!make.IsDone()) {
                    return false;
                }
                TopoDS_Edge edge = make.Edge();
                // Turned round again, the edge runs from the segment's start to its end within the
                // wire, in step with its neighbours.
                if (reversed) {
                    edge.Reverse();
                }
                builder.Add(wire, edge);
            }
            // The low-level builder does not work this flag out; the gap test above is what
            // justifies setting it.
            wire.Closed(Standard_True);
            builder.Add(face, wire);
        }
        detail::addShape(body, face);
        return true;
    });
}

} // namespace nkgeo::kit
