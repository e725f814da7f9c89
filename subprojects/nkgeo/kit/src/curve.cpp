/*
 * Makes curve values around Open CASCADE geometry: straight lines, arcs and circles parallel to z
 * = 0, and the curve of a 2D segment, which is routed to one of the first two. Kit calls run
 * inside detail::guarded, so a kit failure comes back as a null curve, a default point or false.
 * The parameter direction matters to callers: arcs run counter-clockwise here, even for a
 * clockwise segment.
 */
#include "impl.h"

#include <nkgeo/d2/segment.h>
#include <nkgeo/kit/curve.h>

#include <GC_MakeSegment.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <numbers>

namespace nkgeo::kit {

namespace detail {
// A null handle gives a default Curve, so a Curve made here with an Impl holds a handle that is
// not null.
Curve wrap(const Handle(Geom_Curve) & curve)
{
    if (curve.IsNull()) {
        return {};
    }
    auto impl = std::make_shared<Curve::Impl>();
    impl->curve = curve;
    return Curve(std::move(impl));
}
} // namespace detail

Curve lineCurve(const Point3d& a, const Point3d& b)
{
    return detail::guarded("line curve", Curve {}, [&] {
        GC_MakeSegment make(gp_Pnt(a.x(), a.y(), a.z()), gp_Pnt(b.x(), b.y(), b.z()));
        // Two coincident points define no direction, so the kit reports no result for them.
        if (!make.IsDone()) {
            return Curve {};
        }
        return detail::wrap(make.Value());
    });
}

Curve arcCurve(const Point3d& center, double radius, double a0, double a1)
{
    // The negated comparison also turns down NaN; infinity would pass it and needs the second
    // test.
    if (!(radius >= 1e-12) || !std::isfinite(radius)) {
        return {};
    }
    return detail::guarded("arc curve", Curve {}, [&] {
        // With the x direction fixed to +x, the circle's parameter is the angle from +x,
        // counter-clockwise seen from +z.
        Handle(Geom_Circle) circle = new Geom_Circle(
            gp_Ax2(gp_Pnt(center.x(), center.y(), center.z()), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), radius);
        const double factor = std::numbers::pi / 180.0;
        // Just the exact pair 0 and 360 keeps the untrimmed circle. Equal angles, say 90 and 90,
        // go through the loop below and come out as a trimmed full turn.
        if (a0 == 0.0 && a1 == 360.0) {
            return detail::wrap(circle);
        }
        double t0 = a0 * factor, t1 = a1 * factor;
        // The arc has to run upwards in angle: from 350 to 10 degrees, t1 becomes 370 degrees and
        // the arc spans 20.
        while (t1 <= t0) {
            t1 += 2.0 * std::numbers::pi;
        }
        return detail::wrap(new Geom_TrimmedCurve(circle, t0, t1));
    });
}

Curve segmentCurve(const d2::Segment& segment)
{
    if (segment.isLine()) {
        return lineCurve(
            Point3d(segment.from.x(), segment.from.y(), 0.0), Point3d(segment.to.x(), segment.to.y(), 0.0));
    }
    if (!segment.isArc()) {
        return {};
    }
    const Point3d center(segment.center.x(), segment.center.y(), 0.0);
    const Vector2d d = segment.to - segment.from;
    // Ends closer than 1e-4 mean a whole circle. Its curve starts at angle 0, wherever the segment
    // itself starts.
    if (d.x() * d.x() + d.y() * d.y() < 1e-8) {
        return arcCurve(center, segment.radius, 0.0, 360.0);
    }
    const double degrees = 57.29577951308232;
    const double af
        = std::atan2(segment.from.y() - segment.center.y(), segment.from.x() - segment.center.x()) * degrees;
    const double at = std::atan2(segment.to.y() - segment.center.y(), segment.to.x() - segment.center.x()) * degrees;
    // A clockwise arc is the same arc walked from its other end: clockwise from 90 to 0 degrees
    // becomes 0 to 90, a curve that starts at segment.to.
    return segment.type == d2::Segment::Type::arcCcw ? arcCurve(center, segment.radius, af, at)
                                                     : arcCurve(center, segment.radius, at, af);
}

// Replaces the curve by its image in the placement; on a false return the caller's curve is
// unchanged.
bool transformCurve(Curve& curve, const Point3d& origin, const Vector3d& xAxis, const Vector3d& yAxis)
{
    if (curve.isNull()) {
        return false;
    }
    return detail::guarded("curve transform", false, [&] {
        const gp_Dir x(xAxis.x(), xAxis.y(), xAxis.z());
        const gp_Vec yv(yAxis.x(), yAxis.y(), yAxis.z());
        // gp_Ax3 derives its own y from z and x, so a yAxis that is not square to xAxis is
        // straightened while xAxis is kept.
        const gp_Dir z = x.Crossed(gp_Dir(yv));
        gp_Trsf trsf;
        // The map from the placement's local frame to the global one.
        trsf.SetTransformation(gp_Ax3(gp_Pnt(origin.x(), origin.y(), origin.z()), z, x));
        // SetTransformation yields the map from global to local coordinates. Its inverse takes the
        // local point (0, 0, 0) to `origin`.
        trsf.Invert();
        // Transformed works on a copy, so other holders of the same handle see no change.
        Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(curve.impl().curve->Transformed(trsf));
        if (copy.IsNull()) {
            return false;
        }
        curve = detail::wrap(copy);
        return true;
    });
}

// t is a fraction of the parameter range, not of the length: 0 is the start and 1 the end.
Point3d curvePoint(const Curve& curve, double t)
{
    if (curve.isNull()) {
        return {};
    }
    return detail::guarded("curve point", Point3d {}, [&] {
        const Handle(Geom_Curve)& c = curve.impl().curve;
        const gp_Pnt p = c->Value(c->FirstParameter() + t * (c->LastParameter() - c->FirstParameter()));
        return Point3d(p.X(), p.Y(), p.Z());
    });
}

} // namespace nkgeo::kit
