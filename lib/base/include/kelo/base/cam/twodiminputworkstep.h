#pragma once
// The work step a flat drawing enters the graph with: no type yet, the drawing
// and its thickness as input and, where one could be built, its sheet body.

#include <kelo/base/cam/workstep.h>

#include <memory>

namespace kelo::cam {

WorkStep makeTwoDimInputWorkStep(std::shared_ptr<const TwoDimRepresentation> twoDimRep, double thickness,
    std::shared_ptr<const nkgeo::d3::Assembly> assembly);

} // namespace kelo::cam
