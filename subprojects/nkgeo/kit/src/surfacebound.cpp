/*
 * Encloses the surface under a face in a simple shape and gives from it a distance that no point
 * of the surface can undercut. Spheres and tori become a tube around a circle, Bezier and B-spline
 * surfaces the box of their poles. A surface without a usable bound gets the default SurfaceBound.
 * Bounds are taken per face and can then be queried for many points without the kit.
 */
#include "impl.h"

#include <nkgeo/kit/surfacebound.h>

#include <BRepAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <cmath>

namespace nkgeo::kit {
namespace {

Point3d toPoint(const gp_Pnt& p)
{
    return Point3d(p.X(), p.Y(), p.Z());
}

// A rational surface lies in the hull of its poles as well: the kit's weights are positive.
Box3d polesBox(const TColgp_Array2OfPnt& poles)
{
    Box3d box;
    for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i) {
        for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j) {
            extend(box, toPoint(poles(i, j)));
        }
    }
    return box;
}

bool finite(const Point3d& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

} // namespace

SurfaceBound surfaceBound(const IndexedBody& body, std::uint32_t face)
{
    return detail::guarded("surface bound", SurfaceBound {}, [&] {
        SurfaceBound bound;
        // Faces count from 0 here but from 1 in the kit's map.
        const TopoDS_Face f = TopoDS::Face(body.impl().faces(static_cast<int>(face) + 1));
        // The adaptor places the surface and its data by the face's location.
        const BRepAdaptor_Surface s(f, false);
        switch (s.GetType()) {
        case GeomAbs_Sphere: {
            const gp_Sphere sphere = s.Sphere();
            // A sphere is a tube around a circle of radius 0; radius and axis keep their defaults.
            bound.kind = SurfaceBound::Kind::tube;
            bound.center = toPoint(sphere.Location());
            bound.tube = sphere.Radius();
            break;
        }
        case GeomAbs_Torus: {
            const gp_Torus torus = s.Torus();
            const gp_Dir& d = torus.Axis().Direction();
            bound.kind = SurfaceBound::Kind::tube;
            bound.center = toPoint(torus.Location());
            bound.axis = Vector3d { d.X(), d.Y(), d.Z() };
            bound.radius = torus.MajorRadius();
            bound.tube = torus.MinorRadius();
            break;
        }
        case GeomAbs_BSplineSurface:
            bound.kind = SurfaceBound::Kind::box;
            bound.box = polesBox(s.BSpline()->Poles());
            break;
        case GeomAbs_BezierSurface:
            bound.kind = SurfaceBound::Kind::box;
            bound.box = polesBox(s.Bezier()->Poles());
            break;
        default:
            break;
        }
        // An infinity or NaN in the bound would spoil later comparisons, so such a bound is
        // dropped for the default one.
        const bool usable = bound.kind == SurfaceBound::Kind::box
            ? !isEmpty(bound.box) && finite(bound.box.lower) && finite(bound.box.upper)
            : finite(bound.center) && std::isfinite(bound.radius) && std::isfinite(bound.tube);
        return usable ? bound : SurfaceBound {};
    });
}

double distanceLowerBound(const SurfaceBound& bound, const Point3d& p)
{
    switch (bound.kind) {
    case SurfaceBound::Kind::tube: {
        // Every surface point lies `tube` from the circle: by the triangle
        // inequality its distance from p is at least |d(p, circle) - tube|.
        const Vector3d w = p - bound.center;
        // h is the height of p over the circle's plane and rho its distance from the axis. With
        // radius 10 and tube 2, a point at h = 0 and rho = 15 is 5 from the circle and so 3 from
        // the surface.
        const double h = dot(w, bound.axis);
        const double rho = norm(w - h * bound.axis);
        const double toCircle = std::hypot(rho - bound.radius, h);
        return std::abs(toCircle - bound.tube);
    }
    case SurfaceBound::Kind::box: {
        double sum = 0.0;
        for (std::size_t c = 0; c < 3; ++c) {
            // At most one of the two differences is positive, and 0 holds inside the slab. For a
            // box from 0 to 1 on each axis and p = (4, 5, 0.5), d is 3, 4 and 0, and the result 5.
            const double d = std::max({ bound.box.lower[c] - p[c], p[c] - bound.box.upper[c], 0.0 });
            sum += d * d;
        }
        return std::sqrt(sum);
    }
    default:
        // Zero is a true lower bound for any surface, though it rules nothing out.
        return 0.0;
    }
}

} // namespace nkgeo::kit
