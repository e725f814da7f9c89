/*
 * Turns the loops of a face into flat polygons in the face's own frame. Each edge is mapped into
 * that frame and becomes a line, an arc or a thinned polyline, with the heights of its segment
 * ends kept alongside. A loop's polygon is then chained from these edge images, with gaps bridged
 * by lines, and a face's polygon is built from its outer loop and its inner loops in the same way.
 * Lengths are compared squared throughout, so the limit 1e-8 means a distance of 1e-4.
 */
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3tod2/looppolygon.h>
#include <nkgeo/elementary.h>
#include <nkgeo/pointio.h>
#include <nkgeo/valueops.h>

#include <spdlog/fmt/ostr.h>
#include <spdlog/spdlog.h>

#include <sstream>

namespace nkgeo::d3tod2 {

namespace {

// Maps body points and vectors into the face frame, through the global frame when there is one.
struct FaceMapping {
    // When null, points go from body coordinates straight into the face frame.
    const d3::Assembly* globalFrame;
    CoordinateSystem3d inverse;

    Point3d point(const Point3d& p) const
    {
        return inverse * (globalFrame != nullptr ? d3::toGlobalPoint(p, globalFrame) : p);
    }
    Vector3d vector(const Vector3d& v) const
    {
        // Directions take only the rotation; applying the frame's origin as well would shift them.
        return inverse.rotationMatrix * (globalFrame != nullptr ? d3::toGlobalVector(v, globalFrame) : v);
    }
};

Point2d flat(const Point3d& p)
{
    return Point2d(p.x(), p.y());
}

// Height is ignored, so two points exactly above each other count as the same point of the flat
// image.
double squared2d(const Point3d& a, const Point3d& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

double squared3d(const Point3d& a, const Point3d& b)
{
    const Vector3d d = a - b;
    return d.x() * d.x() + d.y() * d.y() + d.z() * d.z();
}

void addLine(EdgeImage& image, const Point3d& a, const Point3d& b)
{
    // Segments and heights grow together, one entry each, so an index means the same piece in
    // both. Code that changes one must change the other.
    image.segments.push_back(d2::Segment(flat(a), flat(b)));
    image.heights.emplace_back(a.z(), b.z());
}

EdgeImage polylineImage(const std::vector<Point3d>& points, const Point3d& a, const Point3d& b, double tolerance)
{
    EdgeImage image;
    const bool distinct = squared2d(a, b) >= 1e-8;
    if (points.size() < 2) {
        if (distinct) {
            addLine(image, a, b);
        }
        return image;
    }
    const double e2 = tolerance * tolerance;
    // Looks for the first point at least the tolerance away from the start. If there is none, the
    // whole curve lies within the tolerance of its first point.
    std::size_t i = 1;
    while (i < points.size() && squared2d(points[i], points[0]) < e2) {
        ++i;
    }
    if (i == points.size()) {
        if (distinct) {
            addLine(image, a, b);
            return image;
        }
        // A closed edge smaller than the tolerance: keep it as two lines through a middle point.
        for (const Point3d& m : points) {
            // The middle point must keep clear of both ends, or one of the two lines would have
            // almost no length. If no point does, the image stays empty.
            if (squared2d(m, a) >= 1e-8 && squared2d(m, b) >= 1e-8) {
                addLine(image, a, m);
                addLine(image, m, b);
                break;
            }
        }
        return image;
    }
    addLine(image, points[0], points[i]);
    Point3d end = points[i];
    for (std::size_t k = i + 1; k < points.size(); ++k) {
        // Points closer than the tolerance to the last kept one are skipped. With tolerance 0.1
        // and x at 0, 0.05, 0.12, 0.18, 0.3, the lines are 0 to 0.12 and 0.12 to 0.3.
        if (squared2d(points[k], end) >= e2) {
            addLine(image, end, points[k]);
            end = points[k];
        }
    }
    const Point3d& last = points.back();
    // The loop may have skipped the curve's last points, so the final line is moved to end exactly
    // on the true last point. Otherwise the next edge would start at a small gap.
    image.segments.back() = d2::Segment(image.segments.back().from, flat(last));
    image.heights.back().second = last.z();
    return image;
}

std::string text(const Point2d& p)
{
    std::ostringstream os;
    os << p;
    return os.str();
}

} // namespace

// The edge is walked from parameter `from` to parameter `to`, and `from` may be the larger one for
// a reversed use.
EdgeImage edgeImage(const d3::Assembly* globalFrame, const d3::Brep& brep, d3::EdgeDescriptor edge, double from,
    double to, double tolerance, double tessellationTolerance, const CoordinateSystem3d& faceFrame)
{
    const FaceMapping map { globalFrame, inverted(faceFrame) };
    const Point3d a = map.point(d3::edgePoint(brep, edge, from));
    const Point3d b = map.point(d3::edgePoint(brep, edge, to));
    const bool distinct = squared2d(a, b) >= 1e-8;
    EdgeImage image;
    if (d3::isLinear(brep, edge)) {
        // A line at right angles to the face shrinks to a point in the flat image and gives no
        // segment.
        if (distinct) {
            addLine(image, a, b);
        }
        return image;
    }
    if (d3::isCircular(brep, edge)) {
        const Point3d c = map.point(d3::circleVector(brep, edge));
        // The exact arc is kept when start, end and centre have the same height within 1e-4;
        // otherwise the circle is tessellated like any other curve.
        if (std::abs(a.z() - c.z()) < 1e-4 && std::abs(a.z() - b.z()) < 1e-4 && std::abs(b.z() - c.z()) < 1e-4) {
            Vector3d tangent = d3::edgeTangent(brep, edge, from);
            // The tangent has to point along the walk, because the arc's direction is read from it
            // below.
            if (from > to) {
                tangent = -1.0 * tangent;
            }
            const Vector3d t = map.vector(tangent);
            // An arc that starts on its own centre has no radius, so at most a straight line is
            // left.
            if (squared3d(a, c) < 1e-8) {
                if (squared3d(a, b) >= 1e-8) {
                    addLine(image, a, b);
                }
                return image;
            }
            // Sign of the cross product of the radius and the tangent: radius (1, 0) with tangent
            // (0, 1) gives 1, so the arc runs counter-clockwise.
            const bool ccw = (a.x() - c.x()) * t.y() - (a.y() - c.y()) * t.x() > 0;
            image.segments.push_back(
                d2::Segment(flat(a), flat(b), flat(c), ccw ? d2::Segment::Type::arcCcw : d2::Segment::Type::arcCw));
            image.heights.emplace_back(a.z(), b.z());
            return image;
        }
    }
    std::vector<Point3d> points = d3::tessellateEdge(brep, edge, from, to, tessellationTolerance);
    for (Point3d& p : points) {
        p = map.point(p);
    }
    return polylineImage(points, a, b, tolerance);
}

d2::Polygon createPolygon(const d3::Assembly* globalFrame, const d3::Brep& brep, d3::LoopUseDescriptor loopUse,
    double tolerance, double tessellationTolerance, const CoordinateSystem3d& faceFrame, std::int64_t startEdge)
{
    const std::vector<d3::EdgeUseDescriptor> uses = brep.edgeUses(loopUse);
    std::size_t first = 0;
    // A negative start edge, or one that isn't in this loop, leaves the first use as the start.
    // This lets the outer and inner loops of a face share one value.
    if (startEdge >= 0) {
        for (std::size_t i = 0; i < uses.size(); ++i) {
            if (brep.edgeOf(uses[i]) == static_cast<std::uint64_t>(startEdge)) {
                first = i;
                break;
            }
        }
    }
    const double t2 = tolerance * tolerance;
    d2::Path chain;
    for (std::size_t n = 0; n < uses.size(); ++n) {
        const d3::EdgeUseDescriptor use = uses[(first + n) % uses.size()];
        const bool reversed = brep.isReversed(use);
        d2::Path piece = edgeImage(globalFrame, brep, brep.edgeOf(use), reversed ? 1.0 : 0.0, reversed ? 0.0 : 1.0,
            tolerance, tessellationTolerance, faceFrame)
                             .segments;
        // Edges without an image or without length are left out. The negated test also drops a
        // length that is NaN.
        if (piece.empty() || !(d2::length(piece) > 0.0)) {
            continue;
        }
        if (!chain.empty()) {
            const Point2d end = piece.back().to;
            const Point2d start = chain.front().from;
            const Vector2d gap = start - end;
            if (gap.x() * gap.x() + gap.y() * gap.y() >= t2) {
                piece.push_back(d2::Segment(end, start));
            }
        }
        // Each new piece goes in front of the chain, so its end has to meet the chain's current
        // start. The chain is thus built from back to front, and the reversal at the end puts the
        // start edge first again.
        piece.insert(piece.end(), chain.begin(), chain.end());
        chain = std::move(piece);
    }
    if (chain.empty()) {
        spdlog::warn("Empty Polygon created for loop descriptor");
        return d2::Polygon();
    }
    const Point2d start = chain.front().from;
    const Point2d end = chain.back().to;
    const Vector2d gap = start - end;
    // The last piece added must also meet the first one. A gap of the tolerance or more is closed
    // with a line and logged, a smaller one is left as it is.
    if (gap.x() * gap.x() + gap.y() * gap.y() >= t2) {
        spdlog::warn(
            "Created path for a face with end points {} and {}. Connecting ends with line.", text(start), text(end));
        chain.push_back(d2::Segment(end, start));
    }
    return d2::Polygon(d2::reversed(std::move(chain)));
}

d2::InnerOuterPolygon createInnerOuterPolygon(const d3::Assembly* globalFrame, const d3::Brep& brep,
    d3::FaceUseDescriptor faceUse, double tolerance, double tessellationTolerance, const CoordinateSystem3d& faceFrame,
    std::int64_t startEdge)
{
    d2::InnerOuterPolygon result;
    result.outerPolygon = createPolygon(
        globalFrame, brep, brep.outerLoopUse(faceUse), tolerance, tessellationTolerance, faceFrame, startEdge);
    for (const d3::LoopUseDescriptor loop : brep.loopUses(faceUse)) {
        result.innerPolygons.push_back(
            createPolygon(globalFrame, brep, loop, tolerance, tessellationTolerance, faceFrame, startEdge));
    }
    return result;
}

} // namespace nkgeo::d3tod2
