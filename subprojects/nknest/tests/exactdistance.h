#pragma once
// Exact distances between placed parts and to the sheet's edge, from the
// input contours: lines as lines and arcs as arcs, in doubles. Shares no
// geometry with the engine; overlaps are the layout checker's to find.

#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/segment.h>

#include <nknest/records.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace nknest::testing {

struct Curve {
    nkgeo::Point2d from;
    nkgeo::Point2d to;
    nkgeo::Point2d center;
    double radius = 0.0;
    // 0 a line, +1 an arc counter-clockwise, -1 clockwise.
    int turn = 0;
    double sweep = 0.0;
};

inline double length(double x, double y)
{
    return std::hypot(x, y);
}

inline double distance(const nkgeo::Point2d& a, const nkgeo::Point2d& b)
{
    return length(a.x() - b.x(), a.y() - b.y());
}

// A placement turns and moves; it never mirrors, so an arc keeps its turn.
inline Curve placedCurve(const nkgeo::d2::Segment& s, const nkgeo::CoordinateSystem2d& cs)
{
    Curve c;
    c.from = nkgeo::apply(cs, s.from);
    c.to = nkgeo::apply(cs, s.to);
    if (s.isArc()) {
        c.center = nkgeo::apply(cs, s.center);
        c.radius = distance(c.center, c.from);
        c.turn = s.type == nkgeo::d2::Segment::Type::arcCcw ? 1 : -1;
        c.sweep = std::abs(s.sweepAngle());
    }
    return c;
}

inline std::vector<Curve> placedCurves(const nkgeo::d2::InnerOuterPolygon& iop, const nkgeo::CoordinateSystem2d& cs)
{
    std::vector<Curve> curves;
    for (const auto& s : iop.outerPolygon.segments) {
        curves.push_back(placedCurve(s, cs));
    }
    for (const auto& hole : iop.innerPolygons) {
        for (const auto& s : hole.segments) {
            curves.push_back(placedCurve(s, cs));
        }
    }
    return curves;
}

// Whether the point of the arc's circle lies on the arc, its ends included.
inline bool onArc(const Curve& c, const nkgeo::Point2d& q)
{
    constexpr double twoPi = 2 * M_PI;
    const double start = std::atan2(c.from.y() - c.center.y(), c.from.x() - c.center.x());
    const double at = std::atan2(q.y() - c.center.y(), q.x() - c.center.x());
    double a = c.turn > 0 ? at - start : start - at;
    a = std::fmod(a, twoPi);
    if (a < 0) {
        a += twoPi;
    }
    constexpr double slack = 1e-12;
    return a <= c.sweep + slack || a >= twoPi - slack;
}

inline double pointDistance(const nkgeo::Point2d& p, const Curve& c)
{
    const double ends = std::min(distance(p, c.from), distance(p, c.to));
    if (c.turn == 0) {
        const double ex = c.to.x() - c.from.x(), ey = c.to.y() - c.from.y();
        const double l2 = ex * ex + ey * ey;
        if (l2 == 0) {
            return ends;
        }
        const double t = std::clamp(((p.x() - c.from.x()) * ex + (p.y() - c.from.y()) * ey) / l2, 0.0, 1.0);
        return length(p.x() - (c.from.x() + t * ex), p.y() - (c.from.y() + t * ey));
    }
    const double r = distance(p, c.center);
    if (r == 0) {
        return c.radius;
    }
    const nkgeo::Point2d foot(
        c.center.x() + (p.x() - c.center.x()) * c.radius / r, c.center.y() + (p.y() - c.center.y()) * c.radius / r);
    return onArc(c, foot) ? std::abs(r - c.radius) : ends;
}

// Parameters t along the line from a to b where it meets the circle.
inline std::vector<double> lineCircle(
    const nkgeo::Point2d& a, const nkgeo::Point2d& b, const nkgeo::Point2d& center, double radius)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double fx = a.x() - center.x(), fy = a.y() - center.y();
    const double qa = dx * dx + dy * dy;
    const double qb = 2 * (fx * dx + fy * dy);
    const double qc = fx * fx + fy * fy - radius * radius;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa == 0 || disc < 0) {
        return {};
    }
    const double root = std::sqrt(disc);
    return { (-qb - root) / (2 * qa), (-qb + root) / (2 * qa) };
}

inline double cross(const nkgeo::Point2d& o, const nkgeo::Point2d& a, const nkgeo::Point2d& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// The least distance between two curves: 0 where they meet; else at an end
// of one, or between the two points where the line joining them is normal
// to both (for a line and an arc on the arc's radius normal to the line, for
// two arcs on the line through both centres).
inline double curveDistance(const Curve& a, const Curve& b)
{
    double best = std::min(
        { pointDistance(a.from, b), pointDistance(a.to, b), pointDistance(b.from, a), pointDistance(b.to, a) });
    if (a.turn == 0 && b.turn == 0) {
        const double d1 = cross(a.from, a.to, b.from), d2 = cross(a.from, a.to, b.to);
        const double d3 = cross(b.from, b.to, a.from), d4 = cross(b.from, b.to, a.to);
        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
            return 0.0;
        }
        return best;
    }
    if (a.turn == 0 || b.turn == 0) {
        const Curve& line = a.turn == 0 ? a : b;
        const Curve& arc = a.turn == 0 ? b : a;
        for (const double t : lineCircle(line.from, line.to, arc.center, arc.radius)) {
            const nkgeo::Point2d q(
                line.from.x() + t * (line.to.x() - line.from.x()), line.from.y() + t * (line.to.y() - line.from.y()));
            if (t >= 0 && t <= 1 && onArc(arc, q)) {
                return 0.0;
            }
        }
        const double ex = line.to.x() - line.from.x(), ey = line.to.y() - line.from.y();
        const double l = length(ex, ey);
        if (l > 0) {
            const double nx = -ey / l, ny = ex / l;
            for (const double side : { 1.0, -1.0 }) {
                const nkgeo::Point2d q(
                    arc.center.x() + side * arc.radius * nx, arc.center.y() + side * arc.radius * ny);
                const double t = ((q.x() - line.from.x()) * ex + (q.y() - line.from.y()) * ey) / (l * l);
                if (t >= 0 && t <= 1 && onArc(arc, q)) {
                    best = std::min(best, pointDistance(q, line));
                }
            }
        }
        return best;
    }
    const double d = distance(a.center, b.center);
    if (d > 0) {
        const double ux = (b.center.x() - a.center.x()) / d, uy = (b.center.y() - a.center.y()) / d;
        // Where the circles cross.
        const double x = (d * d + a.radius * a.radius - b.radius * b.radius) / (2 * d);
        const double h2 = a.radius * a.radius - x * x;
        if (h2 >= 0) {
            const double h = std::sqrt(h2);
            for (const double side : { 1.0, -1.0 }) {
                const nkgeo::Point2d q(a.center.x() + x * ux - side * h * uy, a.center.y() + x * uy + side * h * ux);
                if (onArc(a, q) && onArc(b, q)) {
                    return 0.0;
                }
            }
        }
        for (const double sa : { 1.0, -1.0 }) {
            const nkgeo::Point2d p(a.center.x() + sa * a.radius * ux, a.center.y() + sa * a.radius * uy);
            if (!onArc(a, p)) {
                continue;
            }
            for (const double sb : { 1.0, -1.0 }) {
                const nkgeo::Point2d q(b.center.x() + sb * b.radius * ux, b.center.y() + sb * b.radius * uy);
                if (onArc(b, q)) {
                    best = std::min(best, distance(p, q));
                }
            }
        }
    }
    return best;
}

inline double curvesDistance(const std::vector<Curve>& a, const std::vector<Curve>& b)
{
    double best = std::numeric_limits<double>::infinity();
    for (const Curve& x : a) {
        for (const Curve& y : b) {
            best = std::min(best, curveDistance(x, y));
        }
    }
    return best;
}

struct Spacings {
    // The least distance between two parts of one sheet and between a part
    // and the sheet's edge; infinite where there is nothing to measure.
    double betweenParts = std::numeric_limits<double>::infinity();
    double toEdge = std::numeric_limits<double>::infinity();
};

inline Spacings spacings(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings,
    const api::Result& result, std::size_t nesting)
{
    Spacings out;
    std::vector<Curve> edge;
    for (const auto& s : settings.targetBoundary.segments) {
        edge.push_back(placedCurve(s, {}));
    }
    std::vector<std::vector<Curve>> placed;
    for (const auto& np : result.nestings.at(nesting).nestedParts) {
        const auto inputIndex = static_cast<std::size_t>(result.parts.parts.at(np.partIndex).inputIndex);
        placed.push_back(placedCurves(parts.at(inputIndex).iop, np.placement));
        out.toEdge = std::min(out.toEdge, curvesDistance(placed.back(), edge));
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            out.betweenParts = std::min(out.betweenParts, curvesDistance(placed[i], placed[j]));
        }
    }
    return out;
}

// Empty when every sheet keeps the full distance between its parts and half
// of it to its edge, to the rounding of doubles; else the sheets that do not.
inline std::string spacingErrors(
    const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, const api::Result& result)
{
    const double wanted = settings.nestingDistance;
    const double slack = 1e-9 * std::max(1.0, wanted);
    std::ostringstream errors;
    for (std::size_t n = 0; n < result.nestings.size(); ++n) {
        const Spacings s = spacings(parts, settings, result, n);
        if (s.betweenParts < wanted - slack) {
            errors << "sheet " << n << ": parts " << s.betweenParts << " apart, " << wanted << " asked\n";
        }
        if (s.toEdge < 0.5 * wanted - slack) {
            errors << "sheet " << n << ": a part " << s.toEdge << " from the edge, " << 0.5 * wanted << " asked\n";
        }
    }
    return errors.str();
}

} // namespace nknest::testing
