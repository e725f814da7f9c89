/*
 * Finds the flanges that lie on the convex outline of the projected part, and draws the closing
 * lines of flanges that hang on a single bend. Both functions work on the points of the
 * measurement graph as the renderer projects them. outlineFlanges reports graph vertices, whereas
 * addFlangeEndLines writes straight into the scene.
 */
#include <nkcad/bendmeasurement/measurementgeometry.h>
#include <nkcad/bendmeasurement/outlineflanges.h>
#include <nkcad/nkcadexception.h>
#include <nkgeo/d2/convexhull.h>

#include <cmath>

namespace nkcad {

using nkgeo::Point2d;
using nkgeo::d2::Segment;

namespace {

// Twice the signed area of the triangle spanned by a and b; zero when they are collinear.
double cross2(const nkgeo::Vector2d& a, const nkgeo::Vector2d& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

} // namespace

// A vertex is listed twice when both its upper and its lower side lie on the outline, so callers
// must cope with repeats. An empty graph gives an empty list.
std::vector<std::uint64_t> outlineFlanges(const MeasurementGraph& graph, const ViewRenderer& renderer)
{
    std::vector<std::pair<std::uint64_t, Segment>> flangeSegments;
    std::vector<Point2d> points;
    for (const nkgraph::Vertex v : graph.vertices()) {
        for (const FlangeExtent* side : { &graph[v].upper, &graph[v].lower }) {
            const Point2d a = projectPoint(renderer, side->point);
            const Point2d b = projectPoint(renderer, side->bendLinePoint);
            if (nkgeo::squaredDistance(a, b) < 1e-8) {
                throw Exception("The renderer's camera orientation vector and the vector formed by the two "
                                "measurement points in 3d are collinear. The camera should be oriented orthogonally "
                                "to said vector");
            }
            flangeSegments.emplace_back(v, Segment(a, b));
            points.push_back(a);
            points.push_back(b);
        }
    }
    if (points.empty()) {
        return {};
    }
    // A bend arc can bulge beyond the flange ends, so its middle point takes part in the hull. It
    // has no segment of its own and is never reported.
    for (const nkgraph::Edge& e : graph.edges()) {
        points.push_back(projectPoint(renderer, graph[e].upper.arcMidPoint));
        points.push_back(projectPoint(renderer, graph[e].lower.arcMidPoint));
    }
    // Corners closer than 1e-4 are merged. A side of zero length would make both cross products
    // below vanish for every segment, and every flange would then count as lying on the outline.
    std::vector<Point2d> corners;
    for (const Point2d& p : nkgeo::convexHull(points)) {
        const bool repeated = std::any_of(
            corners.begin(), corners.end(), [&](const Point2d& q) { return nkgeo::squaredDistance(p, q) < 1e-8; });
        if (!repeated) {
            corners.push_back(p);
        }
    }
    std::vector<Segment> outline;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        outline.emplace_back(corners[i], corners[i - 1]);
    }
    outline.emplace_back(corners.back(), corners.front());

    std::vector<std::uint64_t> result;
    for (const auto& [vertex, segment] : flangeSegments) {
        for (const Segment& s : outline) {
            // Both ends of the flange must be collinear with the side. The limit applies to an
            // area, not a distance, so it is stricter for long sides: on a side of length 100, an
            // offset of 1e-5 already gives 1e-3 and fails.
            const double ca = cross2(s.from - segment.from, s.to - segment.from);
            const double cb = cross2(s.from - segment.to, s.to - segment.to);
            if (std::abs(ca) < 1e-4 && std::abs(cb) < 1e-4) {
                result.push_back(vertex);
                break;
            }
        }
    }
    return result;
}

void addFlangeEndLines(nkgeo::d2::Scene& scene, const MeasurementGraph& graph, const ViewRenderer& renderer)
{
    for (const nkgraph::Vertex v : graph.vertices()) {
        std::size_t degree = 0;
        for (const auto& e : graph.outEdges(v)) {
            static_cast<void>(e);
            ++degree;
        }
        // Flanges between two or more bends, and a lone flange without a bend, get no lines. The
        // others get two, joining the upper and lower side at the free end and at the bend line.
        if (degree != 1) {
            continue;
        }
        const FlangeExtents& f = graph[v];
        scene.add(Segment(projectPoint(renderer, f.upper.point), projectPoint(renderer, f.lower.point)),
            nkgeo::d2::scene::Style(), nkgeo::d2::scene::ObjectData());
        scene.add(Segment(projectPoint(renderer, f.upper.bendLinePoint), projectPoint(renderer, f.lower.bendLinePoint)),
            nkgeo::d2::scene::Style(), nkgeo::d2::scene::ObjectData());
    }
}

} // namespace nkcad
