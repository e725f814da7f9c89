#pragma once
// Whether two sets of paths show the same shapes, each path up to a shift and
// one of the eight axis-parallel symmetries of the plane.

#include <nkgeo/d2/path.h>

#include <vector>

namespace kelo {

// Greedy pairing in the order of `lhs`: each path takes the first unpaired path
// of `rhs` that fits it within `tol`.
bool isomorphicPathSets(const std::vector<nkgeo::d2::Path>& lhs, const std::vector<nkgeo::d2::Path>& rhs, double tol);

} // namespace kelo
