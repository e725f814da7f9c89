#pragma once
// Whether two sets of flat outlines show the same shapes, wherever each lies,
// turned by quarter turns or mirrored.

#include <nkcore/nkstd/vector.h>
#include <nkgeo/d2/path.h>

namespace kelo {

// Each path of first finds its own partner in second under one of the eight
// symmetries of the square, both moved to the origin; the first partner found
// is kept (greedy). Nearness is strict, so a tolerance of 0 never matches.
bool pathsIsomorphic(
    const nkstd::vector<nkgeo::d2::Path>& first, const nkstd::vector<nkgeo::d2::Path>& second, double tolerance);

// The path moved so that the lower left corner of its box lies at the origin.
nkgeo::d2::Path moveToOrigin(const nkgeo::d2::Path& path);

// Every vertex of a (the start points, and the last end point unless the
// path closes) is closer than the tolerance to some segment of b.
bool liesOn(const nkgeo::d2::Path& a, const nkgeo::d2::Path& b, double tolerance);

} // namespace kelo
