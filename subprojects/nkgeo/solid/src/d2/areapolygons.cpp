/*
 * Turns the faces of an area into polygons with holes. The loops come already turned to be seen
 * from +z, and each is walked edge by edge: circular edges become arcs, other edges chains of
 * lines thinned by a minimum point distance. The pieces are then connected, merged and returned as
 * a closed polygon, or as nothing where too little is left to enclose a region.
 */
#include "d2/arealoops.h"

#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d2/pathedit.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/kit/indexedbody.h>

#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>

namespace nkgeo::d2 {
namespace {

Point2d flat(const Point3d& p)
{
    return Point2d(p.x(), p.y());
}

double squared(const Vector2d& v)
{
    return v.x() * v.x() + v.y() * v.y();
}

Segment withEnd(const Segment& s, const Point2d& end)
{
    return s.isArc() ? Segment(s.from, end, s.center, s.type) : Segment(s.from, end);
}

} // namespace

std::optional<Polygon> loopPolygon(const kit::IndexedBody& body, const kit::Loop& loop, double minPointDistance,
    double chordTolerance, double mergeTolerance)
{
    const double minD2 = minPointDistance * minPointDistance;
    Path s;
    for (const auto& use : loop.coedges) {
        // A backward use runs from parameter 1 to 0, so p and q are the start and end in the
        // direction of travel.
        const double ts = use.forward ? 0.0 : 1.0, te = use.forward ? 1.0 : 0.0;
        const Point2d p = flat(kit::edgePoint(body, use.edge, ts));
        const Point2d q = flat(kit::edgePoint(body, use.edge, te));
        if (const auto circle = kit::classifyEdgeCurve(body, use.edge); circle.isCircle) {
            // A shorter circular edge adds no segment; the gap is left to the connecting step at
            // the end.
            if (kit::edgeLength(body, use.edge) >= 0.0006283185307179586) {
                const Vector3d d = kit::edgeDerivative(body, use.edge, ts);
                const Point2d c = flat(circle.center);
                // The cross product of radius and derivative tells the sense of turning. With
                // centre (0, 0), start (1, 0) and derivative (0, 1) it is 1, so a forward use is
                // counter-clockwise; a backward use flips the sign, as the derivative follows the
                // edge and not the travel.
                const double turn = ((p.x() - c.x()) * d.y() - (p.y() - c.y()) * d.x()) * (use.forward ? 1.0 : -1.0);
                s.push_back(Segment(p, q, c, turn > 0.0 ? Segment::Type::arcCcw : Segment::Type::arcCw));
            }
            continue;
        }
        const auto points3
            = kit::discretizeEdge(body, use.edge, ts, te, chordTolerance, std::numeric_limits<double>::max());
        std::vector<Point2d> pts;
        pts.reserve(points3.size());
        for (const auto& x : points3) {
            pts.push_back(flat(x));
        }
        if (pts.empty()) {
            pts = { p, q };
        }
        std::size_t j = 1;
        while (j < pts.size() && squared(pts[j] - pts[0]) < minD2) {
            ++j;
        }
        // No point lies far enough from the first, so the whole edge shrinks to at most one line,
        // drawn from the end of the previous segment if there is one. Ends closer than 1e-4 add
        // nothing.
        if (j == pts.size()) {
            if (s.empty()) {
                if (squared(p - q) >= 1e-8) {
                    s.push_back(Segment(p, q));
                }
            } else if (squared(s.back().to - q) >= 1e-8) {
                s.push_back(Segment(s.back().to, q));
            }
            continue;
        }
        s.push_back(Segment(pts[0], pts[j]));
        for (std::size_t k = j + 1; k < pts.size(); ++k) {
            if (squared(pts[k] - s.back().to) >= minD2) {
                s.push_back(Segment(s.back().to, pts[k]));
            }
        }
        // Thinning may have dropped the last point, so the last line is stretched to the true end
        // q, unless that would make it shorter than 1e-4.
        if (squared(s.back().from - q) >= 1e-8) {
            s.back() = withEnd(s.back(), q);
        }
    }
    // One or two lines enclose nothing, whereas a single arc can be a full circle and is kept.
    if (s.empty() || (s.size() <= 2 && std::all_of(s.begin(), s.end(), [](const Segment& x) { return x.isLine(); }))) {
        return std::nullopt;
    }
    return Polygon(mergeSegments(connected(s, true), mergeTolerance));
}

std::vector<InnerOuterPolygon> innerOuterPolygons(
    const Area& area, double minPointDistance, double chordTolerance, double mergeTolerance)
{
    std::vector<InnerOuterPolygon> result;
    const kit::Body* body = area.body();
    if (!body) {
        return result;
    }
    const kit::IndexedBody indexed(*body);
    const auto faces = detail::loopsAboutZ(indexed);
    result.reserve(faces.size());
    for (const auto& loops : faces) {
        if (loops.empty()) {
            continue;
        }
        auto outer = loopPolygon(indexed, loops.front(), minPointDistance, chordTolerance, mergeTolerance);
        // Without an outer loop the holes have no meaning, so the whole face is skipped; an inner
        // loop that yields nothing is dropped alone and without a log line.
        if (!outer || outer->segments.empty()) {
            spdlog::warn("{} [{}({})]", "Empty outer loop encoutered in innerOuterPolygons", __FILE__, __LINE__);
            continue;
        }
        InnerOuterPolygon entry;
        entry.outerPolygon = std::move(*outer);
        for (std::size_t i = 1; i < loops.size(); ++i) {
            auto inner = loopPolygon(indexed, loops[i], minPointDistance, chordTolerance, mergeTolerance);
            if (inner && !inner->segments.empty()) {
                entry.innerPolygons.push_back(std::move(*inner));
            }
        }
        result.push_back(std::move(entry));
    }
    return result;
}

} // namespace nkgeo::d2
