/*
 * Measures the area enclosed by a contour after offsetting it in the plane z = 0. The chain
 * becomes a wire segment by segment, the wire a plane face, and the offset's wires are turned back
 * into faces whose areas are summed. A kit exception or an unfinished step gives nullopt, so 0
 * stays a valid answer for an offset that leaves no wires.
 */
#include <nkgeo/kit/planaroffset.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pnt.hxx>

#include <cmath>

namespace nkgeo::kit {

namespace {

gp_Pnt point(const Point2d& p)
{
    return gp_Pnt(p.x(), p.y(), 0.0);
}

} // namespace

std::optional<double> offsetContourArea(const d2::Path& chain, double distance)
{
    try {
        BRepBuilderAPI_MakeWire wire;
        for (const d2::Segment& s : chain) {
            // Ends closer than 1e-4 (squared, 1e-8) mean a full circle. Three points cannot define
            // one when two of them coincide, so it is built from centre and radius, and the axis
            // sets the turning sense.
            if (s.isArc() && squaredDistance(s.from, s.to) < 1e-8) {
                const gp_Dir axis = s.type == d2::Segment::Type::arcCcw ? gp::DZ() : -gp::DZ();
                wire.Add(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(point(s.center), axis), s.radius)).Edge());
            } else if (s.isLine()) {
                wire.Add(BRepBuilderAPI_MakeEdge(point(s.from), point(s.to)).Edge());
            } else {
                // The second of three samples lies between the ends and decides which of the two
                // possible arcs is meant.
                const Point2d middle = s.samplePoints(3)[1];
                const Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(point(s.from), point(middle), point(s.to));
                wire.Add(BRepBuilderAPI_MakeEdge(arc).Edge());
            }
        }
        if (!wire.IsDone()) {
            return std::nullopt;
        }
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
        BRepOffsetAPI_MakeOffset offset(face, GeomAbs_Arc);
        offset.Perform(distance);
        if (!offset.IsDone()) {
            return std::nullopt;
        }
        double area = 0;
        // An offset can split into several wires. Absolute values keep their directions from
        // cancelling: areas 3 and -2 add up to 5.
        for (TopExp_Explorer it(offset.Shape(), TopAbs_WIRE); it.More(); it.Next()) {
            const TopoDS_Face result = BRepBuilderAPI_MakeFace(TopoDS::Wire(it.Current()), true).Face();
            GProp_GProps props;
            BRepGProp::SurfaceProperties(result, props);
            area += std::abs(props.Mass());
        }
        return area;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

} // namespace nkgeo::kit
