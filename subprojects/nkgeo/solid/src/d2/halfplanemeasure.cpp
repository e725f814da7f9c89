#include <nkcore/nkexception.h>
#include <nkgeo/d2/halfplanemeasure.h>
#include <nkgeo/d2/segment.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace nkgeo::d2 {
namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

struct Side {
    // A point on the line and its left normal (unit).
    double px;
    double py;
    double nx;
    double ny;

    double distance(const Point2d& p) const { return (p.x() - px) * nx + (p.y() - py) * ny; }
};

Side sideOf(const DirectedLine& line)
{
    const double dx = line.to.x() - line.from.x();
    const double dy = line.to.y() - line.from.y();
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0) || !std::isfinite(length)) {
        throw NKexception("A line needs two distinct points");
    }
    return { line.from.x(), line.from.y(), -dy / length, dx / length };
}

// A line, or an arc about `center` of `radius` turning by `sweep` from the
// angle `start` (counter-clockwise positive, a full circle 2 pi).
struct Piece {
    Point2d from;
    Point2d to;
    bool arc = false;
    Point2d center;
    double radius = 0.0;
    double start = 0.0;
    double sweep = 0.0;

    Point2d at(double f) const
    {
        if (!arc) {
            return from + (to - from) * f;
        }
        const double a = start + f * sweep;
        return center + Vector2d { std::cos(a), std::sin(a) } * radius;
    }
    Piece part(double f0, double f1) const
    {
        if (!arc) {
            return Piece { at(f0), at(f1) };
        }
        return Piece { at(f0), at(f1), true, center, radius, start + f0 * sweep, (f1 - f0) * sweep };
    }
};

using Loop = std::vector<Piece>;

Piece pieceOf(const Segment& s)
{
    if (!s.isArc()) {
        return Piece { s.from, s.to };
    }
    return Piece { s.from, s.to, true, s.center, s.radius, angle(s.from - s.center), s.sweepAngle() };
}

// The chord's share of the shoelace plus the circular segment an arc adds.
double signedMeasure(const Loop& loop)
{
    double s = 0.0;
    for (const auto& p : loop) {
        s += (p.from.x() * p.to.y() - p.from.y() * p.to.x()) / 2.0;
        if (p.arc) {
            s += p.radius * p.radius * (p.sweep - std::sin(p.sweep)) / 2.0;
        }
    }
    return s;
}

// The fractions inside the piece where it crosses the line, ascending.
std::vector<double> crossings(const Piece& p, const Side& side)
{
    if (!p.arc) {
        const double da = side.distance(p.from);
        const double db = side.distance(p.to);
        if ((da < 0.0) == (db < 0.0) || da == db) {
            return {};
        }
        return { da / (da - db) };
    }
    const double dc = side.distance(p.center);
    if (!(std::abs(dc) < p.radius)) {
        return {};
    }
    // The points where the circle meets the line lie at the normal's angle
    // turned either way by the same amount.
    const double normal = std::atan2(-side.ny, -side.nx);
    const double half = std::acos(std::clamp(dc / p.radius, -1.0, 1.0));
    std::vector<double> out;
    for (const double a : { normal - half, normal + half }) {
        double turn = std::fmod((a - p.start) * (p.sweep > 0.0 ? 1.0 : -1.0), twoPi);
        if (turn < 0.0) {
            turn += twoPi;
        }
        const double f = turn / std::abs(p.sweep);
        if (f > 0.0 && f < 1.0) {
            out.push_back(f);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The closed loop clipped to the left of the line: the pieces on the left
// kept, each gap closed by a line from where the loop leaves the left side to
// where it comes back. Those lines run along the line, where a loop that
// leaves and comes back more than once adds runs that cancel in the measure.
Loop clipped(const Loop& loop, const Side& side)
{
    Loop kept;
    for (const auto& p : loop) {
        double f0 = 0.0;
        auto fractions = crossings(p, side);
        fractions.push_back(1.0);
        for (const double f1 : fractions) {
            if (f1 > f0) {
                // The piece does not cross the line: the point of three
                // farthest from it tells its side (an arc may touch the line
                // at one of them).
                double d = 0.0;
                for (const double g : { 0.25, 0.5, 0.75 }) {
                    const double e = side.distance(p.at(f0 + g * (f1 - f0)));
                    d = std::abs(e) > std::abs(d) ? e : d;
                }
                if (d >= 0.0) {
                    kept.push_back(p.part(f0, f1));
                }
            }
            f0 = f1;
        }
    }
    Loop closed;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        closed.push_back(kept[i]);
        const Point2d& end = kept[i].to;
        const Point2d& next = kept[(i + 1) % kept.size()].from;
        if (end.x() != next.x() || end.y() != next.y()) {
            closed.push_back(Piece { end, next });
        }
    }
    return closed;
}

} // namespace

double measureLeftOfLines(const Area& area, const std::vector<DirectedLine>& lines)
{
    // The lines are checked before the area is read.
    for (const auto& line : lines) {
        (void)sideOf(line);
    }
    return measureLeftOfLines(PlanarFaces(area), lines);
}

double measureLeftOfLines(const PlanarFaces& faces, const std::vector<DirectedLine>& lines)
{
    std::vector<Side> sides;
    for (const auto& line : lines) {
        sides.push_back(sideOf(line));
    }
    if (!faces.hasBody()) {
        return 0.0;
    }
    double total = 0.0;
    for (const auto& face : faces.faces()) {
        double weight = 1.0;
        for (const auto& loop : face.loops) {
            Loop pieces;
            pieces.reserve(loop.segments.size());
            for (const auto& s : loop.segments) {
                pieces.push_back(pieceOf(s));
            }
            // The loop's own turning tells outer from hole as the whole measure
            // does: a loop counts with the sign of its weight whichever way it runs.
            const double whole = signedMeasure(pieces);
            const double sign = whole < 0.0 ? -weight : weight;
            for (const Side& side : sides) {
                pieces = clipped(pieces, side);
            }
            total += sign * signedMeasure(pieces);
            weight = -1.0;
        }
    }
    return total;
}

} // namespace nkgeo::d2
