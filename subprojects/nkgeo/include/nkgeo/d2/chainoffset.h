#pragma once
// Moving a chain of lines and arcs sideways by a signed distance: on the right
// of the running direction for a positive distance, on the left for a negative
// one. Outside corners are rounded with arcs of the distance, inside corners
// meet sharply, and pieces that would come closer to the chain are removed.

#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segmentsplit.h>

namespace nkgeo::d2 {

// The offset chain; empty where no offset exists, for an empty chain, a
// non-finite distance or a chain with a malformed segment. An open chain
// offset by at least the length of its longest segment (either sign) gives an
// empty chain when its buffers enclose a hole. Throws NKexception for a chain
// of more than `maxSegments` segments.
Path offsetPath(const Path& path, double x, std::size_t maxSegments = defaultSegmentLimit);
// The stretch of the contour between the samples nearest to the chain's start
// and end (the whole contour, from the start, for a closed chain); empty when
// the two coincide.
Path matchingSubPath(const Path& path, const Polygon& contour);

} // namespace nkgeo::d2
