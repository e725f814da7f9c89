#pragma once
// Reduced convolution of two integer rings: every edge of one ring placed at
// the convex vertices of the other whose angular range holds its direction,
// and the boundary cycles of the segments once split at their crossings.

#include <nkgeo/nest/inttypes.h>

#include <vector>

namespace nkgeo::d2 {

// A directed convolution segment.
using ConvolutionSegment = IntEdge;

std::vector<ConvolutionSegment> convolution(const IntRing& a, const IntRing& b);
// The rings the split segments trace, collinear points removed, in the order found.
std::vector<IntRing> convolutionCycles(const std::vector<ConvolutionSegment>& segments);
// The same over the vertices of two compact rectilinear rings: axis-parallel segments.
std::vector<ConvolutionSegment> convolution(const RectilinearPolygon& a, const RectilinearPolygon& b);
// The cycles in compact rectilinear form, collinear points removed.
std::vector<RectilinearPolygon> convolutionCyclesRectilinear(const std::vector<ConvolutionSegment>& segments);
// The cycles under the name the sums use, one form per ring kind.
inline std::vector<IntRing> convolutionRings(const std::vector<ConvolutionSegment>& segments)
{
    return convolutionCycles(segments);
}

} // namespace nkgeo::d2
