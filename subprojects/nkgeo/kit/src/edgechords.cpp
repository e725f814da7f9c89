/*
 * Approximates a B-spline or Bezier edge near z = 0 by a chain of straight 2D segments.
 * chordsWithin checks the edge, cuts its curve into rational Bezier pieces and passes their poles
 * to appendChords, which halves a piece until its chord is close enough. With positive weights a
 * piece lies in the hull of its poles, so testing the poles bounds the curve between them too.
 * Points are gathered apart from the output, so a false return leaves `segments` as it was.
 */
#include "impl.h"

#include <nkgeo/kit/edgechords.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <cmath>

namespace nkgeo::kit {
namespace {

// A pole in homogeneous form: (w x, w y, w).
struct Pole {
    // Multiplying by the weight beforehand lets a rational curve be halved by plain averages of
    // the three numbers.
    double x;
    double y;
    double w;
};

// Needs w > 0. chordsWithin checks this for the first poles, and averages of positive weights stay
// positive.
Point2d point(const Pole& p)
{
    return Point2d(p.x / p.w, p.y / p.w);
}

// Measures to the bounded chord, not to the endless line, so a pole that overshoots an end counts.
// For p = (3, 0) and the chord (0, 0) to (2, 0), f is 1.5, is clamped to 1, and the distance is 1.
double distanceToChord(const Point2d& p, const Point2d& a, const Point2d& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double squared = dx * dx + dy * dy;
    // A chord of zero length would divide by zero; f = 0 then measures the distance to `a`, so a
    // closed piece with distant poles is not taken for flat.
    double f = squared > 0.0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / squared : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    return std::hypot(p.x() - (a.x() + f * dx), p.y() - (a.y() + f * dy));
}

// Appends the chords of one Bezier piece, from its first pole to its last,
// halving it where a pole lies farther than `deviation` from its chord.
bool appendChords(
    const std::vector<Pole>& poles, double deviation, std::size_t maxChords, int depth, std::vector<Point2d>& ends)
{
    const Point2d a = point(poles.front());
    const Point2d b = point(poles.back());
    const bool flat = std::all_of(
        poles.begin(), poles.end(), [&](const Pole& p) { return distanceToChord(point(p), a, b) <= deviation; });
    if (flat) {
        // `ends` holds the start point and one point for each chord, so a size above maxChords
        // means the allowance is used up. It is shared by all pieces of the edge.
        if (ends.size() > maxChords) {
            return false;
        }
        ends.push_back(b);
        return true;
    }
    // Out of halvings: the caller gets a failure instead of a chord beyond the deviation.
    if (depth == 0) {
        return false;
    }
    // de Casteljau at the middle of the piece: the left half's poles are the
    // first of each row, the right half's the last.
    std::vector<Pole> row = poles;
    // For poles P0, P1, P2 the left half becomes P0, the middle of P0 and P1, and the curve's
    // middle point.
    std::vector<Pole> left { row.front() };
    std::vector<Pole> right { row.back() };
    while (row.size() > 1) {
        for (std::size_t i = 0; i + 1 < row.size(); ++i) {
            row[i] = Pole { 0.5 * (row[i].x + row[i + 1].x), 0.5 * (row[i].y + row[i + 1].y),
                0.5 * (row[i].w + row[i + 1].w) };
        }
        row.pop_back();
        left.push_back(row.front());
        right.push_back(row.back());
    }
    // The right half was collected from its last pole backwards; it has to start at the middle,
    // where the left half ends.
    std::reverse(right.begin(), right.end());
    // The left half goes first so that `ends` stays in curve order.
    return appendChords(left, deviation, maxChords, depth - 1, ends)
        && appendChords(right, deviation, maxChords, depth - 1, ends);
}

} // namespace

// `edge` counts from zero and the kit's map from one. `forward` tells whether the chain runs along
// the edge's own curve or against it.
bool chordsWithin(const IndexedBody& body, std::uint32_t edge, bool forward, double tol, double deviation,
    std::size_t maxChords, std::vector<d2::Segment>& segments)
{
    return detail::guarded("edge as chords", false, [&] {
        const TopoDS_Edge e = TopoDS::Edge(body.impl().edges(static_cast<int>(edge) + 1).Oriented(TopAbs_FORWARD));
        if (BRep_Tool::Degenerated(e) || !(deviation > 0.0)) {
            return false;
        }
        const BRepAdaptor_Curve c(e);
        const double t0 = c.FirstParameter(), t1 = c.LastParameter();
        if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0)) {
            return false;
        }
        Handle(Geom_BSplineCurve) spline;
        // For other curve types, lines and circles among them, `spline` stays null and the call
        // returns false.
        if (c.GetType() == GeomAbs_BSplineCurve) {
            spline = c.BSpline();
        } else if (c.GetType() == GeomAbs_BezierCurve) {
            const Handle(Geom_BezierCurve) bezier = c.Bezier();
            if (bezier.IsNull()) {
                return false;
            }
            TColStd_Array1OfReal knots(1, 2);
            TColStd_Array1OfInteger multiplicities(1, 2);
            knots(1) = 0.0;
            knots(2) = 1.0;
            // One Bezier piece is a B-spline with a single span. At degree 3 the multiplicities
            // are 4 and 4, and their sum 8 equals 4 poles + 3 + 1.
            multiplicities(1) = multiplicities(2) = bezier->Degree() + 1;
            TColStd_Array1OfReal weights(1, bezier->NbPoles());
            for (int i = 1; i <= bezier->NbPoles(); ++i) {
                weights(i) = bezier->Weight(i);
            }
            spline = new Geom_BSplineCurve(bezier->Poles(), weights, knots, multiplicities, bezier->Degree());
        }
        if (spline.IsNull()) {
            return false;
        }
        // The edge may use a part of its spline, so the pieces are cut to the range from t0 to t1.
        GeomConvert_BSplineCurveToBezierCurve pieces(spline, t0, t1, Precision::PConfusion());
        std::vector<Point2d> ends;
        const gp_Pnt start = c.Value(t0);
        const gp_Pnt end = c.Value(t1);
        if (std::abs(start.Z()) > tol || std::abs(end.Z()) > tol) {
            return false;
        }
        ends.emplace_back(start.X(), start.Y());
        for (int i = 1; i <= pieces.NbArcs(); ++i) {
            const Handle(Geom_BezierCurve) arc = pieces.Arc(i);
            std::vector<Pole> poles;
            for (int k = 1; k <= arc->NbPoles(); ++k) {
                const gp_Pnt p = arc->Pole(k);
                const double w = arc->Weight(k);
                // Both tests are written so that NaN fails them. A weight of zero or less would
                // break the hull argument and the division in point().
                if (!(w > 0.0) || !(std::abs(p.Z()) <= tol)) {
                    return false;
                }
                poles.push_back(Pole { w * p.X(), w * p.Y(), w });
            }
            if (!appendChords(poles, deviation, maxChords, 40, ends)) {
                return false;
            }
        }
        // The ends are the edge's own: the first and last poles are the
        // curve's end points but for rounding.
        ends.back() = Point2d(end.X(), end.Y());
        // Turning the list of points round also turns each chord, since the segments are made
        // afterwards.
        if (!forward) {
            std::reverse(ends.begin(), ends.end());
        }
        // Neighbouring segments share the very same point, so the chain has no gaps.
        for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
            segments.emplace_back(ends[i], ends[i + 1]);
        }
        return true;
    });
}

} // namespace nkgeo::kit
