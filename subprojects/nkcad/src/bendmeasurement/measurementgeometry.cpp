/*
 * Projects 3D geometry into the plane of a view and supplies the 2D tests that label placement and
 * outline comparison rest on. Points pass through projectPoint, which applies a placement, then
 * the renderer's frame, and drops the depth. collidesWithScene checks a candidate label box
 * against the segments, texts, paths and polygons already in a scene, so its answer depends on
 * what was added before. The outline functions compare runs of segments by length, direction and
 * area. Nothing is kept between calls; addMeshPolyline changes its renderer by appending lines.
 */
#include <nkcad/bendmeasurement/measurementgeometry.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segmentnear.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/elementary.h>

#include <cmath>

namespace nkcad {

using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

namespace {

constexpr double closedArcTolerance = 1e-4;
// Compared with squared lengths, so two directions count as equal when their difference is shorter
// than 1e-4.
constexpr double sameDirectionTolerance = 1e-8;

double cross2(const Vector2d& a, const Vector2d& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Inside or on a convex quadrilateral of either orientation.
bool isInsideConvex(const Point2d& p, const std::array<Point2d, 4>& quad)
{
    // A point on a side gives a cross product of zero and sets neither flag, so the border counts
    // as inside. A point is outside only when it lies left of one side and right of another, which
    // is why the winding of the corners does not matter.
    bool left = false;
    bool right = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const double side = cross2(quad[(i + 1) % 4] - quad[i], p - quad[i]);
        left = left || side > 0.0;
        right = right || side < 0.0;
    }
    return !(left && right);
}

} // namespace

Point2d projectPoint(const ViewRenderer& renderer, const nkgeo::Point3d& p, const nkgeo::CoordinateSystem3d& placement)
{
    const nkgeo::Point3d v = nkgeo::apply(renderer.frame, nkgeo::apply(placement, p));
    return Point2d(v.x(), v.y());
}

std::pair<Point2d, Point2d> projectPointPair(const ViewRenderer& renderer, const nkgeo::Point3d& a,
    const nkgeo::Point3d& b, const nkgeo::CoordinateSystem3d& placement)
{
    return { projectPoint(renderer, a, placement), projectPoint(renderer, b, placement) };
}

Vector2d projectDirection(const ViewRenderer& renderer, const nkgeo::Vector3d& d)
{
    // Subtracting the projected origin cancels the frame's translation and leaves a pure
    // direction. It is not normalised: it shortens as d tilts towards the viewing axis and becomes
    // zero when d lies along it, so callers must test the length before dividing by it.
    return projectPoint(renderer, nkgeo::Point3d::fromVector(d)) - projectPoint(renderer, nkgeo::Point3d());
}

std::vector<Point2d> flangePointSet(
    const nkgeo::d3::Brep& brep, const MeasurementGraph& graph, const ViewRenderer& renderer, nkgraph::Vertex flange)
{
    std::vector<Point2d> points;
    const FlangeExtents& extents = graph[flange];
    for (const FlangeExtent* side : { &extents.upper, &extents.lower }) {
        points.push_back(projectPoint(renderer, side->point));
        points.push_back(projectPoint(renderer, side->bendLinePoint));
    }
    for (const nkgraph::Edge& e : graph.outEdges(flange)) {
        const BendGeometry& bend = graph[e];
        for (const BendSideGeometry* side : { &bend.upper, &bend.lower }) {
            // The sign test comes first because an arcEdge of -1 means that the bend side has no
            // arc edge, and it must not be cast to a descriptor.
            if (side->arcEdge < 0 || !brep.isValid(static_cast<nkgeo::d3::EdgeDescriptor>(side->arcEdge))) {
                continue;
            }
            for (const auto& p : nkgeo::d3::tessellateEdge(brep, side->arcEdge, 0.0, 1.0, 0.05)) {
                points.push_back(projectPoint(renderer, p));
            }
        }
    }
    return points;
}

std::array<Point2d, 4> drawnTextBox(const nkgeo::d2::Text& text, double fontSize, double scale)
{
    auto box = text.outline(fontSize, scale);
    // Takes off the same up * (fontSize * scale) offset that emitLinearDimension applies to a
    // label before storing it; with fontSize 10 and scale 0.5 that is 5 times up. The two places
    // must change together.
    for (Point2d& p : box) {
        p = p - text.up * (fontSize * scale);
    }
    return box;
}

bool isParallelTo(const Vector2d& direction, const Segment& segment)
{
    const Vector2d d = segment.to - segment.from;
    const double dd = nkgeo::dot(d, direction);
    // 0.9999800001 is 0.99999 squared, so the angle may be up to about 0.26 degrees. Squaring the
    // dot product accepts opposite directions too and avoids a square root. A zero-length segment
    // passes as 0 >= 0, so a caller that divides by its length has to check it.
    return dd * dd >= 0.9999800001 * nkgeo::dot(d, d) * nkgeo::dot(direction, direction);
}

bool collidesWithScene(const CandidatePlacement& candidate)
{
    // The corners are stored unshifted, so one candidate can be tried at several distances by
    // changing only its multiplier.
    const Vector2d shift = candidate.offset * candidate.multiplier;
    std::array<Segment, 4> edges;
    for (std::size_t i = 0; i < 4; ++i) {
        edges[i] = Segment(candidate.corners[i] + shift, candidate.corners[(i + 1) % 4] + shift);
    }
    const double c = candidate.clearance;
    const nkgeo::d2::Scene& scene = *candidate.scene;
    for (const auto& object : scene.objects<Segment>()) {
        for (const Segment& e : edges) {
            if (nkgeo::d2::isNear(object.geometry, e, c, closedArcTolerance)) {
                return true;
            }
        }
    }
    std::array<Point2d, 4> moved;
    for (std::size_t i = 0; i < 4; ++i) {
        moved[i] = candidate.corners[i] + shift;
    }
    for (const auto& object : scene.objects<nkgeo::d2::Text>()) {
        const auto box = drawnTextBox(object.geometry, candidate.fontSize, candidate.scale);
        // Labels must never cover each other: besides a corner near the
        // candidate, a side crossing it or one box holding the other collides.
        for (std::size_t i = 0; i < 4; ++i) {
            const Segment side(box[i], box[(i + 1) % 4]);
            for (const Segment& e : edges) {
                if (nkgeo::d2::isNear(box[i], e, c, closedArcTolerance)
                    || nkgeo::d2::isNear(side, e, c, closedArcTolerance)
                    || nkgeo::segmentsIntersect(side.from, side.to, e.from, e.to)) {
                    return true;
                }
            }
        }
        // No sides cross at this point, so each box is either wholly inside the other or wholly
        // outside it, and testing a single corner each way is enough.
        if (isInsideConvex(box[0], moved) || isInsideConvex(moved[0], box)) {
            return true;
        }
    }
    for (const auto& object : scene.objects<Path>()) {
        if (quadEdgesNearPath(edges, object.geometry, c)) {
            return true;
        }
    }
    // Only the boundary of a polygon counts, so a label may lie wholly inside a large one as long
    // as it keeps the clearance from its sides.
    for (const auto& object : scene.objects<nkgeo::d2::Polygon>()) {
        if (quadEdgesNearPath(edges, object.geometry.segments, c)) {
            return true;
        }
    }
    return false;
}

bool quadEdgesNearPath(const std::array<Segment, 4>& edges, const Path& path, double clearance)
{
    for (const Segment& e : edges) {
        if (nkgeo::d2::isNear(e, path, clearance, closedArcTolerance)) {
            return true;
        }
    }
    return false;
}

bool sameStartDirection(const Path& a, const Segment& s)
{
    if (a.empty()) {
        return false;
    }
    return nkgeo::squaredNorm(a.front().startDirection() - s.startDirection()) < sameDirectionTolerance;
}

bool sameOutlineShape(const Path& a, const Path& b)
{
    if (a.empty() || b.empty()) {
        return false;
    }
    if (std::abs(nkgeo::d2::length(a) - nkgeo::d2::length(b)) >= 1e-6) {
        return false;
    }
    // The outlines may start at different segments, so k is the first segment of b that starts
    // like a's first one, and the walk wraps round from there. With directions east, north, west,
    // south in a and north, west, south, east in b, k is 3 and a[1] meets b[0]. Positions are not
    // compared, so a shifted copy matches but a rotated one does not.
    std::size_t k = 0;
    while (k < b.size() && !sameStartDirection(a, b[k])) {
        ++k;
    }
    if (k == b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Vector2d da = a[i].startDirection();
        const Vector2d db = b[(k + i) % b.size()].startDirection();
        // Written as a negated less-than so that a NaN difference also counts as a mismatch.
        if (!(nkgeo::squaredNorm(da - db) < sameDirectionTolerance)) {
            return false;
        }
    }
    return true;
}

bool outlineRecordLess(const OutlineRecord& a, const OutlineRecord& b)
{
    const double la = nkgeo::d2::length(a.outline);
    const double lb = nkgeo::d2::length(b.outline);
    // Lengths closer than 1e-6 count as equal, and the smaller area then comes first.
    if (std::abs(la - lb) < 1e-6) {
        return nkgeo::d2::Polygon(a.outline).area() < nkgeo::d2::Polygon(b.outline).area();
    }
    return la < lb;
}

std::vector<Point2d> boxEdgeIntersections(const nkgeo::Box2d& box, const Point2d& a, const Point2d& b)
{
    const double x0 = box.lower.x();
    const double y0 = box.lower.y();
    const double x1 = box.upper.x();
    const double y1 = box.upper.y();
    const std::array<std::pair<Point2d, Point2d>, 4> sides { {
        { Point2d(x0, y0), Point2d(x0, y1) },
        { Point2d(x0, y0), Point2d(x1, y0) },
        { Point2d(x1, y1), Point2d(x0, y1) },
        { Point2d(x1, y1), Point2d(x1, y0) },
    } };
    const Vector2d s = b - a;
    std::vector<Point2d> points;
    for (const auto& [p, q] : sides) {
        const Vector2d e = q - p;
        // Solves a + s * sp = p + e * r; a hit needs both sp and r between 0 and 1, within
        // tolerance. For the box (0,0)-(10,10) and a segment from (5,5) to (15,5), the right side
        // gives v = 100, sp = 0.5 and r = 0.5, hence (10,5), while the left side gives sp = -0.5
        // and is dropped. Parallel sides have v near zero and are skipped before the division. A
        // segment through a corner can report that corner twice, once for each side.
        const double v = cross2(e, s);
        if (std::abs(v) < 1e-6) {
            continue;
        }
        const double sp = cross2(a - p, e) / v;
        const double r = cross2(a - p, s) / v;
        if (std::abs(e.y()) >= 1e-6) {
            if (sp * v * v < -1e-6 || sp > 1.000001 || r < -1e-6 || r > 1.000001) {
                continue;
            }
        } else {
            if (std::abs(s.y()) < 1e-6 || r * v * v < -1e-6 || r > 1.000001 || sp < -1e-6 || sp > 1.000001) {
                continue;
            }
        }
        points.push_back(a + s * sp);
    }
    return points;
}

void addMeshPolyline(ViewRenderer& renderer, const std::shared_ptr<const nkgeo::d3::Brep>& brep, std::uint32_t edge,
    const nkgeo::CoordinateSystem3d& transform)
{
    const nkgeo::d3::PolyBrep& mesh = nkgeo::d3::polyBrep(*brep);
    if (edge >= mesh.polyEdges.size()) {
        return;
    }
    const auto& chain = mesh.polyEdges[edge].polyVertexDescriptors;
    // A chain of n vertices gives up to n - 1 lines. Writing the bound as i + 1 < size keeps an
    // empty chain from wrapping the unsigned size. Each line carries the edge index and shares
    // ownership of the brep.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const auto a = chain[i].value();
        const auto b = chain[i + 1].value();
        if (a >= mesh.polyVertices.size() || b >= mesh.polyVertices.size()) {
            continue;
        }
        renderer.lines.push_back(ViewLine { nkgeo::apply(transform, mesh.polyVertices[a].point),
            nkgeo::apply(transform, mesh.polyVertices[b].point), edge, brep });
    }
}

} // namespace nkcad
