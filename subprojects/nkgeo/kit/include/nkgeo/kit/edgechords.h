#pragma once
// A curved edge of a plane region followed by chords within a given distance,
// with a bound that holds between the chords' ends too.

#include <nkgeo/d2/segment.h>
#include <nkgeo/kit/indexedbody.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nkgeo::kit {

// The edge, run the way of its use (along its curve when `forward`), as chords
// of the plane z = 0 appended to `segments`. The curve, a B-spline or Bezier
// curve with positive weights, is split into pieces until every pole of a
// piece lies within `deviation` of the chord between the piece's ends: the
// piece lies in the hull of its poles, so all of it keeps within `deviation`
// of its chord, and the chords' ends are points of the curve. False, with
// `segments` unchanged, for any other curve, where a pole leaves z = 0 by more
// than `tol`, or where it would take more than `maxChords` chords.
bool chordsWithin(const IndexedBody& body, std::uint32_t edge, bool forward, double tol, double deviation,
    std::size_t maxChords, std::vector<d2::Segment>& segments);

} // namespace nkgeo::kit
