#include "d2/arealoops.h"

#include <nkcore/nkexception.h>
#include <nkgeo/d2/halfplanemeasure.h>
#include <nkgeo/kit/indexedbody.h>

#include <cmath>
#include <limits>

namespace nkgeo::d2 {
namespace {

constexpr double chordTolerance = 1e-5;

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

// The closed polygon clipped to the left of the line; a polygon that leaves
// and comes back keeps a run along the line, which adds nothing to the measure.
std::vector<Point2d> clipped(const std::vector<Point2d>& polygon, const Side& side)
{
    std::vector<Point2d> kept;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& a = polygon[i];
        const Point2d& b = polygon[(i + 1) % n];
        const double da = side.distance(a);
        const double db = side.distance(b);
        if (da >= 0.0) {
            kept.push_back(a);
        }
        if ((da < 0.0) != (db < 0.0)) {
            const double t = da / (da - db);
            kept.emplace_back(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
        }
    }
    return kept;
}

double signedMeasure(const std::vector<Point2d>& polygon)
{
    double s = 0.0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& a = polygon[i];
        const Point2d& b = polygon[(i + 1) % n];
        s += a.x() * b.y() - a.y() * b.x();
    }
    return s / 2.0;
}

} // namespace

double measureLeftOfLines(const Area& area, const std::vector<DirectedLine>& lines)
{
    std::vector<Side> sides;
    for (const auto& line : lines) {
        sides.push_back(sideOf(line));
    }
    const kit::Body* body = area.body();
    if (body == nullptr) {
        return 0.0;
    }
    const kit::IndexedBody indexed(*body);
    double total = 0.0;
    for (const auto& loops : detail::loopsAboutZ(indexed)) {
        double weight = 1.0;
        for (const auto& loop : loops) {
            std::vector<Point2d> polygon;
            for (const auto& use : loop.coedges) {
                const auto points = kit::discretizeEdge(indexed, use.edge, use.forward ? 0.0 : 1.0,
                    use.forward ? 1.0 : 0.0, chordTolerance, std::numeric_limits<double>::max());
                // Each edge ends where the next begins: its last point is the next one's first.
                for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                    polygon.emplace_back(points[i].x(), points[i].y());
                }
            }
            // The loop's own turning tells outer from hole as the whole measure
            // does: a loop counts with the sign of its weight whichever way it runs.
            const double whole = signedMeasure(polygon);
            const double sign = whole < 0.0 ? -weight : weight;
            for (const Side& side : sides) {
                polygon = clipped(polygon, side);
            }
            total += sign * signedMeasure(polygon);
            weight = -1.0;
        }
    }
    return total;
}

} // namespace nkgeo::d2
