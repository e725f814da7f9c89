#pragma once
// The flat part of a bending step rebuilt for the chosen bending dies, and the
// limit a die opening sets to the inner radius.

#include <kelo/base/cam/workstepresult.h>

#include <memory>

namespace nkgeo::d3 {
class Assembly;
}

namespace kelo::cam {

// Every bend reshaped for its entry of the step's bendDeductions, then the
// deduction bend graph, the flat representation and the coloured part made
// anew. Failures are bend indicators with status 0 and the step unchanged;
// std::bad_variant_access when the content is not the bending one.
WorkStepResult updateBendDieChoice(const WorkStep& workStep);

// The inner radius a die opening of width w allows for a bend of angle a
// (radians): never more than the given radius, never negative.
double radiusForDieOpening(double radius, double angle, double width);

// A copy of the step's input assembly whose sheet faces carry the colours of
// their class for the stored flip side; the input assembly when the part is
// no consistent sheet or there is none.
std::shared_ptr<const nkgeo::d3::Assembly> bendingDisplayAssembly(const WorkStep& workStep);

} // namespace kelo::cam
