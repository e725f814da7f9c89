/*
 * Replaces the arcs of a closed path by straight edges that keep to a chosen side of the curve.
 * Each segment becomes a piece of points tagged with its origin: chords where points on the arc
 * lie on the wanted side, crossings of tangents where they do not. Pieces that intersect are
 * sampled again at ever smaller tolerances, then joined into one ring that is checked for being
 * simple. The side is read from the arc direction, which presumes a counter-clockwise path, so the
 * polygon overloads turn their input that way first.
 */
#include <nkgeo/d2/pathedit.h>
#include <nkgeo/nest/enclosingshapes.h>
#include <nkgeo/nest/polygonize.h>
#include <nkgeo/nest/ringrepair.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace nkgeo::d2 {

namespace {

// On a counter-clockwise ring a clockwise arc bulges inward. Its chords would leave the shape, so
// an inner result needs points off the circle there, and an outer result needs them on
// counter-clockwise arcs.
bool outsideSide(const Segment& s, bool inside)
{
    return s.isArc() && ((s.type == Segment::Type::arcCw) == inside);
}

// Unit tangent in the direction of travel, the radius turned by a quarter: around (0, 0) at (1, 0)
// it is (0, 1) counter-clockwise and (0, -1) clockwise. The point must differ from the center, or
// the division is by zero.
Vector2d tangentAt(const Point2d& center, const Point2d& p, Segment::Type type)
{
    const double ux = p.x() - center.x(), uy = p.y() - center.y();
    const double l = std::sqrt(ux * ux + uy * uy);
    return type == Segment::Type::arcCcw ? Vector2d(-uy / l, ux / l) : Vector2d(uy / l, -ux / l);
}

Point2d rotated(const Point2d& c, const Point2d& p, double angle)
{
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double x = p.x() - c.x(), y = p.y() - c.y();
    return Point2d(c.x() + cs * x - sn * y, c.y() + sn * x + cs * y);
}

std::size_t stepCount(double value)
{
    // Guards a degenerate tolerance or radius: never fewer than one step, never unbounded.
    if (!(value >= 1)) {
        // Reached for NaN too, since every comparison with it is false.
        return 1;
    }
    return value > double(maxSampleCount) ? maxSampleCount : static_cast<std::size_t>(value);
}

using Edge = std::pair<Point2d, Point2d>;

// The edges of a piece: from each point to the next, the last to the first point of the next non-empty piece.
std::vector<Edge> pieceEdges(const std::vector<PolygonizedRing>& pieces, std::size_t i)
{
    std::vector<Edge> edges;
    const auto& pts = pieces[i].points;
    if (pts.empty()) {
        return edges;
    }
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        edges.push_back({ pts[k], pts[k + 1] });
    }
    // Counts up to pieces.size() inclusive, so a lone non-empty piece comes round to itself and
    // closes on its own first point.
    for (std::size_t step = 1; step <= pieces.size(); ++step) {
        const auto& next = pieces[(i + step) % pieces.size()];
        if (!next.points.empty()) {
            edges.push_back({ pts.back(), next.points.front() });
            break;
        }
    }
    return edges;
}

bool lastIsArc(const PolygonizedRing& piece)
{
    return !piece.origins.empty() && piece.origins.back().fromArc;
}

} // namespace

// Gives the points from the segment's start up to, but not including, its end, which the next
// piece supplies. The result can be empty, for instance for a straight segment that starts at a
// cusp.
PolygonizedRing polygonizeArc(
    const Segment& segment, const Segment& predecessor, std::uint64_t index, double t, bool inside)
{
    PolygonizedRing piece;
    const bool arc = segment.isArc();
    const PointOrigin origin { index, arc };
    bool cusp = false;
    // A cusp is a start that runs exactly back along the predecessor, compared without tolerance.
    // Its point is left out only if one of the two segments is an arc sampled off the circle.
    if (outsideSide(segment, inside) || outsideSide(predecessor, inside)) {
        const Path back = reversed(Path { predecessor });
        const Vector2d a = segment.startDirection();
        const Vector2d b = back.front().startDirection();
        cusp = a.x() == b.x() && a.y() == b.y();
    }
    if (!cusp) {
        piece.points.push_back(segment.from);
        piece.origins.push_back(origin);
    }
    if (!arc) {
        return piece;
    }
    const Segment full(segment.from, segment.to, segment.center, segment.type);
    const double sweep = full.sweepAngle();
    const Point2d c = full.center;
    const double r = full.radius;
    const bool outside = outsideSide(segment, inside);
    std::size_t n;
    std::size_t m;
    if (outside) {
        // Tangents at points an angle w apart meet at distance r / cos(w / 2) from the center,
        // which must not exceed r + t; solving for w gives the divisor.
        n = stepCount(std::ceil(std::abs(sweep) / (2 * std::acos(r / (r + t)))));
        m = n - 1;
    } else if (r > t) {
        // A chord over an angle w sags by r * (1 - cos(w / 2)), which must stay within t. For r =
        // 10, t = 1 and a quarter circle, the largest w is about 0.902, so 1.571 / 0.902 rounds up
        // to n = 2 with one point in between.
        n = stepCount(std::ceil(std::abs(sweep) / (2 * std::acos((r - t) / r))));
        m = n - 1;
    } else {
        // With r <= t the quotient above would be zero or negative, and below -1, where acos gives
        // NaN, once t exceeds 2r. Three fixed steps still turn a full circle into a triangle.
        n = 3;
        m = 2;
    }
    const double delta = sweep / double(n);
    std::vector<Point2d> between;
    between.reserve(m);
    for (std::size_t k = 1; k <= m; ++k) {
        between.push_back(rotated(c, full.from, double(k) * delta));
    }
    if (!outside) {
        for (const Point2d& p : between) {
            piece.points.push_back(p);
            piece.origins.push_back(origin);
        }
        return piece;
    }
    std::vector<Point2d> list;
    list.reserve(m + 2);
    list.push_back(full.from);
    list.insert(list.end(), between.begin(), between.end());
    list.push_back(full.to);
    // Each pair of neighbouring points on the arc yields one point where their tangents cross. On
    // the unit circle, (1, 0) and (0, 1) give cr = 1 and s = 1, hence q = (1, 1).
    for (std::size_t k = 0; k + 1 < list.size(); ++k) {
        const Point2d& u = list[k];
        const Point2d& v = list[k + 1];
        const Segment sub(u, v, c, full.type);
        const Vector2d tu = tangentAt(sub.center, u, full.type);
        const Vector2d tv = tangentAt(sub.center, v, full.type);
        const double cr = tu.x() * tv.y() - tu.y() * tv.x();
        Point2d q;
        // The tangents have unit length, so cr is the sine of the angle between them; near zero
        // the lines are almost parallel and the division below would blow up.
        if (std::abs(cr) < 1e-6) {
            q = Point2d(u.x() + 0.5 * tu.x(), u.y() + 0.5 * tu.y());
        } else {
            const double s = ((v.x() - u.x()) * tv.y() - (v.y() - u.y()) * tv.x()) / cr;
            q = Point2d(u.x() + s * tu.x(), u.y() + s * tu.y());
        }
        piece.points.push_back(q);
        piece.origins.push_back(origin);
    }
    return piece;
}

void repolygonizePiece(const Polygon& polygon, double t, bool inside, PolygonizedRing& piece)
{
    const auto& segments = polygon.segments;
    if (piece.origins.empty() || segments.empty()) {
        return;
    }
    // The segment is found through the origin, because empty pieces are dropped and a piece's
    // position need not match its segment.
    const std::uint64_t index = piece.origins.back().segmentIndex;
    if (index >= segments.size()) {
        return;
    }
    const Segment& pred = segments[index == 0 ? segments.size() - 1 : index - 1];
    piece = polygonizeArc(segments[index], pred, index, t, inside);
}

// Returns an empty ring for a tolerance that is not positive and finite, for no segments or for an
// end point that is not finite. The segmentIndex of each origin counts segments of the merged
// path, not of the one passed in.
PolygonizedRing polygonize(const Path& path, double t, bool inside)
{
    if (!(t > 0) || !std::isfinite(t)) {
        return {};
    }
    const Polygon polygon(mergeSegments(path, 1e-4));
    const auto& segments = polygon.segments;
    if (segments.empty()) {
        return {};
    }
    for (const Segment& s : segments) {
        if (!std::isfinite(s.from.x()) || !std::isfinite(s.from.y()) || !std::isfinite(s.to.x())
            || !std::isfinite(s.to.y())) {
            return {};
        }
    }
    std::vector<PolygonizedRing> pieces;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        PolygonizedRing piece
            = polygonizeArc(segments[i], segments[i == 0 ? segments.size() - 1 : i - 1], i, t, inside);
        if (!piece.points.empty()) {
            pieces.push_back(std::move(piece));
        }
    }
    double tolerance = t;
    // Each pass halves the tolerance and ends the loop if nothing intersects. Starting at 1, there
    // are at most seven passes, the last at 1/128; a start below 1/64 gets none.
    while (tolerance >= 1.0 / 64) {
        tolerance /= 2;
        bool found = false;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            if (pieces[p].points.empty() || !lastIsArc(pieces[p])) {
                continue;
            }
            const std::vector<Edge> edges = pieceEdges(pieces, p);
            bool hit = false;
            for (std::size_t k = 0; k < edges.size() && !hit; ++k) {
                const Edge& e = edges[k];
                // Once a piece has changed in this pass, earlier ones may intersect it, so the
                // scan begins at 0 again.
                for (std::size_t qi = found ? 0 : p + 1; qi < pieces.size() && !hit; ++qi) {
                    if (qi == p) {
                        continue;
                    }
                    for (const Edge& f : pieceEdges(pieces, qi)) {
                        // Consecutive edges share an end point, which must not count as an
                        // intersection.
                        if (f.first == e.second || f.second == e.first) {
                            continue;
                        }
                        if (edgesIntersect(e, f)) {
                            if (lastIsArc(pieces[qi]) || k + 1 == edges.size()) {
                                repolygonizePiece(polygon, tolerance, inside, pieces[qi]);
                            }
                            repolygonizePiece(polygon, tolerance, inside, pieces[p]);
                            found = true;
                            // The edges copied for p are stale after resampling, so all loops over
                            // them stop.
                            hit = true;
                            break;
                        }
                    }
                }
            }
        }
        if (!found) {
            break;
        }
    }
    PolygonizedRing ring;
    for (const PolygonizedRing& piece : pieces) {
        ring.points.insert(ring.points.end(), piece.points.begin(), piece.points.end());
        ring.origins.insert(ring.origins.end(), piece.origins.begin(), piece.origins.end());
        // Drops points at the end that lie within 1e-4 of the first, 1e-8 being that distance
        // squared. Points and origins shrink together to stay parallel.
        while (ring.points.size() > 1) {
            const Point2d& a = ring.points.back();
            const Point2d& b = ring.points.front();
            const double dx = a.x() - b.x(), dy = a.y() - b.y();
            if (!(dx * dx + dy * dy < 1e-8)) {
                break;
            }
            ring.points.pop_back();
            ring.origins.pop_back();
        }
    }
    if (isSimple(ring)) {
        return ring;
    }
    // Only an outer ring is repaired; a caller asking for the inner side gets an empty ring.
    return inside ? PolygonizedRing {} : makeSimple(ring);
}

namespace {

Polygon counterClockwise(const Polygon& polygon)
{
    return polygon.isClockwise() ? Polygon(reversed(polygon.segments)) : polygon;
}

} // namespace

PolygonizedInnerOuter polygonize(const InnerOuterPolygon& polygon, double t, bool inside)
{
    PolygonizedInnerOuter result;
    result.outer = polygonize(counterClockwise(polygon.outerPolygon).segments, t, inside);
    for (const Polygon& hole : polygon.innerPolygons) {
        // A hole takes the opposite side, since shrinking the solid means growing its holes. It is
        // then reversed to run clockwise, and pushed even when empty, so holes keep the order and
        // number of innerPolygons.
        PolygonizedRing ring = polygonize(counterClockwise(hole).segments, t, !inside);
        std::reverse(ring.points.begin(), ring.points.end());
        reverseOrigins(ring.origins);
        result.holes.push_back(std::move(ring));
    }
    return result;
}

Polygon enclosingCirclePolygon(const Polygon& polygon)
{
    // Sampled on the outer side so that the circle also covers arcs bulging beyond their end
    // points.
    const PolygonizedRing ring = polygonize(counterClockwise(polygon).segments, 0.01, false);
    if (ring.points.empty()) {
        return Polygon();
    }
    std::vector<Point2d> points = ring.points;
    // Fisher-Yates driven by the standard's minimal-standard generator with a
    // fixed seed: the same order on every run and every platform.
    std::minstd_rand0 random(1);
    for (std::size_t i = points.size(); i-- > 1;) {
        const std::size_t j = static_cast<std::size_t>(random() % (i + 1));
        std::swap(points[i], points[j]);
    }
    const Circle c = minimumEnclosingCircle(points);
    const Point2d start(c.center.x() + c.radius, c.center.y());
    return Polygon(Path { Segment(start, start, c.center, Segment::Type::arcCcw) });
}

} // namespace nkgeo::d2
