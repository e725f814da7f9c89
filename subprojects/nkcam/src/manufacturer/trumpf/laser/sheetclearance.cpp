/*
 * Tests moves and paths against contours and cut stretches, and decides whether a contour that may
 * tilt is large enough to matter. The move check reads the current position and the processed
 * flags, so its answer changes as cutting goes on. The crossing checks return a fixed number at
 * the first hit, whatever the number of crossings.
 */
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentintersection.h>

#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>

namespace nkcam::manufacturer::trumpf::laser {

bool Sheet::isDirectMoveClear(std::uint32_t contour, const nkgeo::Point2d& target) const
{
    const nkgeo::Point2d c = currentPosition;
    const double d2 = nkgeo::squaredDistance(c, target);
    // 0.3721 is 0.61 squared. The tested segment starts 0.6 along the move, so a shorter move
    // would leave next to nothing to test or even turn the segment round.
    if (d2 < 0.3721) {
        return true;
    }
    const double d = std::sqrt(d2);
    const nkgeo::Vector2d step = (target - c) / d;
    const nkgeo::d2::Segment s(c + step * 0.6, target);
    const nkgeo::d2::Polygon& own = partHandler->contours.at(contour);
    if (nkgeo::d2::intersects(s, own, 1e-4)) {
        return false;
    }
    for (std::size_t j = 0; j < partHandler->contours.size(); ++j) {
        // Contours not yet processed are no obstacle here, nor are those of kind 1; the own
        // contour has been tested above.
        if (j == contour || !processedContours[j] || contourData.kinds[j] == 1) {
            continue;
        }
        const nkgeo::d2::Polygon& other = partHandler->contours[j];
        if (!nkgeo::d2::isOutsideBoundingBox(s, other, 1e-4) && nkgeo::d2::intersects(s, other, 1e-4)) {
            return false;
        }
    }
    const double r = contourData.microjoints.at(contour).empty() ? 30.0 : 15.0;
    for (int k = 1; k <= 3; ++k) {
        const nkgeo::Point2d p = c + (target - c) * (k / 3.0);
        // Checks the points at one third, two thirds and the end of the move with a distance that
        // grows along it. For a 60 mm move without micro-joints these are 7, 14 and 21 mm, below
        // the cap of 30.
        if (nkgeo::d2::isOnBoundary(p, own, std::min(0.35 * d * k / 3.0, r), 1e-4)) {
            return false;
        }
    }
    return true;
}

double Sheet::crossesCutIntervals(
    const nkgeo::d2::Path& path, std::uint32_t contour, const nkgeo::d1::IntervalVector& intervals) const
{
    const nkgeo::d2::Polygon& polygon = partHandler->contours.at(contour);
    for (const nkgeo::d1::IndexInterval& iv : intervals) {
        for (const nkgeo::d2::Segment& a : path) {
            for (const nkgeo::d2::Segment& b : polygon.subPath(iv.first, iv.second)) {
                if (nkgeo::d2::intersects(a, b, false, false, 1e-4)) {
                    return 20.0;
                }
            }
        }
    }
    return 0.0;
}

double Sheet::crossesPolygon(const nkgeo::d2::Path& path, const nkgeo::d2::Polygon& polygon)
{
    for (const nkgeo::d2::Segment& a : path) {
        if (nkgeo::d2::intersects(a, polygon, 1e-4)) {
            return 80.0;
        }
    }
    return 0.0;
}

bool Sheet::mayTipAndMatters(std::uint32_t contour) const
{
    // Without an analysis nothing is known to tip.
    if (!tiltAnalysis || contourData.kinds.at(contour) == 1 || !tiltAnalysis->mayTilt(contour)) {
        return false;
    }
    const nkgeo::Box2d& box = partHandler->contours.at(contour).boundingBox();
    const double limit = laserTechnology.sheet.thickness <= 1.51 ? 3.5 : 6.0;
    // Both sides of the bounding box must reach the limit, so a long strip narrower than 3.5 or 6
    // mm does not count.
    return box.upper.x() - box.lower.x() >= limit && box.upper.y() - box.lower.y() >= limit;
}

} // namespace nkcam::manufacturer::trumpf::laser
