#include "impl.h"

#include <nkgeo/kit/bspline.h>

#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nkgeo::kit {

Curve makeBsplineCurve(int degree, const std::vector<Point3d>& poles, const std::vector<double>& knots,
    const std::vector<double>& weights, bool periodic)
{
    // Checked here rather than left to the kit: its checks throw, and some only assert in debug builds.
    const std::size_t expectedKnots = periodic ? poles.size() + 1 : poles.size() + static_cast<std::size_t>(degree) + 1;
    if (degree < 1 || degree > Geom_BSplineCurve::MaxDegree() || poles.size() < 2 || knots.size() != expectedKnots
        || (periodic && poles.size() <= static_cast<std::size_t>(degree))) {
        return {};
    }
    const bool rational = !weights.empty();
    if (rational && weights.size() != poles.size()) {
        return {};
    }
    for (double w : weights) {
        if (!(w > 0.0) || !std::isfinite(w)) {
            return {};
        }
    }
    for (std::size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) {
            return {};
        }
    }
    for (const auto& p : poles) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) {
            return {};
        }
    }
    if (!(knots.back() > knots.front())) {
        return {};
    }
    return detail::guarded("B-spline curve", Curve {}, [&] {
        std::vector<double> distinct;
        std::vector<int> multiplicities;
        for (double k : knots) {
            if (!distinct.empty() && k == distinct.back()) {
                ++multiplicities.back();
            } else {
                distinct.push_back(k);
                multiplicities.push_back(1);
            }
        }
        for (std::size_t i = 0; i < multiplicities.size(); ++i) {
            const bool end = !periodic && (i == 0 || i + 1 == multiplicities.size());
            if (multiplicities[i] > degree + (end ? 1 : 0)) {
                return Curve {};
            }
        }
        if (periodic && multiplicities.front() != multiplicities.back()) {
            return Curve {};
        }
        TColgp_Array1OfPnt kitPoles(1, static_cast<int>(poles.size()));
        for (std::size_t i = 0; i < poles.size(); ++i) {
            kitPoles.SetValue(static_cast<int>(i) + 1, gp_Pnt(poles[i].x(), poles[i].y(), poles[i].z()));
        }
        TColStd_Array1OfReal kitKnots(1, static_cast<int>(distinct.size()));
        TColStd_Array1OfInteger kitMults(1, static_cast<int>(distinct.size()));
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            kitKnots.SetValue(static_cast<int>(i) + 1, distinct[i]);
            kitMults.SetValue(static_cast<int>(i) + 1, multiplicities[i]);
        }
        if (!rational) {
            return detail::wrap(new Geom_BSplineCurve(kitPoles, kitKnots, kitMults, degree, periodic));
        }
        TColStd_Array1OfReal kitWeights(1, static_cast<int>(weights.size()));
        for (std::size_t i = 0; i < weights.size(); ++i) {
            kitWeights.SetValue(static_cast<int>(i) + 1, weights[i]);
        }
        return detail::wrap(new Geom_BSplineCurve(kitPoles, kitWeights, kitKnots, kitMults, degree, periodic));
    });
}

std::vector<Point3d> curvePoints(const Curve& curve, double chordTolerance, double angleDegrees, std::size_t maxPoints)
{
    if (curve.isNull() || maxPoints < 2) {
        return {};
    }
    return detail::guarded("curve points", std::vector<Point3d> {}, [&] {
        GeomAdaptor_Curve adaptor(curve.impl().curve);
        // The tessellation's size follows the curve's size over the tolerance: bound it before it
        // runs, from the poles' extent (which holds the curve), so a huge curve cannot exhaust memory.
        double chord = chordTolerance;
        if (auto spline = Handle(Geom_BSplineCurve)::DownCast(curve.impl().curve); !spline.IsNull()) {
            // The control polygon is at least as long as the curve and turns at least as much.
            double length = 0.0;
            double turning = 0.0;
            gp_Vec previous;
            bool hasPrevious = false;
            for (int i = 1; i < spline->NbPoles(); ++i) {
                const gp_Vec edge(spline->Pole(i), spline->Pole(i + 1));
                const double edgeLength = edge.Magnitude();
                length += edgeLength;
                if (edgeLength <= 0.0) {
                    continue;
                }
                if (hasPrevious) {
                    turning += previous.Angle(edge);
                }
                previous = edge;
                hasPrevious = true;
            }
            // Chords within c of a curve of length L and total turning T number at most about
            // sqrt(L T / (8 c)) (at curvature k a chord spans sqrt(8 c / k); Cauchy-Schwarz over
            // the curve), the angle rule adds T / angle, and each knot span may add one. The
            // chord tolerance grows only when that estimate does not fit half the points.
            const double angle = angleDegrees * std::numbers::pi / 180.0;
            const double spans = static_cast<double>(spline->NbKnots());
            const double budget = static_cast<double>(maxPoints) / 2.0 - turning / angle - spans - 2.0;
            if (budget <= 1.0) {
                chord = std::max(chord, length);
            } else if (std::sqrt(length * turning / (8.0 * chord)) > budget) {
                chord = length * turning / (8.0 * budget * budget);
            }
        }
        // The kit's deflection test is approximate (up to a few per cent over on tight rational
        // arcs): asked for half, the chords stay within the promised tolerance.
        GCPnts_TangentialDeflection sampler(adaptor, angleDegrees * std::numbers::pi / 180.0, chord / 2);
        std::vector<Point3d> points;
        const int count = sampler.NbPoints();
        if (count <= 0) {
            return points;
        }
        // Evenly thinned when the bound above was not enough.
        const std::size_t n = static_cast<std::size_t>(count);
        const std::size_t stride = (n + maxPoints - 1) / maxPoints;
        points.reserve(std::min(n, maxPoints));
        for (std::size_t i = 0; i < n; i += stride) {
            const gp_Pnt p = sampler.Value(static_cast<int>(i) + 1);
            points.emplace_back(p.X(), p.Y(), p.Z());
        }
        if ((n - 1) % stride != 0) {
            const gp_Pnt p = sampler.Value(count);
            if (points.size() == maxPoints) {
                points.back() = Point3d(p.X(), p.Y(), p.Z());
            } else {
                points.emplace_back(p.X(), p.Y(), p.Z());
            }
        }
        return points;
    });
}

std::pair<double, double> curveParameterRange(const Curve& curve)
{
    if (curve.isNull()) {
        return { 0.0, 0.0 };
    }
    return { curve.impl().curve->FirstParameter(), curve.impl().curve->LastParameter() };
}

std::optional<Point3d> curveValue(const Curve& curve, double t)
{
    if (curve.isNull()) {
        return std::nullopt;
    }
    return detail::guarded("curve value", std::optional<Point3d> {}, [&]() -> std::optional<Point3d> {
        const gp_Pnt p = curve.impl().curve->Value(t);
        return Point3d(p.X(), p.Y(), p.Z());
    });
}

} // namespace nkgeo::kit
