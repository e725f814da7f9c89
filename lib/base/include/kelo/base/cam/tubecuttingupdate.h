#pragma once
// The raw tube a tube-cutting step is cut from, proposed as its one source.

#include <kelo/base/cam/afterprocessingresult.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/vector.h>

namespace nkcad {
class Part;
}

namespace kelo::cam {

// The rotation that turns the unit direction onto the x axis; the identity
// for a direction along +x or -x and for the zero vector.
nkgeo::CoordinateSystem3d rotationFromXAxis(const nkgeo::Vector3d& direction);
// A circular tube, or a bent sheet whose four bends of 90 degrees close a prism.
bool isTubeCandidate(const nkcad::Part& part);
// One tube source holding a copy of the input assembly with the tube axis along x.
AfterProcessingResult updateTubeCuttingAfterProcessing(const WorkStep& workStep);

} // namespace kelo::cam
