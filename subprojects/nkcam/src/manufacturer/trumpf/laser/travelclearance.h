#pragma once
// Whether a travel keeps its distance off a piece cut free, measured to the
// piece's lines and arcs themselves.

#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>

namespace nkcam::manufacturer::trumpf::laser::detail {

// The route keeps `clearance` off the piece's outline and never passes over
// the piece. Only while it leaves a start nearer than that, until it first
// has the clearance, or arrives at an end nearer than that, after it last
// had it, may it be nearer, and then no nearer than that end itself.
bool keepsClearance(const nkgeo::d2::Path& route, const nkgeo::d2::Polygon& piece, double clearance);

} // namespace nkcam::manufacturer::trumpf::laser::detail
