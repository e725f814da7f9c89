#pragma once
// Axis-parallel approximations of integer rings for the rectilinear nesting
// mode, and the coarse integer outline of a polygon.

#include <nkgeo/d2/polygon.h>
#include <nkgeo/nest/inttypes.h>

#include <cstddef>
#include <utility>

namespace nkgeo::d2 {

// An axis-parallel ring inside (or around) the ring's region; empty when nothing is left.
IntRing rectilinearRing(const IntRing& ring, bool inside);
// The positions (first, last) to cut when the ring passes a point twice; both
// equal to the ring's size when there is nothing to cut.
std::pair<std::size_t, std::size_t> loopToCut(const IntRing& ring);
// The compact rectilinear ring with the orientation of the given ring.
RectilinearPolygon toRectilinearPolygon(const IntRing& ring, bool inside);
// The same staircase, under the name the nesting's pre-steps use for it.
inline RectilinearPolygon rectilinearApproximation(const IntRing& ring, bool inside)
{
    return toRectilinearPolygon(ring, inside);
}
// The outer ring with `flag`, the holes with the negated flag; vanished holes are dropped.
RectilinearPolygonWithHoles toRectilinearPolygon(const BoostPolygon<int>& polygon, bool flag);

// Line vertices and every few arc samples, each coordinate truncated toward zero.
IntRing toCoarseIntRing(const Polygon& polygon);

} // namespace nkgeo::d2
