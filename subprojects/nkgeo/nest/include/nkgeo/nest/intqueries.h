#pragma once
// Queries on integer polygons used while rings are repaired and nested:
// where two edges meet, a point strictly inside, and whether a ring encloses
// any region at all. Intersections snap to the grid the way Boost.Polygon does.

#include <nkgeo/nest/inttypes.h>

#include <cstddef>

namespace nkgeo::d2 {

// Callers pass edges known to meet; edges that do not meet give the start of
// the last piece of `b` (or `b`'s start when nothing is split).
IntPoint meetingPoint(const IntEdge& a, const IntEdge& b);
// A point strictly inside a counter-clockwise simple ring, searched from vertex
// `start`; on a corner too thin for any grid point inside it the point may lie
// on the ring or outside. An empty ring gives (0, 0).
IntPoint interiorPoint(const IntRing& ring, unsigned start);
IntPoint interiorPoint(const RectilinearPolygon& polygon, std::size_t start);
// Exact: inside by its winding and not on any edge.
bool isStrictlyInside(const std::vector<IntPoint>& ring, const IntPoint& q);
bool isEmptyRegion(const IntRing& ring);
bool isEmptyRegion(const RectilinearPolygon& polygon);

} // namespace nkgeo::d2
