/*
 * Draws the dimensions of a bent part into a 2D scene: one for the length of each flange and one
 * in brackets for outline sides. Both functions project their geometry into the view, ask
 * placeDimension for a position, add the result through emitLinearDimension and then draw
 * extension lines back to the part. They share the scene, and what is already in it takes part in
 * later placements, so the order of calls affects where labels end up. A dimension that cannot be
 * placed is skipped without an error.
 */
#include <nkcad/bendmeasurement/dimensionplacement.h>
#include <nkcad/bendmeasurement/measurementgeometry.h>
#include <nkcad/bendmeasurement/measurementlabels.h>
#include <nkcad/bendmeasurement/measurementstyles.h>
#include <nkcad/bendmeasurement/outlinerecords.h>

#include <cmath>

namespace nkcad {

using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Segment;

namespace {

constexpr double flangeClearance = 4.0;
constexpr double referenceClearance = 2.0;

const BendSideGeometry& sideOf(const BendGeometry& bend, bool lower)
{
    return lower ? bend.lower : bend.upper;
}

void addLine(nkgeo::d2::Scene& scene, const Point2d& a, const Point2d& b, const nkgeo::d2::scene::Style& style)
{
    scene.add(Segment(a, b), style, nkgeo::d2::scene::ObjectData());
}

} // namespace

void emitLinearDimension(nkgeo::d2::Scene& scene, LinearDimension d, double fontSize, double scale)
{
    const MeasurementStyles styles(fontSize);
    // The label is raised by one font height before it is stored. drawnTextBox takes off the same
    // offset when it tests stored labels for collisions.
    translateText(d.label, d.label.up * (fontSize * scale));
    scene.add(std::move(d.label), styles.label, nkgeo::d2::scene::ObjectData());
    scene.add(std::move(d.startArrow), styles.arrowHead, nkgeo::d2::scene::ObjectData());
    scene.add(std::move(d.endArrow), styles.arrowHead, nkgeo::d2::scene::ObjectData());
    scene.add(std::move(d.line), styles.dimensionLine, nkgeo::d2::scene::ObjectData());
}

void addFlangeDimensions(
    nkgeo::d2::Scene& scene, const MeasurementGraph& graph, const ViewRenderer& renderer, double fontSize, double scale)
{
    const MeasurementStyles styles(fontSize);
    for (const nkgraph::Vertex v : graph.vertices()) {
        std::vector<nkgraph::Edge> bends;
        for (const auto& e : graph.outEdges(v)) {
            bends.push_back(e);
            // Two bends are enough to fix both ends of a flange, so further outgoing edges are
            // ignored.
            if (bends.size() == 2) {
                break;
            }
        }
        if (bends.empty()) {
            continue;
        }
        const FlangeExtents& flange = graph[v];
        const BendGeometry& e1 = graph[bends[0]];
        nkgeo::Point3d p1;
        nkgeo::Point3d p2;
        nkgeo::Vector3d normal;
        if (bends.size() == 1) {
            // The lower side is measured when the bend is on the upper one, and the other way
            // round. With a single bend the length runs from the flange's farthest point to the
            // sharp, where the extended flange lines meet.
            const bool lower = e1.bendOnUpper;
            const FlangeExtent& side = lower ? flange.lower : flange.upper;
            p1 = side.point;
            p2 = sideOf(e1, lower).nearestPoint;
            normal = side.normal;
        } else {
            const BendGeometry& e2 = graph[bends[1]];
            // Each end is measured at the sharp on the outside of its own bend.
            // Between bends that close towards opposite sides (a Z) the two ends
            // therefore lie on opposite sides; choosing one side for both by the
            // view's orientation would measure one end at its inner sharp.
            const bool lower1 = e1.bendOnUpper;
            const bool lower2 = e2.bendOnUpper;
            p1 = sideOf(e1, lower1).nearestPoint;
            p2 = sideOf(e2, lower2).nearestPoint;
            normal = lower1 || lower2 ? flange.lower.normal : flange.upper.normal;
        }
        const Point2d q1 = projectPoint(renderer, p1);
        const Point2d q2 = projectPoint(renderer, p2);
        const Vector2d projectedNormal = projectDirection(renderer, normal);
        const double length = nkgeo::norm(projectedNormal);
        // The projected normal is zero when the flange is seen face on, and its length then gives
        // no drawing direction. The negated test also catches NaN.
        if (!(length > 0.0)) {
            continue;
        }
        const Vector2d d = projectedNormal / length;
        // across is d turned a quarter clockwise, so it runs along the flange in the view. With d
        // = (0,1), q1 = (0,0) and q2 = (30,2), across is (1,0), t is 30, b is (30,0) and the label
        // reads 30.00; the offset of 2 along the normal does not count. t may be negative, hence
        // the absolute value in the label.
        const Vector2d across(d.y(), -d.x());
        const double t = nkgeo::dot(q2 - q1, across);
        const Point2d b = q1 + across * t;
        auto dimension
            = placeDimension(scene, q1, b, measurementNumber(std::abs(t)), fontSize, scale, flangeClearance, d);
        if (!dimension || dimension->line.empty()) {
            continue;
        }
        // Both ends must be read before the dimension is moved into the scene.
        const Point2d x = dimension->line.front().from;
        const Point2d y = dimension->line.front().to;
        emitLinearDimension(scene, std::move(*dimension), fontSize, scale);
        // The end with the longer gap to the dimension line keeps its point, and the other is
        // rebuilt from it, so both extension lines are parallel and equally long. With x = (0,10),
        // y = (30,10), g = (0,0) and z = (30,2), z becomes (30,0).
        Point2d g = q1;
        Point2d z = q2;
        if (nkgeo::squaredDistance(x, g) > nkgeo::squaredDistance(y, z)) {
            z = g + (y - x);
        } else {
            g = z + (x - y);
        }
        addLine(scene, x, g, styles.extensionLine);
        addLine(scene, y, z, styles.extensionLine);
        addLine(scene, g, z, styles.extensionLine);
    }
}

void addReferenceDimensions(nkgeo::d2::Scene& scene, const nkgeo::d3::Brep& brep, const MeasurementGraph& graph,
    const ViewRenderer& renderer, double fontSize, double scale)
{
    const MeasurementStyles styles(fontSize);
    for (const OutlineRecord& record : outlineRecords(brep, graph, renderer)) {
        const Vector2d projected
            = projectDirection(renderer, graph[static_cast<nkgraph::Vertex>(record.secondFlange)].upper.normal);
        const double projectedLength = nkgeo::norm(projected);
        if (!(projectedLength > 0.0)) {
            continue;
        }
        const Vector2d direction = projected / projectedLength;
        // The measured side is the first outline segment that runs along the projected normal of
        // the second flange, in either direction.
        const auto s = std::find_if(record.outline.begin(), record.outline.end(),
            [&](const Segment& segment) { return isParallelTo(direction, segment); });
        if (s == record.outline.end()) {
            continue;
        }
        const Vector2d sd = s->to - s->from;
        const double sdLength = nkgeo::norm(sd);
        if (!(sdLength > 0.0)) {
            continue;
        }
        const Vector2d n = Vector2d(sd.y(), -sd.x()) / sdLength;

        std::vector<std::pair<Point2d, Point2d>> pairs;
        for (const std::uint64_t flange : { record.firstFlange, record.secondFlange }) {
            const auto points = flangePointSet(brep, graph, renderer, static_cast<nkgraph::Vertex>(flange));
            std::vector<std::pair<Point2d, Point2d>> found;
            // For each end of the side, looks for a flange point level with it: less than 0.01
            // apart along direction, but at least 1e-4 away so that the end does not match itself.
            // With direction (0,1), the end (0,5) accepts (12,5.004). The first flange has
            // priority, since an end it has already paired is not paired again.
            for (const Point2d& q : { s->from, s->to }) {
                const auto partner = std::find_if(points.begin(), points.end(), [&](const Point2d& p) {
                    return nkgeo::squaredDistance(p, q) >= 1e-8 && std::abs(nkgeo::dot(p - q, direction)) < 0.01;
                });
                const bool taken
                    = std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == q; });
                if (partner != points.end() && !taken) {
                    found.emplace_back(q, *partner);
                }
            }
            pairs.insert(pairs.end(), found.begin(), found.end());
        }

        // Nothing of either flange across from the measured side: nothing to refer to.
        if (pairs.empty()) {
            continue;
        }
        // Brackets are the usual drafting sign for a reference dimension; a length of 12.5 becomes
        // (12.50).
        std::string label = "(";
        label += measurementNumber(s->length);
        label += ')';
        auto dimension = placeDimension(scene, s->from, s->to, label, fontSize, scale, referenceClearance, n);
        if (!dimension || dimension->line.empty()) {
            continue;
        }
        const Point2d x = dimension->line.front().from;
        const Point2d y = dimension->line.front().to;
        emitLinearDimension(scene, std::move(*dimension), fontSize, scale);
        const auto partnerOf = [&](const Point2d& q) -> std::optional<Point2d> {
            for (const auto& [end, partner] : pairs) {
                // Exact comparison works here because the stored ends are copies of s->from and
                // s->to. An end without a partner gets no extension line.
                if (end == q) {
                    return partner;
                }
            }
            return std::nullopt;
        };
        if (const auto r = partnerOf(s->to)) {
            addLine(scene, y, *r, styles.extensionLine);
        }
        if (const auto r = partnerOf(s->from)) {
            addLine(scene, x, *r, styles.extensionLine);
        }
    }
}

} // namespace nkcad
