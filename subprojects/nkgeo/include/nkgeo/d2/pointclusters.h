#pragma once
// Welding loose end points together: every point is replaced by the mean of
// the cluster it belongs to, so that segments whose ends nearly meet chain.

#include <nkgeo/point.h>

#include <vector>

namespace nkgeo::d2 {

// The points in input order, each replaced by the mean of its cluster. A point
// joins the first cluster (in order of creation) that has a member closer than
// t; clusters whose boxes (members +- t) overlap or touch are then merged until
// no two boxes meet. Two lone points thus merge when they differ by at most 2t
// in x and in y. Near-linear in the number of points.
std::vector<Point2d> weldedPoints(const std::vector<Point2d>& points, double t);

} // namespace nkgeo::d2
