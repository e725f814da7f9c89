/*
 * Builds rectangles around pairs of flanges, each pair made of an end flange and a flange on the
 * outline of the projection. outlineFlanges supplies the candidates, skipsPair sorts out the pairs
 * that need no record, and makeRecord computes the rectangle. The records are then sorted so that
 * equal shapes become neighbours and can be reduced to one.
 */
#include <nkcad/bendgraph/measurementsplit.h>
#include <nkcad/bendmeasurement/outlineflanges.h>
#include <nkcad/bendmeasurement/outlinerecords.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/elementary.h>

#include <algorithm>
#include <cmath>

namespace nkcad {

using nkgeo::Point2d;
using nkgeo::Vector2d;

namespace {

// Looks at the upper angle alone, in degrees, with a tolerance of 1e-4.
bool isRightBend(const BendGeometry& bend)
{
    return std::abs(bend.upper.angle - 90.0) < 1e-4;
}

std::size_t degree(const MeasurementGraph& graph, nkgraph::Vertex v)
{
    std::size_t n = 0;
    for (const auto& e : graph.outEdges(v)) {
        static_cast<void>(e);
        ++n;
    }
    return n;
}

std::optional<nkgraph::Edge> firstEdge(const MeasurementGraph& graph, nkgraph::Vertex v)
{
    for (const auto& e : graph.outEdges(v)) {
        return e;
    }
    return std::nullopt;
}

bool firstBendIsRight(const MeasurementGraph& graph, nkgraph::Vertex v)
{
    const auto e = firstEdge(graph, v);
    return e && isRightBend(graph[*e]);
}

// True when the pair gets no record. The caller passes an end flange as a, so the first edge of a
// is its only bend; b may be any flange on the outline. The tests build on each other: past the
// second one, a and b can be direct neighbours only in a graph of two flanges.
bool skipsPair(const MeasurementGraph& graph, nkgraph::Vertex a, nkgraph::Vertex b)
{
    if (a == b) {
        return true;
    }
    const auto ab = graph.edge(a, b);
    if (ab && graph.numVertices() > 2) {
        return true;
    }
    const bool aRight = firstBendIsRight(graph, a);
    if (degree(graph, b) == 1 && aRight && firstBendIsRight(graph, b)) {
        return true;
    }
    if (ab && aRight) {
        return true;
    }
    // Covers a flange two bends away: in a chain a, c, b with two bends of 90 degrees the pair is
    // skipped, while 90 and 45 go on to the test below.
    if (const auto ac = firstEdge(graph, a)) {
        const nkgraph::Vertex c = ac->target();
        if (const auto cb = graph.edge(c, b); cb && isRightBend(graph[*cb]) && aRight) {
            return true;
        }
    }
    // Splits the graph at b and looks at the part that holds a. If that part is a single flange
    // joined by a right bend, or is empty, there is nothing to record.
    const auto [c1, c2] = split(graph, static_cast<nkgraph::Vertex>(b));
    const auto& p = std::find(c1.begin(), c1.end(), a) != c1.end() ? c1 : c2;
    return p.empty() || (p.size() == 1 && firstBendIsRight(graph, p.front()));
}

OutlineRecord makeRecord(const nkgeo::d3::Brep& brep, const MeasurementGraph& graph, const ViewRenderer& renderer,
    nkgraph::Vertex a, nkgraph::Vertex b)
{
    const Point2d q1 = projectPoint(renderer, graph[b].upper.point);
    const Point2d q2 = projectPoint(renderer, graph[b].upper.bendLinePoint);
    const Vector2d d = q2 - q1;
    // The rectangle is aligned with the upper side of b. For q1 = (0, 0) and q2 = (3, 4), u is
    // (0.6, 0.8) and un is (-0.8, 0.6), so q2 gets the coordinates 5 and 0. A side with almost no
    // x extent uses the plain axes, which also keeps a zero length out of the division.
    const Vector2d u = std::abs(d.x()) > 1e-4 ? d / nkgeo::norm(d) : Vector2d(1, 0);
    const Vector2d un(-u.y(), u.x());
    std::vector<Point2d> points = flangePointSet(brep, graph, renderer, b);
    const auto more = flangePointSet(brep, graph, renderer, a);
    points.insert(points.end(), more.begin(), more.end());
    double x0 = 0;
    double x1 = 0;
    double y0 = 0;
    double y1 = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = nkgeo::dot(points[i].toVector(), u);
        const double y = nkgeo::dot(points[i].toVector(), un);
        // The first point sets the limits, so the origin is not drawn into the rectangle by the
        // zero start values.
        x0 = i == 0 ? x : std::min(x0, x);
        x1 = i == 0 ? x : std::max(x1, x);
        y0 = i == 0 ? y : std::min(y0, y);
        y1 = i == 0 ? y : std::max(y1, y);
    }
    const nkgeo::d2::Path chain
        = nkgeo::d2::reversed(nkgeo::d2::createRectangle(Point2d(x0, y0), Point2d(x1, y1)).segments);
    return OutlineRecord { a, nkgeo::d2::transform(chain, nkgeo::coordinateSystem(Point2d(0, 0), u, un)), b };
}

} // namespace

std::vector<OutlineRecord> outlineRecords(
    const nkgeo::d3::Brep& brep, const MeasurementGraph& graph, const ViewRenderer& renderer)
{
    std::vector<OutlineRecord> records;
    // A part with a single right bend has no records at all, so the projection is not even
    // examined.
    if (graph.numEdges() == 1 && isRightBend(graph[*graph.edges().begin()])) {
        return records;
    }
    const std::vector<std::uint64_t> onOutline = outlineFlanges(graph, renderer);
    for (const nkgraph::Vertex a : graph.vertices()) {
        if (degree(graph, a) != 1) {
            continue;
        }
        for (const std::uint64_t entry : onOutline) {
            const auto b = static_cast<nkgraph::Vertex>(entry);
            if (!skipsPair(graph, a, b)) {
                records.push_back(makeRecord(brep, graph, renderer, a, b));
            }
        }
    }
    std::stable_sort(records.begin(), records.end(), outlineRecordLess);
    std::vector<OutlineRecord> unique;
    for (auto& record : records) {
        // Each record is compared with the last kept one only, which relies on the sort to bring
        // equal shapes together. As the sort is stable, the earliest found of equally ranked
        // records comes first.
        if (!unique.empty() && sameOutlineShape(unique.back().outline, record.outline)) {
            continue;
        }
        unique.push_back(std::move(record));
    }
    return unique;
}

} // namespace nkcad
