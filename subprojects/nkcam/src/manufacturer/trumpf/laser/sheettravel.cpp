#include <nkgeo/d2/segmentintersection.h>

#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// The path from its 20th sample on (samples about 0.1 mm apart): the first
// 2 mm leave the contour just cut and always touch it.
nkgeo::d2::Path tailAfterSample(const nkgeo::d2::Path& path, std::size_t sample)
{
    nkgeo::d2::Path tail;
    std::size_t counted = 0;
    bool started = false;
    for (const nkgeo::d2::Segment& s : path) {
        if (started) {
            tail.push_back(s);
            continue;
        }
        const std::vector<nkgeo::Point2d> points = s.discretize();
        if (counted + points.size() <= sample) {
            counted += points.size();
            continue;
        }
        const std::size_t i = sample - counted;
        started = true;
        nkgeo::Point2d from = points[i];
        for (std::size_t k = i + 1; k < points.size(); ++k) {
            tail.emplace_back(from, points[k]);
            from = points[k];
        }
        if (nkgeo::squaredDistance(from, s.to) > 0.0) {
            tail.emplace_back(from, s.to);
        }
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
    for (std::size_t i = 0; i < cutIntervals.size(); ++i) {
        if (cutIntervals[i].empty()) {
            continue;
        }
        const nkgeo::d2::Polygon& polygon = partHandler->contours[i];
        const nkgeo::Box2d& box = polygon.boundingBox();
        // Far from the travel, nothing of the contour can be crossed.
        if (box.lower.x() > reach.upper.x() + 1e-3 || box.upper.x() < reach.lower.x() - 1e-3
            || box.lower.y() > reach.upper.y() + 1e-3 || box.upper.y() < reach.lower.y() - 1e-3) {
            continue;
        }
        for (const nkgeo::d1::IndexInterval& c : cutIntervals[i]) {
            if (meets(tail, polygon.subPath(c.first, c.second))) {
                return 20.0;
            }
        }
    }
    return 0.0;
}

void Sheet::travelTo(const nkgeo::Point2d& p, std::int32_t /*gasType*/, bool /*direct*/, double minimumTravelLevel)
{
    const nkgeo::Point2d c = currentPosition;
    if (nkgeo::squaredDistance(p, c) < 1e-8) {
        return;
    }
    currentContour = -1;
    // No obstacles are registered by this builder, so every route is the straight line.
    const nkgeo::d2::Path route { nkgeo::d2::Segment(c, p) };
    obstaclesChanged = false;
    if (syncPosOffAfterTravel) {
        emitSyncPosOff();
    }
    if (laserOn) {
        const double l = nkgeo::d2::length(route) - 100.0;
        const double k = minimumPositionLevel;
        const double byLength = std::clamp(k + (40.0 - k) * 0.0025 * l, k, std::max(k, 40.0));
        const double penalty = travelPenalty(route);
        const double level = std::max({ penalty, minimumTravelLevel == minimumTravelLevel ? minimumTravelLevel : k,
            byLength == byLength ? byLength : k });
        emitPosLevel(level);
        emitLaserOff(3);
    }
    emitPendingPartEnd();
    Movement movement;
    movement.segment = route.front();
    emitAction(movement);
}

} // namespace nkcam::manufacturer::trumpf::laser
