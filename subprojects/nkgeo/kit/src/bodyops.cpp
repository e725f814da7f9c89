/*
 * Moves, scales, measures and combines bodies by running Open CASCADE on their shapes and storing
 * a result only after the kit reports success. A body to be changed therefore keeps its old shape
 * on failure, while operands passed as rvalues are used up either way. Boolean operations pass
 * through runBoolean and the piece-keeping ones through runPieces; the public functions then
 * reduce the result to a flat compound of faces, whereas booleanShape hands it over whole.
 */
#include "impl.h"
#include "occtthreads.h"
#include "planarscale.h"

#include <nkgeo/kit/bodyops.h>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <Bnd_Box.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

namespace nkgeo::kit {
namespace {

Box3d toBox(const Bnd_Box& box, double margin)
{
    // Get throws on a void box, and a margin must not turn an empty box into a real one, so this
    // test comes first.
    if (box.IsVoid()) {
        return Box3d::empty();
    }
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return Box3d { Point3d(x0 - margin, y0 - margin, z0 - margin), Point3d(x1 + margin, y1 + margin, z1 + margin) };
}

bool apply(Body& body, const gp_Trsf& trsf)
{
    TopoDS_Shape result = detail::guarded("transform", TopoDS_Shape {}, [&] {
        // With the copy flag the result has its own geometry instead of a new location on geometry
        // that is shared with the old shape.
        BRepBuilderAPI_Transform transform(body.impl().shape, trsf, /*copy*/ true);
        return transform.IsDone() ? transform.Shape() : TopoDS_Shape {};
    });
    if (result.IsNull()) {
        return false;
    }
    body.impl().shape = result;
    return true;
}

} // namespace

bool transformInPlane(Body& body, const Point2d& origin, const Vector2d& xAxis, const Vector2d& yAxis)
{
    const double lx = std::hypot(xAxis.x(), xAxis.y());
    // Written as a negated comparison so that NaN is refused together with zero.
    if (!(lx > 0.0) || !std::isfinite(lx)) {
        return false;
    }
    const double ux = xAxis.x() / lx, uy = xAxis.y() / lx;
    // Gram-Schmidt: only the side of the second axis counts.
    const double dot = yAxis.x() * ux + yAxis.y() * uy;
    // What is left of the second axis after removing its part along the first; parallel axes leave
    // nothing and are refused below. The lengths of both axes are dropped, so this placement never
    // scales.
    const double px = yAxis.x() - dot * ux, py = yAxis.y() - dot * uy;
    if (!(std::hypot(px, py) > 0.0)) {
        return false;
    }
    // Axes (0, 2) and (1, 0) give u = (0, 1) and p = (1, 0), hence 0 * 0 - 1 * 1 = -1: a mirrored
    // placement.
    const bool mirror = ux * py - uy * px < 0.0;
    return detail::guarded("placement", false, [&] {
        gp_Trsf rotation;
        rotation.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), std::atan2(uy, ux));
        gp_Trsf translation;
        translation.SetTranslation(gp_Vec(origin.x(), origin.y(), 0.0));
        // The right-hand factor acts first, so the body turns about the origin before it moves.
        // The flip is multiplied on last and thus acts before both, taking y to -y: with the axes
        // above (0, 1) goes to (0, -1) and then turns by 90 degrees to (1, 0).
        gp_Trsf trsf = translation.Multiplied(rotation);
        if (mirror) {
            gp_Trsf flip;
            flip.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)));
            trsf.Multiply(flip);
        }
        return apply(body, trsf);
    });
}

bool scaleInPlane(Body& body, double sx, double sy)
{
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0 || sy == 0.0) {
        return false;
    }
    return detail::guarded("scale", false, [&] {
        // Equal factors form a similarity, under which circles stay circles. It scales z as well,
        // which changes nothing for a body in z = 0.
        if (sx == sy) {
            gp_Trsf trsf;
            trsf.SetScale(gp_Pnt(0, 0, 0), sx);
            return apply(body, trsf);
        }
        // Plane faces stay plane faces with canonical edges; the general map below
        // would turn them into B-spline surfaces and curves.
        const TopoDS_Shape planar = detail::guarded(
            "planar scale", TopoDS_Shape {}, [&] { return detail::scaledPlanar(body.impl().shape, sx, sy); });
        // A null result is not yet a failure: the shape then goes through the general map.
        if (!planar.IsNull()) {
            body.impl().shape = planar;
            return true;
        }
        gp_GTrsf gtrsf;
        gtrsf.SetValue(1, 1, sx);
        gtrsf.SetValue(2, 2, sy);
        // A z factor of 0 would make the map singular; the bodies lie in z = 0 anyway.
        gtrsf.SetValue(3, 3, 1.0);
        BRepBuilderAPI_GTransform transform(body.impl().shape, gtrsf, /*copy*/ true);
        if (!transform.IsDone()) {
            return false;
        }
        body.impl().shape = transform.Shape();
        return true;
    });
}

// Taken from the geometry and widened by the shapes' own tolerances, so it may be larger than the
// body even before the margin is added.
Box3d looseBox(const Body& body)
{
    return detail::guarded("loose box", Box3d::empty(), [&] {
        Bnd_Box box;
        BRepBndLib::Add(body.impl().shape, box, /*useTriangulation*/ false);
        // The kit's own margins are about 1e-7; the system expects a margin of the
        // order of its 1e-4 tolerance, which the area code takes off again.
        return toBox(box, 2e-4);
    });
}

// Fits the geometry closely and leaves shape tolerances out, at a higher cost than looseBox.
Box3d tightBox(const Body& body)
{
    return detail::guarded("tight box", Box3d::empty(), [&] {
        Bnd_Box box;
        BRepBndLib::AddOptimal(body.impl().shape, box, /*useTriangulation*/ false, /*useShapeTolerance*/ false);
        return toBox(box, 0.0);
    });
}

namespace {

// Faces of one surface that an operation split are merged again.
TopoDS_Shape mergedFaces(const TopoDS_Shape& shape)
{
    // Edges are unified too, so a border cut into several pieces along one curve becomes one edge
    // again.
    ShapeUpgrade_UnifySameDomain unify(shape, /*unifyEdges*/ true, /*unifyFaces*/ true, /*concatBSplines*/ false);
    unify.Build();
    return unify.Shape();
}

// The operation of the shape with all tools at once (their intersections found
// in one pass); null when the kit fails.
TopoDS_Shape runBoolean(
    BRepAlgoAPI_BooleanOperation& op, const TopoDS_Shape& shape, const TopTools_ListOfShape& tools, bool mergeFaces)
{
    TopTools_ListOfShape arguments;
    arguments.Append(shape);
    op.SetArguments(arguments);
    op.SetTools(tools);
    // Keeps the kit from modifying the argument shapes while it works; the callers rely on this to
    // leave the first body unchanged on failure.
    op.SetNonDestructive(true);
    // Open CASCADE's own workers share the steps of one Boolean; while they
    // work for others, a Boolean runs on its caller's thread alone.
    detail::useProgramThreads();
    op.SetRunParallel(true);
    op.Build();
    if (!op.IsDone() || op.HasErrors()) {
        return {};
    }
    return mergeFaces ? mergedFaces(op.Shape()) : op.Shape();
}

} // namespace

// Changes neither body. The first is the argument and the second the tool, an order that matters
// for subtraction: a minus b. There is no guard in here, so a caller has to supply one, as
// booleanOperation does.
TopoDS_Shape detail::booleanShape(const Body& a, const Body& b, BooleanType type, bool mergeFaces)
{
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    switch (type) {
    case BooleanType::unite:
        op = std::make_unique<BRepAlgoAPI_Fuse>();
        break;
    case BooleanType::intersect:
        op = std::make_unique<BRepAlgoAPI_Common>();
        break;
    case BooleanType::subtract:
        op = std::make_unique<BRepAlgoAPI_Cut>();
        break;
    }
    TopTools_ListOfShape tools;
    tools.Append(b.impl().shape);
    return runBoolean(*op, a.impl().shape, tools, mergeFaces);
}

bool booleanOperation(Body& a, Body&& b, BooleanType type)
{
    // Takes the operand over at once, so it is released on return whether or not the operation
    // succeeds.
    const Body other = std::move(b);
    return detail::guarded("Boolean operation", false, [&] {
        const TopoDS_Shape result = detail::booleanShape(a, other, type);
        if (result.IsNull()) {
            return false;
        }
        // Drops the shells and solids around the faces. The tolerance of a stays its own; that of
        // b is not looked at.
        a.impl().shape = detail::facesCompound(result);
        return true;
    });
}

namespace {

// The general fuse of both shapes, or the split of the first by the second;
// null when the kit fails.
TopoDS_Shape runPieces(const TopoDS_Shape& shape, const TopoDS_Shape& other, MergeKind kind)
{
    TopTools_ListOfShape arguments;
    arguments.Append(shape);
    TopTools_ListOfShape tools;
    tools.Append(other);
    detail::useProgramThreads();
    // A splitter returns pieces of its arguments only, while the general fuse below returns the
    // pieces of everything, which is why the other shape becomes an argument there. For two partly
    // overlapping discs the split gives 2 faces and the fuse 3.
    if (kind == MergeKind::split) {
        BRepAlgoAPI_Splitter splitter;
        splitter.SetArguments(arguments);
        splitter.SetTools(tools);
        splitter.SetNonDestructive(true);
        splitter.SetRunParallel(true);
        splitter.Build();
        return splitter.IsDone() && !splitter.HasErrors() ? splitter.Shape() : TopoDS_Shape {};
    }
    arguments.Append(other);
    BRepAlgoAPI_BuilderAlgo fuse;
    fuse.SetArguments(arguments);
    fuse.SetNonDestructive(true);
    fuse.SetRunParallel(true);
    fuse.Build();
    return fuse.IsDone() && !fuse.HasErrors() ? fuse.Shape() : TopoDS_Shape {};
}

} // namespace

bool mergeBodies(Body& a, Body&& b, MergeKind kind)
{
    switch (kind) {
    case MergeKind::unite:
        return booleanOperation(a, std::move(b), BooleanType::unite);
    case MergeKind::intersect:
        return booleanOperation(a, std::move(b), BooleanType::intersect);
    case MergeKind::subtract:
        return booleanOperation(a, std::move(b), BooleanType::subtract);
    case MergeKind::subtractFromOther: {
        Body other = std::move(b);
        // Subtracts from the other body with a deep copy of a as the tool, so a is still whole if
        // this fails. On success a takes over the other body entirely, its tolerance included.
        if (!booleanOperation(other, Body(a), BooleanType::subtract)) {
            return false;
        }
        a = std::move(other);
        return true;
    }
    // These two kinds bypass runBoolean and its face merging, which would join the very pieces
    // they are to keep apart.
    case MergeKind::fuseKeepingPieces:
    case MergeKind::split:
        break;
    }
    const Body other = std::move(b);
    return detail::guarded("merge", false, [&] {
        const TopoDS_Shape result = runPieces(a.impl().shape, other.impl().shape, kind);
        if (result.IsNull()) {
            return false;
        }
        a.impl().shape = detail::facesCompound(result);
        return true;
    });
}

namespace {

// a op (all others) in one operation of the kit.
bool withAll(Body& a, std::vector<Body>&& others, BRepAlgoAPI_BooleanOperation& op)
{
    const std::vector<Body> taken = std::move(others);
    // Nothing to combine counts as success, and the shape is not even reduced to its faces.
    if (taken.empty()) {
        return true;
    }
    return detail::guarded("Boolean operation", false, [&] {
        TopTools_ListOfShape tools;
        for (const Body& other : taken) {
            tools.Append(other.impl().shape);
        }
        const TopoDS_Shape result = runBoolean(op, a.impl().shape, tools, /*mergeFaces*/ true);
        if (result.IsNull()) {
            return false;
        }
        a.impl().shape = detail::facesCompound(result);
        return true;
    });
}

} // namespace

bool uniteAll(Body& a, std::vector<Body>&& others)
{
    // The class of the operation decides what withAll computes, as it drives the object through
    // the common base class.
    BRepAlgoAPI_Fuse op;
    return withAll(a, std::move(others), op);
}

bool subtractAll(Body& a, std::vector<Body>&& tools)
{
    BRepAlgoAPI_Cut op;
    return withAll(a, std::move(tools), op);
}

bool placeBody(Body& body, const Point3d& origin, const Vector3d& xAxis, const Vector3d& yAxis)
{
    return detail::guarded("placeBody", false, [&] {
        const gp_Vec x(xAxis.x(), xAxis.y(), xAxis.z());
        const gp_Vec y(yAxis.x(), yAxis.y(), yAxis.z());
        // Taking z from the cross product makes the frame right-handed, so unlike transformInPlane
        // this placement never mirrors. The second axis only fixes the side: its part along x has
        // no effect.
        const gp_Vec z = x.Crossed(y);
        // Must precede the gp_Dir constructions, which throw on a zero vector; parallel axes are
        // caught through z.
        if (x.Magnitude() <= gp::Resolution() || z.Magnitude() <= gp::Resolution()) {
            return false;
        }
        const gp_Ax3 frame(gp_Pnt(origin.x(), origin.y(), origin.z()), gp_Dir(z), gp_Dir(x));
        gp_Trsf trsf;
        // Carries the global frame onto the new one: with xAxis (0, 2, 0) the point (1, 0, 0)
        // lands at origin + (0, 1, 0), as directions are normalised.
        trsf.SetDisplacement(gp_Ax3(), frame);
        BRepBuilderAPI_Transform transform(body.impl().shape, trsf, /*copy*/ true);
        if (!transform.IsDone()) {
            return false;
        }
        body.impl().shape = transform.Shape();
        return true;
    });
}

} // namespace nkgeo::kit
