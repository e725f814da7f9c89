#pragma once
// Growing integer polygons by a uniform distance (the Minkowski sum with an
// axis-parallel square, so corners stay square) or by one distance per edge,
// holes shrinking accordingly; every result ring is repaired to a simple one.

#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/inttypes.h>

#include <variant>
#include <vector>

namespace nkgeo::d2 {

// One distance per edge (edge i from point i to point i+1); <= 0 leaves the edge in place.
struct EdgeOffsets {
    std::vector<int> outer;
    std::vector<std::vector<int>> holes;
};

using OffsetDistance = std::variant<EdgeOffsets, int>;

class IntPolygonOffsetter {
public:
    int reference = 0;

    // A uniform distance <= 0 changes nothing but the final repair.
    BoostPolygon<int> offset(const BoostPolygon<int>& polygon, const OffsetDistance& distance) const;
    BoostPolygon<int> offsetByEdges(const BoostPolygon<int>& polygon, const EdgeOffsets& offsets) const;
    // A degenerate ring gives an empty polygon.
    BoostPolygon<int> offsetOuter(const IntRing& ring, const std::vector<int>& distances) const;
    // Clockwise rings; a hole that vanishes gives none.
    std::vector<IntRing> offsetHole(const IntRing& ring, const std::vector<int>& distances) const;
    IntPolygonSet edgeOffsetSet(const IntRing& ring, const std::vector<int>& distances, bool hole) const;
};

// A simple ring: a copy when simple, else the untangled ring in the ring's own orientation.
IntRing simpleRing(const IntRing& ring);
// The same repair, under the name the nesting's ring preparation uses.
inline IntRing normalizeRing(const IntRing& ring)
{
    return simpleRing(ring);
}

} // namespace nkgeo::d2
