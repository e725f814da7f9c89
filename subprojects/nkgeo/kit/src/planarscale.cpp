#include "planarscale.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace nkgeo::kit::detail {
namespace {

// A direction counts as along an axis when it is within rounding of it.
constexpr double axisSlack = 1e-12;

struct ScaledCurve {
    Handle(Geom_Curve) curve;
    double first = 0.0;
    double last = 0.0;
};

class PlanarScale {
public:
    PlanarScale(double sx, double sy)
        : m_sx(sx)
        , m_sy(sy)
        , m_grow(std::max(std::abs(sx), std::abs(sy)))
    {
    }

    TopoDS_Shape shape(const TopoDS_Shape& shape)
    {
        if (shape.ShapeType() == TopAbs_FACE) {
            return face(TopoDS::Face(shape));
        }
        if (shape.ShapeType() != TopAbs_COMPOUND) {
            return {};
        }
        TopoDS_Compound result;
        BRep_Builder().MakeCompound(result);
        for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
            const TopoDS_Shape child = this->shape(it.Value());
            if (child.IsNull()) {
                return {};
            }
            BRep_Builder().Add(result, child);
        }
        return result;
    }

private:
    gp_Pnt point(const gp_Pnt& p) const { return gp_Pnt(m_sx * p.X(), m_sy * p.Y(), p.Z()); }

    TopoDS_Face face(const TopoDS_Face& face)
    {
        if (face.Orientation() != TopAbs_FORWARD && face.Orientation() != TopAbs_REVERSED) {
            return {};
        }
        Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface); !trimmed.IsNull()) {
            surface = trimmed->BasisSurface();
        }
        const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
        if (plane.IsNull()) {
            return {};
        }
        // The side the face looks to; the frame of the plane may be left-handed.
        const gp_Ax3& frame = plane->Position();
        const double nz = frame.XDirection().Crossed(frame.YDirection()).Z();
        if (std::abs(nz) < 1.0 - axisSlack) {
            return {};
        }
        const bool looksDown = (nz < 0.0) != (face.Orientation() == TopAbs_REVERSED);
        // Material lies left of every edge seen from the side the face looks to.
        // The loops are built for a face looking up, which is turned over at the
        // end where the face looked down; a mirror swaps left and right.
        const bool flip = looksDown != (m_sx * m_sy < 0.0);
        BRep_Builder builder;
        TopoDS_Face result;
        builder.MakeFace(result,
            new Geom_Plane(gp_Ax3(gp_Pnt(0.0, 0.0, frame.Location().Z()), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))),
            BRep_Tool::Tolerance(face));
        for (TopoDS_Iterator w(face); w.More(); w.Next()) {
            if (w.Value().ShapeType() != TopAbs_WIRE) {
                return {};
            }
            std::vector<TopoDS_Edge> edges;
            for (TopoDS_Iterator e(w.Value()); e.More(); e.Next()) {
                if (e.Value().ShapeType() != TopAbs_EDGE) {
                    return {};
                }
                TopoDS_Edge image = edge(TopoDS::Edge(e.Value()));
                if (image.IsNull()) {
                    return {};
                }
                image.Orientation(e.Value().Orientation());
                if (flip) {
                    image.Reverse();
                }
                edges.push_back(image);
            }
            if (flip) {
                std::reverse(edges.begin(), edges.end());
            }
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            for (const auto& e : edges) {
                builder.Add(wire, e);
            }
            wire.Closed(w.Value().Closed());
            builder.Add(result, wire);
        }
        // The face keeps the side it looks to, as the general map keeps it.
        if (looksDown) {
            result.Reverse();
        }
        return result;
    }

    TopoDS_Vertex vertex(const TopoDS_Vertex& vertex)
    {
        const TopoDS_Shape key = vertex.Oriented(TopAbs_FORWARD);
        if (const TopoDS_Shape* found = m_vertices.Seek(key)) {
            return TopoDS::Vertex(*found);
        }
        TopoDS_Vertex result;
        BRep_Builder().MakeVertex(result, point(BRep_Tool::Pnt(vertex)),
            std::max(BRep_Tool::Tolerance(vertex) * m_grow, Precision::Confusion()));
        m_vertices.Bind(key, result);
        return result;
    }

    // The edge's image, running the same way as the edge; null where it has none.
    TopoDS_Edge edge(const TopoDS_Edge& edge)
    {
        const TopoDS_Edge forward = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
        if (const TopoDS_Shape* found = m_edges.Seek(forward)) {
            return TopoDS::Edge(*found);
        }
        if (BRep_Tool::Degenerated(forward)) {
            return {};
        }
        double first = 0.0, last = 0.0;
        const Handle(Geom_Curve) c = BRep_Tool::Curve(forward, first, last);
        TopoDS_Vertex v0, v1;
        TopExp::Vertices(forward, v0, v1);
        if (c.IsNull() || v0.IsNull() || v1.IsNull()) {
            return {};
        }
        const std::optional<ScaledCurve> image = curve(c, first, last);
        if (!image) {
            return {};
        }
        BRepBuilderAPI_MakeEdge make(image->curve, vertex(v0), vertex(v1), image->first, image->last);
        if (!make.IsDone()) {
            return {};
        }
        TopoDS_Edge result = make.Edge();
        BRep_Builder().UpdateEdge(result, std::max(BRep_Tool::Tolerance(forward) * m_grow, Precision::Confusion()));
        m_edges.Bind(forward, result);
        return result;
    }

    std::optional<ScaledCurve> curve(const Handle(Geom_Curve) & c, double first, double last) const
    {
        Handle(Geom_Curve) basis = c;
        while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(basis)) {
            basis = trimmed->BasisCurve();
        }
        if (auto line = Handle(Geom_Line)::DownCast(basis); !line.IsNull()) {
            // p + t d goes to p' + t d' = p' + (t |d'|) d'/|d'|.
            const gp_Dir d = line->Lin().Direction();
            const gp_Vec image(m_sx * d.X(), m_sy * d.Y(), d.Z());
            const double k = image.Magnitude();
            if (k > gp::Resolution()) {
                return ScaledCurve { new Geom_Line(point(line->Lin().Location()), gp_Dir(image)), first* k, last* k };
            }
        }
        if (auto circle = Handle(Geom_Circle)::DownCast(basis); !circle.IsNull()) {
            const gp_Circ& circ = circle->Circ();
            if (auto image = conic(basis, first, last, circ.Location(), circ.Axis().Direction().Z(),
                    std::abs(m_sx) * circ.Radius(), std::abs(m_sy) * circ.Radius())) {
                return image;
            }
        }
        if (auto ellipse = Handle(Geom_Ellipse)::DownCast(basis); !ellipse.IsNull()) {
            const gp_Elips& elips = ellipse->Elips();
            const gp_Dir x = elips.XAxis().Direction();
            const bool majorAlongX = std::abs(x.X()) >= 1.0 - axisSlack;
            if (majorAlongX || std::abs(x.Y()) >= 1.0 - axisSlack) {
                const double alongX = majorAlongX ? elips.MajorRadius() : elips.MinorRadius();
                const double alongY = majorAlongX ? elips.MinorRadius() : elips.MajorRadius();
                if (auto image = conic(basis, first, last, elips.Location(), elips.Axis().Direction().Z(),
                        std::abs(m_sx) * alongX, std::abs(m_sy) * alongY)) {
                    return image;
                }
            }
        }
        return spline(basis, first, last);
    }

    // The image of a circle or of an ellipse with axes along x and y, whose axis
    // has the z component `turn`: an ellipse with semi-axes ax along x and ay along
    // y, a circle where they are equal. Both curves are affine images of the unit
    // circle turning the same way, so their parameters differ by a constant.
    std::optional<ScaledCurve> conic(const Handle(Geom_Curve) & c, double first, double last, const gp_Pnt& center,
        double turn, double ax, double ay) const
    {
        if (std::abs(turn) < 1.0 - axisSlack || !(std::min(ax, ay) > gp::Resolution())) {
            return std::nullopt;
        }
        const double up = (turn > 0.0) == (m_sx * m_sy > 0.0) ? 1.0 : -1.0;
        const gp_Ax2 axes(point(center), gp_Dir(0, 0, up), ax >= ay ? gp_Dir(1, 0, 0) : gp_Dir(0, 1, 0));
        const gp_Pnt start = point(c->Value(first));
        ScaledCurve image;
        if (ax == ay) {
            const gp_Circ circ(axes, ax);
            image = { new Geom_Circle(circ), ElCLib::Parameter(circ, start), 0.0 };
        } else {
            const gp_Elips elips(axes, std::max(ax, ay), std::min(ax, ay));
            image = { new Geom_Ellipse(elips), ElCLib::Parameter(elips, start), 0.0 };
        }
        image.last = image.first + (last - first);
        for (const double t : { 0.25, 0.5, 0.75, 1.0 }) {
            const gp_Pnt expected = point(c->Value(first + t * (last - first)));
            if (image.curve->Value(image.first + t * (last - first)).Distance(expected) > Precision::Confusion()) {
                return std::nullopt;
            }
        }
        return image;
    }

    // Any other curve as a B-spline: an affine map moves the poles and keeps the
    // weights and knots, so the image is exact.
    std::optional<ScaledCurve> spline(const Handle(Geom_Curve) & basis, double first, double last) const
    {
        Handle(Geom_BSplineCurve) result;
        if (auto given = Handle(Geom_BSplineCurve)::DownCast(basis); !given.IsNull()) {
            result = Handle(Geom_BSplineCurve)::DownCast(given->Copy());
        } else {
            result = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(basis, first, last));
            if (result.IsNull()) {
                return std::nullopt;
            }
            first = result->FirstParameter();
            last = result->LastParameter();
        }
        for (int i = 1; i <= result->NbPoles(); ++i) {
            result->SetPole(i, point(result->Pole(i)));
        }
        return ScaledCurve { result, first, last };
    }

    double m_sx;
    double m_sy;
    // The largest growth of a length, for the tolerances.
    double m_grow;
    TopTools_DataMapOfShapeShape m_vertices;
    TopTools_DataMapOfShapeShape m_edges;
};

} // namespace

TopoDS_Shape scaledPlanar(const TopoDS_Shape& shape, double sx, double sy)
{
    if (shape.IsNull()) {
        return {};
    }
    return PlanarScale(sx, sy).shape(shape);
}

} // namespace nkgeo::kit::detail
