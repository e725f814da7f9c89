#pragma once
// Cutting chains at points, taking the part between two points, merging
// continuing neighbours and trimming an end that runs back along the chain.

#include <nkgeo/d2/path.h>

#include <utility>
#include <vector>

namespace nkgeo::d2 {

// (head, tail): the chain cut at the first segment near p; no such segment gives (chain, empty).
std::pair<Path, Path> splitAt(const Point2d& p, const Path& path, double t);
// The part from points[i] to points[j] (wrapping over the chain's start when i > j); indices
// outside `points` give the whole chain.
Path subPath(const Path& path, const std::vector<Point2d>& points, std::size_t i, std::size_t j);
Path mergeSegments(const Path& path, double t);
Path removeEndOverlap(const Path& path, double t);

} // namespace nkgeo::d2
