#pragma once
// Reducing integer rings with edges in any direction to a few points, moving
// every ring to one side only: without shrinking the region only grows
// (pockets are closed, reflex points deleted, convex corners cut outwards),
// with it the region only shrinks. Holes go with the shrink flag inverted.

#include <nkgeo/nest/inttypes.h>

#include <cstddef>
#include <cstdint>

namespace nknest::simplification {

struct RemovalCandidate {
    // Twice the area that applying the candidate adds or removes; the largest
    // value stands for impossible.
    std::int64_t cost = 0;
    // Where a collapsed edge meets its neighbours' lines; (0, 0) for a deletion.
    nkgeo::d2::IntPoint point;
    friend constexpr bool operator==(const RemovalCandidate&, const RemovalCandidate&) = default;
};

bool isOnSegment(const nkgeo::d2::IntEdge& segment, const nkgeo::d2::IntPoint& point);

// Whether the chord crosses edge k of the ring (from point k to its successor)
// other than at the end points of either.
bool crossesProperly(const nkgeo::d2::IntEdge& chord, const nkgeo::d2::IntRing& ring, std::size_t k);

// Replaces chains that one short chord cuts off by that chord, when the chain
// lies wholly on the side the flags allow and the piece is small enough.
nkgeo::d2::IntRing closePockets(const nkgeo::d2::IntRing& ring, std::int64_t maxPocketDoubleArea,
    double maxChordSquaredLength, bool clockwise, bool shrink);

// For point p1 of the working ring, given its neighbours p0, p2 and p3.
RemovalCandidate removalCandidate(const nkgeo::d2::IntPoint& p0, const nkgeo::d2::IntPoint& p1,
    const nkgeo::d2::IntPoint& p2, const nkgeo::d2::IntPoint& p3, const nkgeo::d2::IntRing& ring, bool clockwise,
    bool shrink);

// At most max(maxPoints, 3) points, unless no further removal is possible.
nkgeo::d2::IntRing reduceVertices(const nkgeo::d2::IntRing& ring, bool clockwise, bool shrink, std::size_t maxPoints);

// A clockwise ring of at most maxPocketDoubleArea is dropped (empty result).
nkgeo::d2::IntRing simplifyRing(const nkgeo::d2::IntRing& ring, std::int64_t maxPocketDoubleArea,
    double maxChordSquaredLength, bool shrink, std::size_t maxPoints);

nkgeo::d2::BoostPolygon<int> simplifyPolygon(const nkgeo::d2::BoostPolygon<int>& polygon,
    std::int64_t maxPocketDoubleArea, double maxChordSquaredLength, bool shrink, std::size_t maxPoints);

} // namespace nknest::simplification
