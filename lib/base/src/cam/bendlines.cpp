/*
 * Computes a straight line along the axis of each bend and cuts such lines down to their parts on
 * material. createBendLines measures a bend in its own frame, where the axis runs along y, using
 * the bend's area or, if that yields no polygons, the strip where its flanges meet. bendLine turns
 * this extent into a segment and moves it into the target frame. clipBendLine is a separate step
 * that needs the line and the contours in one common frame.
 */
#include <kelo/base/cam/bendlines.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentintersection.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelo::cam {

namespace {

using nkgeo::Point2d;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::Segment;

constexpr double zoneTolerance = 1e-4;
constexpr double minimalBoxHeight = 0.5;
constexpr double probeExtension = 1.0;
constexpr double meetingStripWidth = 0.1;
// Compared with squared distances, so points less than 1e-4 apart count as one.
constexpr double samePointSquared = 1e-8;

nkgeo::d2::Area placed(const nkgeo::d2::Area& area, const nkgeo::CoordinateSystem2d& frame)
{
    nkgeo::d2::Area copy(area);
    copy.transform(frame);
    return copy;
}

// Where the two flanges of a bend without zone meet, in the bend frame: each
// flange is pushed half the bend's flat length (plus a thin strip) across the
// bend axis towards the other, in both assignments of flanges to sides.
nkgeo::Box2d meetingStripBox(const nkcad::bendgraph::BendGraph& graph, const nkcad::bendgraph::FlatLayout& layout,
    const nkcad::bendgraph::Bend& bend, const nkgeo::CoordinateSystem2d& placement)
{
    const auto& data = nkcad::bendgraph::standardData(bend);
    const double t = nkcad::bendgraph::sheetThickness(graph);
    // The sign of the angle decides whether the thickness comes off the radius. With radius 3,
    // thickness 1 and no extra length, an angle of pi/2 gives rho 2 and length 3.14, while -pi/2
    // gives rho 3 and length 4.71. The max keeps rho from going negative when the sheet is thicker
    // than the radius.
    const double rho = data.angle < 0 ? data.radius : std::max(data.radius - t, 0.0);
    const double length = std::abs(data.angle * rho) + data.extraLength;
    const auto toBendFrame = nkcad::bendgraph::inverse(placement);
    const auto flange = [&](nkgraph::Vertex v) {
        return placed(graph[v].area, nkgeo::compose(toBendFrame, layout.flangeFrames.at(v)));
    };
    const auto a = flange(bend.vertexBendData[0].vertex);
    const auto b = flange(bend.vertexBendData[1].vertex);
    const Point2d p0(0, 0);
    const Point2d p1(0, 1);
    // Nothing here tells which flange lies on which side of the axis, so the overlap is taken a
    // second time with the flanges swapped.
    auto strip = nkgeo::d2::overlapAcrossLine(b, a, p0, p1, length, meetingStripWidth);
    strip.booleanOperation(nkgeo::d2::overlapAcrossLine(a, b, p0, p1, length, meetingStripWidth), 0, 1);
    return strip.tightBoundingBox();
}

// Holes are judged per contour: a point in one contour's hole can still be on the material of
// another contour lying there, which is why clipBendLine asks them all.
bool onMaterial(const Point2d& p, const InnerOuterPolygon& contour)
{
    if (!nkgeo::d2::isInside(p, contour.outerPolygon, zoneTolerance)) {
        return false;
    }
    return std::none_of(contour.innerPolygons.begin(), contour.innerPolygons.end(),
        [&](const auto& hole) { return nkgeo::d2::isInside(p, hole, zoneTolerance); });
}

// Points arrive in the polygon's segment order, and a crossing at a shared vertex may arrive
// twice. bendLine takes only the extremes and clipBendLine sorts and thins them, so neither relies
// on order or uniqueness.
void appendCrossings(const Segment& line, const nkgeo::d2::Polygon& polygon, std::vector<Point2d>& points)
{
    for (const auto& segment : polygon.segments) {
        if (!nkgeo::d2::intersects(line, segment, false, false, zoneTolerance)) {
            continue;
        }
        const auto found = nkgeo::d2::intersections(line, segment, zoneTolerance);
        for (const auto& p : { found.first, found.second }) {
            if (p) {
                points.push_back(*p);
            }
        }
    }
}

} // namespace

// The result has one entry per edge, in the order of graph.edges(); an entry without a value marks
// a bend whose line could not be made, so the positions still match the bends.
std::vector<std::optional<Segment>> createBendLines(
    const nkcad::bendgraph::BendGraph& graph, const nkgeo::CoordinateSystem2d& turn)
{
    std::vector<std::optional<Segment>> lines(graph.numEdges());
    if (graph.numEdges() == 0) {
        return lines;
    }
    const auto layout = nkcad::bendgraph::flatLayout(graph);
    std::size_t index = 0;
    for (const auto& edge : graph.edges()) {
        const auto& bend = graph[edge];
        const auto placement = nkcad::bendgraph::bendPlacement(graph, layout, edge);
        const auto toRepresentation = nkgeo::compose(turn, placement);
        const auto& data = nkcad::bendgraph::standardData(bend);
        const auto zone = nkgeo::d2::innerOuterPolygons(data.area, zoneTolerance, zoneTolerance, zoneTolerance);
        if (!zone.empty()) {
            nkgeo::Box2d box;
            for (const auto& entry : zone) {
                nkgeo::extend(box, entry.outerPolygon.boundingBox());
            }
            lines[index] = bendLine(box, zone, toRepresentation);
        } else {
            lines[index] = bendLine(meetingStripBox(graph, layout, bend, placement), {}, toRepresentation);
        }
        ++index;
    }
    return lines;
}

// An empty zone is allowed: the line then spans the box plus probeExtension at both ends, so a box
// from y = 0 to 10 gives -1 to 11. With a zone, the line ends at the outermost crossings of its
// outer polygons, and gaps or holes between them don't interrupt it.
std::optional<Segment> bendLine(
    const nkgeo::Box2d& box, const std::vector<InnerOuterPolygon>& zone, const nkgeo::CoordinateSystem2d& placement)
{
    const double x0 = box.lower[0];
    const double x1 = box.upper[0];
    const double y0 = box.lower[1];
    const double y1 = box.upper[1];
    // The height test is negated so that not-a-number fails it too.
    if (nkgeo::isEmpty(box) || !(y1 - y0 > minimalBoxHeight) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) {
        SPDLOG_WARN("Could not create bend line.");
        return std::nullopt;
    }
    const double x = x0 + 0.5 * (x1 - x0);
    // The probe overshoots the box, so it passes through the zone's border instead of ending on
    // it.
    const Segment probe(Point2d(x, y0 - probeExtension), Point2d(x, y1 + probeExtension));
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const auto& entry : zone) {
        std::vector<Point2d> points;
        appendCrossings(probe, entry.outerPolygon, points);
        for (const auto& p : points) {
            low = std::min(low, p[1]);
            high = std::max(high, p[1]);
        }
    }
    // Still infinite means that the probe crossed nothing.
    if (!std::isfinite(low)) {
        low = y0 - probeExtension;
    }
    if (!std::isfinite(high)) {
        high = y1 + probeExtension;
    }
    return nkgeo::d2::transform(Segment(Point2d(x, low), Point2d(x, high)), placement);
}

// For a line from 0 to 10 with a hole between 4 and 6, the sorted points are 0, 4, 6, 10; the
// middle 5 lies in the hole, so 0 to 4 and 6 to 10 remain.
nkgeo::d2::Path clipBendLine(const Segment& line, const std::vector<InnerOuterPolygon>& contours)
{
    std::vector<Point2d> points;
    for (const auto& contour : contours) {
        appendCrossings(line, contour.outerPolygon, points);
        for (const auto& hole : contour.innerPolygons) {
            appendCrossings(line, hole, points);
        }
    }
    points.push_back(line.from);
    points.push_back(line.to);
    // All points lie on the line, so their distance from its start gives their order along it.
    std::stable_sort(points.begin(), points.end(), [&](const Point2d& a, const Point2d& b) {
        return nkgeo::squaredDistance(a, line.from) < nkgeo::squaredDistance(b, line.from);
    });
    std::vector<Point2d> kept;
    for (const auto& p : points) {
        if (kept.empty() || nkgeo::squaredDistance(p, kept.back()) >= samePointSquared) {
            kept.push_back(p);
        }
    }
    nkgeo::d2::Path result;
    if (kept.size() < 2) {
        return result;
    }
    // Only the two ends are left, so the line is returned whole, without asking onMaterial.
    if (kept.size() == 2) {
        result.push_back(line);
        return result;
    }
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        // No contour is crossed between neighbouring points, so the middle speaks for the whole
        // stretch.
        const Point2d middle = Point2d::fromVector(0.5 * (kept[i].toVector() + kept[i + 1].toVector()));
        const bool material = std::any_of(
            contours.begin(), contours.end(), [&](const auto& contour) { return onMaterial(middle, contour); });
        if (!material) {
            continue;
        }
        // A crossing with material on both sides, as where two contours touch, must not break the
        // line: 0 to 4 and 4 to 10 become 0 to 10.
        if (!result.empty() && nkgeo::squaredDistance(result.back().to, kept[i]) < samePointSquared) {
            result.back() = Segment(result.back().from, kept[i + 1]);
        } else {
            result.push_back(Segment(kept[i], kept[i + 1]));
        }
    }
    return result;
}

} // namespace kelo::cam
