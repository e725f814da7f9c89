#pragma once
// The exact sum of two integer rings from the winding numbers of their
// convolution cycle: the segments of the cycle that can bound the sum (those at
// the left turns of the rings, the reduced convolution) are split at every
// crossing with exact rational arithmetic, each face of their arrangement is
// found inside or outside the region the whole cycle winds around, and the
// boundary between the faces inside and the others is traced. Corners off the
// grid are rounded outwards, so that the rounded region holds every point of
// the exact one, and the rounded rings are traced again where they cross.

#include <nkgeo/nest/inttypes.h>
#include <nkgeo/nest/sumtoolarge.h>

#include <vector>

namespace nkgeo::d2::exact {

// Without `fitting`: the sum of the regions the two rings enclose (either
// orientation), holes included, rounded outwards: it holds every point of the
// exact sum. With `fitting`: the translations t for which t - a lies inside the
// region of `b` (the sum of a and the outside of b has them as its holes),
// rounded inwards: each lies in the exact region. Where the reduced convolution
// crosses more than `maxCrossings` times, the sum is the union of the sums of
// pieces: a simple ring (for fitting only a, else the one with more points) cut
// along a diagonal between two of its vertices, recursively, until every
// arrangement is within `maxCrossings`; each piece's sum rounded outwards and
// their union rounded outwards again where its rings cross off the grid, so
// the union holds the exact sum and its holes lie in the exact fits. Beyond
// maxSumCutDepth cuts or sumCrossingsPerLimit times `maxCrossings` in all it
// throws SumTooLarge. Outer rings counter-clockwise, holes clockwise, no ring
// visits a point twice; the largest polygon first.
std::vector<BoostPolygon<int>> ringSum(
    const IntRing& a, const IntRing& b, bool fitting, std::size_t maxCrossings = defaultMaxSumCrossings);

// The exact region that ringSum rounds, measured before any rounding: its area
// (holes taken off) and how many outer rings and holes bound it. With `fitting`
// the region is the translations that keep a inside b, and its rings are the
// rings of those translations. For comparing the sum with an outside oracle.
// One arrangement, never cut into pieces: beyond `maxCrossings` crossings it
// throws SumTooLarge.
struct ExactMeasure {
    long double area = 0;
    std::size_t outerRings = 0;
    std::size_t holes = 0;
};
ExactMeasure exactMeasure(
    const IntRing& a, const IntRing& b, bool fitting, std::size_t maxCrossings = defaultMaxSumCrossings);

} // namespace nkgeo::d2::exact
