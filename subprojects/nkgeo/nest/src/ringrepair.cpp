/*
 * Turns rings that cross or touch themselves into simple ones, for integer and for double
 * coordinates. Repeated points and spikes go first, in cleanPoints; if the sweep behind isSimple
 * then finds no meeting edges, the cleaned ring is the result. Otherwise the edges are cut where
 * they meet, the pieces are joined into a directed graph at equal or near points, and
 * loops::extractLoops takes loops out of it, of which makeSimple and untangle keep the one with
 * the largest positive area. Origins move in step with the points: entry i belongs to the edge
 * that starts at point i.
 */
#include "boostpolygon.h"
#include "loopwalk.h"

#include <nkgeo/nest/intqueries.h>
#include <nkgeo/nest/ringrepair.h>

#include <boost/polygon/segment_concept.hpp>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {

namespace {

// Compared with squared distances, so points less than 1e-4 apart count as one (1e-4 * 1e-4 =
// 1e-8).
constexpr double pointTolerance2 = 1e-8;

double squaredDistance(const Point2d& a, const Point2d& b)
{
    const double x = b.x() - a.x(), y = b.y() - a.y();
    return x * x + y * y;
}

bool near(const Point2d& a, const Point2d& b)
{
    return squaredDistance(a, b) < pointTolerance2;
}

// Exact: P on the closed edge (A, B), with the truncated parametric check.
bool onEdge(const IntPoint& a, const IntPoint& b, const IntPoint& p)
{
    // The coordinates are widened before subtracting, so the difference of two far apart values
    // cannot overflow a 32-bit int.
    const std::int64_t dxv = std::int64_t { b.x } - a.x, dyv = std::int64_t { b.y } - a.y;
    const std::int64_t vx = std::int64_t { p.x } - a.x, vy = std::int64_t { p.y } - a.y;
    std::int64_t vk, dk;
    if (dxv != 0 && dyv != 0) {
        // For a slanted edge, a non-zero cross product puts P off the line, so the division below
        // is reached only by points on it.
        if (vy * dxv != dyv * vx) {
            return false;
        }
        vk = vx;
        dk = dxv;
    } else if (dxv == 0 && dyv != 0) {
        vk = vy;
        dk = dyv;
    } else {
        vk = vx;
        dk = dxv;
    }
    // P must lie in the edge's direction and no farther than its end, which keeps t between 0 and
    // 1. An edge of zero length has dk == 0 and contains no point at all.
    if ((vk < 0) != (dk < 0) || std::abs(vk) > std::abs(dk) || dk == 0) {
        return false;
    }
    // Rebuilding the point from t also checks the coordinate that axis-parallel edges have not
    // compared yet: for (0,0)-(10,0) and P = (4,3), t = 0.4 gives (4,0), and the y values differ.
    const double t = static_cast<double>(vk) / static_cast<double>(dk);
    return a.x + static_cast<std::int64_t>(std::trunc(t * static_cast<double>(dxv))) == p.x
        && a.y + static_cast<std::int64_t>(std::trunc(t * static_cast<double>(dyv))) == p.y;
}

// Tolerant: P within 1e-4 of the edge (A, B).
bool onEdge(const Point2d& a, const Point2d& b, const Point2d& p)
{
    const double dxv = b.x() - a.x(), dyv = b.y() - a.y();
    const double vx = p.x() - a.x(), vy = p.y() - a.y();
    double vk, dk;
    if (std::abs(dxv) >= 1e-4 && std::abs(dyv) >= 1e-4) {
        // The cross product equals P's distance from the line times the edge length. Written as a
        // negated "less than", the test also rejects NaN.
        if (!(std::abs(vx * dyv - vy * dxv) < 1e-4)) {
            return false;
        }
        vk = vx;
        dk = dxv;
    } else if (dyv == 0 || std::abs(dxv) >= 1e-4) {
        vk = vx;
        dk = dxv;
    } else {
        vk = vy;
        dk = dyv;
    }
    if ((vk < 0) != (dk < 0) || !(std::abs(vk) <= std::abs(dk)) || dk == 0) {
        return false;
    }
    // The division uses the axis chosen above, so an edge that is nearly vertical is measured
    // along y and not along its tiny x extent. The distance from the rebuilt point to P then
    // decides.
    const double t = vk / dk;
    return squaredDistance(Point2d(a.x() + t * dxv, a.y() + t * dyv), p) < pointTolerance2;
}

// Returns 1 when P is left of the direction A to B, -1 when it is right, 0 on the line: A = (0,0),
// B = (1,0), P = (0,1) gives c = 1. The comparison with 0 has no tolerance.
int sideOf(const Point2d& a, const Point2d& b, const Point2d& p)
{
    const double c = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// Segments meet, touching counted (the orientation and overlap rules of Boost.Polygon's test).
bool segmentsMeet(const Point2d& a0, const Point2d& a1, const Point2d& b0, const Point2d& b1)
{
    // Disjoint bounding boxes rule out a meeting. The collinear case below depends on this test,
    // since there the orientations are all 0 and cannot tell overlapping segments from separate
    // ones.
    if (std::max(a0.x(), a1.x()) < std::min(b0.x(), b1.x()) || std::max(b0.x(), b1.x()) < std::min(a0.x(), a1.x())
        || std::max(a0.y(), a1.y()) < std::min(b0.y(), b1.y()) || std::max(b0.y(), b1.y()) < std::min(a0.y(), a1.y())) {
        return false;
    }
    const int s1 = sideOf(a0, a1, b0), s2 = sideOf(a0, a1, b1);
    const int s3 = sideOf(b0, b1, a0), s4 = sideOf(b0, b1, a1);
    if (s1 == 0 && s2 == 0) {
        return true; // collinear with overlapping boxes
    }
    // Each segment must have its ends on opposite sides of the other's line, or one end on it: a
    // product of -1 is a crossing, 0 a touch.
    return s1 * s2 <= 0 && s3 * s4 <= 0;
}

// Tests the closed ring's edges pairwise, but sorted by their smallest x, so that each edge is
// compared only with later ones that start before it ends in x. Rings of fewer than three points
// count as simple.
template <class Point, class Meets> bool sweepIsSimple(const std::vector<Point>& p, Meets meets)
{
    const std::size_t n = p.size();
    if (n < 3) {
        return true;
    }
    const auto xOf = [](const Point& q) {
        if constexpr (std::is_same_v<Point, IntPoint>) {
            return static_cast<double>(q.x);
        } else {
            return q.x();
        }
    };
    struct Record {
        std::size_t k;
        double minX;
        double maxX;
    };
    std::vector<Record> records;
    records.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Edge k runs from point k to its successor; the modulo adds the closing edge from the
        // last point to the first.
        const double x0 = xOf(p[k]), x1 = xOf(p[(k + 1) % n]);
        records.push_back({ k, std::min(x0, x1), std::max(x0, x1) });
    }
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.minX < b.minX; });
    for (std::size_t i = 0; i < n; ++i) {
        const Record& q = records[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            const Record& r = records[j];
            // Later records start at least as far right, so none of them can reach q either. The
            // strict comparison keeps edges that only touch in x.
            if (r.minX > q.maxX) {
                break;
            }
            // Neighbouring edges share a point and would always meet. A spike folding back onto
            // its neighbour therefore goes unseen here unless cleanPoints has removed it before.
            if ((q.k + 1) % n == r.k || (r.k + 1) % n == q.k) {
                continue;
            }
            if (meets(p[q.k], p[(q.k + 1) % n], p[r.k], p[(r.k + 1) % n])) {
                return false;
            }
        }
    }
    return true;
}

// Repeated points and spikes removed, restarting after every removal. The
// scan resumes just before the last removal: rules look two points ahead, so
// nothing earlier can have changed, and the result equals a restart from 0.
template <class Point, class Origins, class Rule> void cleanPoints(std::vector<Point>& p, Origins* origins, Rule rule)
{
    std::size_t i = 0;
    // A ring of one point is its own neighbour, so the rules see a duplicate and empty it; two
    // distinct points form a spike and end the same way. Stopping at empty also keeps the modulo
    // below from dividing by zero.
    while (!p.empty()) {
        const std::size_t n = p.size();
        bool removed = false;
        for (; i < n; ++i) {
            const std::size_t j = (i + 1) % n, k = (j + 1) % n;
            const int r = rule(p[i], p[j], p[k]);
            if (r == 0) {
                continue;
            }
            const std::size_t at = r == 1 ? i : j;
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(at));
            // The origin at the same index goes with the point, otherwise all later origins would
            // belong to the wrong edges. The list may be absent or shorter than the points.
            if (origins != nullptr && at < origins->size()) {
                origins->erase(origins->begin() + static_cast<std::ptrdiff_t>(at));
            }
            removed = true;
            break;
        }
        if (!removed) {
            return;
        }
        // A removal near the end wraps around and may change the first points' neighbours.
        i = (i >= 2 && i + 2 < p.size()) ? i - 2 : 0;
    }
}

// 1: remove the first point, 2: remove the middle one, 0: keep.
int intRule(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    if (a == b) {
        return 1;
    }
    if (b == c) {
        return 2;
    }
    const std::int64_t ux = std::int64_t { b.x } - a.x, uy = std::int64_t { b.y } - a.y;
    const std::int64_t vx = std::int64_t { c.x } - b.x, vy = std::int64_t { c.y } - b.y;
    // Parallel steps with a negative dot product mean that the path turns back at b: (0,0), (5,0),
    // (2,0) gives cross 0 and dot -15, and (5,0) goes. A collinear point on a straight run has a
    // positive dot product and stays.
    if (ux * vy - uy * vx == 0 && ux * vx + uy * vy < 0) {
        return 2;
    }
    return 0;
}

// Same return codes as intRule, with distances under 1e-4 in place of equality. The two near tests
// must come first: they ensure that neither length divided by below is zero.
int doubleRule(const Point2d& a, const Point2d& b, const Point2d& c)
{
    if (near(a, b)) {
        return 1;
    }
    if (near(b, c)) {
        return 2;
    }
    const double l1 = std::sqrt(squaredDistance(a, b)), l2 = std::sqrt(squaredDistance(b, c));
    // Adds the unit vectors of both steps. The sum has length 2 for a straight run and 0 for a
    // full reversal, so a squared length under 1e-8 means a turn back to within about 1e-4
    // radians.
    const double sx = (b.x() - a.x()) / l1 + (c.x() - b.x()) / l2;
    const double sy = (b.y() - a.y()) / l1 + (c.y() - b.y()) / l2;
    return sx * sx + sy * sy < 1e-8 ? 2 : 0;
}

// A ring edge or a part of one. Every part keeps the origin of the edge it was cut from, however
// often it is cut.
struct IntPiece {
    IntEdge edge;
    PointOrigin origin;
};

// Cuts every pair of meeting edges that share no end point, the first pair in
// list order first, until no pair is left. `maxCuts` bounds the work against
// snapping that keeps producing new meetings.
std::vector<IntPiece> cutIntEdges(std::vector<IntPiece> list)
{
    const auto box = [](const IntEdge& e) {
        return IntBox { std::min(e.start.x, e.end.x), std::min(e.start.y, e.end.y), std::max(e.start.x, e.end.x),
            std::max(e.start.y, e.end.y) };
    };
    // For 10 edges this allows 4 * 10 * 10 + 64 = 464 cuts. When the bound is reached, the list is
    // returned as it stands and may still hold meeting edges.
    const std::size_t maxCuts = 4 * list.size() * list.size() + 64;
    std::size_t cuts = 0;
    // Every entry below cleanBefore is known to meet no entry below newStart.
    std::size_t cleanBefore = 0;
    std::size_t newStart = 0;
    std::vector<IntBox> boxes;
    for (const IntPiece& p : list) {
        boxes.push_back(box(p.edge));
    }
    while (cuts++ < maxCuts) {
        bool found = false;
        std::size_t fi = 0, fj = 0;
        for (std::size_t i = 0; i < list.size() && !found; ++i) {
            // Entries in front of the last cut met nothing but the pieces appended since.
            const std::size_t jFrom = i < cleanBefore ? std::max(i + 1, newStart) : i + 1;
            for (std::size_t j = jFrom; j < list.size(); ++j) {
                const IntEdge& a = list[i].edge;
                const IntEdge& b = list[j].edge;
                const IntBox& ba = boxes[i];
                const IntBox& bb = boxes[j];
                if (ba.maxX < bb.minX || bb.maxX < ba.minX || ba.maxY < bb.minY || bb.maxY < ba.minY) {
                    continue;
                }
                // The pieces of one cut share the point x. Without this skip they would be found
                // meeting there again and be cut until maxCuts runs out.
                if (a.start == b.start || a.end == b.end || a.start == b.end || b.start == a.end) {
                    continue;
                }
                if (edgesIntersect(a, b)) {
                    found = true;
                    fi = i;
                    fj = j;
                    break;
                }
            }
        }
        if (!found) {
            break;
        }
        // Copies, because the erasures below shift the list entries that a reference would point
        // to.
        const IntPiece a = list[fi];
        const IntPiece b = list[fj];
        const IntPoint x = meetingPoint(a.edge, b.edge);
        // fj is greater than fi, so erasing it first leaves the index fi valid. The boxes are
        // erased alongside, as boxes[i] must stay the box of list[i].
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(fj));
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(fj));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(fi));
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(fi));
        // The entries before fi keep their places and were tested against all others.
        cleanBefore = fi;
        // The new pieces start here. After cutting entries 3 and 7 of 10, eight remain and
        // newStart is 8, so the next round tests entries 0 to 2 only against index 8 and up.
        newStart = list.size();
        const IntPiece pieces[] = { { { a.edge.start, x }, a.origin }, { { x, a.edge.end }, a.origin },
            { { b.edge.start, x }, b.origin }, { { x, b.edge.end }, b.origin } };
        for (const IntPiece& p : pieces) {
            // When x is an end point of one edge, that edge comes back whole plus a piece of zero
            // length, which is dropped: a T-shaped touch leaves three pieces, a proper crossing
            // four.
            if (!(p.edge.start == p.edge.end)) {
                list.push_back(p);
                boxes.push_back(box(p.edge));
            }
        }
    }
    return list;
}

// Builds a graph with one vertex per distinct point and one directed edge per piece. Looking up a
// vertex is a linear search, so the cost grows with pieces times vertices.
loops::Graph<IntPoint> intGraph(const std::vector<IntPiece>& list)
{
    loops::Graph<IntPoint> g;
    const auto vertexOf = [&g](const IntPoint& p) {
        for (std::size_t v = 0; v < g.vertices.size(); ++v) {
            if (g.vertices[v].point == p) {
                return v;
            }
        }
        g.vertices.push_back({ p, {}, {} });
        return g.vertices.size() - 1;
    };
    for (const IntPiece& piece : list) {
        if (piece.edge.start == piece.edge.end) {
            continue;
        }
        // Vertices are numbered in order of first use, a piece's end before its start; swapping
        // the two lookups would renumber them.
        const std::size_t t = vertexOf(piece.edge.end);
        const std::size_t s = vertexOf(piece.edge.start);
        g.addEdge(s, t, piece.origin);
    }
    return g;
}

// The directed graph of a ring's cut edges, several edges per pair of points allowed.
using RingEdgeGraph = loops::Graph<IntPoint>;

// The ring's edges, each with its point's origin, cut at their meetings and
// joined at equal points.
RingEdgeGraph nodedEdgeGraph(const IntRing& ring, const std::vector<PointOrigin>& origins = {})
{
    std::vector<IntPiece> list;
    list.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // Edges beyond the end of the origins get a default origin, so callers without origins can
        // pass an empty list.
        list.push_back({ edge(ring, static_cast<unsigned>(i)), i < origins.size() ? origins[i] : PointOrigin {} });
    }
    return intGraph(cutIntEdges(std::move(list)));
}

std::vector<loops::Loop<IntPoint>> intLoops(const IntRing& ring, const std::vector<PointOrigin>& origins)
{
    RingEdgeGraph g = nodedEdgeGraph(ring, origins);
    return loops::extractLoops(g);
}

// Shoelace sum, twice the signed area and positive for counterclockwise loops: the unit square
// (0,0), (1,0), (1,1), (0,1) gives 2. The factor does not matter for comparing loops or testing
// the sign.
double doubleArea(const std::vector<Point2d>& p)
{
    double s = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point2d& a = p[i];
        const Point2d& b = p[(i + 1) % p.size()];
        s += a.x() * b.y() - a.y() * b.x();
    }
    return s;
}

Point2d crossingPoint(const EdgeWithOrigin& p, const EdgeWithOrigin& q)
{
    const double rx = p.end.x() - p.start.x(), ry = p.end.y() - p.start.y();
    const double sx = q.end.x() - q.start.x(), sy = q.end.y() - q.start.y();
    const double d = rx * sy - ry * sx;
    if (d != 0) {
        // Solves p.start + t * r = q.start + u * s for t by crossing both sides with s. For
        // (0,0)-(4,0) and (1,-1)-(1,1), d is 8 and t is 2 / 8 = 0.25, which gives (1,0).
        const double t = ((q.start.x() - p.start.x()) * sy - (q.start.y() - p.start.y()) * sx) / d;
        return Point2d(p.start.x() + t * rx, p.start.y() + t * ry);
    }
    // Overlapping collinear edges have no single crossing: cut at an end
    // point of one that lies on the other, so that the pieces stay on both.
    for (const Point2d& c : { q.start, q.end }) {
        if (onEdge(p.start, p.end, c)) {
            return c;
        }
    }
    for (const Point2d& c : { p.start, p.end }) {
        if (onEdge(q.start, q.end, c)) {
            return c;
        }
    }
    return q.start;
}

} // namespace

bool edgesIntersect(const IntEdge& a, const IntEdge& b)
{
    if (onEdge(a.start, a.end, b.start) || onEdge(a.start, a.end, b.end) || onEdge(b.start, b.end, a.start)
        || onEdge(b.start, b.end, a.end)) {
        return true;
    }
    // Reached when no end point was found on the other edge. The last argument makes touching
    // count as intersecting.
    return boost::polygon::intersects(bp::Segment(bp::toBoost(a.start), bp::toBoost(a.end)),
        bp::Segment(bp::toBoost(b.start), bp::toBoost(b.end)), true);
}

// The onEdge tests come first and are tolerant, so an end point that misses the other edge by a
// hair still counts as a meeting; segmentsMeet then decides without tolerance.
bool edgesIntersect(const std::pair<Point2d, Point2d>& a, const std::pair<Point2d, Point2d>& b)
{
    if (onEdge(a.first, a.second, b.first) || onEdge(a.first, a.second, b.second) || onEdge(b.first, b.second, a.first)
        || onEdge(b.first, b.second, a.second)) {
        return true;
    }
    return segmentsMeet(a.first, a.second, b.first, b.second);
}

bool isSimple(const IntRing& ring)
{
    return sweepIsSimple<IntPoint>(
        ring, [](const IntPoint& a0, const IntPoint& a1, const IntPoint& b0, const IntPoint& b1) {
            return edgesIntersect(IntEdge { a0, a1 }, IntEdge { b0, b1 });
        });
}

bool isSimple(const PolygonizedRing& ring)
{
    return sweepIsSimple<Point2d>(
        ring.points, [](const Point2d& a0, const Point2d& a1, const Point2d& b0, const Point2d& b1) {
            return edgesIntersect(std::pair { a0, a1 }, std::pair { b0, b1 });
        });
}

PolygonizedRing cleanRing(const PolygonizedRing& ring)
{
    PolygonizedRing result = ring;
    // Gives each point an origin, with defaults for missing ones, so that every removal in
    // cleanPoints drops a matching pair.
    result.origins.resize(result.points.size());
    cleanPoints(result.points, &result.origins, doubleRule);
    return result;
}

// Double counterpart of cutIntEdges, with 1e-4 in place of equality. It searches all pairs again
// after each cut, so the number of pair tests grows quickly with the ring; makeSimple limits the
// point count before calling it.
std::vector<EdgeWithOrigin> nodedEdges(const PolygonizedRing& ring)
{
    std::vector<EdgeWithOrigin> list;
    const std::size_t n = ring.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        list.push_back(
            { ring.points[i], ring.points[(i + 1) % n], i < ring.origins.size() ? ring.origins[i] : PointOrigin {} });
    }
    const std::size_t maxCuts = 4 * n * n + 64;
    for (std::size_t cuts = 0; cuts < maxCuts; ++cuts) {
        bool found = false;
        std::size_t fi = 0, fj = 0;
        for (std::size_t i = 0; i < list.size() && !found; ++i) {
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const EdgeWithOrigin& p = list[i];
                const EdgeWithOrigin& q = list[j];
                // The boxes are widened by 1e-4 because edgesIntersect accepts near misses; an
                // exact box test would discard such pairs before they are looked at.
                if (std::max(p.start.x(), p.end.x()) + 1e-4 < std::min(q.start.x(), q.end.x())
                    || std::max(q.start.x(), q.end.x()) + 1e-4 < std::min(p.start.x(), p.end.x())
                    || std::max(p.start.y(), p.end.y()) + 1e-4 < std::min(q.start.y(), q.end.y())
                    || std::max(q.start.y(), q.end.y()) + 1e-4 < std::min(p.start.y(), p.end.y())) {
                    continue;
                }
                if (near(p.start, q.start) || near(p.end, q.end) || near(p.start, q.end) || near(p.end, q.start)) {
                    continue;
                }
                if (edgesIntersect(std::pair { p.start, p.end }, std::pair { q.start, q.end })) {
                    found = true;
                    fi = i;
                    fj = j;
                    break;
                }
            }
        }
        if (!found) {
            break;
        }
        const EdgeWithOrigin p = list[fi];
        const EdgeWithOrigin q = list[fj];
        const Point2d x = crossingPoint(p, q);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(fj));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(fi));
        const EdgeWithOrigin pieces[]
            = { { p.start, x, p.origin }, { x, p.end, p.origin }, { q.start, x, q.origin }, { x, q.end, q.origin } };
        for (const EdgeWithOrigin& e : pieces) {
            // Pieces shorter than the tolerance are dropped. Their two ends would fall on the same
            // vertex when makeSimple builds its graph.
            if (squaredDistance(e.start, e.end) >= pointTolerance2) {
                list.push_back(e);
            }
        }
    }
    return list;
}

// Gives the input back unchanged, not even cleaned, when it has more than maxPoints points, holds
// a non-finite coordinate, or yields no loop of positive area. A ring that is simple after
// cleaning is returned cleaned, which may mean empty.
PolygonizedRing makeSimple(const PolygonizedRing& ring, std::size_t maxPoints)
{
    if (ring.points.size() > maxPoints) {
        return ring;
    }
    for (const Point2d& p : ring.points) {
        // NaN compares false with everything, which would break the ordering that the sweep's sort
        // needs and the distance tests.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            return ring;
        }
    }
    PolygonizedRing cleaned = cleanRing(ring);
    if (isSimple(cleaned)) {
        return cleaned;
    }
    loops::Graph<Point2d> g;
    const auto vertexOf = [&g](const Point2d& p) {
        for (std::size_t v = 0; v < g.vertices.size(); ++v) {
            // A point takes the first vertex within the tolerance and so moves onto that vertex's
            // coordinates, which closes small gaps between pieces cut at slightly different
            // places.
            if (near(g.vertices[v].point, p)) {
                return v;
            }
        }
        g.vertices.push_back({ p, {}, {} });
        return g.vertices.size() - 1;
    };
    for (const EdgeWithOrigin& e : nodedEdges(cleaned)) {
        if (squaredDistance(e.start, e.end) < pointTolerance2) {
            continue;
        }
        const std::size_t t = vertexOf(e.end);
        const std::size_t s = vertexOf(e.start);
        g.addEdge(s, t, e.origin);
    }
    const auto found = loops::extractLoops(g);
    const loops::Loop<Point2d>* best = nullptr;
    double bestArea = 0;
    for (const auto& loop : found) {
        if (loop.points.size() < 3) {
            continue;
        }
        const double a = doubleArea(loop.points);
        // Clockwise loops have negative area and are passed over: of two lobes with doubled areas
        // -8 and 8, the second wins. The strict comparison keeps the first of equally large loops.
        if (a > 0 && (best == nullptr || a > bestArea)) {
            best = &loop;
            bestArea = a;
        }
    }
    if (best == nullptr) {
        return ring;
    }
    return { best->points, best->origins };
}

IntPolygonizedRing makeSimple(const IntPolygonizedRing& ring, std::size_t maxPoints)
{
    if (ring.ring.size() > maxPoints) {
        return ring;
    }
    IntPolygonizedRing cleaned = ring;
    cleaned.origins.resize(cleaned.ring.size());
    cleanPoints(cleaned.ring, &cleaned.origins, intRule);
    if (isSimple(cleaned.ring)) {
        return cleaned;
    }
    // Cleaning only removes points, so the cleaned ring is still within maxPoints and the size
    // check in splitIntoLoops cannot turn it away.
    const std::vector<IntPolygonizedRing> loops = splitIntoLoops(cleaned, maxPoints);
    const IntPolygonizedRing* best = nullptr;
    std::int64_t bestArea = 0;
    for (const IntPolygonizedRing& loop : loops) {
        if (loop.ring.size() < 3) {
            continue;
        }
        const std::int64_t a = area(loop.ring);
        if (a > 0 && (best == nullptr || a > bestArea)) {
            best = &loop;
            bestArea = a;
        }
    }
    return best == nullptr ? ring : *best;
}

// The same repair as the integer makeSimple, for a bare ring without origins. If no loop has
// positive area, the result is the ring as passed in, without the cleaning.
IntRing untangle(const IntRing& ring, std::size_t maxPoints)
{
    if (ring.size() > maxPoints) {
        return ring;
    }
    std::vector<IntPoint> cleaned = ring;
    // The template arguments are spelled out because nullptr gives the compiler no type to deduce
    // Origins from.
    cleanPoints<IntPoint, std::vector<PointOrigin>>(cleaned, nullptr, intRule);
    if (isSimple(IntRing(cleaned))) {
        return IntRing(std::move(cleaned));
    }
    const IntRing cleanedRing(std::move(cleaned));
    const auto found = intLoops(cleanedRing, {});
    IntRing result = ring;
    std::int64_t bestArea = 0;
    for (const auto& loop : found) {
        if (loop.points.size() < 3) {
            continue;
        }
        const IntRing candidate(loop.points);
        const std::int64_t a = area(candidate);
        // bestArea starts at 0, so loops that are clockwise or have no area never replace the
        // input ring.
        if (a > bestArea) {
            result = candidate;
            bestArea = a;
        }
    }
    return result;
}

// Returns every loop found, whatever its orientation or size, and does not clean the ring first.
// Above maxPoints the result is empty, where makeSimple and untangle return their input.
std::vector<IntPolygonizedRing> splitIntoLoops(const IntPolygonizedRing& ring, std::size_t maxPoints)
{
    if (ring.ring.size() > maxPoints) {
        return {};
    }
    std::vector<IntPolygonizedRing> result;
    for (auto& loop : intLoops(ring.ring, ring.origins)) {
        result.push_back({ IntRing(std::move(loop.points)), std::move(loop.origins) });
    }
    return result;
}

void reverseOrigins(std::vector<PointOrigin>& origins)
{
    if (origins.empty()) {
        return;
    }
    // Read before the loop, which overwrites the last entry too. It must be the highest segment
    // index, since a higher one would wrap around in the unsigned subtraction.
    const std::uint64_t last = origins.back().segmentIndex;
    for (PointOrigin& o : origins) {
        o.segmentIndex = last - o.segmentIndex;
    }
    std::reverse(origins.begin(), origins.end());
    // Reversing the points of a ring makes edge i the former edge n - 2 - i, one place off from
    // plain reversal. With four edges, e0 e1 e2 e3 is reversed to e3 e2 e1 e0 and rotated to e2 e1
    // e0 e3.
    std::rotate(origins.begin(), origins.begin() + 1, origins.end());
}

} // namespace nkgeo::d2
