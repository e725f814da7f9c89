/*
 * Builds simple faces, solids and sheets as bodies, from boxes and discs to prisms and a
 * non-manifold fan. Most builders run the kit inside detail::guarded with a fallback, either false
 * or a null shape, and wrap the resulting shape in a new body. The two face functions instead add
 * to a body the caller passes in, and such a body can then be swept into a prism.
 */
#include "impl.h"

#include <nkgeo/kit/primitives.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <numbers>

namespace nkgeo::kit {
namespace {

void addToCompound(Body& body, const TopoDS_Shape& shape)
{
    detail::addShape(body, shape);
}

// A null shape is not stored, so a builder that falls back to one returns the body just as it was
// constructed.
Body solid(const TopoDS_Shape& shape)
{
    Body body(1e-4);
    if (!shape.IsNull()) {
        body.impl().shape = shape;
    }
    return body;
}

gp_Pnt pnt(const Point3d& p)
{
    return gp_Pnt(p.x(), p.y(), p.z());
}

} // namespace

bool addRectangleFace(Body& body, const Point2d& origin, double width, double height)
{
    // The negated comparisons also turn away NaN, which `width <= 0.0` would let through.
    if (!(width > 0.0) || !(height > 0.0)) {
        return false;
    }
    return detail::guarded("rectangle face", false, [&] {
        // The bounds are parameters of a plane whose frame sits at the origin point, not world
        // coordinates. Origin (2, 3) with width 4 and height 1 covers x from 2 to 6 and y from 3
        // to 4.
        BRepBuilderAPI_MakeFace make(
            gp_Pln(gp_Ax3(gp_Pnt(origin.x(), origin.y(), 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))), 0, width, 0, height);
        if (!make.IsDone()) {
            return false;
        }
        addToCompound(body, make.Face());
        return true;
    });
}

bool addDiscFace(Body& body, const Point2d& center, double radius)
{
    return detail::guarded("disc face", false, [&] {
        const gp_Circ circle(gp_Ax2(gp_Pnt(center.x(), center.y(), 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), radius);
        BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(circle).Edge());
        BRepBuilderAPI_MakeFace make(wire.Wire(), /*onlyPlane*/ true);
        if (!make.IsDone()) {
            return false;
        }
        addToCompound(body, make.Face());
        return true;
    });
}

Body makeBox(const Point3d& corner, double dx, double dy, double dz)
{
    return solid(
        detail::guarded("box", TopoDS_Shape {}, [&] { return BRepPrimAPI_MakeBox(pnt(corner), dx, dy, dz).Shape(); }));
}

Body makeCylinder(const Point3d& baseCenter, double radius, double height)
{
    return solid(detail::guarded("cylinder", TopoDS_Shape {},
        [&] { return BRepPrimAPI_MakeCylinder(gp_Ax2(pnt(baseCenter), gp_Dir(0, 0, 1)), radius, height).Shape(); }));
}

Body makeCone(const Point3d& baseCenter, double r0, double r1, double height)
{
    // The kit's cone needs two different radii, so equal ones become a cylinder. The comparison is
    // exact: radii that differ only by rounding still go to the cone.
    if (r0 == r1) {
        return makeCylinder(baseCenter, r0, height);
    }
    return solid(detail::guarded("cone", TopoDS_Shape {},
        [&] { return BRepPrimAPI_MakeCone(gp_Ax2(pnt(baseCenter), gp_Dir(0, 0, 1)), r0, r1, height).Shape(); }));
}

Body makeSphere(const Point3d& center, double radius)
{
    return solid(detail::guarded(
        "sphere", TopoDS_Shape {}, [&] { return BRepPrimAPI_MakeSphere(pnt(center), radius).Shape(); }));
}

Body makePrism(const Body& faces, double height)
{
    return solid(detail::guarded("prism", TopoDS_Shape {}, [&] {
        // With copy set, the prism gets its own copy of the base and shares no geometry with the
        // faces passed in.
        BRepPrimAPI_MakePrism make(faces.impl().shape, gp_Vec(0, 0, height), /*copy*/ true);
        return make.IsDone() ? make.Shape() : TopoDS_Shape {};
    }));
}

Body makePrism(const Body& faces, const Vector3d& direction, double length)
{
    // The direction is not normalised, so its length scales the sweep: (0, 0, 2) with length 3
    // sweeps 6 along z.
    const gp_Vec sweep(direction.x() * length, direction.y() * length, direction.z() * length);
    // The first test catches a zero or NaN sweep, the second an infinite one; both give the body
    // without a shape.
    if (!(sweep.Magnitude() > 0.0) || !std::isfinite(sweep.Magnitude())) {
        return solid(TopoDS_Shape {});
    }
    return solid(detail::guarded("prism", TopoDS_Shape {}, [&] {
        BRepPrimAPI_MakePrism make(faces.impl().shape, sweep, /*copy*/ true);
        return make.IsDone() ? make.Shape() : TopoDS_Shape {};
    }));
}

Body makeBentSheet(double width, double length, double radius)
{
    return solid(detail::guarded("bent sheet", TopoDS_Shape {}, [&] {
        // Profile in the xz plane: along -x to the bend, a quarter arc up, then along +z.
        const gp_Pnt a(width + radius, 0, 0), b(radius, 0, 0), c(0, 0, radius), d(0, 0, radius + width);
        // The arc's centre is (radius, 0, radius), which makes it tangent to both straight legs,
        // and this is its point at 45 degrees. For radius 1 and width 2 the profile runs from (3,
        // 0, 0) to (1, 0, 0), through about (0.293, 0, 0.293) to (0, 0, 1), and up to (0, 0, 3).
        const gp_Pnt mid(
            radius - radius * std::cos(std::numbers::pi / 4), 0, radius - radius * std::sin(std::numbers::pi / 4));
        BRepBuilderAPI_MakeWire wire;
        wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, mid, c).Value()).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
        // Sweeping a wire gives faces, not a solid: the sheet has no thickness and consists of two
        // flat faces joined by a quarter cylinder.
        BRepPrimAPI_MakePrism prism(wire.Wire(), gp_Vec(0, length, 0));
        return prism.Shape();
    }));
}

// The compound refers to the bodies' shapes without copying their geometry, and takes the largest
// of their tolerances. An empty list gives an empty compound with tolerance 0.
Body makeCompound(const std::vector<Body>& bodies)
{
    Body result;
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    double tolerance = 0.0;
    for (const auto& b : bodies) {
        builder.Add(compound, b.impl().shape);
        tolerance = std::max(tolerance, b.tolerance());
    }
    result.impl().shape = compound;
    result.setTolerance(tolerance);
    return result;
}

Body makeNonManifoldFan()
{
    return solid(detail::guarded("fan", TopoDS_Shape {}, [&] {
        // Three rectangles sharing the edge from (0,0,0) to (0,0,1).
        const gp_Pnt o(0, 0, 0), top(0, 0, 1);
        TopoDS_Edge axis = BRepBuilderAPI_MakeEdge(o, top).Edge();
        TopoDS_Compound compound;
        BRep_Builder builder;
        builder.MakeCompound(compound);
        for (int i = 0; i < 3; ++i) {
            // The fan's blades stand at 0, 120 and 240 degrees; for i = 1, p is about (-0.5,
            // 0.866, 0).
            const double a = 2.0 * std::numbers::pi * i / 3.0;
            const gp_Pnt p(std::cos(a), std::sin(a), 0), q(std::cos(a), std::sin(a), 1);
            BRepBuilderAPI_MakeWire wire;
            // Each wire starts from the same edge object, so the three faces have that edge in
            // common from the outset.
            wire.Add(axis);
            wire.Add(BRepBuilderAPI_MakeEdge(top, q).Edge());
            wire.Add(BRepBuilderAPI_MakeEdge(q, p).Edge());
            wire.Add(BRepBuilderAPI_MakeEdge(p, o).Edge());
            builder.Add(compound, BRepBuilderAPI_MakeFace(wire.Wire(), true).Face());
        }
        // Without the non-manifold option sewing joins at most two faces along an edge, while here
        // three meet at the axis.
        BRepBuilderAPI_Sewing sewing(1e-6, true, true, true, /*nonmanifold*/ true);
        sewing.Add(compound);
        sewing.Perform();
        return sewing.SewedShape();
    }));
}

} // namespace nkgeo::kit
