#pragma once
// A travel route through a list of points with its corners rounded.

#include <nkgeo/d2/path.h>

#include <vector>

namespace nkcam::manufacturer::trumpf::laser::detail {

// Appends the route through the points to `out`, points that repeat an
// earlier one left out. At each inner point the route turns on a tangent
// connection that begins and ends `cornerLength` mm from it, or halfway to
// its neighbour when that is nearer.
void appendRoundedRoute(const std::vector<nkgeo::Point2d>& points, double cornerLength, nkgeo::d2::Path& out);

} // namespace nkcam::manufacturer::trumpf::laser::detail
