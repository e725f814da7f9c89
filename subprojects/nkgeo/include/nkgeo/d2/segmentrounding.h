#pragma once
// Segments that differ only by rounding. Building a segment settles an arc's
// centre so that both ends lie on its circle, and settling it again moves the
// centre, radius and length in their last bits: a polygon rebuilt from its
// own ends and centres is not the same polygon to the bit.

#include <nkgeo/d2/segment.h>

namespace nkgeo::d2 {

// The same ends and kind, and centre, radius and length within 1e-9 of the
// segment's size (its radius and length, and its distance from the origin).
bool equalButForRounding(const Segment& a, const Segment& b);

} // namespace nkgeo::d2
