/*
 * Draws angle dimensions for the bends of a measurement graph into a 2D scene and looks for a
 * label position that stays clear of the drawing. addBendAngleDimensions reduces the scene to
 * outlines, projects the two lines of each bend, and tests up to three label placements against
 * those outlines by distance, crossing and containment. Each drawn dimension adds its own outlines
 * to the list, so later bends avoid earlier ones and the result depends on the edge order. The
 * objectOutline overloads supply the shapes for both the scene and the new dimensions.
 */
#include <nkcad/bendmeasurement/bendangledimensions.h>
#include <nkcad/bendmeasurement/measurementgeometry.h>
#include <nkcad/bendmeasurement/measurementstyles.h>
#include <nkgeo/d2/convexhull.h>
#include <nkgeo/elementary.h>

#include <cmath>

namespace nkcad {

using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

namespace {

constexpr double labelClearance = 1.0;
constexpr double dimensionSize = 20.0;

// Angles within 1e-4 degrees of 0, 90, 180, 270 or 360 get no dimension, whatever their sign:
// -90.00005 is skipped, 90.001 is drawn.
bool isSkippedAngle(double angle)
{
    const double a = std::abs(angle);
    if (a < 1e-4) {
        return true;
    }
    for (const double k : { 90.0, 180.0, 270.0, 360.0 }) {
        if (std::abs(a - k) < 1e-4) {
            return true;
        }
    }
    return false;
}

Path arcOutline(const Segment& arc)
{
    std::vector<Point2d> samples = arc.samplePoints(arc.discretizeCount());
    const auto p = nkgeo::minimalAreaRectangle(nkgeo::convexHull(std::move(samples)));
    const Vector2d diagonal = p[2] - p[0];
    const double length = nkgeo::norm(diagonal);
    // Written as a negation so that a NaN length is caught along with zero, before the division
    // below. The arc then shrinks to a single zero-length segment.
    if (!(length > 0.0)) {
        return Path { Segment(p[0], p[0]) };
    }
    // Pushes the corners outwards by 0.1, two along the diagonal and two across it, so that even a
    // nearly flat arc keeps some width. For the rectangle (0,0), (4,0), (4,3), (0,3) the diagonal
    // is 5 long, d is (0.08, 0.06), and the first two corners move to (-0.08, -0.06) and (4.06,
    // -0.08).
    const Vector2d d = diagonal * (0.1 / length);
    const Vector2d dt(-d.y(), d.x());
    const Point2d q0 = p[0] - d;
    const Point2d q1 = p[1] - dt;
    const Point2d q2 = p[2] + d;
    const Point2d q3 = p[3] + dt;
    return Path { Segment(q0, q1), Segment(q1, q2), Segment(q2, q3), Segment(q3, q0) };
}

// One obstacle for label placement, kept as a plain path so that all kinds of scene objects go
// through the same tests.
struct Outline {
    Path path;
    // Closed and convex, so that it can hold a label.
    bool convex = true;
    // Marks text, which the fallback choice still avoids when no placement is clear of everything.
    bool label = false;
};

// The point is inside if it never lies left of one edge and right of another, so either winding
// works and a point on the border counts as inside. For the counter-clockwise square from (0,0) to
// (2,2), the point (3,1) gives +2 at the bottom edge and -2 at the right edge, hence outside. An
// empty outline would return true, so callers check the size first.
bool insideConvex(const Point2d& p, const Path& outline)
{
    bool left = false;
    bool right = false;
    for (const Segment& s : outline) {
        const Vector2d e = s.to - s.from;
        const Vector2d d = p - s.from;
        const double side = e.x() * d.y() - e.y() * d.x();
        left = left || side > 0.0;
        right = right || side < 0.0;
    }
    return !(left && right);
}

// Proximity alone misses two boxes that cross with all corners far apart, and
// a box inside another.
bool crossesOrHolds(bool convex, const Path& outline, const Path& label)
{
    if (outline.empty() || label.empty()) {
        return false;
    }
    for (const Segment& a : outline) {
        for (const Segment& b : label) {
            if (nkgeo::segmentsIntersect(a.from, a.to, b.from, b.to)) {
                return true;
            }
        }
    }
    // With no crossing, one shape lies wholly inside the other or wholly outside it, so testing
    // one corner is enough. Fewer than three segments enclose no area, and a non-convex path is
    // tested only for lying inside the label.
    return (convex && outline.size() >= 3 && insideConvex(label.front().from, outline))
        || (label.size() >= 3 && insideConvex(outline.front().from, label));
}

// The outlines of everything a label must keep clear of; inner-outer polygons and groups never block.
std::vector<Outline> sceneOutlines(const nkgeo::d2::Scene& scene, double fontSize, double scale)
{
    std::vector<Outline> outlines;
    for (const auto& o : scene.objects<nkgeo::d2::Text>()) {
        outlines.push_back({ objectOutline(o.geometry, fontSize, scale), true, true });
    }
    for (const auto& o : scene.objects<Point2d>()) {
        outlines.push_back({ objectOutline(o.geometry) });
    }
    for (const auto& o : scene.objects<Segment>()) {
        outlines.push_back({ objectOutline(o.geometry) });
    }
    // Paths go in as they are and may be open or bent inwards, so they are flagged as non-convex
    // and skip the test for holding a label.
    for (const auto& o : scene.objects<Path>()) {
        outlines.push_back({ o.geometry, false });
    }
    for (const auto& o : scene.objects<nkgeo::d2::Polygon>()) {
        outlines.push_back({ objectOutline(o.geometry) });
    }
    return outlines;
}

} // namespace

Path objectOutline(const nkgeo::d2::Text& text, double fontSize, double scale)
{
    const auto box = drawnTextBox(text, fontSize, scale);
    return convexOutline(std::vector<Point2d>(box.begin(), box.end()));
}

// A zero-length segment still takes part in the distance and crossing tests, while its size of one
// keeps it from counting as a container.
Path objectOutline(const Point2d& point)
{
    return Path { Segment(point, point) };
}

Path objectOutline(const Segment& segment)
{
    if (segment.isArc()) {
        return arcOutline(segment);
    }
    const Vector2d t = segment.startDirection();
    // Without a finite direction there is no normal to widen along, so the start point stands for
    // the segment.
    if (!std::isfinite(t.x()) || !std::isfinite(t.y())) {
        return Path { Segment(segment.from, segment.from) };
    }
    // The segment becomes a strip reaching 0.1 to either side: (0,0) to (5,0) turns into a
    // rectangle with y from -0.1 to 0.1.
    const Vector2d n = Vector2d(-t.y(), t.x()) * 0.1;
    return Path { Segment(segment.from - n, segment.from + n), Segment(segment.from + n, segment.to + n),
        Segment(segment.to + n, segment.to - n), Segment(segment.to - n, segment.from - n) };
}

Path objectOutline(const nkgeo::d2::Polygon& polygon)
{
    return convexOutline(polygon);
}

void emitAngleDimension(nkgeo::d2::Scene& scene, double fontSize, nkgeo::d2::Text label, nkgeo::d2::Polygon startArrow,
    Segment arc, nkgeo::d2::Polygon endArrow)
{
    const MeasurementStyles styles(fontSize);
    scene.add(std::move(label), styles.label, nkgeo::d2::scene::ObjectData());
    scene.add(std::move(startArrow), styles.arrowHead, nkgeo::d2::scene::ObjectData());
    scene.add(std::move(arc), styles.extensionLine, nkgeo::d2::scene::ObjectData());
    scene.add(std::move(endArrow), styles.arrowHead, nkgeo::d2::scene::ObjectData());
}

void addBendAngleDimensions(
    nkgeo::d2::Scene& scene, const MeasurementGraph& graph, const ViewRenderer& renderer, double fontSize, double scale)
{
    // Built once and extended by each dimension drawn, so that probing stays
    // linear in the scene per candidate.
    std::vector<Outline> outlines = sceneOutlines(scene, fontSize, scale);
    for (const nkgraph::Edge& e : graph.edges()) {
        const BendGeometry& bend = graph[e];
        if (isSkippedAngle(bend.upper.angle)) {
            continue;
        }
        const BendSideGeometry& side = bend.bendOnUpper ? bend.upper : bend.lower;
        const std::string text = measurementNumber(side.angle) + "\xC2\xB0";
        const Point2d p = projectPoint(renderer, side.nearestPoint);
        const auto [a1, b1] = projectPointPair(renderer, side.firstLine[0], side.firstLine[1]);
        const auto [a2, b2] = projectPointPair(renderer, side.secondLine[0], side.secondLine[1]);
        // Takes the end of the line that is not p itself, so that the direction leads away from
        // the corner. The squared limit 1e-8 means a distance of 1e-4.
        Vector2d d1 = nkgeo::squaredDistance(a1, p) < 1e-8 ? b1 - p : a1 - p;
        Vector2d d2 = nkgeo::squaredDistance(a2, p) < 1e-8 ? b2 - p : a2 - p;
        // A line that projects onto p has no direction in this view, and normalising it would
        // divide by almost zero.
        if (nkgeo::squaredNorm(d1) < 1e-8 || nkgeo::squaredNorm(d2) < 1e-8) {
            continue;
        }
        const Vector2d u1 = d1 / nkgeo::norm(d1);
        const Vector2d u2 = d2 / nkgeo::norm(d2);
        // The arc is drawn counter-clockwise from the frame's x axis, so x must be the direction
        // from which the other one is reached by a left turn. With u1 = (1,0) and u2 = (0,1), c is
        // -1 and x becomes u1.
        const double c = u2.x() * u1.y() - u1.x() * u2.y();
        const Vector2d x = c < 0.0 ? u1 : u2;
        const nkgeo::CoordinateSystem2d frame = nkgeo::coordinateSystem(p, x, Vector2d(-x.y(), x.x()));

        std::optional<AngleDimension> chosen;
        std::optional<AngleDimension> clearOfLabels;
        // The placements are tried in order of preference. The first one clear of everything ends
        // the search, and the first one clear of just the labels is remembered as a fallback.
        for (const auto placement :
            { AngleLabelPlacement::arcMiddle, AngleLabelPlacement::inside, AngleLabelPlacement::outside }) {
            AngleDimension candidate = transformAngleDimension(
                createAngleDimension(side.angle, dimensionSize, text, fontSize, placement), frame, fontSize);
            const Path labelOutline = convexOutline(candidate.label, fontSize, scale);
            const auto hits = [&](const Outline& outline) {
                return nkgeo::d2::isNear(outline.path, labelOutline, labelClearance, 1e-4)
                    || crossesOrHolds(outline.convex, outline.path, labelOutline);
            };
            if (std::none_of(outlines.begin(), outlines.end(), hits)) {
                chosen = std::move(candidate);
                break;
            }
            if (!clearOfLabels && std::none_of(outlines.begin(), outlines.end(), [&](const Outline& outline) {
                    return outline.label && hits(outline);
                })) {
                clearOfLabels = std::move(candidate);
            }
        }
        // Where every placement comes close to the drawing, one that at least
        // leaves the other labels readable wins over the default.
        if (!chosen) {
            chosen = clearOfLabels ? std::move(clearOfLabels)
                                   : transformAngleDimension(createAngleDimension(side.angle, dimensionSize, text,
                                                                 fontSize, AngleLabelPlacement::arcMiddle),
                                       frame, fontSize);
        }
        // The shift has to come before the outlines are stored, so that later bends are tested
        // against the label where it is drawn.
        translateText(chosen->label, chosen->label.up * (fontSize * scale));
        outlines.push_back({ objectOutline(chosen->label, fontSize, scale), true, true });
        outlines.push_back({ objectOutline(chosen->startArrow) });
        outlines.push_back({ objectOutline(chosen->arc) });
        outlines.push_back({ objectOutline(chosen->endArrow) });
        // The parts are moved away here, so their outlines have to be taken beforehand.
        emitAngleDimension(scene, fontSize, std::move(chosen->label), std::move(chosen->startArrow),
            std::move(chosen->arc), std::move(chosen->endArrow));
    }
}

} // namespace nkcad
