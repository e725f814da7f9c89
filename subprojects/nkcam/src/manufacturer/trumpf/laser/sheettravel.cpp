#include "travelclearance.h"

#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentintersection.h>

#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// The path from its given sample on (samples about 0.1 mm apart): the first
// 2 mm of a travel leave the contour just cut and always touch it.
nkgeo::d2::Path tailAfterSample(const nkgeo::d2::Path& path, std::size_t sample)
{
    nkgeo::d2::Path tail;
    std::size_t counted = 0;
    for (std::size_t k = 0; k < path.size(); ++k) {
        const nkgeo::d2::Segment& s = path[k];
        const std::vector<nkgeo::Point2d> points = s.discretize();
        if (counted + points.size() <= sample) {
            counted += points.size();
            continue;
        }
        // The segment from the sample on, in one piece.
        const nkgeo::Point2d& at = points[sample - counted];
        if (sample == counted || nkgeo::squaredDistance(at, s.from) < 1e-8) {
            tail.push_back(s);
        } else if (nkgeo::squaredDistance(at, s.to) >= 1e-8) {
            tail.push_back(nkgeo::d2::split(at, s).second);
        }
        tail.insert(tail.end(), path.begin() + static_cast<std::ptrdiff_t>(k) + 1, path.end());
        break;
    }
    return tail;
}

bool meets(const nkgeo::d2::Path& a, const nkgeo::d2::Path& b)
{
    for (const nkgeo::d2::Segment& x : a) {
        for (const nkgeo::d2::Segment& y : b) {
            if (nkgeo::d2::intersects(x, y, false, false, 1e-4)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

double Sheet::travelPenalty(const nkgeo::d2::Path& path) const
{
    const nkgeo::d2::Path tail = tailAfterSample(path, 20);
    if (tail.empty()) {
        return 0.0;
    }
    nkgeo::Box2d reach;
    for (const nkgeo::d2::Segment& s : tail) {
        reach = nkgeo::united(reach, s.boundingBox());
    }
    const auto isFar = [&](const nkgeo::Box2d& box) {
        return box.lower.x() > reach.upper.x() + 1e-3 || box.upper.x() < reach.lower.x() - 1e-3
            || box.lower.y() > reach.upper.y() + 1e-3 || box.upper.y() < reach.lower.y() - 1e-3;
    };
    double penalty = 0.0;
    for (std::size_t i = 0; i < cutIntervals.size(); ++i) {
        if (tiltReference[i] != -1 && tiltAnalysis) {
            penalty = std::max(penalty,
                tippingPenalty(tail, static_cast<std::uint32_t>(i), tiltReference[i],
                    static_cast<std::int32_t>(i) == currentContour));
            continue;
        }
        // A piece cut free has its intervals released; without an analysis
        // of how it tips, its outline still counts as cut all round.
        const bool cutFree = processedContours[i];
        if ((!cutFree && cutIntervals[i].empty()) || penalty >= 20.0) {
            continue;
        }
        const nkgeo::d2::Polygon& polygon = partHandler->contours[i];
        // Far from the travel, nothing of the contour can be crossed.
        if (isFar(polygon.boundingBox())) {
            continue;
        }
        if (cutFree) {
            if (crossesPolygon(tail, polygon) != 0.0) {
                penalty = 20.0;
            }
            continue;
        }
        for (const nkgeo::d1::IndexInterval& c : cutIntervals[i]) {
            if (meets(tail, polygon.subPath(c.first, c.second))) {
                penalty = std::max(penalty, 20.0);
                break;
            }
        }
    }
    for (const nkgeo::d2::Path& cut : cutPaths) {
        if (meets(tail, cut)) {
            return std::max(penalty, 80.0);
        }
    }
    return penalty;
}

double Sheet::tippingPenalty(
    const nkgeo::d2::Path& path, std::uint32_t contour, std::int32_t reference, bool skipStart) const
{
    // The head leaves the contour it has just cut over its first 80 mm anyway.
    const nkgeo::d2::Path tail = skipStart ? tailAfterSample(path, 800) : nkgeo::d2::Path {};
    const nkgeo::d2::Path& tested = skipStart ? tail : path;
    // Without an analysis nothing is known to tip.
    if (tested.empty() || !tiltAnalysis) {
        return 0.0;
    }
    const auto nozzle = static_cast<std::uint32_t>(reference);
    if (tiltAnalysis->isPathClear(tested, contour, nozzle, 0.0, false)
        && crossesPolygon(tested, partHandler->contours.at(contour)) == 0.0) {
        return 0.0;
    }
    return 20.0 + tiltAnalysis->tiltExtent(contour, nozzle, false).rise;
}

double Sheet::overPiecesCutFree(const nkgeo::d2::Path& route) const
{
    // With a tilt analysis the tipping penalty knows how far a piece rises;
    // without one, a travel that found no way round a piece cut free (the
    // margin round it off the sheet, say, on a tightly nested sheet) crosses
    // its cut outline and is lifted as over any cut path.
    if (tiltAnalysis) {
        return 0.0;
    }
    return crossesPieceOfObstacle(route) ? 80.0 : 0.0;
}

bool Sheet::crossesPieceOfObstacle(const nkgeo::d2::Path& route) const
{
    if (obstacles.empty()) {
        return false;
    }
    const nkgeo::d2::Path tail = tailAfterSample(route, 20);
    if (tail.empty()) {
        return false;
    }
    nkgeo::Box2d reach;
    for (const nkgeo::d2::Segment& s : tail) {
        reach = nkgeo::united(reach, s.boundingBox());
    }
    for (const Obstacle& o : obstacles) {
        // The ring's box holds the piece with its margin; an obstacle of no
        // contour of the sheet has no piece.
        if (o.minX > reach.upper.x() || o.maxX < reach.lower.x() || o.minY > reach.upper.y() || o.maxY < reach.lower.y()
            || o.polygon >= partHandler->contours.size()) {
            continue;
        }
        if (crossesPolygon(tail, partHandler->contours[o.polygon]) != 0.0) {
            return true;
        }
    }
    return false;
}

bool Sheet::keepsClearOfPiecesCutFree(const nkgeo::d2::Path& route) const
{
    // The allowance covers the thousandths of a millimetre the program's numbers are rounded to.
    constexpr double clearance = GapObstacles::margin + 0.005;
    return std::all_of(obstacles.begin(), obstacles.end(), [&](const Obstacle& o) {
        return o.polygon >= partHandler->contours.size()
            || detail::keepsClearance(route, partHandler->contours[o.polygon], clearance);
    });
}

bool Sheet::isPathEndClear(const nkgeo::d2::Path& path) const
{
    double budget = 100.0;
    for (auto it = path.rbegin(); it != path.rend() && budget > 0.0; ++it) {
        const nkgeo::d2::Segment& segment = *it;
        const double length = segment.length;
        double penalty = 0.0;
        if (budget > length) {
            penalty = travelPenalty(nkgeo::d2::Path { segment });
        } else {
            const auto c = static_cast<std::size_t>(budget * 10.0);
            if (c == 0) {
                break;
            }
            const std::size_t count = segment.discretize().size();
            const nkgeo::d2::Path whole { segment };
            penalty = travelPenalty(count > c ? tailAfterSample(whole, count - c) : whole);
        }
        if (penalty > 16.0) {
            return false;
        }
        budget -= length;
    }
    return true;
}

namespace {

// Feed of a travel of this length in the given time, within the machine's limits.
double travelFeed(double length, double duration)
{
    const double v = length / duration;
    return v < 1.0 / 120.0 ? 1.0 : std::min(0.5 + 60.0 * v, 282000.0);
}

} // namespace

void Sheet::travelTo(const nkgeo::Point2d& p, std::int32_t gasType, bool direct, double minimumTravelLevel)
{
    const nkgeo::Point2d c = currentPosition;
    const double d2 = nkgeo::squaredDistance(p, c);
    const bool slow = travelDuration > 0.01;
    if (!(d2 >= 1e-8)) {
        if (slow) {
            const double remembered = positionLevel;
            if (laserOn) {
                emitPosLevel(120.0);
                emitLaserOff(3);
            }
            const nkgeo::d2::Segment circle(c, c, c + nkgeo::Vector2d(1.0, 0.0), nkgeo::d2::Segment::Type::arcCcw);
            addItem(Feed { travelFeed(circle.length, travelDuration) });
            Movement movement;
            movement.segment = circle;
            addItem(movement);
            addItem(Feed { 282000.0 });
            travelDuration = 0.0;
            if (remembered != positionLevel) {
                emitPosLevel(remembered);
            }
        }
        return;
    }
    if (slow) {
        addItem(Feed { travelFeed(std::sqrt(d2), travelDuration) });
    }
    currentContour = -1;

    nkgeo::d2::Path route;
    bool pull = false;
    const IntegerPoint start { roundedCoordinate(c.x()), roundedCoordinate(c.y()) };
    const IntegerPoint end { roundedCoordinate(p.x()), roundedCoordinate(p.y()) };
    if (direct || laserTechnology.sheet.thickness > 20.0 || gasType != 1) {
        route.emplace_back(c, p);
    } else if (obstaclesChanged && !obstacles.empty() && ringContains(obstacles.back().nodeRing, start, true)) {
        const Obstacle& last = obstacles.back();
        const bool hitsAny = std::any_of(
            obstacles.begin(), obstacles.end(), [&](const Obstacle& o) { return segmentHitsObstacle(start, end, o); });
        if (isDirectMoveClear(last.polygon, p) && !hitsAny) {
            route.emplace_back(c, p);
        } else {
            const std::optional<IntegerPoint> v = freeOutlinePoint(last.polygon, last.nodeRing);
            if (v && isOnSheet(v->x, v->y)) {
                const nkgeo::Point2d vp { double(v->x), double(v->y) };
                nkgeo::d2::Path around;
                if (!shortestTravel({ c }, vp, p, around)) {
                    if (nkgeo::squaredDistance(vp, p) < 1e-8) {
                        route.emplace_back(c, p);
                    } else {
                        route = std::move(around);
                    }
                }
            }
            if (route.empty()) {
                route.emplace_back(c, p);
                pull = true;
            }
        }
    } else {
        pull = shortestTravel({}, c, p, route);
    }
    if (route.empty()) {
        route.emplace_back(c, p);
    }
    // A way round that comes too near a piece cut free is none: the rounded
    // corners and the legs to and from the ends are only now known exactly.
    if (!pull && route.size() > 1 && !keepsClearOfPiecesCutFree(route)) {
        route.assign(1, nkgeo::d2::Segment(c, p));
        pull = true;
    }
    // Only the straight line a travel falls back to may cross a piece cut
    // free: where it does, the head goes through the gaps between the pieces
    // if it can.
    double overPieces = pull ? overPiecesCutFree(route) : 0.0;
    if (overPieces != 0.0) {
        nkgeo::d2::Path throughGaps;
        if (gapRoute(c, p, throughGaps)) {
            route = std::move(throughGaps);
            pull = false;
            overPieces = 0.0;
        }
    }

    obstaclesChanged = false;
    if (syncPosOffAfterTravel) {
        emitSyncPosOff();
    }
    if (laserOn) {
        const double l = nkgeo::d2::length(route) - 100.0;
        const double k = minimumPositionLevel;
        const double byLength = std::clamp(k + (40.0 - k) * 0.0025 * l, k, std::max(k, 40.0));
        const double penalty = std::max(travelPenalty(route), overPieces);
        const double level = std::max({ penalty, minimumTravelLevel == minimumTravelLevel ? minimumTravelLevel : k,
            byLength == byLength ? byLength : k });
        emitPosLevel(level);
        emitLaserOff(3);
    }
    emitPendingPartEnd();
    const auto move = [&](const nkgeo::d2::Segment& segment) {
        Movement movement;
        movement.segment = segment;
        addItem(movement);
    };
    if (pull) {
        const nkgeo::Point2d a = route.front().from;
        const nkgeo::Point2d b = route.front().to;
        const nkgeo::Point2d x = pullPoint(a, b);
        if (nkgeo::squaredDistance(a, x) >= 1e-8) {
            emitGasOffAndWait();
            move(nkgeo::d2::Segment(a, x));
            emitGasOn();
        }
        if (nkgeo::squaredDistance(x, b) >= 1e-8) {
            move(nkgeo::d2::Segment(x, b));
        }
    } else {
        for (const nkgeo::d2::Segment& segment : route) {
            move(segment);
        }
    }
    if (slow) {
        addItem(Feed { 282000.0 });
    }
    travelDuration = 0.0;
}

} // namespace nkcam::manufacturer::trumpf::laser
