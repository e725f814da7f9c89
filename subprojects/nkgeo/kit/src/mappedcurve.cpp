#include "bezierfit.h"
#include "impl.h"

#include <nkgeo/kit/mappedcurve.h>

#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nkgeo::kit {
namespace {

bool finite(const gp_XYZ& v)
{
    return std::isfinite(v.X()) && std::isfinite(v.Y()) && std::isfinite(v.Z());
}

Vector3d vec(const gp_Vec& v)
{
    return Vector3d { v.X(), v.Y(), v.Z() };
}

// The derivative order the image keeps where the curve's pieces meet: the
// image is no smoother than the curve (asking for more, C2 across the double
// knot of a C1 B-spline, bends the image round the kink), and C2 at most.
int continuityOrder(GeomAbs_Shape shape)
{
    switch (shape) {
    case GeomAbs_C0:
    case GeomAbs_G1:
        return 0;
    case GeomAbs_C1:
    case GeomAbs_G2:
        return 1;
    default:
        return detail::maxEndOrder;
    }
}

// A parameter where two pieces of the image meet, with the image's value and
// derivatives (by the curve's parameter) up to the order kept there.
struct Joint {
    double t = 0.0;
    int order = 0;
    gp_XYZ d[detail::maxEndOrder + 1];
};

// The curve's ends, and between them the knots of a B-spline, where its
// polynomial pieces meet, with the order to which it is smooth there. Other
// curves are smooth throughout.
std::vector<Joint> curveJoints(const Handle(Geom_Curve) & curve, double first, double last)
{
    std::vector<Joint> joints(1);
    joints.front().t = first;
    Handle(Geom_Curve) basis = curve;
    if (const auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve)) {
        basis = trimmed->BasisCurve();
    }
    if (const auto spline = Handle(Geom_BSplineCurve)::DownCast(basis)) {
        const double margin = 1e-9 * (last - first);
        for (int i = 1; i <= spline->NbKnots(); ++i) {
            const double t = spline->Knot(i);
            if (t > first + margin && t < last - margin) {
                Joint& j = joints.emplace_back();
                j.t = t;
                j.order = std::clamp(spline->Degree() - spline->Multiplicity(i), 0, detail::maxEndOrder);
            }
        }
    }
    joints.emplace_back().t = last;
    return joints;
}

// The image of the curve under the map, point by point.
class MappedPoints {
public:
    MappedPoints(const Handle(Geom_Curve) & curve, double first, double last, const SpaceMap& map)
        : m_base(curve, first, last)
        , m_map(&map)
        , m_first(first)
        , m_last(last)
    {
        // A map with a cut gives the curve's ends the value on the curve's side.
        const double span = last - first;
        const gp_Pnt a = m_base.Value(first + 1e-6 * span), b = m_base.Value(last - 1e-6 * span);
        m_insideFirst = Point3d(a.X(), a.Y(), a.Z());
        m_insideLast = Point3d(b.X(), b.Y(), b.Z());
    }

    bool point(double t, gp_XYZ& image) const
    {
        gp_Pnt c;
        m_base.D0(t, c);
        return map(t, c, nullptr, 0, image, nullptr);
    }

    // The value and derivatives at the joint, up to its order.
    bool evaluate(Joint& j) const
    {
        gp_Pnt c;
        gp_Vec c1, c2;
        switch (j.order) {
        case 0:
            m_base.D0(j.t, c);
            break;
        case 1:
            m_base.D1(j.t, c, c1);
            break;
        default:
            m_base.D2(j.t, c, c1, c2);
        }
        const Vector3d in[2] = { vec(c1), vec(c2) };
        return map(j.t, c, in, j.order, j.d[0], j.d + 1);
    }

private:
    bool map(double t, const gp_Pnt& c, const Vector3d* in, int order, gp_XYZ& image, gp_XYZ* derivatives) const
    {
        const Point3d* inside = t == m_first ? &m_insideFirst : (t == m_last ? &m_insideLast : nullptr);
        Point3d p;
        Vector3d out[detail::maxEndOrder];
        if (!m_map->evaluate(Point3d(c.X(), c.Y(), c.Z()), in, order, p, out, inside)) {
            return false;
        }
        image.SetCoord(p.x(), p.y(), p.z());
        if (!finite(image)) {
            return false;
        }
        for (int n = 0; n < order; ++n) {
            derivatives[n].SetCoord(out[n].x(), out[n].y(), out[n].z());
            if (!finite(derivatives[n])) {
                return false;
            }
        }
        return true;
    }

    GeomAdaptor_Curve m_base;
    const SpaceMap* m_map;
    double m_first;
    double m_last;
    Point3d m_insideFirst;
    Point3d m_insideLast;
};

struct Piece {
    int degree = 0;
    gp_XYZ poles[detail::maxFitDegree + 1];
};

// The end of a span for the fit: derivatives by the span's own parameter.
detail::SpanEnd spanEnd(const Joint& j, double length)
{
    detail::SpanEnd e;
    e.order = j.order;
    double scale = 1.0;
    for (int n = 0; n <= j.order; ++n) {
        e.d[n] = scale * j.d[n];
        scale *= length;
    }
    return e;
}

// At most this many pieces, as many as the kit's own approximation allows.
constexpr std::size_t maxPieces = 100;
// The deviation at the samples must stay within this share of the tolerance,
// which leaves room for the deviation between them.
constexpr double sampleShare = 0.5;

// The pieces between the joints as one B-spline of their highest degree:
// joined with all their poles first, then each inner knot loses the
// multiplicity that the smoothness at its joint makes redundant.
Handle(Geom_BSplineCurve) joinPieces(std::vector<Piece>& pieces, const std::vector<Joint>& joints, double tolerance)
{
    int degree = 1;
    for (const Piece& p : pieces) {
        degree = std::max(degree, p.degree);
    }
    const int n = static_cast<int>(pieces.size());
    TColgp_Array1OfPnt poles(1, n * degree + 1);
    TColStd_Array1OfReal knots(1, n + 1);
    TColStd_Array1OfInteger mults(1, n + 1);
    int index = 1;
    for (int i = 0; i < n; ++i) {
        Piece& p = pieces[static_cast<std::size_t>(i)];
        while (p.degree < degree) {
            gp_XYZ elevated[detail::maxFitDegree + 1];
            detail::elevateBezier(p.degree, p.poles, elevated);
            ++p.degree;
            std::copy(elevated, elevated + p.degree + 1, p.poles);
        }
        for (int k = (i == 0 ? 0 : 1); k <= degree; ++k) {
            poles(index++) = gp_Pnt(p.poles[k]);
        }
        knots(i + 1) = joints[static_cast<std::size_t>(i)].t;
        mults(i + 1) = degree;
    }
    knots(n + 1) = joints.back().t;
    mults(1) = mults(n + 1) = degree + 1;
    Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, knots, mults, degree);
    for (int i = n; i >= 2; --i) {
        const int order = joints[static_cast<std::size_t>(i - 1)].order;
        if (order > 0) {
            // The pieces share the joint's derivatives, so this only fails by rounding.
            curve->RemoveKnot(i, degree - order, 1e-3 * tolerance);
        }
    }
    return curve;
}

// The image as one B-spline over the curve's parameter: a Bezier piece for
// each span between the curve's joints, fitted with the least degree that
// keeps every sample within the tolerance, and halved where no degree does.
// The pieces meet as smoothly as the curve does. Null where the map fails or
// the pieces would grow too many.
Handle(Geom_BSplineCurve) fitImage(const Handle(Geom_Curve) & curve, const SpaceMap& map, double tolerance)
{
    const double first = curve->FirstParameter(), last = curve->LastParameter();
    if (!std::isfinite(first) || !std::isfinite(last) || !(last > first)) {
        return {};
    }
    const MappedPoints image(curve, first, last, map);
    std::vector<Joint> joints = curveJoints(curve, first, last);
    for (Joint& j : joints) {
        if (!image.evaluate(j)) {
            return {};
        }
    }
    // Joints still to reach, the next one last; a halved span gets a joint as
    // smooth as the curve is overall.
    std::vector<Joint> pending(joints.rbegin(), joints.rend() - 1);
    joints.resize(1);
    const int halvingOrder = continuityOrder(curve->Continuity());

    std::vector<Piece> pieces;
    // Every piece ends up with the highest degree of all, so a span starts
    // from the degree reached so far.
    int degree = 1;
    gp_XYZ samples[detail::spanSampleIntervals - 1];
    while (!pending.empty()) {
        const Joint& a = joints.back();
        const Joint& b = pending.back();
        const double length = b.t - a.t;
        for (int j = 1; j < detail::spanSampleIntervals; ++j) {
            if (!image.point(a.t + length * detail::spanSample(j), samples[j - 1])) {
                return {};
            }
        }
        const detail::SpanEnd left = spanEnd(a, length), right = spanEnd(b, length);
        Piece piece;
        for (piece.degree = std::max(degree, a.order + b.order + 1); piece.degree <= detail::maxFitDegree;
             ++piece.degree) {
            if (detail::fitBezier(piece.degree, left, right, samples, piece.poles) <= sampleShare * tolerance) {
                break;
            }
        }
        if (piece.degree <= detail::maxFitDegree) {
            degree = piece.degree;
            pieces.push_back(piece);
            joints.push_back(b);
            pending.pop_back();
            continue;
        }
        Joint half;
        half.t = a.t + 0.5 * length;
        half.order = halvingOrder;
        if (pieces.size() + pending.size() >= maxPieces || !(half.t > a.t && half.t < b.t) || !image.evaluate(half)) {
            return {};
        }
        pending.push_back(half);
    }
    return joinPieces(pieces, joints, tolerance);
}

} // namespace

Curve mappedCurve(const Curve& curve, const SpaceMap& map, double tolerance)
{
    if (curve.isNull()) {
        return {};
    }
    return detail::guarded(
        "mapped curve", Curve {}, [&] { return detail::wrap(fitImage(curve.impl().curve, map, tolerance)); });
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
