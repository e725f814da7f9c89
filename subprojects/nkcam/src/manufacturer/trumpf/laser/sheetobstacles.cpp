/*
 * Turns pieces cut free into convex obstacles on an integer grid and keeps the nodes between which
 * travel moves can be planned. An outline is rounded, grown by two margins and replaced by its
 * hulls: the inner ring blocks travel, while the corners of the outer ring become nodes.
 * markContourProcessed starts this for a finished contour, and addObstacle leaves out pieces that
 * aren't expected to tilt or are too small. The geometric tests here also serve the gap routing,
 * which builds its own set of pieces with the same functions.
 */
#include <nkgeo/d2/convexhull.h>

#include <boost/polygon/polygon.hpp>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkcam::manufacturer::trumpf::laser {

namespace bp = boost::polygon;

namespace {

using BoostPoint = bp::point_data<std::int32_t>;
using BoostPolygon = bp::polygon_data<std::int32_t>;
using BoostSet = bp::polygon_set_data<std::int32_t>;

BoostPolygon boostPolygon(const IntegerRing& ring)
{
    std::vector<BoostPoint> points;
    points.reserve(ring.size());
    for (const IntegerPoint& p : ring) {
        points.emplace_back(p.x, p.y);
    }
    BoostPolygon polygon;
    polygon.set(points.begin(), points.end());
    return polygon;
}

// Gives twice the signed area, positive for a counterclockwise ring: the square (0,0), (1,0),
// (1,1), (0,1) gives 2. The products are formed in double because they could overflow 32 bits.
double shoelace(const IntegerRing& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const IntegerPoint& a = ring[i];
        const IntegerPoint& b = ring[(i + 1) % ring.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum;
}

} // namespace

std::int32_t roundedCoordinate(double v)
{
    // A NaN differs from itself. It has to be caught here, since clamping wouldn't remove it and
    // converting it to an integer is undefined.
    if (!(v == v)) {
        return 0;
    }
    const double r = std::round(v);
    // Clamping comes before the cast, which is undefined for values out of range: 1e12 becomes
    // 2147483647. Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return static_cast<std::int32_t>(std::clamp(
        r, double(std::numeric_limits<std::int32_t>::min()), double(std::numeric_limits<std::int32_t>::max())));
}

IntegerRing integerOutline(const nkgeo::d2::Polygon& polygon)
{
    IntegerRing ring;
    for (const nkgeo::Point2d& p : polygon.polyline()) {
        const IntegerPoint q { roundedCoordinate(p.x()), roundedCoordinate(p.y()) };
        // Neighbouring points can fall on the same grid point, as (0, 0) and (0.3, 0.2) do, and
        // would form an edge of no length.
        if (ring.empty() || !(ring.back() == q)) {
            ring.push_back(q);
        }
    }
    // The ring is closed implicitly, so a last point equal to the first is dropped. A tiny outline
    // may shrink to one point, which is kept.
    while (ring.size() > 1 && ring.front() == ring.back()) {
        ring.pop_back();
    }
    return ring;
}

bool ringContains(const IntegerRing& ring, const IntegerPoint& p, bool boundaryCounts)
{
    if (ring.empty()) {
        return false;
    }
    return bp::contains(boostPolygon(ring), BoostPoint(p.x, p.y), boundaryCounts);
}

bool segmentHitsObstacle(const IntegerPoint& p, const IntegerPoint& q, const Obstacle& o)
{
    // Both ends on or beyond the same side of the box can't reach the interior, so a segment that
    // merely runs along the box side is no hit.
    if ((p.x <= o.minX && q.x <= o.minX) || (p.y <= o.minY && q.y <= o.minY) || (p.x >= o.maxX && q.x >= o.maxX)
        || (p.y >= o.maxY && q.y >= o.maxY)) {
        return false;
    }
    const double px = p.x;
    const double py = p.y;
    const double rx = double(q.x) - px;
    const double ry = double(q.y) - py;
    constexpr double slack = 1e-6;
    const std::size_t n = o.ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const IntegerPoint& a = o.ring[i];
        const IntegerPoint& b = o.ring[(i + 1) % n];
        const double sx = double(b.x) - a.x;
        const double sy = double(b.y) - a.y;
        // Solves p + t·r = a + u·s for the segment and this edge. From (0,5) to (10,5) against the
        // edge (4,0) to (4,10), det is 100, t is 0.4 and u is 0.5: both lie in 0 to 1, a hit.
        const double det = rx * sy - ry * sx;
        // Parallel lines have no single crossing and would divide by nearly zero.
        if (std::abs(det) < 1e-6) {
            continue;
        }
        const double wx = a.x - px;
        const double wy = a.y - py;
        const double t = (wx * sy - wy * sx) / det;
        const double u = (wx * ry - wy * rx) / det;
        if (t >= -slack && t <= 1.0 + slack && u >= -slack && u <= 1.0 + slack) {
            return true;
        }
    }
    // With no edge crossed, the segment lies wholly inside or wholly outside, so testing one end
    // is enough.
    return isInsideObstacle(o, p);
}

bool isInsideObstacle(const Obstacle& o, const IntegerPoint& p)
{
    // Strictly inside the ring is strictly inside its box.
    if (p.x <= o.minX || p.x >= o.maxX || p.y <= o.minY || p.y >= o.maxY) {
        return false;
    }
    return ringContains(o.ring, p, false);
}

// Merges the corners of several rings into one hull, so an outline that grew into separate
// polygons still gives a single convex ring, with its hollows filled.
IntegerRing convexHullOfPolygons(const std::vector<IntegerRing>& polygons)
{
    std::vector<nkgeo::Point2d> points;
    for (const IntegerRing& ring : polygons) {
        for (const IntegerPoint& p : ring) {
            points.push_back({ double(p.x), double(p.y) });
        }
    }
    IntegerRing hull;
    for (const nkgeo::Point2d& p : nkgeo::convexHull(std::move(points))) {
        // Integer inputs give integer corners.
        hull.push_back({ static_cast<std::int32_t>(p.x()), static_cast<std::int32_t>(p.y()) });
    }
    return hull;
}

std::vector<IntegerRing> grownRings(const IntegerRing& ring, std::int32_t distance)
{
    std::vector<BoostPoint> points;
    points.reserve(ring.size());
    for (const IntegerPoint& p : ring) {
        points.emplace_back(p.x, p.y);
    }
    // The set must be told the winding, or the area would count with the wrong sign. One or two
    // points enclose no area, so either winding will do for them.
    const bool counterClockwise = ring.size() <= 2 || shoelace(ring) >= 0.0;
    BoostSet set;
    set.insert_vertex_sequence(
        points.begin(), points.end(), counterClockwise ? bp::COUNTERCLOCKWISE : bp::CLOCKWISE, false);
    set.resize(distance, false, 0);
    std::vector<BoostPolygon> grown;
    set.get(grown);
    std::vector<IntegerRing> rings;
    for (const BoostPolygon& g : grown) {
        IntegerRing r;
        for (auto it = g.begin(); it != g.end(); ++it) {
            r.push_back({ bp::x(*it), bp::y(*it) });
        }
        if (!r.empty()) {
            rings.push_back(std::move(r));
        }
    }
    return rings;
}

void Sheet::markContourProcessed(std::uint32_t contour, std::int32_t reference, bool addAsObstacle)
{
    processedContours.at(contour) = true;
    tiltReference.at(contour) = reference;
    // Swapping with a temporary empties the list. From then on exitPath finds no cut intervals for
    // this contour and, for a reference other than -1, tests against the contour as a whole.
    nkgeo::d1::IntervalVector().swap(cutIntervals.at(contour));
    currentContour = static_cast<std::int32_t>(contour);
    if (addAsObstacle) {
        addObstacle(contour);
    }
}

bool Sheet::canBecomeObstacle(std::uint32_t contour) const
{
    // Without an analysis no piece is known to tilt, unless parts cut free are taken to.
    const bool mayTilt = tiltAnalysis ? tiltAnalysis->mayTilt(contour) : routeRoundPartsCutFree;
    if (!mayTilt || contourData.kinds.at(contour) == 1) {
        return false;
    }
    const nkgeo::d2::Polygon& outline = partHandler->contours.at(contour);
    // Width and height must both reach the limit: a piece of 4 by 20 counts on a sheet 1.5 thick,
    // but not on one 2 thick.
    const double limit = laserTechnology.sheet.thickness <= 1.51 ? 3.5 : 6.0;
    return outline.width() >= limit && outline.height() >= limit;
}

// Builds the blocking ring and the node ring from the same outline. nodeMargin should be the
// larger one, so that the nodes lie outside the ring they lead around; if either growth yields
// nothing, there is no obstacle.
std::optional<Obstacle> grownObstacle(
    const IntegerRing& outline, std::int32_t margin, std::int32_t nodeMargin, std::uint32_t polygon)
{
    const std::vector<IntegerRing> grown = grownRings(outline, margin);
    const std::vector<IntegerRing> grownForNodes = grownRings(outline, nodeMargin);
    if (grown.empty() || grownForNodes.empty()) {
        return std::nullopt;
    }
    Obstacle obstacle;
    obstacle.ring = convexHullOfPolygons(grown);
    obstacle.nodeRing = convexHullOfPolygons(grownForNodes);
    obstacle.polygon = polygon;
    if (!obstacle.ring.empty()) {
        const auto [minX, maxX] = std::minmax_element(obstacle.ring.begin(), obstacle.ring.end(),
            [](const IntegerPoint& a, const IntegerPoint& b) { return a.x < b.x; });
        const auto [minY, maxY] = std::minmax_element(obstacle.ring.begin(), obstacle.ring.end(),
            [](const IntegerPoint& a, const IntegerPoint& b) { return a.y < b.y; });
        obstacle.minX = minX->x;
        obstacle.maxX = maxX->x;
        obstacle.minY = minY->y;
        obstacle.maxY = maxY->y;
    }
    return obstacle;
}

// Adds an obstacle and updates the nodes in step. Covered nodes are switched off, not erased,
// because points and active run in parallel and gapRoute keys its cache by node index.
void appendObstacle(
    Obstacle obstacle, std::vector<Obstacle>& obstacles, TravelNodes nodes, std::int64_t limitX, std::int64_t limitY)
{
    // A ring holds no point beyond its box.
    const auto contains = [](const Obstacle& o, const IntegerPoint& p) {
        return p.x >= o.minX && p.x <= o.maxX && p.y >= o.minY && p.y <= o.maxY && ringContains(o.ring, p, true);
    };
    for (std::size_t k = 0; k < nodes.points.size(); ++k) {
        if (nodes.active[k] && contains(obstacle, nodes.points[k])) {
            nodes.active[k] = false;
        }
    }
    for (const IntegerPoint& p : obstacle.nodeRing) {
        // Zero still lies on the sheet but the limit doesn't: at a limit of 3000, x = 2999 is kept
        // and 3000 is dropped. The index also holds nodes switched off earlier, so such a point
        // isn't added again.
        if (p.x < 0 || p.y < 0 || p.x >= limitX || p.y >= limitY || nodes.index.count(p) != 0) {
            continue;
        }
        const bool covered = std::any_of(
            obstacles.begin(), obstacles.end(), [&](const Obstacle& earlier) { return contains(earlier, p); });
        if (covered) {
            continue;
        }
        nodes.index.insert(p);
        nodes.points.push_back(p);
        nodes.active.push_back(true);
    }
    obstacles.push_back(std::move(obstacle));
}

void Sheet::addObstacle(std::uint32_t contour)
{
    if (!canBecomeObstacle(contour)) {
        return;
    }
    // Nodes lie 3 beyond the blocking margin, at 33 without microjoints and at 18 with them.
    const std::int32_t margin = contourData.microjoints.at(contour).empty() ? 30 : 15;
    std::optional<Obstacle> obstacle
        = grownObstacle(integerOutline(partHandler->contours.at(contour)), margin, margin + 3, contour);
    if (!obstacle) {
        return;
    }
    appendObstacle(std::move(*obstacle), obstacles, TravelNodes { travelNodes, travelNodeActive, travelNodeIndex },
        roundedCoordinate(laserTechnology.sheet.dimX), roundedCoordinate(laserTechnology.sheet.dimY));
    obstaclesChanged = true;
}

} // namespace nkcam::manufacturer::trumpf::laser
