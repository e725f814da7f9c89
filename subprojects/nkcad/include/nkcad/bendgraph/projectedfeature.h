#pragma once
// The outline of a part feature (a pocket or a countersinking) drawn on the
// flange it sits on, in that flange's 2D coordinates.

#include <nkcore/nkstd/vector.h>
#include <nkgeo/d2/segment.h>

#include <cstdint>

namespace nkcad {

struct ProjectedFeature {
    // The feature's position in the part's feature list.
    std::int32_t elementIndex = 0;
    nkstd::vector<nkgeo::d2::Segment> outline;
};

} // namespace nkcad
