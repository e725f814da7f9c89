/*
 * Trims the flat zones of bends that meet at a flange corner, so that they no longer overlap
 * there. improveShape visits the pairs of bends around each flange and improveBendPair handles one
 * given pair; both work on a copy of the graph and leave the geometry to shapeImprovementStep.
 * That step finds the corner where the two bend edges cross, draws the bisector through it and
 * cuts each zone back along a line turned five degrees towards its own side. Three coordinate
 * systems are involved: the bend's own, the flange's, and an edge frame with x = 0 on the flange
 * edge.
 */
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/shapeimprovement.h>
#include <nkcad/nkcadexception.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/polygon.h>

#include <spdlog/spdlog.h>

#include <cmath>
#include <map>
#include <vector>

namespace nkcad::bendgraph {

namespace {

constexpr double cos5 = 0.9961946980917455;
constexpr double sin5 = 0.08715574274765817;
// pi * sqrt(2): the corner rectangle reaches well past any deduction.
constexpr double cornerLengthFactor = 4.442882938158366;
// 0.99999 squared: directions within about 0.256 degrees.
constexpr double parallelLimit = 0.9999800001000001;

struct P2 {
    double x = 0;
    double y = 0;
};

P2 operator+(P2 a, P2 b)
{
    return { a.x + b.x, a.y + b.y };
}
P2 operator-(P2 a, P2 b)
{
    return { a.x - b.x, a.y - b.y };
}
P2 operator*(double s, P2 a)
{
    return { s * a.x, s * a.y };
}
double dot(P2 a, P2 b)
{
    return a.x * b.x + a.y * b.y;
}
double cross(P2 a, P2 b)
{
    return a.x * b.y - a.y * b.x;
}

P2 originOf(const Frame2d& f)
{
    return { f.origin[0], f.origin[1] };
}
// The matrix is stored by columns: entries 0 and 1 hold the x axis, 2 and 3 the y axis.
P2 xAxisOf(const Frame2d& f)
{
    return { f.rotationMatrix.entries[0], f.rotationMatrix.entries[1] };
}
P2 yAxisOf(const Frame2d& f)
{
    return { f.rotationMatrix.entries[2], f.rotationMatrix.entries[3] };
}

P2 applied(const Frame2d& f, P2 p)
{
    const auto r = nkgeo::apply(f, nkgeo::Point2d { p.x, p.y });
    return { r[0], r[1] };
}

// Rotates d counterclockwise by the angle with cosine c and sine s; a negated s turns it
// clockwise.
P2 turned(P2 d, double c, double s)
{
    return { c * d.x - s * d.y, s * d.x + c * d.y };
}

nkgeo::d2::Area transformed(const nkgeo::d2::Area& area, const Frame2d& frame)
{
    nkgeo::d2::Area copy(area);
    copy.transform(frame);
    return copy;
}

// a - b; an area without region takes no part.
nkgeo::d2::Area difference(nkgeo::d2::Area a, nkgeo::d2::Area b)
{
    if (a.isEmptyOperand() || b.isEmptyOperand()) {
        return a;
    }
    a.booleanOperation(std::move(b), 2, 1);
    return a;
}

// The convex polygon kept on one side of the line (Sutherland-Hodgman).
nkgeo::d2::Area clipped(const std::vector<P2>& corners, P2 p, P2 d, bool left)
{
    std::vector<P2> kept;
    // Positive on the side to keep, so the loop below serves both halves.
    const auto side = [&](P2 q) {
        const double c = cross(d, q - p);
        return left ? c : -c;
    };
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const P2 a = corners[i];
        const P2 b = corners[(i + 1) % corners.size()];
        const double sa = side(a);
        const double sb = side(b);
        if (sa >= 0) {
            kept.push_back(a);
        }
        // Strict signs on both ends: a corner exactly on the line was already kept above and must
        // not be added again as a crossing. With sa = 2 and sb = -2 the factor is 0.5, the middle
        // of the edge.
        if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
            kept.push_back(a + (sa / (sa - sb)) * (b - a));
        }
    }
    if (kept.size() < 3) {
        return nkgeo::d2::Area();
    }
    nkgeo::d2::Path path;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const P2 a = kept[i];
        const P2 b = kept[(i + 1) % kept.size()];
        // A line through or very near a corner leaves points that coincide; their zero-length
        // segments are dropped before the polygon is built.
        if (std::hypot(b.x - a.x, b.y - a.y) > 1e-9) {
            path.emplace_back(nkgeo::Point2d { a.x, a.y }, nkgeo::Point2d { b.x, b.y });
        }
    }
    if (path.size() < 3) {
        return nkgeo::d2::Area();
    }
    nkgeo::d2::InnerOuterPolygon region;
    region.outerPolygon = nkgeo::d2::Polygon(path);
    if (std::abs(region.area()) < 1e-8) {
        return nkgeo::d2::Area();
    }
    return nkgeo::d2::createArea(region);
}

// The smallest x of the zone less the overlap must stay on the flange edge.
bool staysAttached(const nkgeo::d2::Area& zone, const nkgeo::d2::Area& overlap, const Frame2d& toEdge)
{
    // The overlap comes in flange coordinates and the zone in edge coordinates, so the overlap is
    // moved first. If the remainder starts at x = 0.5, say, the overlap took the whole flange edge
    // and the bend would hang loose.
    nkgeo::d2::Area rest = difference(nkgeo::d2::Area(zone), transformed(overlap, toEdge));
    const auto box = rest.tightBoundingBox();
    return box.lower[0] < 1e-4;
}

// Sets only the size of the corner rectangle. With radius 3 and thickness 1, a positive angle
// gives 2, a zero or negative one 3.
double cornerRadius(const BendDataStandard& data, double thickness)
{
    return data.angle <= 0.0 ? data.radius : data.radius - thickness;
}

// An edge of the copy, found by the position of the source's edge in the
// edge list (parallel bends between the same flanges stay apart).
std::vector<nkgraph::Edge> edgeList(const BendGraph& graph)
{
    std::vector<nkgraph::Edge> edges;
    for (const auto& edge : graph.edges()) {
        edges.push_back(edge);
    }
    return edges;
}

} // namespace

// The rectangle and both returned pieces are in the local coordinates of frame, while point and
// direction are given in the coordinates outside it. The first piece lies left of the directed
// line, the second right of it.
std::pair<nkgeo::d2::Area, nkgeo::d2::Area> splitRectangle(
    const nkgeo::Point2d& point, const nkgeo::Vector2d& direction, const Frame2d& frame, const nkgeo::Box2d& rectangle)
{
    const double width = rectangle.upper[0] - rectangle.lower[0];
    const double height = rectangle.upper[1] - rectangle.lower[1];
    // Written as a negation so that NaN sizes also end here. Both pieces are then empty, and
    // difference leaves the zone uncut.
    if (!(width * height >= 1e-4)) {
        return { nkgeo::d2::Area(), nkgeo::d2::Area() };
    }
    const Frame2d toEdge = inverse(frame);
    const P2 p = applied(toEdge, { point[0], point[1] });
    const P2 dir { direction[0], direction[1] };
    // A direction is only rotated, not shifted, so it is projected on the axes instead of going
    // through applied; this relies on the axes being orthonormal.
    const P2 d { dot(dir, xAxisOf(frame)), dot(dir, yAxisOf(frame)) };
    const std::vector<P2> corners { { rectangle.lower[0], rectangle.lower[1] },
        { rectangle.upper[0], rectangle.lower[1] }, { rectangle.upper[0], rectangle.upper[1] },
        { rectangle.lower[0], rectangle.upper[1] } };
    return { clipped(corners, p, d, true), clipped(corners, p, d, false) };
}

// The graph supplies only the sheet thickness; the shapes come from the bends in the pair. Both
// edges must name the shared flange as their source, otherwise the bends come back unchanged, as
// they do when their zones do not overlap.
std::pair<Bend, Bend> shapeImprovementStep(const BendGraph& graph, const std::pair<BendEntry, BendEntry>& pair)
{
    const double t = sheetThickness(graph);
    const Bend& b1 = pair.first.bend;
    const Bend& b2 = pair.second.bend;
    const BendDataStandard& d1 = standardData(b1);
    const BendDataStandard& d2 = standardData(b2);
    const nkgraph::Vertex g = pair.first.edge.source();
    const nkgraph::Vertex h = pair.second.edge.source();
    if (g != h) {
        return { b1, b2 };
    }
    const VertexBendData* side1 = sideOf(b1, g);
    const VertexBendData* side2 = sideOf(b2, h);
    if (side1 == nullptr || side2 == nullptr) {
        SPDLOG_WARN("Invalid bend encountered");
        throw Exception("invalid bends");
    }
    const Frame2d& f1 = side1->bendFrame;
    const Frame2d& f2 = side2->bendFrame;
    // Both zones are brought into the coordinates of the shared flange, the only place where they
    // can be compared.
    nkgeo::d2::Area overlap = transformed(d1.area, f1);
    if (overlap.isEmptyOperand() || d2.area.isEmptyOperand()) {
        return { b1, b2 };
    }
    overlap.booleanOperation(transformed(d2.area, f2), 1, 1);
    if (!(overlap.area() > 0.0)) {
        return { b1, b2 };
    }

    const Frame2d t1 = bendFrameFrom(b1, g, t);
    const Frame2d t2 = bendFrameFrom(b2, g, t);
    const Frame2d t1Inverse = inverse(t1);
    const Frame2d t2Inverse = inverse(t2);
    // From bend coordinates through the flange into the edge frame, where the attachment test and
    // the cut take place.
    const nkgeo::d2::Area z1 = transformed(d1.area, compose(t1Inverse, f1));
    const nkgeo::d2::Area z2 = transformed(d2.area, compose(t2Inverse, f2));
    // Logged where the step is, so that the line names it.
    if (!staysAttached(z1, overlap, t1Inverse) || !staysAttached(z2, overlap, t2Inverse)) {
        SPDLOG_WARN("Invalid bend encountered");
        throw Exception("invalid bends");
    }

    const P2 o1 = originOf(t1);
    const P2 x1 = xAxisOf(t1);
    const P2 y1 = yAxisOf(t1);
    const P2 o2 = originOf(t2);
    const P2 x2 = xAxisOf(t2);
    const P2 y2 = yAxisOf(t2);
    const double xx = dot(x1, x2);
    // The square covers opposite directions as well. Parallel edges have no crossing, and the
    // division by cross(y1, y2) below would blow up.
    if (xx * xx >= parallelLimit * dot(x1, x1) * dot(x2, x2)) {
        throw Exception("Invalid bends");
    }

    // Solves for the point of the second edge line that lies on the first. With o1 = (0, 0), y1 =
    // (0, 1), o2 = (3, 5) and y2 = (1, 0), along is 3 / -1 = -3 and the corner is (0, 5).
    const double along = cross(o2 - o1, y1) / cross(y1, y2);
    const P2 corner = o2 + along * y2;
    const P2 p1 = applied(t1Inverse, corner);
    const P2 p2 = applied(t2Inverse, corner);
    // Each edge direction is flipped to run from its frame's origin towards the corner, so their
    // sum points out of the flange. In the example above they are (0, 1) and (-1, 0), and the
    // bisector runs along (-1, 1). They cannot cancel, since parallel edges have thrown.
    const P2 e1 = p1.y > 0 ? y1 : -1.0 * y1;
    const P2 e2 = p2.y > 0 ? y2 : -1.0 * y2;
    const P2 sum = e1 + e2;
    const P2 bisector = (1.0 / std::hypot(sum.x, sum.y)) * sum;

    const auto cornerBox = [&](P2 p, P2 x, P2 y, double length) {
        const P2 d { dot(bisector, x), dot(bisector, y) };
        const P2 q = p + length * d;
        // The bisector may run towards negative x or y, so the corners are sorted; splitRectangle
        // returns nothing for a negative width or height.
        return nkgeo::Box2d { { std::min(p.x, q.x), std::min(p.y, q.y) }, { std::max(p.x, q.x), std::max(p.y, q.y) } };
    };
    const auto box1 = cornerBox(p1, x1, y1, cornerRadius(d1, t) * cornerLengthFactor);
    const auto box2 = cornerBox(p2, x2, y2, cornerRadius(d2, t) * cornerLengthFactor);

    const P2 plus = turned(bisector, cos5, sin5);
    const P2 minus = turned(bisector, cos5, -sin5);
    const nkgeo::Point2d at { corner.x, corner.y };
    const auto vec = [](P2 v) { return nkgeo::Vector2d { v.x, v.y }; };
    nkgeo::d2::Area cut1;
    nkgeo::d2::Area cut2;
    // Tells on which side of the bisector the first bend lies. If it is on the left, its cutting
    // line is turned left and it loses what is right of that line; the second bend is treated as
    // the mirror image. Swapping plus and minus would let the zones keep overlapping around the
    // bisector instead of leaving a ten degree gap.
    if (cross(bisector, o1 - corner) >= 0) {
        cut1 = std::move(splitRectangle(at, vec(plus), t1, box1).second);
        cut2 = std::move(splitRectangle(at, vec(minus), t2, box2).first);
    } else {
        cut1 = std::move(splitRectangle(at, vec(minus), t1, box1).first);
        cut2 = std::move(splitRectangle(at, vec(plus), t2, box2).second);
    }

    Bend n1 = b1;
    Bend n2 = b2;
    nkgeo::d2::Area trimmed1 = difference(nkgeo::d2::Area(z1), std::move(cut1));
    // The cut was made in edge coordinates; this goes back through the flange into the bend's own,
    // in which the area is stored.
    trimmed1.transform(compose(inverse(f1), t1));
    nkgeo::d2::Area trimmed2 = difference(nkgeo::d2::Area(z2), std::move(cut2));
    trimmed2.transform(compose(inverse(f2), t2));
    // Only the area changes; angle, radius and side frames stay as they were.
    standardData(n1).area = std::move(trimmed1);
    standardData(n2).area = std::move(trimmed2);
    return { std::move(n1), std::move(n2) };
}

// The bends held in the pair are trimmed and then stored in the copy, replacing what it holds for
// those edges; the input graph stays as it is.
BendGraph improveBendPair(const BendGraph& graph, const std::pair<BendEntry, BendEntry>& pair)
{
    BendGraph result(graph);
    auto [first, second] = shapeImprovementStep(result, pair);
    const auto e1 = result.edge(pair.first.edge.source(), pair.first.edge.target());
    const auto e2 = result.edge(pair.second.edge.source(), pair.second.edge.target());
    if (!e1 || !e2) {
        throw Exception("Invalid bend encountered");
    }
    result[*e1] = std::move(first);
    result[*e2] = std::move(second);
    return result;
}

BendGraph improveShape(const BendGraph& graph)
{
    BendGraph result(graph);
    const auto sourceEdges = edgeList(graph);
    const auto copyEdges = edgeList(result);
    // Adjacency is read from the source graph but the bends are written to the copy. The address
    // of the edge data identifies an edge in the source, and its position in the list leads to its
    // counterpart in the copy, which requires both lists to have the same order.
    std::map<void*, std::size_t> positions;
    for (std::size_t i = 0; i < sourceEdges.size(); ++i) {
        positions[sourceEdges[i].dataPosition()] = i;
    }
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        std::vector<std::size_t> around;
        for (const auto& edge : graph.outEdges(v)) {
            around.push_back(positions.at(edge.dataPosition()));
        }
        for (std::size_t i = 0; i < around.size(); ++i) {
            // Starting at i + 1 takes each pair around v once and never pairs a bend with itself.
            for (std::size_t j = i + 1; j < around.size(); ++j) {
                const nkgraph::Edge& ei = copyEdges[around[i]];
                const nkgraph::Edge& ej = copyEdges[around[j]];
                // Both entries start from v, whichever end the edge names first.
                const nkgraph::Vertex a = ei.source() == v ? ei.target() : ei.source();
                const nkgraph::Vertex c = ej.source() == v ? ej.target() : ej.source();
                std::pair<BendEntry, BendEntry> pair { BendEntry { nkgraph::Edge(v, a), result[ei] },
                    BendEntry { nkgraph::Edge(v, c), result[ej] } };
                // The pair was read from result, not from graph, so a bend trimmed against one
                // neighbour enters the next step already trimmed and the cuts add up. An exception
                // from any step ends the whole run without a result.
                auto [first, second] = shapeImprovementStep(result, pair);
                result[ei] = std::move(first);
                result[ej] = std::move(second);
            }
        }
    }
    return result;
}

} // namespace nkcad::bendgraph
