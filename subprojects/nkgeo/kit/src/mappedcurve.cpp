#include "impl.h"

#include <nkgeo/kit/mappedcurve.h>

#include <Adaptor3d_Curve.hxx>
#include <Approx_Curve3d.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <optional>

namespace nkgeo::kit {
namespace {

gp_Vec vec(const Vector3d& v)
{
    return gp_Vec(v.x(), v.y(), v.z());
}

Vector3d vec(const gp_Vec& v)
{
    return Vector3d { v.X(), v.Y(), v.Z() };
}

bool finite(const gp_XYZ& v)
{
    return std::isfinite(v.X()) && std::isfinite(v.Y()) && std::isfinite(v.Z());
}

// The composition map(curve(t)), its derivatives given by the map.
class MappedAdaptor : public Adaptor3d_Curve {
public:
    MappedAdaptor(const Handle(Geom_Curve) & curve, double first, double last, const SpaceMap& map)
        : m_base(curve, first, last)
        , m_curve(curve)
        , m_map(&map)
    {
    }

    Handle(Adaptor3d_Curve) ShallowCopy() const override
    {
        return new MappedAdaptor(m_curve, m_base.FirstParameter(), m_base.LastParameter(), *m_map);
    }
    Standard_Real FirstParameter() const override { return m_base.FirstParameter(); }
    Standard_Real LastParameter() const override { return m_base.LastParameter(); }
    GeomAbs_Shape Continuity() const override { return m_base.Continuity(); }
    Standard_Integer NbIntervals(const GeomAbs_Shape s) const override { return m_base.NbIntervals(s); }
    void Intervals(TColStd_Array1OfReal& t, const GeomAbs_Shape s) const override { m_base.Intervals(t, s); }
    Handle(Adaptor3d_Curve)
        Trim(const Standard_Real first, const Standard_Real last, const Standard_Real) const override
    {
        return new MappedAdaptor(m_curve, first, last, *m_map);
    }
    Standard_Boolean IsClosed() const override { return Standard_False; }
    Standard_Boolean IsPeriodic() const override { return Standard_False; }
    gp_Pnt Value(const Standard_Real u) const override
    {
        gp_Pnt p;
        D0(u, p);
        return p;
    }
    void D0(const Standard_Real u, gp_Pnt& p) const override
    {
        gp_Vec v1, v2, v3;
        evaluate(u, 0, p, v1, v2, v3);
    }
    void D1(const Standard_Real u, gp_Pnt& p, gp_Vec& v1) const override
    {
        gp_Vec v2, v3;
        evaluate(u, 1, p, v1, v2, v3);
    }
    void D2(const Standard_Real u, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2) const override
    {
        gp_Vec v3;
        evaluate(u, 2, p, v1, v2, v3);
    }
    void D3(const Standard_Real u, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2, gp_Vec& v3) const override
    {
        evaluate(u, 3, p, v1, v2, v3);
    }
    gp_Vec DN(const Standard_Real u, const Standard_Integer n) const override
    {
        gp_Pnt p;
        gp_Vec v1, v2, v3;
        if (n < 1 || n > 3) {
            throw Standard_Failure("mapped curve: derivative order above 3");
        }
        evaluate(u, n, p, v1, v2, v3);
        return n == 1 ? v1 : (n == 2 ? v2 : v3);
    }
    Standard_Real Resolution(const Standard_Real r3d) const override { return m_base.Resolution(r3d); }
    GeomAbs_CurveType GetType() const override { return GeomAbs_OtherCurve; }

private:
    void evaluate(double u, int order, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2, gp_Vec& v3) const
    {
        gp_Pnt c;
        gp_Vec c1, c2, c3;
        switch (order) {
        case 0:
            m_base.D0(u, c);
            break;
        case 1:
            m_base.D1(u, c, c1);
            break;
        case 2:
            m_base.D2(u, c, c1, c2);
            break;
        default:
            m_base.D3(u, c, c1, c2, c3);
        }
        // Curve ends may sit on a cut of the map: the point just inside tells the side.
        const double first = m_base.FirstParameter(), last = m_base.LastParameter();
        const double span = last - first;
        const Point3d* inside = nullptr;
        if (std::abs(u - first) <= 1e-9 * span) {
            inside = &insidePoint(m_insideFirst, first + 1e-6 * span);
        } else if (std::abs(last - u) <= 1e-9 * span) {
            inside = &insidePoint(m_insideLast, last - 1e-6 * span);
        }
        const Vector3d in[3] = { vec(c1), vec(c2), vec(c3) };
        Vector3d out[3];
        Point3d image;
        if (!m_map->evaluate(Point3d(c.X(), c.Y(), c.Z()), in, order, image, out, inside)) {
            throw Standard_Failure("mapped curve: the map cannot be evaluated");
        }
        p = gp_Pnt(image.x(), image.y(), image.z());
        if (!finite(p.XYZ())) {
            throw Standard_Failure("mapped curve: non-finite point");
        }
        gp_Vec* const targets[3] = { &v1, &v2, &v3 };
        for (int n = 0; n < order; ++n) {
            *targets[n] = vec(out[n]);
            if (!finite(targets[n]->XYZ())) {
                throw Standard_Failure("mapped curve: non-finite derivative");
            }
        }
    }

    // The approximation comes back to the ends again and again: the points just
    // inside them are evaluated once (and the curve's evaluation cache is not
    // thrown back and forth between the end spans and the one being sampled).
    const Point3d& insidePoint(std::optional<Point3d>& cached, double t) const
    {
        if (!cached) {
            const gp_Pnt q = m_base.Value(t);
            cached = Point3d(q.X(), q.Y(), q.Z());
        }
        return *cached;
    }

    GeomAdaptor_Curve m_base;
    Handle(Geom_Curve) m_curve;
    const SpaceMap* m_map;
    mutable std::optional<Point3d> m_insideFirst;
    mutable std::optional<Point3d> m_insideLast;
};

// The image is no smoother than the curve: asking the approximation for more
// (C2 across the double knot of a C1 B-spline) makes it bend the image round
// the kink, and it then misses the tolerance.
GeomAbs_Shape approximationContinuity(GeomAbs_Shape curve)
{
    switch (curve) {
    case GeomAbs_C0:
    case GeomAbs_G1:
        return GeomAbs_C0;
    case GeomAbs_C1:
    case GeomAbs_G2:
        return GeomAbs_C1;
    default:
        return GeomAbs_C2;
    }
}

} // namespace

Curve mappedCurve(const Curve& curve, const SpaceMap& map, double tolerance)
{
    if (curve.isNull()) {
        return {};
    }
    return detail::guarded("mapped curve", Curve {}, [&] {
        const Handle(Geom_Curve)& c = curve.impl().curve;
        Handle(Adaptor3d_Curve) adaptor = new MappedAdaptor(c, c->FirstParameter(), c->LastParameter(), map);
        Approx_Curve3d approx(adaptor, tolerance, approximationContinuity(c->Continuity()), 100, 14);
        if (!approx.IsDone() || !approx.HasResult() || !(approx.MaxError() <= tolerance)) {
            return Curve {};
        }
        return detail::wrap(approx.Curve());
    });
}

Curve curveInFrame(const Curve& curve, const Point3d& origin, const Vector3d& x, const Vector3d& y, const Vector3d& z)
{
    if (curve.isNull()) {
        return {};
    }
    return detail::guarded("curve into frame", Curve {}, [&] {
        const Vector3d o = origin.toVector();
        gp_Trsf t;
        t.SetValues(x.x(), x.y(), x.z(), -dot(x, o), y.x(), y.y(), y.z(), -dot(y, o), z.x(), z.y(), z.z(), -dot(z, o));
        Handle(Geom_Curve) moved = Handle(Geom_Curve)::DownCast(curve.impl().curve->Transformed(t));
        return detail::wrap(moved);
    });
}

} // namespace nkgeo::kit
