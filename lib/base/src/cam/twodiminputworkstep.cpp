/*
 * Bundles a two-dimensional representation, its thickness and an assembly into an otherwise
 * default work step, moving both shared pointers in.
 */
#include <kelo/base/cam/twodiminputworkstep.h>

namespace kelo::cam {

WorkStep makeTwoDimInputWorkStep(std::shared_ptr<const TwoDimRepresentation> twoDimRep, double thickness,
    std::shared_ptr<const nkgeo::d3::Assembly> assembly)
{
    WorkStep workStep;
    workStep.twoDimInput = WorkStep::TwoDimInput { std::move(twoDimRep), thickness };
    workStep.assembly = std::move(assembly);
    return workStep;
}

} // namespace kelo::cam
