#pragma once
// The tube-cutting work step: the tube's surface unrolled into cutting layers,
// its length and its profile.

#include <kelo/base/cam/createworkstepoptions.h>
#include <kelo/base/cam/workstepresult.h>
#include <nkgeo/d2/layered.h>

#include <optional>

namespace nkcad {
class Part;
}

namespace kelo::cam {

// The tube length: the extent along x of the open cuts (layer 0) of the
// unrolled tube; none without any, rather than an infinite length.
std::optional<double> tubeLength(const nkgeo::d2::Layered& layered);

// Cutting layers of a circular tube's outer surface; none when it cannot be unrolled.
std::optional<nkgeo::d2::Layered> unrollCircularTube(const nkcad::Part& part);
// Status 0 with a default step when the source is no tube, when the unrolled
// tube gives no length or does not match its profile's perimeter, and (with
// the undetectedFeatures indicator) when faces are left unclaimed and the
// options do not ask for tube cutting; status 2 when they do.
WorkStepResult createTubeCuttingWorkStep(const WorkStep& source, const std::optional<CreateWorkStepOptions>& options);

} // namespace kelo::cam
