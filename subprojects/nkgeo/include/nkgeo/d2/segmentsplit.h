#pragma once
// Cutting an unordered list of lines and arcs at every point where one of them
// meets another's interior, so that afterwards segments meet only at end
// points or run along each other from end point to end point.

#include <nkgeo/d2/path.h>

#include <cstddef>

namespace nkgeo::d2 {

// The most segments the splitting and the loop extraction accept (outside input
// such as DXF or STEP geometry can be arbitrarily large); a longer list is
// refused with an NKexception.
inline constexpr std::size_t defaultSegmentLimit = 1'000'000;

// The pieces of every segment, in input order and along each segment. A list
// holding a segment with a non-finite coordinate or of undefined type gives an
// empty result. Throws NKexception when the list is longer than `maxSegments`, or when
// more than 64 `maxSegments` pairs of segments (counted once per grid cell they share) lie close enough to be tested
// (long lines all crossing each other, piles of near copies): the work would be quadratic.
Path splitAtIntersections(const Path& segments, std::size_t maxSegments = defaultSegmentLimit);

// Finite coordinates, centre and radius, and a line or arc type.
bool isWellFormed(const Segment& s);

} // namespace nkgeo::d2
