/*
 * Builds the flat two-dimensional representation of a bent sheet part from its bend graph. Both
 * public overloads obtain a graph and its flat pattern and hand them to build, which settles on
 * one turn angle, the caller's or a default, and applies it alike to contours, bend zones, bend
 * lines, overlaps and engravings. Zones and lines follow the order of the graph's edges, so one
 * index means the same bend in both. The inverse turn is stored with them as the way back.
 */
#include <kelo/base/cam/bendlines.h>
#include <kelo/base/cam/twodimrepresentationbuilder.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d2/segmentedit.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelo::cam {

namespace {

// Passed to the contour conversion for cutting contours, overlaps, bend zones
// and the outline that chooses the default turn.
constexpr double minPointDistance = 0.1;
constexpr double chordTolerance = 0.01;
constexpr double mergeTolerance = 0.01;
// Slivers left by the union of flanges and zones are no pieces of the part.
constexpr double smallestPieceShare = 0.025;
constexpr double sharpRadius = 1e-4;
constexpr double shortestTurnEdge = 4.0;
constexpr double degenerateSquaredLength = 1e-8;
// Half a degree: turns closer than this count as one candidate, and the first one found stands for
// them.
constexpr double sameTurn = std::numbers::pi / 360;
constexpr double quarterTurn = std::numbers::pi / 2;

nkgeo::CoordinateSystem2d turnBy(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    nkgeo::CoordinateSystem2d frame;
    // These entries are the transpose of those in inverseTurnBy, and the transpose of a rotation
    // is its inverse, so a sign changed here must be changed there too.
    frame.rotationMatrix.entries = { c, s, -s, c };
    return frame;
}

// Maps the turned representation back: its angle is atan2(sin a, cos a).
nkgeo::CoordinateSystem2d inverseTurnBy(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    nkgeo::CoordinateSystem2d frame;
    frame.rotationMatrix.entries = { c, -s, s, c };
    return frame;
}

std::vector<nkgeo::d2::InnerOuterPolygon> contoursOf(const nkgeo::d2::Area& area)
{
    return nkgeo::d2::innerOuterPolygons(area, minPointDistance, chordTolerance, mergeTolerance);
}

std::vector<nkgeo::d2::InnerOuterPolygon> turnedContours(
    const nkgeo::d2::Area& area, const nkgeo::CoordinateSystem2d& turn)
{
    nkgeo::d2::Area copy(area);
    copy.transform(turn);
    return contoursOf(copy);
}

std::vector<nkgeo::d2::InnerOuterPolygon> cuttingContours(std::vector<nkgeo::d2::InnerOuterPolygon> contours)
{
    double largest = 0.;
    for (const auto& c : contours) {
        largest = std::max(largest, c.area());
    }
    // The limit follows the largest contour: with areas 400, 12 and 8 it is 10, so only the 8 is
    // dropped. An empty list passes through unchanged.
    const double smallest = smallestPieceShare * largest;
    std::erase_if(contours, [smallest](const auto& c) { return c.area() < smallest; });
    for (auto& c : contours) {
        c.normalizeOrientation();
    }
    return contours;
}

nkgeo::d2::scene::Style engravingStyle()
{
    nkgeo::d2::scene::Style style;
    style.strokeColor = nkgeo::d2::scene::Color::yellow;
    style.strokeStyle = nkgeo::d2::scene::StrokeStyle::continuous;
    style.strokeWidth = 1.0;
    style.fillColor = { 0.75, 0.75, 0.75, 1.0 };
    style.fontSize = 16.0;
    style.fontFamily = "sans-serif";
    return style;
}

// The direction angle brought into [0, pi/2).
double quarterAngle(double d)
{
    // Opposite and perpendicular edges end at the same angle: -135 degrees becomes -45 and then
    // 45. This loop has to run first, because a tiny negative angle such as -1e-17 rounds to
    // exactly pi/2 here and the next loop brings it to 0.
    while (d < 0) {
        d += quarterTurn;
    }
    while (d >= quarterTurn) {
        d -= quarterTurn;
    }
    return d;
}

} // namespace

// Tries the turns that lay a straight outer edge of sufficient length along the x axis and keeps
// the one with the smallest bounding box. The result lies above -pi/2 and at most at pi/2; it is 0
// if there is no contour or no such edge.
double defaultRotationAngle(const nkcad::bendgraph::VertexData& face)
{
    const auto contours = contoursOf(face.area);
    if (contours.empty()) {
        return 0.;
    }
    std::vector<double> turns;
    for (const auto& contour : contours) {
        for (const auto& segment : contour.outerPolygon.segments) {
            const double dx = segment.to[0] - segment.from[0];
            const double dy = segment.to[1] - segment.from[1];
            if (!segment.isLine() || segment.length < shortestTurnEdge || dx * dx + dy * dy < degenerateSquaredLength) {
                continue;
            }
            const double turn = -quarterAngle(std::atan2(dy, dx));
            const bool known
                = std::any_of(turns.begin(), turns.end(), [turn](double t) { return std::abs(t - turn) < sameTurn; });
            if (!known) {
                turns.push_back(turn);
            }
        }
    }
    if (turns.empty()) {
        return 0.;
    }
    double best = turns.front();
    double bestArea = 0.;
    bool bestTaller = false;
    bool first = true;
    for (const double turn : turns) {
        const double c = std::cos(turn);
        const double s = std::sin(turn);
        nkgeo::Box2d box;
        for (const auto& contour : contours) {
            for (const auto& p : contour.outerPolygon.polyline()) {
                nkgeo::extend(box, nkgeo::Point2d { p[0] * c - p[1] * s, p[0] * s + p[1] * c });
            }
        }
        const double width = nkgeo::isEmpty(box) ? 0. : box.upper[0] - box.lower[0];
        const double height = nkgeo::isEmpty(box) ? 0. : box.upper[1] - box.lower[1];
        const double area = width * height;
        // The comparison is strict, so of two turns with equal boxes the one found earlier stays.
        // The flag lets the first turn in, as no area is below the initial 0.
        if (first || area < bestArea) {
            first = false;
            best = turn;
            bestArea = area;
            bestTaller = height > width;
        }
    }
    // A further quarter turn swaps width and height, so the longer side ends up along x: an
    // upright 10 by 30 rectangle gives turn 0, is taller than wide and returns pi/2.
    return bestTaller ? best + quarterTurn : best;
}

std::vector<std::vector<nkgeo::d2::InnerOuterPolygon>> createBendZones(
    const nkcad::bendgraph::BendGraph& graph, const nkgeo::CoordinateSystem2d& turn)
{
    std::vector<std::vector<nkgeo::d2::InnerOuterPolygon>> zones;
    if (graph.numEdges() == 0) {
        return zones;
    }
    const auto layout = nkcad::bendgraph::flatLayout(graph);
    for (const auto& edge : graph.edges()) {
        const auto placement = nkcad::bendgraph::compose(turn, nkcad::bendgraph::bendPlacement(graph, layout, edge));
        // One entry is pushed for every edge, even if its contour list is empty, because build
        // looks zones up by edge index.
        zones.push_back(turnedContours(nkcad::bendgraph::standardData(graph[edge]).area, placement));
    }
    return zones;
}

namespace {

// `flat` is the graph's flat pattern; none where it cannot be laid flat.
TwoDimRepresentation build(const nkcad::bendgraph::BendGraph& graph, const nkcad::bendgraph::BendGraph* flat,
    std::optional<double> angle, bool skipOverlappingAreas)
{
    TwoDimRepresentation rep;
    if (flat == nullptr) {
        return rep;
    }
    const nkcad::bendgraph::VertexData& face = (*flat)[0];
    const double a = angle ? *angle : defaultRotationAngle(face);
    const auto turn = turnBy(a);
    rep.transformation = inverseTurnBy(a);

    rep.innerOuterPolygons = cuttingContours(turnedContours(face.area, turn));
    rep.bendZones = createBendZones(graph, turn);

    const auto lines = createBendLines(graph, turn);
    const std::size_t bendCount = graph.numEdges();
    rep.bendLines.resize(bendCount);
    if (bendCount != 0) {
        const double thickness = nkcad::bendgraph::sheetThickness(graph);
        std::size_t i = 0;
        for (const auto& edge : graph.edges()) {
            const auto& data = nkcad::bendgraph::standardData(graph[edge]);
            // There may be fewer lines than bends, and a line may be absent. Its slot then keeps
            // its default value, while i still advances to stay in step with the edges.
            if (i < lines.size() && lines[i]) {
                // With thickness 2, a radius of -3 leaves an inner radius of 1 and the line is
                // clipped to its bend zone; a radius of 2 leaves 0, which counts as sharp, and the
                // line is clipped to the part's contours.
                const double innerRadius = std::max(std::abs(data.radius) - thickness, 0.);
                rep.bendLines[i] = innerRadius < sharpRadius ? clipBendLine(*lines[i], rep.innerOuterPolygons)
                                                             : clipBendLine(*lines[i], rep.bendZones[i]);
            }
            ++i;
        }
    }

    if (graph.numVertices() != 1 && !skipOverlappingAreas) {
        rep.overlappingAreas = turnedContours(nkcad::bendgraph::flangeOverlapArea(graph), turn);
    }

    const auto style = engravingStyle();
    for (const auto& feature : face.projectedFeatures) {
        for (const auto& segment : feature.outline) {
            rep.engravings.add(nkgeo::d2::transform(segment, turn), style, nkgeo::d2::scene::ObjectData {});
        }
    }
    return rep;
}

} // namespace

TwoDimRepresentation createTwoDimRepresentation(
    const nkcad::bendgraph::BendGraph& graph, std::optional<double> angle, bool skipOverlappingAreas)
{
    if (graph.numVertices() == 0) {
        return {};
    }
    // The flat graph has to stay alive during build, which only borrows a pointer to it; an empty
    // optional becomes the null pointer that yields an empty representation.
    const auto flat = nkcad::bendgraph::flatBendGraph(graph);
    return build(graph, flat ? &*flat : nullptr, angle, skipOverlappingAreas);
}

TwoDimRepresentation createTwoDimRepresentation(
    const nkcad::bendgraph::DeductionBendGraph& graph, std::optional<double> angle, bool skipOverlappingAreas)
{
    const auto derived = graph.deductedBendGraph();
    if (!derived || derived->numVertices() == 0) {
        return {};
    }
    const auto flat = graph.flatDeductedBendGraph();
    return build(*derived, flat.get(), angle, skipOverlappingAreas);
}

} // namespace kelo::cam
