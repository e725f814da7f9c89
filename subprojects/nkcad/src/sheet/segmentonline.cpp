/*
 * Tests whether two points both lie on the endless line through a segment, within a tolerance on
 * the cross product.
 */
#include <nkcad/sheet/segmentonline.h>

#include <cmath>

namespace nkcad {

namespace {

double crossAt(const nkgeo::Point2d& p, const nkgeo::Point2d& s, const nkgeo::Point2d& e)
{
    return (s.x() - p.x()) * (e.y() - p.y()) - (s.y() - p.y()) * (e.x() - p.x());
}

} // namespace

bool isOnSegmentLine(const nkgeo::Point2d& p, const nkgeo::Point2d& q, const nkgeo::d2::Segment& segment)
{
    const nkgeo::Point2d& s = segment.from;
    const nkgeo::Point2d& e = segment.to;
    // Ends closer than 1e-4 give no usable direction, so the line through p and q is tested
    // against the start point instead.
    if (nkgeo::squaredDistance(s, e) < 1e-8) {
        return std::abs(crossAt(p, q, s)) < 1e-4;
    }
    if (!(std::abs(crossAt(p, s, e)) < 1e-4)) {
        return false;
    }
    return std::abs(crossAt(q, s, e)) < 1e-4;
}

} // namespace nkcad
