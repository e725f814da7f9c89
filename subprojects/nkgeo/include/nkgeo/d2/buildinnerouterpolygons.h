#pragma once
// A region with holes from loose line and arc segments.

#include <nkgeo/d2/innerouterpolygon.h>

#include <optional>
#include <vector>

namespace nkgeo::d2 {

// No value when the segments form no valid region; then `errorLocation`, when
// given, receives the location of the first problem found where there is one
// (and is left untouched otherwise). Never throws for bad geometry; polls the
// run's deadline (nkcore::checkDeadline), so it may throw nkcore::DeadlineExceeded.
std::optional<InnerOuterPolygon> buildInnerOuterPolygons(
    std::vector<Segment> segments, double tol, Point2d* errorLocation);

} // namespace nkgeo::d2
