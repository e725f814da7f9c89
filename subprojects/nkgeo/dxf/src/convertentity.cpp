/*
 * Turns the groups of one drawn entity into line and arc segments in the plane. convertEntity
 * picks the converter by the text of the first group; each reads its numbers by group code and
 * multiplies x by the factor from xFactor, which mirrors entities whose extrusion points down. Two
 * results without segments must be kept apart: an empty vector means nothing to draw, as for a
 * degenerate shape or an unhandled type, while nullopt means that a needed group is missing or of
 * the wrong type. The converters signal the latter by exceptions that are caught here and do not
 * reach the caller.
 */
#include "bspline.h"
#include "groupgetters.h"
#include "lookup.h"

#include <nkgeo/d2/dxf/convertentity.h>
#include <nkgeo/d2/dxf/getters.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace nkgeo::d2::dxf {

namespace {

// Radians per degree.
constexpr double degree = 0.017453292519943295;
// The square of 0.0001: points closer than that count as one. Compare it with squared distances
// only.
constexpr double closeSquared = 1e-8;
// Caps what is reserved from counts that the drawing declares, so that a huge count cannot force a
// huge allocation; longer lists still grow as they are filled.
constexpr std::size_t maxReserved = 16384;

double squaredDistance(const Point2d& a, const Point2d& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// For groups an entity cannot do without: throws when the code is absent or its first value is not
// a double.
double required(const GroupVector& e, std::int32_t code)
{
    return getDouble(code, e.begin(), e.end());
}

std::vector<Segment> lineChain(const std::vector<Point2d>& points)
{
    std::vector<Segment> segments;
    if (points.size() < 2) {
        return segments;
    }
    segments.reserve(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        segments.emplace_back(points[i], points[i + 1]);
    }
    return segments;
}

std::vector<Segment> line(const GroupVector& e)
{
    const double f = xFactor(e);
    const Point2d from(required(e, 10) * f, required(e, 20));
    const Point2d to(required(e, 11) * f, required(e, 21));
    if (squaredDistance(from, to) < closeSquared) {
        return {};
    }
    return { Segment(from, to) };
}

std::vector<Segment> circle(const GroupVector& e)
{
    const double f = xFactor(e);
    const double cx = required(e, 10);
    const double cy = required(e, 20);
    const double r = required(e, 40);
    if ((r * f) * (r * f) < closeSquared) {
        return {};
    }
    const Point2d start((cx + r) * f, cy);
    // A full circle is an arc whose start and end are the same point. With centre x 5, radius 2
    // and factor -1 it starts at x -7 around x -5.
    return { Segment(start, start, Point2d(cx * f, cy), Segment::Type::arcCcw) };
}

std::vector<Segment> arc(const GroupVector& e, double angleBase, bool counterClockwise)
{
    const double f = xFactor(e);
    const double cx = required(e, 10);
    const double cy = required(e, 20);
    const double r = required(e, 40);
    const double a1 = required(e, 50);
    const double a2 = required(e, 51);
    // The sign of the turn: mirroring reverses the direction and so does a clockwise angle
    // setting, and both together cancel out.
    const double s = ((counterClockwise && f > 0) || (!counterClockwise && !(f > 0))) ? 1.0 : -1.0;
    const Point2d centre(cx * f, cy);
    Point2d ends[2];
    const double angles[2] = { a1, a2 };
    for (int i = 0; i < 2; ++i) {
        const double theta = (angles[i] + angleBase) * degree * s;
        // The factor flips both offsets and the negated angle flips y back, which leaves x alone
        // mirrored. Centre (5, 0), radius 2 and angles 0 to 90, counter-clockwise with factor -1,
        // give a clockwise arc from (-7, 0) to (-5, 2) around (-5, 0).
        const double ox = r * f * std::cos(theta);
        const double oy = r * f * std::sin(theta);
        if (ox * ox + oy * oy < closeSquared) {
            return {};
        }
        ends[i] = Point2d(centre.x() + ox, centre.y() + oy);
    }
    return { Segment(ends[0], ends[1], centre, s > 0 ? Segment::Type::arcCcw : Segment::Type::arcCw) };
}

std::vector<Segment> ellipse(const GroupVector& e, const Limits& limits)
{
    const double f = xFactor(e);
    const Point2d c(required(e, 10), required(e, 20));
    // The end of the major axis relative to the centre; group 40 holds the ratio of the minor to
    // the major axis.
    const double mx = required(e, 11);
    const double my = required(e, 21);
    const double q = required(e, 40);
    const double major2 = mx * mx + my * my;
    // Written as a negated comparison so that NaN is turned away too; the tests below do the same.
    if (!(major2 >= 9.999999999999998e-13)) {
        return {};
    }
    const double b = std::sqrt(major2) * q;
    if (!(b >= 1e-6)) {
        return {};
    }
    const double t1 = required(e, 41);
    const double t2 = required(e, 42);
    const double d = t2 - t1;
    if (!(std::fabs(d) >= 1e-6) || std::fabs(d) > 6.283186307179586) {
        return {};
    }
    // The parameter step is 0.1 divided by the minor half-axis. A half-axis of 5 gives a step of
    // 0.02, so a full turn of 6.2832 takes 314 steps. The sign follows the direction from t1 to
    // t2.
    const double steps = d / (0.1 / b);
    // Keeps the value in a range that the cast to an integer can hold.
    if (!(std::fabs(steps) < 2147483648.0)) {
        return {};
    }
    auto n = static_cast<std::int64_t>(std::fabs(std::trunc(steps)));
    if (n <= 0) {
        return {};
    }
    // A drawing may ask for thousands of millions of samples; beyond the limit the ellipse is coarser.
    const auto cap = static_cast<std::int64_t>(std::max<std::size_t>(limits.maxCurvePoints, 2) - 1);
    // The cap is at least 1, so the division below is defined, and n steps plus the end point stay
    // within maxCurvePoints when that is 2 or more.
    n = std::min(n, cap);
    const double delta = d / static_cast<double>(n);
    auto at = [&](double t) {
        // Centre plus cos(t) times the major axis plus sin(t) times the minor one, which is the
        // major axis turned by 90 degrees and scaled by q.
        return Point2d(
            c.x() + std::cos(t) * mx + std::sin(t) * (-q * my), c.y() + std::cos(t) * my + std::sin(t) * (q * mx));
    };
    std::vector<Point2d> points;
    points.reserve(static_cast<std::size_t>(n) + 1);
    for (std::int64_t i = 0; i < n; ++i) {
        const Point2d p = at(t1 + static_cast<double>(i) * delta);
        if (points.empty() || squaredDistance(p, points.back()) >= closeSquared) {
            points.push_back(p);
        }
    }
    // Taken from t2 itself and not from the summed steps, so rounding does not shift the end. If
    // it falls on the last sample it replaces that one.
    const Point2d end = at(t2);
    if (!points.empty() && squaredDistance(end, points.back()) < closeSquared) {
        points.back() = end;
    } else {
        points.push_back(end);
    }
    // Mirrored only now, so that the centre and the offsets from it flip together.
    for (auto& p : points) {
        p = Point2d(p.x() * f, p.y());
    }
    return lineChain(points);
}

std::vector<Segment> spline(const GroupVector& e, const Limits& limits)
{
    const double f = xFactor(e);
    // The degree of the curve; it hides the constant of the same name. This group and the two
    // counts must be present, while the flags in group 70 may be missing and then count as 0.
    const std::int32_t degree = getInt(71, e.begin(), e.end());
    const std::int32_t knotCount = getInt(72, e.begin(), e.end());
    const std::int32_t pointCount = getInt(73, e.begin(), e.end());
    const std::int32_t* flagGroup = detail::firstValue<std::int32_t>(70, e);
    const std::int32_t flags = flagGroup ? *flagGroup : 0;
    std::vector<Point3d> points;
    std::vector<double> knots;
    points.reserve(std::clamp<std::int32_t>(pointCount, 0, maxReserved));
    knots.reserve(std::clamp<std::int32_t>(knotCount, 0, maxReserved));
    const auto first = std::find_if(e.begin(), e.end(), [](const Group& g) { return g.code == 10; });
    for (auto it = first; it != e.end(); ++it) {
        if (it->code != 10 || !std::holds_alternative<double>(it->value)) {
            continue;
        }
        const auto yGroup = std::next(it);
        if (yGroup == e.end() || yGroup->code != 20 || !std::holds_alternative<double>(yGroup->value)) {
            // The y group must follow its x directly; otherwise the whole spline is given up as
            // nullopt. A missing z counts as 0.
            throw WrongTypeException();
        }
        const auto zGroup = std::next(yGroup);
        double z = 0.0;
        if (zGroup != e.end() && zGroup->code == 30 && std::holds_alternative<double>(zGroup->value)) {
            z = std::get<double>(zGroup->value);
        }
        points.emplace_back(std::get<double>(it->value) * f, std::get<double>(yGroup->value), z);
    }
    for (const auto& g : e) {
        if (g.code == 40 && std::holds_alternative<double>(g.value)) {
            knots.push_back(std::get<double>(g.value));
        }
    }
    if (points.empty() || knots.empty()) {
        return {};
    }
    // Weights and the periodic flag shape the curve: a rational spline drawn without its weights,
    // or a periodic one refused, would be a wrong or missing contour.
    std::vector<double> weights;
    for (const auto& g : e) {
        if (g.code == 41 && std::holds_alternative<double>(g.value)) {
            weights.push_back(std::get<double>(g.value));
        }
    }
    // Weights count only when flag bit 4 is set, there is one for each control point and at least
    // one differs from 1. Otherwise the list is emptied, which asks tessellateBspline for a plain
    // curve.
    const bool rational = (flags & 4) != 0 && weights.size() == points.size()
        && std::any_of(weights.begin(), weights.end(), [](double w) { return w != 1.0; });
    if (!rational) {
        weights.clear();
    }
    const auto samples
        = detail::tessellateBspline(degree, points, knots, weights, (flags & 2) != 0, limits.maxCurvePoints);
    // If no curve can be made the samples are empty, and so is the chain.
    return lineChain(samples);
}

// A polyline point with the bulge of the segment that leaves it: 0 is a straight line, 1 a half
// circle, and a positive value turns counter-clockwise.
struct Vertex {
    Point2d p;
    double bulge = 0.0;
};

// Needs two distinct points and a bulge other than 0, since it divides by their distance and by w.
// From (0, 0) to (2, 0) with w 0.5 the sagitta is 0.5, the radius 1.25 and the centre (1, 0.75).
// With w -0.5 both lengths turn negative, which puts the centre at (1, -0.75) on the other side.
Segment bulgeArc(const Point2d& a, const Point2d& b, double w)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double n = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / n;
    const double uy = dy / n;
    const Point2d mid(a.x() + dx / 2, a.y() + dy / 2);
    const double sagitta = w * n / 2;
    const double radius = (n / 2) * ((1 / w + w) / 2);
    const Point2d centre(mid.x() + (radius - sagitta) * -uy, mid.y() + (radius - sagitta) * ux);
    return Segment(a, b, centre, w > 0 ? Segment::Type::arcCcw : Segment::Type::arcCw);
}

} // namespace

// The factor for x coordinates: 1 for an extrusion along +z, which is also the default, and -1 for
// one along -z, where the local x axis points the other way. A tilted extrusion is logged and
// treated as 1. Since z itself is returned, the factor may differ from 1 or -1 by up to 1e-6.
double xFactor(const GroupVector& groups)
{
    const double x = getDouble(210, groups, 0.0);
    const double y = getDouble(220, groups, 0.0);
    const double z = getDouble(230, groups, 1.0);
    if (std::fabs(x) >= 1e-6) {
        spdlog::warn("Found entity with x protrusion of {}, ignoring", x);
        return 1;
    }
    if (std::fabs(y) >= 1e-6) {
        spdlog::warn("Found entity with y protrusion of {}, ignoring", y);
        return 1;
    }
    if (std::fabs(std::fabs(z) - 1) >= 1e-6) {
        spdlog::warn("Found entity with z protrusion of {}, ignoring", z);
        return 1;
    }
    return z;
}

std::optional<std::vector<Segment>> convertPolyline(const GroupVector& e, bool lightweight)
{
    try {
        const std::int32_t* flagGroup = detail::firstValue<std::int32_t>(70, e);
        const std::int32_t flags = flagGroup ? *flagGroup : 0;
        const bool closed = (flags & 1) != 0;
        std::vector<Vertex> vertices;
        if (lightweight) {
            const double f = xFactor(e);
            const auto first = std::find_if(e.begin(), e.end(), [](const Group& g) { return g.code == 10; });
            if (first == e.end()) {
                return std::vector<Segment> {};
            }
            for (auto it = first; it != e.end(); ++it) {
                if (it->code != 10 || !std::holds_alternative<double>(it->value)) {
                    continue;
                }
                const auto yGroup = std::next(it);
                if (yGroup == e.end() || yGroup->code != 20 || !std::holds_alternative<double>(yGroup->value)) {
                    return std::nullopt;
                }
                double bulge = 0.0;
                const auto bGroup = std::next(yGroup);
                if (bGroup != e.end() && bGroup->code == 42 && std::holds_alternative<double>(bGroup->value)) {
                    bulge = std::get<double>(bGroup->value);
                }
                // Mirroring reverses the turn of an arc, so the bulge changes sign along with x.
                Vertex v { Point2d(std::get<double>(it->value) * f, std::get<double>(yGroup->value)),
                    f < 0 ? -bulge : bulge };
                // A vertex on top of the one before replaces it, so the next segment leaves with
                // the later bulge.
                if (!vertices.empty() && squaredDistance(v.p, vertices.back().p) < closeSquared) {
                    vertices.back() = v;
                } else {
                    vertices.push_back(v);
                }
            }
        } else {
            auto isVertex = [](const Group& g) {
                const auto* s = std::get_if<std::string>(&g.value);
                return g.code == 0 && s && *s == "VERTEX";
            };
            auto it = std::find_if(e.begin(), e.end(), isVertex);
            if (it == e.end()) {
                return std::vector<Segment> {};
            }
            // Only the groups before the first VERTEX belong to the polyline itself; an extrusion
            // in a vertex must not be read as the polyline's.
            const double m = xFactor(GroupVector(e.begin(), it));
            while (it != e.end()) {
                // The search starts behind the current vertex, or it would find the same one
                // again. The last record runs to the end of the entity.
                const auto next = std::find_if(std::next(it), e.end(), isVertex);
                const GroupVector record(it, next);
                // The factors of vertex and polyline multiply: -1 and -1 cancel out.
                const double h = xFactor(record) * m;
                const double x = required(record, 10);
                const double y = required(record, 20);
                const double bulge = getDouble(42, record, 0.0);
                Vertex v { Point2d(h * x, y), h < 0 ? -bulge : bulge };
                // Here the earlier of two coinciding vertices stays, with its bulge.
                if (vertices.empty() || squaredDistance(v.p, vertices.back().p) >= closeSquared) {
                    vertices.push_back(v);
                }
                it = next;
            }
        }
        if (vertices.size() < 2) {
            return std::vector<Segment> {};
        }
        // A closed polyline gets a copy of its first point at the end, unless it already ends
        // there; the closing segment takes the bulge of the last vertex.
        if (closed && squaredDistance(vertices.front().p, vertices.back().p) >= closeSquared) {
            vertices.push_back(vertices.front());
        }
        std::vector<Segment> segments;
        segments.reserve(vertices.size() - 1);
        for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
            const auto& a = vertices[i];
            const auto& b = vertices[i + 1];
            segments.push_back(a.bulge == 0.0 ? Segment(a.p, b.p) : bulgeArc(a.p, b.p, a.bulge));
        }
        return segments;
    } catch (const GetterExeception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<Segment>> convertEntity(
    const GroupVector& entity, double angleBase, bool counterClockwise, const Limits& limits)
{
    if (entity.empty()) {
        return std::nullopt;
    }
    const auto* type = std::get_if<std::string>(&entity.front().value);
    if (!type) {
        return std::nullopt;
    }
    try {
        if (*type == "LINE") {
            return line(entity);
        }
        if (*type == "CIRCLE") {
            return circle(entity);
        }
        if (*type == "ARC") {
            return arc(entity, angleBase, counterClockwise);
        }
        if (*type == "POLYLINE") {
            return convertPolyline(entity, false);
        }
        if (*type == "LWPOLYLINE") {
            return convertPolyline(entity, true);
        }
        if (*type == "ELLIPSE") {
            return ellipse(entity, limits);
        }
        if (*type == "SPLINE") {
            return spline(entity, limits);
        }
    } catch (const GetterExeception&) {
        return std::nullopt;
    }
    // A type without a converter is no error: it gives an empty list and not nullopt.
    return std::vector<Segment> {};
}

} // namespace nkgeo::d2::dxf
