#pragma once
// The order in which the detection tries the planar faces of a body.

#include <nkgeo/d3/descriptors.h>

#include <vector>

namespace nkcad {

struct RankedFace {
    nkgeo::d3::FaceUseDescriptor faceUse;
    double area = 0.0;
    double normalZ = 0.0;
};

// Larger areas first; areas within 1e-4 by the z of the normal, larger first.
// The comparison is not a strict weak order (areas 0, 8e-5 and 1.6e-4 can form
// a cycle), so it drives an insertion sort, which never reads outside the
// list and keeps the order wherever the comparison is consistent.
void rankFaces(std::vector<RankedFace>& faces);

} // namespace nkcad
