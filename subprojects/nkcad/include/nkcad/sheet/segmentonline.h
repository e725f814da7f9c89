#pragma once
// Whether two points lie on the straight line of a contour segment.

#include <nkgeo/d2/segment.h>
#include <nkgeo/point.h>

namespace nkcad {

// Both cross products (S - P) x (E - P) and (S - Q) x (E - Q) below 1e-4; an
// arc is taken by its chord. A segment of zero length has no line of its own:
// it is on the line through P and Q when its point is (same cross-product test).
bool isOnSegmentLine(const nkgeo::Point2d& p, const nkgeo::Point2d& q, const nkgeo::d2::Segment& segment);

} // namespace nkcad
