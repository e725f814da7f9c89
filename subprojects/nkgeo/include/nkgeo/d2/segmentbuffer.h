#pragma once
// The contour around all points within a distance of a segment: a stadium
// around a line, a band closed by half circles around an arc. Every contour
// runs counter-clockwise.

#include <nkgeo/d2/polygon.h>

#include <utility>
#include <vector>

namespace nkgeo::d2 {

// The buffer of an arc of at most a half turn at the distance d > 0.
Polygon arcBuffer(const Segment& arc, double d);
// The buffer of any segment; an arc of more than a half turn gives one buffer
// per half, else the second polygon is empty. A distance that is not positive,
// a line shorter than 1e-4, an arc of radius 1e-4 or less and non-finite input
// give two empty polygons.
std::pair<Polygon, Polygon> segmentBuffer(const Segment& s, double d);
// The buffers of every segment at |d|, in segment order.
std::vector<Polygon> pathBuffers(const Path& path, double d);

} // namespace nkgeo::d2
