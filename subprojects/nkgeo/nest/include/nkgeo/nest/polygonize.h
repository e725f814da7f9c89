#pragma once
// Polygonization of closed contours within a tolerance, every arc on a
// chosen side of its circle, so that the ring contains the contour's region
// or lies inside it; each point records the segment that produced it.

#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/nest/inttypes.h>

#include <vector>

namespace nkgeo::d2 {

// Empty when nothing is left after cleaning, when the tolerance is not a
// positive finite number, or (inside) when the ring crosses itself.
PolygonizedRing polygonize(const Path& path, double t, bool inside);
// The piece of one segment: its start point (left out at a cusp) and its intermediate points.
PolygonizedRing polygonizeArc(
    const Segment& segment, const Segment& predecessor, std::uint64_t index, double t, bool inside);
void repolygonizePiece(const Polygon& polygon, double t, bool inside, PolygonizedRing& piece);

struct PolygonizedInnerOuter {
    PolygonizedRing outer;
    std::vector<PolygonizedRing> holes;
};

// The outer ring counter-clockwise, every hole ring clockwise, all on the same side of the material.
PolygonizedInnerOuter polygonize(const InnerOuterPolygon& polygon, double t, bool inside);

// The smallest circle around the contour as one full counter-clockwise arc;
// a contour without points gives an empty polygon.
Polygon enclosingCirclePolygon(const Polygon& polygon);

} // namespace nkgeo::d2
